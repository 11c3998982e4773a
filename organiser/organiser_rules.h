#pragma once

// The main window's rules without a display: when the lists are refreshed
// and how long the refresh timer waits, and which buttons are sensitive.

#include <glib.h>

// What one tick of the refresh timer does.
struct OrganiserRefreshStep {
    int stop;          // 1: the timer stops (archive page without an archive)
    int refresh;       // 1: refresh the current page now
    int wait_seconds;  // the next tick's delay when the timer goes on
};

// The refresh interval of a page: page 0 30 s while the window is active,
// 300 s otherwise; page 1 180 s active, 900 s otherwise.
int organiser_refresh_interval(int page, int window_active);

// One tick: `elapsed_seconds` since the last refresh (ignored when the page
// was never refreshed, which refreshes at once). A list is refreshed from 5 s
// before its interval is up; the next wait is what is left of the interval,
// the full interval after a refresh, and at most 30 s.
OrganiserRefreshStep organiser_refresh_tick(int page, int window_active, int have_archive, int never_refreshed,
                                            gint64 elapsed_seconds);

// 1 when the program's return to the focus after `seconds_away` refreshes
// the list: more than 9 seconds on page 0.
int organiser_focus_return_refreshes(int page, int seconds_away);

// The sensitivity of the workspace buttons "Open", "Delete", "Show details",
// "Print" and "Copy to elsewhere" (`rows_selected`), and of "Check in"
// (`check_in`, which also needs an open archive).
struct OrganiserWorkspaceSensitivity {
    int rows_selected;
    int check_in;
};
OrganiserWorkspaceSensitivity organiser_workspace_sensitivity(int selected_count, int archive_open);
// The archive buttons are sensitive exactly when a row is selected.
int organiser_archive_buttons_sensitive(int selected_count);

// The archive filter: an empty search text shows every row; otherwise a row
// shows when its lower-cased object ID contains the lower-cased text (UTF-8).
int organiser_archive_filter_shows(const char* object_id, const char* search_text);

// The question before acting on several rows (`count` > 1): "You have
// selected more than one object file. Do you want to <verb> <both | all N>
// selected files?", with " That is quite a few." for more than five. New
// UTF-8 text.
char* organiser_build_multiple_selection_question(const char* verb, int count);
