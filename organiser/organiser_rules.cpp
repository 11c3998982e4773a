/*
 * Decides, without any display, how the Organiser main window's refresh timer behaves, when
 * regaining focus refreshes a list, which buttons are sensitive for a selection, which archive
 * rows a search text keeps, and how the question before a multi-row action reads. The tick
 * decision builds on the refresh interval; everything else is computed from its arguments alone
 * and keeps no state.
 */
#include "organiser/organiser_rules.h"

#include "foundation/guards.h"

#include <string.h>

namespace {

// The longest wait between two ticks.
constexpr int longest_wait_seconds = 30;
// A list is refreshed this much before its interval is up.
constexpr int refresh_early_seconds = 5;

}  // namespace

int organiser_refresh_interval(int page, int window_active)
{
    // Any page other than 0 gets the 180 s and 900 s intervals, not only page 1.
    if (page == 0)
        return window_active ? 30 : 300;
    return window_active ? 180 : 900;
}

OrganiserRefreshStep organiser_refresh_tick(int page, int window_active, int have_archive, int never_refreshed,
                                            gint64 elapsed_seconds)
{
    OrganiserRefreshStep step = {};
    // The archive page without an archive stops the timer before any interval is looked at; the
    // other fields stay zero.
    if (page == 1 && !have_archive) {
        step.stop = 1;
        return step;
    }
    gint64 interval = organiser_refresh_interval(page, window_active);
    gint64 wait;
    // Example: page 0 with the window active has a 30 s interval, so 25 s elapsed reaches 30 - 5
    // and refreshes with a 30 s wait, while 10 s elapsed waits the remaining 20 s without
    // refreshing.
    if (never_refreshed || elapsed_seconds >= interval - refresh_early_seconds) {
        step.refresh = 1;
        wait = interval;
    } else {
        wait = interval - elapsed_seconds;
    }
    // The cap means a long interval is reached over several ticks: page 1 inactive, 100 s elapsed,
    // leaves 800 s, but the next tick comes after 30 s and recomputes from the new elapsed time.
    step.wait_seconds = static_cast<int>(MIN(wait, longest_wait_seconds));
    return step;
}

int organiser_focus_return_refreshes(int page, int seconds_away)
{
    // Strictly more than 9: ten seconds away refreshes, nine does not, and no other page ever
    // refreshes on focus.
    return page == 0 && seconds_away > 9;
}

OrganiserWorkspaceSensitivity organiser_workspace_sensitivity(int selected_count, int archive_open)
{
    OrganiserWorkspaceSensitivity s = {};
    s.rows_selected = selected_count > 0;
    s.check_in = s.rows_selected && archive_open;
    return s;
}

int organiser_archive_buttons_sensitive(int selected_count)
{
    return selected_count > 0;
}

int organiser_archive_filter_shows(const char* object_id, const char* search_text)
{
    // A null or empty search shows the row even when its object ID is null; only a real search
    // hides a row without an ID.
    if (!search_text || !*search_text)
        return 1;
    if (!object_id)
        return 0;
    // Both lower-cased copies are owned by GStr and freed on return, so the comparison ignores
    // case on each side.
    kv::GStr id(g_utf8_strdown(object_id, -1));
    kv::GStr search(g_utf8_strdown(search_text, -1));
    return strstr(id.get(), search.get()) != nullptr;
}

char* organiser_build_multiple_selection_question(const char* verb, int count)
{
    // Two rows read "both", any other count "all N"; for example 6 gives "all 6" followed by the
    // extra sentence. The result comes from g_strdup_printf and belongs to the caller.
    kv::GStr how_many(count == 2 ? g_strdup("both") : g_strdup_printf("all %d", count));
    return g_strdup_printf("You have selected more than one object file. Do you want to %s %s selected files?%s",
                           verb, how_many.get(), count > 5 ? " That is quite a few." : "");
}
