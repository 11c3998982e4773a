#pragma once

// The widget on which the Editor shows a view with its marks and close-ups,
// the view summary or the report's text sheet. It zooms and scrolls, keeps
// the rendered view in a picture cache keyed on the painter state, draws the
// active tool's overlay over it on every expose and routes button 1 and the
// pointer's motion to the tool.
//
// Signals (run first, no return value):
// "mouse-down"(x, y, view x, view y, in_corner): button 1 pressed with no
//     tool set;
// "mouse-up": button 1 released, tool or not;
// "scroll-values-changed": the scale, scroll range or page height changed.

#include <gtk/gtk.h>

struct EditorSession;
struct KvCloseup;
struct KvFigure;
struct KvMarkAppearance;
struct KvPoint;
struct KvRemarktag;
struct KvReport;
struct KvReportType;
struct KvSymboltag;
struct KvTextSheetRow;
struct KvTexttag;
struct KvViewAppearance;
struct Tool;

#define VIEW_TYPE_CANVAS (view_canvas_get_type())
G_DECLARE_FINAL_TYPE(ViewCanvas, view_canvas, VIEW, CANVAS, GtkWidget)

// outline: draw the view's own outline with open corner squares instead of
// the canvas border. store_hit_rects: drawing records hit rectangles for
// picking.
GtkWidget* view_canvas_new(EditorSession* session, int outline, int store_hit_rects);

// view_appearance NULL: the report's text-sheet page.
void view_canvas_set_contents(ViewCanvas* canvas, KvReportType* report_type, KvReport* report,
                              KvViewAppearance* view_appearance);
KvReportType* view_canvas_get_report_type(ViewCanvas* canvas);
KvReport* view_canvas_get_report(ViewCanvas* canvas);
KvViewAppearance* view_canvas_get_view_appearance(ViewCanvas* canvas);
int view_canvas_has_report(ViewCanvas* canvas);
int view_canvas_has_view(ViewCanvas* canvas);
int view_canvas_has_text_sheet(ViewCanvas* canvas);
// The widget size that shows the current view fitted inside the rectangle.
void view_canvas_fit_in_rectangle(ViewCanvas* canvas, int max_width, int max_height, int* width, int* height);

void view_canvas_set_tool(ViewCanvas* canvas, Tool* tool);
void view_canvas_set_tool_mouse_cursor_disabled(ViewCanvas* canvas, int disabled);
void view_canvas_tool_needs_redrawing(ViewCanvas* canvas);

// Any out argument may be NULL.
void view_canvas_get_scale_and_scroll_values(ViewCanvas* canvas, double* scale, int* content_width,
                                             int* content_height, int* scroll_x, int* scroll_y, int* visible_width,
                                             int* visible_height);
int view_canvas_can_scroll(ViewCanvas* canvas);
// Scroll offsets beyond the content are clamped; silent: no
// "scroll-values-changed".
void view_canvas_scroll(ViewCanvas* canvas, int x, int y, int silent);
// Kinds: 0 in, 1 out, 2 fit, 3 one to one.
int view_canvas_can_zoom(ViewCanvas* canvas, int kind);
void view_canvas_zoom(ViewCanvas* canvas, int kind);

int view_canvas_is_view_summary_mode_active(ViewCanvas* canvas);
int view_canvas_can_toggle_view_summary_mode(ViewCanvas* canvas);
void view_canvas_toggle_view_summary_mode(ViewCanvas* canvas);
int view_canvas_is_show_erased_marks_mode_active(ViewCanvas* canvas);
int view_canvas_can_toggle_show_erased_marks_mode(ViewCanvas* canvas);
void view_canvas_toggle_show_erased_marks_mode(ViewCanvas* canvas);
int view_canvas_is_hide_unchanged_marks_mode_active(ViewCanvas* canvas);
int view_canvas_can_toggle_hide_unchanged_marks_mode(ViewCanvas* canvas);
void view_canvas_toggle_hide_unchanged_marks_mode(ViewCanvas* canvas);
int view_canvas_is_hide_all_marks_mode_active(ViewCanvas* canvas);
int view_canvas_can_toggle_hide_all_marks_mode(ViewCanvas* canvas);
void view_canvas_toggle_hide_all_marks_mode(ViewCanvas* canvas);
int view_canvas_is_hide_closeups_mode_active(ViewCanvas* canvas);
int view_canvas_can_toggle_hide_closeups_mode(ViewCanvas* canvas);
void view_canvas_toggle_hide_closeups_mode(ViewCanvas* canvas);
int view_canvas_get_background_style(ViewCanvas* canvas);
// 0 normal, 1 milky, 2 white.
void view_canvas_set_background_style(ViewCanvas* canvas, int style);

void view_canvas_start_editing_closeup(ViewCanvas* canvas, KvCloseup* closeup);
KvCloseup* view_canvas_get_edited_closeup(ViewCanvas* canvas);
void view_canvas_stop_editing_closeup(ViewCanvas* canvas);
void view_canvas_start_editing_mark(ViewCanvas* canvas, KvMarkAppearance* mark_appearance);
KvMarkAppearance* view_canvas_get_edited_mark_appearance(ViewCanvas* canvas);
void view_canvas_stop_editing_mark(ViewCanvas* canvas);
int view_canvas_is_editing_anything(ViewCanvas* canvas);
int view_canvas_is_editing_closeup(ViewCanvas* canvas);
int view_canvas_is_editing_mark(ViewCanvas* canvas);
// 0 falls back to the edited close-up's (mark's) ID.
void view_canvas_set_selected_closeup_id(ViewCanvas* canvas, gint32 id);
void view_canvas_set_selected_mark_id(ViewCanvas* canvas, gint32 id);
void view_canvas_set_selected_text_sheet_row(ViewCanvas* canvas, KvTextSheetRow* row);
void view_canvas_set_view_comment_selected(ViewCanvas* canvas, int selected);
void view_canvas_set_view_name_selected(ViewCanvas* canvas, int selected);

// Device coordinates are relative to the view's drawing origin, as the
// tools receive them.
int view_canvas_pick_in_edited_mark(ViewCanvas* canvas, double x, double y, double view_x, double view_y,
                                    KvFigure** figure, KvTexttag** text_tag, KvRemarktag** remark_tag,
                                    KvSymboltag** symbol_tag, int* id);
KvCloseup* view_canvas_pick_closeup(ViewCanvas* canvas, double x, double y);
KvMarkAppearance* view_canvas_pick_mark(ViewCanvas* canvas, double x, double y, double view_x, double view_y);
KvPoint* view_canvas_pick_point_in_figure(ViewCanvas* canvas, KvFigure* figure, double x, double y);
int view_canvas_is_click_in_add_segments(ViewCanvas* canvas, double x, double y);
int view_canvas_is_click_in_view_comment(ViewCanvas* canvas, double x, double y);
int view_canvas_is_click_in_view_name(ViewCanvas* canvas, double x, double y);

void view_canvas_notify_mark_id_style_changed(ViewCanvas* canvas);
void view_canvas_notify_font_size_method_changed(ViewCanvas* canvas);
void view_canvas_notify_mark_text_changed(ViewCanvas* canvas);
void view_canvas_notify_closeup_comment_changed(ViewCanvas* canvas);
void view_canvas_notify_preferred_languages_changed(ViewCanvas* canvas);
void view_canvas_notify_report_started(ViewCanvas* canvas);
void view_canvas_notify_report_locked(ViewCanvas* canvas);
void view_canvas_notify_object_id_changed(ViewCanvas* canvas);
void view_canvas_notify_text_sheet_contents_changed(ViewCanvas* canvas);
void view_canvas_notify_view_contents_changed(ViewCanvas* canvas);
void view_canvas_notify_view_size_changed(ViewCanvas* canvas);

// The whole view at the current scale (scale 1 in summary mode) as a JPEG
// file of quality 100. 0 with the error chain set; "No view is selected."
// without a view.
int view_canvas_export_to_jpeg(ViewCanvas* canvas, const char* path);
