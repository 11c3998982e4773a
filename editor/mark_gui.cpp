/*
 * Builds the "Finish mark" and "Mark details" windows and the cropped preview around a mark. The
 * details window keeps its state in a stack-held MarkDetailsGui whose address every button handler
 * receives; update refills it from the model after each change, and a failed refill closes the
 * window. Handlers edit the shown report's appearance, the mark's removal comment or the object
 * file in place, then mark the session modified and notify the canvas. mark_gui_info returns 1
 * only when the Edit handler set the result before closing the window.
 */
#include "editor/mark_gui.h"

#include "editor/cropped_view_display.h"
#include "editor/editor_session.h"
#include "editor/mark_display_region.h"
#include "editor/mark_gui_parts.h"
#include "editor/mark_gui_rules.h"
#include "editor/view_canvas.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/langstr_window_gui.h"
#include "gui/mark_gui.h"
#include "gui/message.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/view.h"
#include "model/workspace.h"

namespace {

const char no_id_for_comment_finish[] =
    "You need to place the mark ID in the view first before you can add a mark comment.\n\n"
    "Click the [Cancel] button to go back to editing the mark.";
const char no_id_for_comment_details[] =
    "You need to place the mark ID in the view first before you can add a mark comment.\n\n"
    "Click the [Edit mark] button to edit the mark.";
const char no_previous_appearance[] =
    "This mark can't be erased: the report before this one doesn't show it, so there is no earlier look of "
    "the mark to go back to.";

// All editor settings are reached through the session's workspace.
KvSettings* settings_of(EditorSession* session)
{
    return session->workspace->settings;
}

// The report before this one in its type, or NULL.
KvReport* previous_report(KvReport* report)
{
    // report->prev counts as an earlier report only when it has a prev of its own; otherwise NULL
    // is returned.
    return report->prev && report->prev->prev ? report->prev : nullptr;
}

// mark_appearance starts as the shown report's appearance but is switched to the earlier report's
// after a carried-over erase. result stays 0 unless the Edit handler sets it, and is what
// mark_gui_info returns.
struct MarkDetailsGui {
    DetailsShown shown;
    KvMarkAppearance* mark_appearance;  // the report's, or an earlier one after erasing
    GtkWidget* window;
    GtkWidget* id_label;
    DetailRow created_row;
    DetailRow history_row;
    TextSection codes;
    TextSection comment;
    TextSection removal_comment;
    ActionRow actions;
    int result;
};

KvMark* mark_of(const MarkDetailsGui* gui)
{
    return gui->mark_appearance->mark;
}

// The mark's appearance in the shown report, or NULL.
KvMarkAppearance* own_appearance(const MarkDetailsGui* gui)
{
    return kv_report_get_mark_appearance_for_mark(gui->shown.report, mark_of(gui));
}

// Fills the window from the model; 0 with the error chain set when the
// remark codes cannot be described.
int update(MarkDetailsGui* gui)
{
    EditorSession* session = gui->shown.session;
    KvSettings* settings = settings_of(session);
    KvMark* mark = mark_of(gui);
    KvMarkAppearance* appearance = gui->mark_appearance;

    kv::GPtr<char> id(kv_object_file_get_item_id_string(session->object_file, mark->item_id));
    if (appearance->id_placed) {
        gtk_label_set_text(GTK_LABEL(gui->id_label), id.get());
    } else {
        kv::GPtr<char> text(g_strdup_printf("%s (not placed in view)", id.get()));
        gtk_label_set_text(GTK_LABEL(gui->id_label), text.get());
    }
    set_detail_row_report(&gui->created_row, settings, "Created for report:",
                          kv_report_get_first_report_for_mark(gui->shown.report, mark));
    KvReport* erasing = kv_report_get_erasing_report_for_mark(gui->shown.report, mark);
    if (erasing)
        set_detail_row_report(&gui->history_row, settings, "Erased for report:", erasing);
    else
        set_detail_row_report(&gui->history_row, settings, "Last changed for report:",
                              kv_report_get_last_change_report_for_mark(gui->shown.report, mark));

    // Head followed directly by tail means no remark tags, so the codes section is cleared without
    // building a remark list.
    if (appearance->remarktags_head->next == appearance->remarktags_tail) {
        set_text_section_text(&gui->codes, nullptr);
    } else {
        // The object file's remarks for the shown report are gathered only to describe the
        // appearance's codes; the smart pointer frees the list when this branch ends.
        kv::RemarkListPtr remarks(kv_object_file_get_remark_list_for_report(
            session->object_file, gui->shown.report_type, gui->shown.report, 1));
        kv::GPtr<char> text(mark_gui_remark_codes_text(settings, remarks.get(), appearance));
        // The error chain is left set by the describing call, so callers can show kv_error_get().
        if (!text)
            return 0;
        set_text_section_text(&gui->codes, text.get());
    }
    set_text_section_langstr(&gui->comment, settings, appearance->description);
    set_text_section_langstr(&gui->removal_comment, settings, mark->removal_comment);

    // An erasing report that is the shown one counts as this report's erasure; any other non-NULL
    // one counts as another report's.
    DetailsState state = details_state_of(gui->shown);
    state.erasure = !erasing                       ? DetailsErasure::none
                    : erasing == gui->shown.report ? DetailsErasure::in_this_report
                                                   : DetailsErasure::in_another_report;
    state.has_comment = appearance->description != nullptr;
    // This flag records whether the shown report has an appearance for the shown view at all,
    // which the action rules take into account.
    state.has_view_appearance =
        kv_report_get_view_appearance_for_view(gui->shown.report, gui->shown.view_appearance->view) != nullptr;
    state.removal_id_placed = mark->removal_id_placed != 0;
    state.has_removal_comment = mark->removal_comment != nullptr;
    show_details_actions(&gui->actions, mark_gui_details_actions(state), gui->window);
    return 1;
}

// After a change: an update that fails closes the window.
void update_after_change(MarkDetailsGui* gui)
{
    // Used after edits made while the window is open; on failure the error is shown and the window
    // destroyed rather than left showing stale data.
    if (update(gui))
        return;
    kv_message_show_error(gui->shown.session->window_stack, kv_error_get());
    gtk_widget_destroy(gui->window);
}

void text_changed(MarkDetailsGui* gui)
{
    // Comment edits change the session's data, so it is marked modified before refreshing; the
    // canvas is notified last so it redraws the new text.
    gui->shown.session->is_modified = 1;
    update_after_change(gui);
    view_canvas_notify_mark_text_changed(gui->shown.canvas);
}

void on_history_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MarkDetailsGui*>(data);
    EditorSession* session = gui->shown.session;
    kv_mark_gui_show_history(session->window_stack, settings_of(session), session->object_file,
                             gui->shown.report_type, mark_of(gui));
}

void on_edit_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MarkDetailsGui*>(data);
    // Editing is refused outside the ongoing report and for a mark erased in a different report; a
    // mark erased in this report may still be edited.
    if (!details_shows_ongoing_report(gui->shown))
        return;
    KvReport* erasing = kv_report_get_erasing_report_for_mark(gui->shown.report, mark_of(gui));
    if (erasing && erasing != gui->shown.report)
        return;
    // Closing the window ends the run in mark_gui_info, which then returns this 1 so the caller
    // starts editing.
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_comment_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MarkDetailsGui*>(data);
    KvMarkAppearance* appearance = own_appearance(gui);
    // A comment needs the mark's own appearance in the shown report, and that appearance's ID
    // placed in the view; the description is edited in place.
    if (!details_shows_ongoing_report(gui->shown) || !appearance)
        return;
    KvWindowStack* stack = gui->shown.session->window_stack;
    if (!appearance->id_placed) {
        kv_message_show_error(stack, no_id_for_comment_details);
        return;
    }
    if (kv_langstr_window_run(stack, settings_of(gui->shown.session), 1, &appearance->description, nullptr, 0, 1,
                              "Edit mark comment", "Comment", nullptr, nullptr))
        text_changed(gui);
}

void on_removal_comment_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MarkDetailsGui*>(data);
    KvMark* mark = mark_of(gui);
    // Only a mark erased in the shown report, with its removal ID placed, can have its removal
    // comment edited.
    if (!details_shows_ongoing_report(gui->shown) ||
        kv_report_get_erasing_report_for_mark(gui->shown.report, mark) != gui->shown.report || !mark->removal_id_placed)
        return;
    if (kv_langstr_window_run(gui->shown.session->window_stack, settings_of(gui->shown.session), 1,
                              &mark->removal_comment, nullptr, 0, 1, "Edit removal comment", "Removal comment",
                              nullptr, nullptr))
        text_changed(gui);
}

void view_contents_changed(MarkDetailsGui* gui)
{
    // Removing a mark can leave remarks nobody uses, so the active remark list is pruned before
    // the session is marked modified.
    remove_unused_remarks_from_active_remark_list(gui->shown.session);
    gui->shown.session->is_modified = 1;
}

// Erasing a mark that an earlier report shows: the mark goes back to its
// previous look, which the window goes on showing.
void erase_carried_over_mark(MarkDetailsGui* gui, KvMarkAppearance* current)
{
    EditorSession* session = gui->shown.session;
    KvWindowStack* stack = session->window_stack;
    KvMark* mark = current->mark;
    KvReport* previous = previous_report(gui->shown.report);
    // Without a previous report, or without the mark in it, there is no earlier look to restore
    // and nothing changes.
    KvMarkAppearance* earlier = previous ? kv_report_get_mark_appearance_for_mark(previous, mark) : nullptr;
    if (!earlier) {
        kv_message_show_error(stack, no_previous_appearance);
        return;
    }
    // The question is asked only when the current comment would be lost: it exists and differs
    // from the earlier one. The wording depends on whether an earlier comment remains.
    if (current->description && !kv_langstr_is_identical(current->description, earlier->description) &&
        !kv_message_ask_yes_no_question_utf8_printf(
            stack, 0, 0, "Erasing this mark will %s the mark comment. Continue?",
            earlier->description ? "undo the changes you have made to" : "also erase"))
        return;
    // With the ID placed in neither look, there is no position for a removal comment, so the
    // window opens read-only.
    const int read_only = !earlier->id_placed && !current->id_placed;
    if (!kv_langstr_window_run(stack, settings_of(session), 1, &mark->removal_comment, nullptr, read_only, 1,
                               "Really erase this mark?", "Removal comment",
                               "You need to place the mark ID in the view if you want to add a removal comment",
                               "Erase"))
        return;
    // The removal ID normally takes the earlier look's position. Example: earlier ID unplaced,
    // current ID placed and a removal comment typed; then the current position is used so the
    // comment has a place.
    const KvMarkAppearance* id_source = !earlier->id_placed && mark->removal_comment ? current : earlier;
    mark->removal_id_placed = id_source->id_placed;
    mark->removal_x = id_source->x;
    mark->removal_y = id_source->y;
    // The current appearance is freed only after its position was copied, and the window switches
    // to the earlier look so it keeps showing valid data.
    kv_mark_appearance_destroy(current);
    gui->mark_appearance = earlier;
    view_contents_changed(gui);
    update_after_change(gui);
    view_canvas_notify_view_contents_changed(gui->shown.canvas);
}

void on_erase_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MarkDetailsGui*>(data);
    KvMarkAppearance* current = own_appearance(gui);
    if (!details_shows_ongoing_report(gui->shown) || !current)
        return;
    // The mark pointer is taken before the appearance is destroyed, since it is read through that
    // appearance.
    KvMark* mark = current->mark;
    // A mark first drawn in another report is only reverted to its earlier look; one first drawn
    // in the shown report is deleted entirely.
    if (kv_report_get_first_report_for_mark(gui->shown.report, mark) != gui->shown.report) {
        erase_carried_over_mark(gui, current);
        return;
    }
    if (!kv_message_ask_yes_no_question(gui->shown.session->window_stack, 0, 0,
                                        "This mark was drawn as part of the ongoing report and will be completely "
                                        "erased from the object file. Do you really want to erase it?"))
        return;
    // Both the appearance and the mark are freed here, so the window is destroyed afterwards
    // because its state still points at them.
    kv_mark_appearance_destroy(current);
    kv_mark_destroy(mark);
    view_contents_changed(gui);
    view_canvas_notify_view_contents_changed(gui->shown.canvas);
    gtk_widget_destroy(gui->window);
}

}  // namespace

int mark_gui_finish(EditorSession* session, KvReportType* report_type, KvReport* report,
                    KvViewAppearance* view_appearance, KvMarkAppearance* mark_appearance)
{
    // Without a placed ID no comment may be given: the window gets no initial text and shows the
    // explanation instead.
    const int id_placed = mark_appearance->id_placed != 0;
    // The lambda packs a 500 by 400 preview of the mark into the window's box when the window asks
    // for it.
    auto pack_display = [&](GtkWidget* box) {
        mark_gui_pack_display(box, session, report_type, report, view_appearance, mark_appearance, 500, 400);
    };
    KvLangstr* text = nullptr;
    if (!run_comment_finish_window(session,
                                   {"Finish mark", "Mark comment", "Add mark comment", "Erase mark comment"},
                                   pack_display, id_placed ? mark_appearance->description : nullptr,
                                   id_placed && mark_appearance->description,
                                   id_placed ? nullptr : no_id_for_comment_finish, &text))
        return 0;
    // The old description is always freed; the new text is kept only with a placed ID and freed
    // otherwise, so the appearance never keeps a comment for an unplaced ID.
    kv_langstr_free(mark_appearance->description);
    mark_appearance->description = nullptr;
    if (id_placed)
        mark_appearance->description = text;
    else
        kv_langstr_free(text);
    return 1;
}

int mark_gui_info(EditorSession* session, KvReportType* report_type, KvReport* report,
                  KvViewAppearance* view_appearance, KvMarkAppearance* mark_appearance, ViewCanvas* canvas)
{
    // The gui struct lives on this stack frame and its address goes to every handler, so it must
    // outlive the window's run.
    MarkDetailsGui gui = {};
    gui.shown = {session, report_type, report, view_appearance, canvas};
    gui.mark_appearance = mark_appearance;

    gui.window = kv_gui_create_window("Mark details");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    GtkWidget* grid = kv::gui::packed(vbox, kv_gui_create_grid(1), 0);
    gui.id_label = attach_detail_row(grid, 0, "Mark ID:").value;
    gui.created_row = attach_detail_row(grid, 1, "Created for report:");
    // The label of this row is empty here; update chooses between "Erased for report:" and "Last
    // changed for report:".
    gui.history_row = attach_detail_row(grid, 2, "");
    GtkWidget* history_row = kv_gui_pack_hbox(vbox, 0, 1);
    GtkWidget* history = kv_gui_pack_button(history_row, "Show complete history for mark", 0);
    g_signal_connect(history, "clicked", G_CALLBACK(on_history_clicked), &gui);
    gui.codes = pack_text_section(vbox, "Remark codes:", 300, 75);
    gui.comment = pack_text_section(vbox, "Comment:", 400, 75);
    gui.removal_comment = pack_text_section(vbox, "Removal comment:", 400, 75);
    gui.actions = pack_action_row(vbox,
                                  {G_CALLBACK(on_erase_clicked), G_CALLBACK(on_edit_clicked),
                                   G_CALLBACK(on_comment_clicked), G_CALLBACK(on_removal_comment_clicked)},
                                  &gui);

    // A first fill that fails shows the error and returns 0 without running the window.
    if (!update(&gui)) {
        kv_message_show_error(session->window_stack, kv_error_get());
        gtk_widget_destroy(gui.window);
        return 0;
    }
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, nullptr, nullptr, nullptr);
    // Only the Edit handler sets result, so any other way of closing yields 0.
    return gui.result;
}

GtkWidget* mark_gui_create_display(EditorSession* session, KvReportType* report_type, KvReport* report,
                                   KvViewAppearance* view_appearance, KvMarkAppearance* mark_appearance,
                                   int width, int height)
{
    const KvView* view = view_appearance->view;
    double x, y, extent_width, extent_height;
    // Either step failing, unknown extents or no usable region within the view's size, gives NULL
    // and no preview.
    if (!kv_gfx_get_approximate_mark_extents(session->object_file, view, mark_appearance, 0, &x, &y, &extent_width,
                                             &extent_height))
        return nullptr;
    KvRectangle region;
    if (!mark_display_region(kv_view_get_width(view), kv_view_get_height(view), x, y, extent_width, extent_height,
                             &region))
        return nullptr;
    // The mark's item ID tells the cropped display which mark to highlight inside the region.
    return kv::gui::shown(cropped_view_display_new(session, report_type, report, view_appearance,
                                                   mark_appearance->mark->item_id, &region, width, height));
}

GtkWidget* mark_gui_pack_display(GtkWidget* box, EditorSession* session, KvReportType* report_type,
                                 KvReport* report, KvViewAppearance* view_appearance,
                                 KvMarkAppearance* mark_appearance, int width, int height)
{
    // The return is the created display, or NULL when the mark has no extent.
    return pack_display_if_any(
        box, mark_gui_create_display(session, report_type, report, view_appearance, mark_appearance, width, height));
}
