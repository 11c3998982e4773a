// A press on the canvas with no tool set: a field or element of the text
// sheet, the view's name or comment in the summary, a mark or a close-up.
// A release goes to the tool of what is edited.

#include "editor/canvas_clicks.h"

#include "editor/closeup_editing.h"
#include "editor/closeup_gui.h"
#include "editor/editor_session.h"
#include "editor/mark_editing.h"
#include "editor/mark_gui.h"
#include "editor/main_window_private.h"
#include "editor/text_sheet_clicks.h"
#include "editor/tool.h"
#include "foundation/dlist.h"
#include "gui/langstr_display_window_gui.h"
#include "gui/text_sheet_menu_gui.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/text_sheet.h"
#include "model/view.h"

namespace {

// Tries the basic data segment first (flag 1), then each segment of the report's text sheet (flag
// 0), and stops at the first one that takes the press. Only an unlocked report with a press in the
// add-segments area opens the text sheet menu.
void click_in_text_sheet(EditorSession* session, KvReportType* type, KvReport* report, double x, double y,
                         ReportLock lock)
{
    ViewCanvas* canvas = main_window_canvas(session);
    KvTextSheetSegment* basic = kv_object_file_get_basic_data_segment_for_report(session->object_file, type, report);
    if (basic && mouse_down_in_text_sheet_segment(session, type->embryonic, report->text_sheet, 1, basic, x, y,
                                                  lock.locked, lock.text))
        return;
    // A locked report never reaches the menu, so its press only goes to the segment search.
    if (lock.locked || !view_canvas_is_click_in_add_segments(canvas, x, y)) {
        KV_DLIST_FOR(segment, report->text_sheet->segments_head) {
            if (mouse_down_in_text_sheet_segment(session, type->embryonic, report->text_sheet, 0, segment, x, y,
                                                 lock.locked, lock.text))
                return;
        }
        // A press that no segment takes is ignored.
        return;
    }
    if (kv_text_sheet_menu_run_for_object_file(session->window_stack, session->workspace, session->object_file,
                                               report->text_sheet, 0, nullptr, nullptr, nullptr)) {
        // The modified flag and the canvas notice follow only when the menu reports a change.
        session->is_modified = 1;
        view_canvas_notify_text_sheet_contents_changed(canvas);
    }
}

void click_in_view_summary(EditorSession* session, KvViewAppearance* view_appearance, double x, double y)
{
    ViewCanvas* canvas = main_window_canvas(session);
    if (view_canvas_is_click_in_view_name(canvas, x, y)) {
        // The name stays highlighted only while its display window runs, and the same holds for
        // the comment below.
        view_canvas_set_view_name_selected(canvas, 1);
        kv_langstr_display_window_run(session->window_stack, view_appearance->name, nullptr);
        view_canvas_set_view_name_selected(canvas, 0);
    } else if (view_canvas_is_click_in_view_comment(canvas, x, y)) {
        view_canvas_set_view_comment_selected(canvas, 1);
        kv_langstr_display_window_run(session->window_stack, view_appearance->comment, nullptr);
        view_canvas_set_view_comment_selected(canvas, 0);
    }
}

// The mark's appearance in the report before this one, for placing the ID
// of a mark this report erased; NULL when that report lacks it.
KvMarkAppearance* previous_appearance(KvReport* report, const KvMark* mark)
{
    KvReport* previous = report->prev;
    // Also returns NULL when the previous report is itself first in the list, because
    // previous->prev must exist.
    return previous && previous->prev ? kv_report_get_mark_appearance_for_mark(previous, mark) : nullptr;
}

void edit_picked_mark(EditorSession* session, KvReportType* type, KvReport* report, KvViewAppearance* view_appearance,
                      KvMarkAppearance* picked)
{
    ViewCanvas* canvas = main_window_canvas(session);
    DrawingPanel* panel = main_window_panel(session);
    KvMark* mark = picked->mark;
    // The mark stays selected while the info window runs and is cleared at the end on every path.
    view_canvas_set_selected_mark_id(canvas, mark->item_id);
    // Editing starts only when the info window returns true and the report has an appearance for
    // this view.
    if (mark_gui_info(session, type, report, view_appearance, picked, canvas) &&
        kv_report_get_view_appearance_for_view(report, view_appearance->view)) {
        // When the mark has an appearance in this view, that appearance is edited directly, with
        // its colour made active.
        KvMarkAppearance* own = kv_view_appearance_get_mark_appearance_for_mark(view_appearance, mark);
        if (own) {
            drawing_panel_set_active_color(panel, static_cast<int>(own->color));
            start_editing_mark(session, own, 0, 0);
        } else if (KvMarkAppearance* last = previous_appearance(report, mark)) {
            // When the mark was erased in this report, its last appearance is cloned, given the
            // removal ID placement and position stored on the mark, and added to the view before
            // editing starts on it.
            KvMarkAppearance* placed = kv_mark_appearance_clone(last);
            placed->id_placed = mark->removal_id_placed;
            placed->x = mark->removal_x;
            placed->y = mark->removal_y;
            kv_view_appearance_add_mark_appearance(view_appearance, placed);
            view_canvas_notify_view_contents_changed(canvas);
            drawing_panel_set_active_color(panel, static_cast<int>(placed->color));
            start_editing_mark(session, placed, 0, 1);
        }
    }
    view_canvas_set_selected_mark_id(canvas, 0);
}

void edit_picked_closeup(EditorSession* session, KvReportType* type, KvReport* report,
                         KvViewAppearance* view_appearance, KvCloseup* closeup)
{
    ViewCanvas* canvas = main_window_canvas(session);
    view_canvas_set_selected_closeup_id(canvas, closeup->item_id);
    if (closeup_gui_info(session, type, report, view_appearance, closeup, canvas))
        start_editing_closeup(session, closeup);
    view_canvas_set_selected_closeup_id(canvas, 0);
}

}  // namespace

ReportLock report_lock_for(const EditorSession* session, const KvReportType* report_type, const KvReport* report)
{
    const KvReport* working = report_type ? get_working_report(report_type) : nullptr;
    // A read-only session is locked with no text, whatever the working report is.
    if (session->read_only)
        return {1, nullptr};
    // Only the type's working report can be changed.
    if (working && report == working)
        return {0, nullptr};
    // The text depends on whether the type has a working report at all.
    return {1, working ? "To make changes, first select the ongoing report."
                       : "To make changes, first start a new report."};
}

// Tries in order: the text sheet when no view is shown, the view summary when summary mode is on,
// a mark unless the press is in a corner, and then a close-up.
void canvas_mouse_down(EditorSession* session, double x, double y, double view_x, double view_y, int in_corner)
{
    ViewCanvas* canvas = main_window_canvas(session);
    KvReportType* type = view_canvas_get_report_type(canvas);
    KvReport* report = view_canvas_get_report(canvas);
    KvViewAppearance* view_appearance = view_canvas_get_view_appearance(canvas);
    // With no report type or report shown, a press does nothing.
    if (!type || !report)
        return;
    if (!view_appearance) {
        click_in_text_sheet(session, type, report, x, y, report_lock_for(session, type, report));
        return;
    }
    if (view_canvas_is_view_summary_mode_active(canvas)) {
        click_in_view_summary(session, view_appearance, x, y);
        return;
    }
    // A corner press skips mark picking but can still pick a close-up.
    if (!in_corner) {
        if (KvMarkAppearance* picked = view_canvas_pick_mark(canvas, x, y, view_x, view_y)) {
            edit_picked_mark(session, type, report, view_appearance, picked);
            return;
        }
    }
    if (KvCloseup* closeup = view_canvas_pick_closeup(canvas, x, y))
        edit_picked_closeup(session, type, report, view_appearance, closeup);
}

void canvas_mouse_up(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    ViewCanvas* canvas = main_window_canvas(session);
    // An edited close-up takes precedence over an edited mark.
    if (KvCloseup* closeup = view_canvas_get_edited_closeup(canvas)) {
        Tool* tool = gui->tools[MAIN_WINDOW_CLOSEUP_TOOL];
        if (tool && tool->mouse_up)
            tool->mouse_up(tool);
        // Finish is enabled only when the released drag left the close-up with nonzero width and
        // height.
        gtk_widget_set_sensitive(gui->finish_closeup_button, closeup->width != 0 && closeup->height != 0);
    } else if (view_canvas_is_editing_mark(canvas)) {
        // A mark's release goes to the active tool, not to the close-up tool.
        Tool* tool = main_window_active_tool(session);
        if (tool && tool->mouse_up)
            tool->mouse_up(tool);
    }
}
