// The view canvas's display filters, editing state and selection, picking
// and the notifications of changes from the main window.

#include "editor/editor_gfx.h"
#include "editor/view_canvas_private.h"
#include "foundation/dlist.h"
#include "model/closeup.h"
#include "model/figure.h"
#include "model/mark.h"

#include <cmath>

namespace {

// Summary mode is a zoom power value, not a separate flag, so leaving it has to pick another zoom.
bool in_summary_mode(ViewCanvas* canvas)
{
    return canvas->zoom_power == VIEW_CANVAS_ZOOM_SUMMARY;
}

void leave_summary_mode(ViewCanvas* canvas)
{
    if (!in_summary_mode(canvas))
        return;
    // Leaving summary mode always returns to fit and recentres the view; scroll_values_pending
    // marks the scroll positions to be applied again.
    canvas->zoom_power = VIEW_CANVAS_ZOOM_FIT;
    view_canvas_centre_view(canvas);
    canvas->scroll_values_pending = 1;
}

// Redraws the shown view with its picture rendered anew.
void view_changed(ViewCanvas* canvas)
{
    // With no view appearance there is nothing to render again.
    if (!canvas->state.view_appearance)
        return;
    // Marks the cached picture as stale, so the redraw renders the view anew instead of reusing
    // it.
    canvas->cache_dirty = 1;
    view_canvas_redraw(canvas);
}

void redraw_in_summary_mode(ViewCanvas* canvas)
{
    // Only summary mode redraws here; the rendered view picture is left as it is.
    if (canvas->state.view_appearance && in_summary_mode(canvas))
        view_canvas_redraw(canvas);
}

// Clears optional out-parameters: null pointers are skipped, pointer outputs become nullptr and
// the id becomes 0.
template <typename T>
void clear_out(T* out)
{
    if (out)
        *out = T{};
}

void redraw_text_page(ViewCanvas* canvas)
{
    if (view_canvas_has_text_sheet(canvas))
        view_canvas_redraw(canvas);
}

}  // namespace

int view_canvas_is_view_summary_mode_active(ViewCanvas* canvas)
{
    return in_summary_mode(canvas);
}

int view_canvas_can_toggle_view_summary_mode(ViewCanvas* canvas)
{
    // Not while a closeup or mark is being edited; starting either edit leaves summary mode.
    return canvas->state.view_appearance && !view_canvas_is_editing_anything(canvas);
}

void view_canvas_toggle_view_summary_mode(ViewCanvas* canvas)
{
    if (!view_canvas_can_toggle_view_summary_mode(canvas))
        return;
    if (in_summary_mode(canvas)) {
        leave_summary_mode(canvas);
    } else {
        // Entering summary mode shows its page from the top, and the scroll values are applied
        // again later.
        canvas->zoom_power = VIEW_CANVAS_ZOOM_SUMMARY;
        view_canvas_scroll_page_to_top(canvas);
        canvas->scroll_values_pending = 1;
    }
    view_canvas_redraw(canvas);
}

int view_canvas_is_show_erased_marks_mode_active(ViewCanvas* canvas)
{
    return canvas->state.show_erased_marks;
}

int view_canvas_can_toggle_show_erased_marks_mode(ViewCanvas* canvas)
{
    // Erased marks can be toggled only while marks are shown at all.
    return !canvas->state.hide_all_marks;
}

void view_canvas_toggle_show_erased_marks_mode(ViewCanvas* canvas)
{
    if (!view_canvas_can_toggle_show_erased_marks_mode(canvas))
        return;
    canvas->state.show_erased_marks = !canvas->state.show_erased_marks;
    view_canvas_redraw(canvas);
}

int view_canvas_is_hide_unchanged_marks_mode_active(ViewCanvas* canvas)
{
    return canvas->state.hide_unchanged_marks;
}

int view_canvas_can_toggle_hide_unchanged_marks_mode(ViewCanvas* canvas)
{
    // Blocked during mark editing; start_editing_mark clears both mark-hiding flags, so the edited
    // mark stays visible.
    return !canvas->state.hide_all_marks && !view_canvas_is_editing_mark(canvas);
}

void view_canvas_toggle_hide_unchanged_marks_mode(ViewCanvas* canvas)
{
    if (!view_canvas_can_toggle_hide_unchanged_marks_mode(canvas))
        return;
    canvas->state.hide_unchanged_marks = !canvas->state.hide_unchanged_marks;
    view_canvas_redraw(canvas);
}

int view_canvas_is_hide_all_marks_mode_active(ViewCanvas* canvas)
{
    return canvas->state.hide_all_marks;
}

int view_canvas_can_toggle_hide_all_marks_mode(ViewCanvas* canvas)
{
    return !view_canvas_is_editing_mark(canvas);
}

void view_canvas_toggle_hide_all_marks_mode(ViewCanvas* canvas)
{
    if (!view_canvas_can_toggle_hide_all_marks_mode(canvas))
        return;
    canvas->state.hide_all_marks = !canvas->state.hide_all_marks;
    view_canvas_redraw(canvas);
}

int view_canvas_is_hide_closeups_mode_active(ViewCanvas* canvas)
{
    return canvas->state.hide_closeups;
}

int view_canvas_can_toggle_hide_closeups_mode(ViewCanvas* canvas)
{
    return !view_canvas_is_editing_anything(canvas);
}

void view_canvas_toggle_hide_closeups_mode(ViewCanvas* canvas)
{
    if (!view_canvas_can_toggle_hide_closeups_mode(canvas))
        return;
    canvas->state.hide_closeups = !canvas->state.hide_closeups;
    view_canvas_redraw(canvas);
}

int view_canvas_get_background_style(ViewCanvas* canvas)
{
    return canvas->state.background_style;
}

void view_canvas_set_background_style(ViewCanvas* canvas, int style)
{
    canvas->state.background_style = style;
    // Only a drawn view needs repainting for a new background; the style is stored either way.
    if (view_canvas_shows_view(canvas))
        view_canvas_redraw(canvas);
}

void view_canvas_start_editing_closeup(ViewCanvas* canvas, KvCloseup* closeup)
{
    // Editing needs the view drawn, so summary mode is left and closeups are unhidden; the edited
    // closeup also becomes the selected one.
    leave_summary_mode(canvas);
    canvas->state.hide_closeups = 0;
    canvas->edited_closeup = closeup;
    canvas->state.selected_closeup_id = closeup->item_id;
    view_canvas_redraw(canvas);
}

KvCloseup* view_canvas_get_edited_closeup(ViewCanvas* canvas)
{
    return canvas->edited_closeup;
}

void view_canvas_stop_editing_closeup(ViewCanvas* canvas)
{
    canvas->edited_closeup = nullptr;
    // Stopping the edit clears the selection too, 0 standing for none.
    canvas->state.selected_closeup_id = 0;
    view_canvas_redraw(canvas);
}

void view_canvas_start_editing_mark(ViewCanvas* canvas, KvMarkAppearance* mark_appearance)
{
    leave_summary_mode(canvas);
    // Both mark-hiding flags are cleared so the edited mark is drawn; its selection id comes from
    // the mark behind the appearance.
    canvas->state.hide_all_marks = 0;
    canvas->state.hide_unchanged_marks = 0;
    canvas->edited_mark_appearance = mark_appearance;
    canvas->state.selected_mark_id = mark_appearance->mark->item_id;
    view_canvas_redraw(canvas);
}

KvMarkAppearance* view_canvas_get_edited_mark_appearance(ViewCanvas* canvas)
{
    return canvas->edited_mark_appearance;
}

void view_canvas_stop_editing_mark(ViewCanvas* canvas)
{
    canvas->edited_mark_appearance = nullptr;
    canvas->state.selected_mark_id = 0;
    view_canvas_redraw(canvas);
}

int view_canvas_is_editing_anything(ViewCanvas* canvas)
{
    return view_canvas_is_editing_closeup(canvas) || view_canvas_is_editing_mark(canvas);
}

int view_canvas_is_editing_closeup(ViewCanvas* canvas)
{
    return canvas->edited_closeup != nullptr;
}

int view_canvas_is_editing_mark(ViewCanvas* canvas)
{
    return canvas->edited_mark_appearance != nullptr;
}

void view_canvas_set_selected_closeup_id(ViewCanvas* canvas, gint32 id)
{
    // Selecting 0 while a closeup is being edited falls back to the edited one, so it stays
    // selected.
    if (id == 0 && canvas->edited_closeup)
        id = canvas->edited_closeup->item_id;
    canvas->state.selected_closeup_id = id;
    view_canvas_redraw(canvas);
}

void view_canvas_set_selected_mark_id(ViewCanvas* canvas, gint32 id)
{
    // As for closeups: an edited mark stays selected when 0 is asked for.
    if (id == 0 && canvas->edited_mark_appearance)
        id = canvas->edited_mark_appearance->mark->item_id;
    canvas->state.selected_mark_id = id;
    view_canvas_redraw(canvas);
}

void view_canvas_set_selected_text_sheet_row(ViewCanvas* canvas, KvTextSheetRow* row)
{
    canvas->state.selected_text_sheet_row = row;
    view_canvas_redraw(canvas);
}

void view_canvas_set_view_comment_selected(ViewCanvas* canvas, int selected)
{
    canvas->state.view_comment_selected = selected;
    view_canvas_redraw(canvas);
}

void view_canvas_set_view_name_selected(ViewCanvas* canvas, int selected)
{
    canvas->state.view_name_selected = selected;
    view_canvas_redraw(canvas);
}

int view_canvas_pick_in_edited_mark(ViewCanvas* canvas, double x, double y, double view_x, double view_y,
                                    KvFigure** figure, KvTexttag** text_tag, KvRemarktag** remark_tag,
                                    KvSymboltag** symbol_tag, int* id)
{
    // Without an edited mark, each out-parameter given is cleared and the result is 0, no hit.
    if (!canvas->edited_mark_appearance) {
        clear_out(figure);
        clear_out(text_tag);
        clear_out(remark_tag);
        clear_out(symbol_tag);
        clear_out(id);
        return 0;
    }
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    // Any painter result of 0 or more counts as a hit; the current scale maps the pointer into the
    // mark's figures.
    return view_painter_pick_from_mark(canvas->state.report, canvas->edited_mark_appearance, g.scale, x, y,
                                       view_x, view_y, figure, text_tag, remark_tag, symbol_tag, id) >= 0;
}

KvCloseup* view_canvas_pick_closeup(ViewCanvas* canvas, double x, double y)
{
    // Closeup picking takes no geometry, only the view appearance and the hide flag.
    return view_painter_pick_closeup(canvas->state.view_appearance, canvas->state.hide_closeups, x, y);
}

KvMarkAppearance* view_canvas_pick_mark(ViewCanvas* canvas, double x, double y, double view_x, double view_y)
{
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    // Passes the summary flag and the current scale along with both the widget and view positions.
    return view_painter_pick_mark(&canvas->state, in_summary_mode(canvas), g.scale, x, y, view_x, view_y);
}

KvPoint* view_canvas_pick_point_in_figure(ViewCanvas* canvas, KvFigure* figure, double x, double y)
{
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    KV_DLIST_FOR(point, figure->points_head) {
        // The knob sits at the point plus the figure offset, scaled and shifted by the scroll: a
        // point at 10 with offset 5 at scale 2 and scroll 20 lands at 10. The first point whose
        // knob passes the test is returned.
        double knob_x = (point->x + figure->offset_x) * g.scale - g.scroll_x;
        double knob_y = (point->y + figure->offset_y) * g.scale - g.scroll_y;
        if (gfx_test_position_for_knob(knob_x, knob_y, x, y))
            return point;
    }
    return nullptr;
}

namespace {

int rectangle_holds(const KvRectangle* rectangle, double x, double y)
{
    // Flooring instead of truncating keeps -0.5 at -1, outside a rectangle that starts at 0.
    return kv_rectangle_test(rectangle, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

}  // namespace

int view_canvas_is_click_in_add_segments(ViewCanvas* canvas, double x, double y)
{
    return rectangle_holds(&canvas->state.add_segments_rect, x, y);
}

int view_canvas_is_click_in_view_comment(ViewCanvas* canvas, double x, double y)
{
    return rectangle_holds(&canvas->state.view_comment_rect, x, y);
}

int view_canvas_is_click_in_view_name(ViewCanvas* canvas, double x, double y)
{
    return rectangle_holds(&canvas->state.view_name_rect, x, y);
}

void view_canvas_notify_mark_id_style_changed(ViewCanvas* canvas)
{
    // A change that affects the rendered view: the cached picture is dropped and the view redrawn.
    view_changed(canvas);
}

void view_canvas_notify_font_size_method_changed(ViewCanvas* canvas)
{
    view_changed(canvas);
}

void view_canvas_notify_mark_text_changed(ViewCanvas* canvas)
{
    // Redraws only while summary mode is shown.
    redraw_in_summary_mode(canvas);
}

void view_canvas_notify_closeup_comment_changed(ViewCanvas* canvas)
{
    redraw_in_summary_mode(canvas);
}

void view_canvas_notify_preferred_languages_changed(ViewCanvas* canvas)
{
    // Language preferences reach both summary mode and the text page, so both are redrawn as
    // needed.
    redraw_in_summary_mode(canvas);
    redraw_text_page(canvas);
}

void view_canvas_notify_report_started(ViewCanvas* canvas)
{
    // Each of these report and text-sheet notifications redraws only when a text sheet is shown.
    redraw_text_page(canvas);
}

void view_canvas_notify_report_locked(ViewCanvas* canvas)
{
    redraw_text_page(canvas);
}

void view_canvas_notify_object_id_changed(ViewCanvas* canvas)
{
    redraw_text_page(canvas);
}

void view_canvas_notify_text_sheet_contents_changed(ViewCanvas* canvas)
{
    redraw_text_page(canvas);
}

void view_canvas_notify_view_contents_changed(ViewCanvas* canvas)
{
    view_changed(canvas);
}

void view_canvas_notify_view_size_changed(ViewCanvas* canvas)
{
    if (!view_canvas_shows_view(canvas))
        return;
    // A new size makes the cache unusable and the scroll positions outdated, so both are reset
    // before the redraw.
    view_canvas_drop_cache(canvas);
    canvas->scroll_values_pending = 1;
    view_canvas_redraw(canvas);
}
