/*
 * Runs two modal windows about a close-up and builds its preview. closeup_gui_finish runs the
 * shared comment window and replaces the close-up's comment with the edited text. closeup_gui_info
 * builds "Close-up details" around a CloseupDetailsGui on its own stack. That window's button
 * handlers erase the ongoing report's close-up, ask for editing through result, or edit the
 * comment. update refreshes the history row, the comment and the offered actions after each
 * change. The preview crops the view to the close-up's region and packs nothing when that region
 * is empty.
 */
#include "editor/closeup_gui.h"

#include "editor/cropped_view_display.h"
#include "editor/editor_session.h"
#include "editor/mark_display_region.h"
#include "editor/mark_gui_parts.h"
#include "editor/mark_gui_rules.h"
#include "editor/view_canvas.h"
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/langstr_window_gui.h"
#include "gui/message.h"
#include "model/closeup.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "model/workspace.h"

namespace {

// Lives on closeup_gui_info's stack for as long as the window runs; the button handlers get it as
// their data.
struct CloseupDetailsGui {
    DetailsShown shown;
    KvCloseup* closeup;
    GtkWidget* window;
    DetailRow history_row;
    TextSection comment;
    ActionRow actions;
    // Set to 1 only by the Edit handler and returned when the window closes.
    int result;
};

bool is_erased(const CloseupDetailsGui* gui)
{
    // The close-up counts as erased when a report from the shown one on records erasing its ID.
    return kv_report_get_erasing_report_for_closeup(gui->shown.report, gui->closeup->item_id) != nullptr;
}

void update(CloseupDetailsGui* gui)
{
    KvSettings* settings = gui->shown.session->workspace->settings;
    const gint32 id = gui->closeup->item_id;
    // The history row names the erasing report when there is one, and otherwise the last report
    // that modified the close-up.
    if (KvReport* erasing = kv_report_get_erasing_report_for_closeup(gui->shown.report, id))
        set_detail_row_report(&gui->history_row, settings, "Erased for report:", erasing);
    else
        set_detail_row_report(&gui->history_row, settings, "Last modified for report:",
                              kv_report_get_last_modified_report_for_closeup(gui->shown.report, id));
    set_text_section_langstr(&gui->comment, settings, gui->closeup->comment);

    // Starts from the shown report's state, then sets erasure and comment presence, which decide
    // the actions offered.
    DetailsState state = details_state_of(gui->shown);
    state.erasure = is_erased(gui) ? DetailsErasure::in_another_report : DetailsErasure::none;
    state.has_comment = gui->closeup->comment != nullptr;
    show_details_actions(&gui->actions, closeup_gui_details_actions(state), gui->window);
}

void on_erase_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CloseupDetailsGui*>(data);
    // Each handler acts only when the shown report is the ongoing one.
    if (!details_shows_ongoing_report(gui->shown))
        return;
    // The ongoing report's own close-up; earlier reports keep theirs.
    KvCloseup* own = kv_report_get_closeup(gui->shown.report, gui->closeup->item_id);
    if (!own)
        return;
    if (!kv_message_ask_yes_no_question(gui->shown.session->window_stack, 0, 0,
                                        "Do you really want to erase this close-up?"))
        return;
    // The window is closed instead of being refreshed after the erase.
    kv_closeup_destroy(own);
    gui->shown.session->is_modified = 1;
    view_canvas_notify_view_contents_changed(gui->shown.canvas);
    gtk_widget_destroy(gui->window);
}

void on_edit_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CloseupDetailsGui*>(data);
    // An erased close-up cannot be edited.
    if (!details_shows_ongoing_report(gui->shown) || is_erased(gui))
        return;
    // closeup_info reads result after the window run returns, and the caller then starts editing.
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_comment_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CloseupDetailsGui*>(data);
    if (!details_shows_ongoing_report(gui->shown))
        return;
    // The window edits closeup->comment in place through its address. A zero return means nothing
    // changed, so nothing is refreshed.
    if (!kv_langstr_window_run(gui->shown.session->window_stack, gui->shown.session->workspace->settings, 1,
                               &gui->closeup->comment, nullptr, 0, 1, "Edit close-up comment", "Comment", nullptr,
                               nullptr))
        return;
    gui->shown.session->is_modified = 1;
    // The window is refreshed first, then the canvas is told, so both show the new comment.
    update(gui);
    view_canvas_notify_closeup_comment_changed(gui->shown.canvas);
}

}  // namespace

int closeup_gui_finish(EditorSession* session, KvReportType* report_type, KvReport* report,
                       KvViewAppearance* view_appearance, KvCloseup* closeup)
{
    // The lambda lets the shared window pack the 500 x 400 preview into its own box.
    auto pack_display = [&](GtkWidget* box) {
        closeup_gui_pack_display(box, session, report_type, report, view_appearance, closeup, 500, 400);
    };
    KvLangstr* text = nullptr;
    // A false return means the user cancelled, so the comment stays and 0 is returned.
    if (!run_comment_finish_window(
            session, {"Finish close-up", "Close-up comment", "Add close-up comment", "Erase close-up comment"},
            pack_display, closeup->comment, closeup->comment != nullptr, nullptr, &text))
        return 0;
    // The old comment is freed, and the close-up takes ownership of the text from the window.
    kv_langstr_free(closeup->comment);
    closeup->comment = text;
    return 1;
}

int closeup_gui_info(EditorSession* session, KvReportType* report_type, KvReport* report,
                     KvViewAppearance* view_appearance, KvCloseup* closeup, ViewCanvas* canvas)
{
    // Zeroed so that result stays 0 unless Edit is chosen.
    CloseupDetailsGui gui = {};
    gui.shown = {session, report_type, report, view_appearance, canvas};
    gui.closeup = closeup;
    KvSettings* settings = session->workspace->settings;

    gui.window = kv_gui_create_window("Close-up details");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    closeup_gui_pack_display(vbox, session, report_type, report, view_appearance, closeup, 500, 400);
    GtkWidget* grid = kv::gui::packed(vbox, kv_gui_create_grid(1), 0);
    // GPtr frees the ID string at the end of this scope.
    kv::GPtr<char> id(kv_object_file_get_item_id_string(session->object_file, closeup->item_id));
    gtk_label_set_text(GTK_LABEL(attach_detail_row(grid, 0, "Close-up ID:").value), id.get());
    DetailRow created = attach_detail_row(grid, 1, "");
    set_detail_row_report(&created, settings, "Created for report:",
                          kv_report_get_first_report_for_closeup(report, closeup->item_id));
    gui.history_row = attach_detail_row(grid, 2, "");
    gui.comment = pack_text_section(vbox, "Comment:", 400, 75);
    gui.actions = pack_action_row(
        vbox, {G_CALLBACK(on_erase_clicked), G_CALLBACK(on_edit_clicked), G_CALLBACK(on_comment_clicked), nullptr},
        &gui);
    // Fills the history row, comment and actions before the window first shows.
    update(&gui);

    // Blocks until the window is destroyed. gui stays valid throughout because it lives in this
    // frame.
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, nullptr, nullptr, nullptr);
    return gui.result;
}

GtkWidget* closeup_gui_create_display(EditorSession* session, KvReportType* report_type, KvReport* report,
                                      KvViewAppearance* view_appearance, KvCloseup* closeup, int width, int height)
{
    const KvView* view = view_appearance->view;
    const KvRectangle frame = {closeup->x, closeup->y, closeup->width, closeup->height};
    KvRectangle region;
    if (!closeup_display_region(kv_view_get_width(view), kv_view_get_height(view), &frame, &region))
        return nullptr;
    return kv::gui::shown(
        cropped_view_display_new(session, report_type, report, view_appearance, 0, &region, width, height));
}

GtkWidget* closeup_gui_pack_display(GtkWidget* box, EditorSession* session, KvReportType* report_type,
                                    KvReport* report, KvViewAppearance* view_appearance, KvCloseup* closeup,
                                    int width, int height)
{
    // A NULL display, from an empty region, reaches pack_display_if_any as is.
    return pack_display_if_any(
        box, closeup_gui_create_display(session, report_type, report, view_appearance, closeup, width, height));
}
