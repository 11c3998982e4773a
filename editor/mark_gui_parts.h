#pragma once

// The pieces the mark and close-up windows share: the finish window that
// takes a comment, and the labelled rows and read-only text sections of the
// details windows.

#include "foundation/langstr.h"

#include <gtk/gtk.h>

#include <functional>

struct DetailsState;
struct EditorSession;
struct KvReport;
struct KvReportType;
struct KvSettings;
struct KvViewAppearance;
typedef struct _ViewCanvas ViewCanvas;

struct CommentFinishTexts {
    const char* title;        // "Finish mark"
    const char* field_label;  // "Mark comment"
    const char* add_label;    // "Add mark comment"
    const char* erase_label;  // "Erase mark comment"
};

// Runs a finish window: the display that `pack_display` packs into the
// given box (it may pack nothing), the comment editor holding `comment`
// and the buttons. The editor starts open when `comment_open` is set.
// "Add" shows `add_refusal` as an error and changes nothing when it is
// given. Returns 1 on "Finish" with `*text` the editor's text (the caller
// owns it; NULL when empty), else 0.
int run_comment_finish_window(EditorSession* session, const CommentFinishTexts& texts,
                              const std::function<void(GtkWidget* box)>& pack_display, const KvLangstr* comment,
                              int comment_open, const char* add_refusal, KvLangstr** text);

// What a details window shows: a report of the type, the view appearance,
// and the canvas that shows them.
struct DetailsShown {
    EditorSession* session;
    KvReportType* report_type;
    KvReport* report;
    KvViewAppearance* view_appearance;
    ViewCanvas* canvas;
};

// The shown report is its type's ongoing one and the file may be changed.
bool details_shows_ongoing_report(const DetailsShown& shown);
// A state with what it says about the file and the shown report filled in.
DetailsState details_state_of(const DetailsShown& shown);

// A row of a grid: its name label and its value label.
struct DetailRow {
    GtkWidget* name;
    GtkWidget* value;
};

DetailRow attach_detail_row(GtkWidget* grid, int row, const char* name);
// Shows the row with the name and the report's display string, or hides
// it when `report` is NULL.
void set_detail_row_report(DetailRow* row, const KvSettings* settings, const char* name, const KvReport* report);

// A label over a read-only word-wrapping text view in a scrolled window of
// the given size (no horizontal scroll bar).
struct TextSection {
    GtkWidget* label;
    GtkWidget* scrolled_window;
    GtkWidget* text_view;
};

TextSection pack_text_section(GtkWidget* box, const char* label, int width, int height);
// Shows the UTF-8 text, or hides the section for NULL.
void set_text_section_text(TextSection* section, const char* text);
// Shows the text in the first preferred language, or hides the section
// when there is none.
void set_text_section_langstr(TextSection* section, const KvSettings* settings, const KvLangstr* langstr);

struct DetailsActions;

// The action row of a details window: its buttons, each connected to its
// handler with the window's data, and the message label. A button whose
// handler is NULL is not made.
struct ActionRow {
    GtkWidget* row;
    GtkWidget* erase;
    GtkWidget* edit;
    GtkWidget* comment;
    GtkWidget* removal_comment;
    GtkWidget* message;
};

struct ActionHandlers {
    GCallback erase;
    GCallback edit;
    GCallback comment;
    GCallback removal_comment;
};

ActionRow pack_action_row(GtkWidget* box, const ActionHandlers& handlers, gpointer data);
// Shows the buttons and the message the actions name, then shrinks the
// window to its minimum unless it is maximized.
void show_details_actions(ActionRow* row, const DetailsActions& actions, GtkWidget* window);

// Packs the display, when there is one, expanding and filling.
GtkWidget* pack_display_if_any(GtkWidget* box, GtkWidget* display);

// Shows the widget when `shown` is set, else hides it.
void show_widget_if(GtkWidget* widget, bool shown);
