/*
 * Paints one view of an object file. The background is built from the state's image and the view's
 * sides, frame and mount sizes. Marks come from a display list and are clipped to the background.
 * Close-ups are laid over the marks under a half-white veil; when one close-up is selected, the
 * others are faded around it. Every drawing call shares one ViewGeometry, which maps view units to
 * drawn pixels, and hit rectangles are stored only when the state asks for them.
 */
#include "editor/editor_session.h"
#include "editor/view_painter.h"
#include "editor/view_painter_internal.h"

#include "foundation/image.h"
#include "foundation/dlist.h"
#include "foundation/rectangle.h"
#include "gfx/gfx.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/view.h"
#include "model/workspace.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A view appearance linked into a report (prev set) gets its list filtered by the report's hide,
// erased, unchanged and selection settings. Otherwise every mark appearance is listed, unless
// hide_all_marks is set. With no appearance the list is empty.
MarkDisplayListPtr view_painter_mark_display_list(const ViewPainterState* state)
{
    MarkDisplayListPtr list(kv_mark_display_list_new());
    KvViewAppearance* view_appearance = state->view_appearance;
    if (!view_appearance)
        return list;
    // Only an appearance linked into a report's list has neighbours.
    if (state->report && state->report_type && view_appearance->prev) {
        kv_mark_display_list_populate(list.get(), state->report_type, view_appearance->view, state->report,
                                      state->hide_all_marks, state->show_erased_marks, state->hide_unchanged_marks,
                                      state->selected_mark_id);
        return list;
    }
    if (state->hide_all_marks)
        return list;
    KV_DLIST_FOR(appearance, view_appearance->mark_appearances_head)
        kv_mark_display_list_add_item(list.get(), kv_mark_display_list_item_new(appearance));
    return list;
}

// Yields nullptr when there is no session or the session has no workspace.
KvSettings* view_painter_settings(const EditorSession* session)
{
    return session && session->workspace ? session->workspace->settings : nullptr;
}

// Clamps to the int range before casting, so 3e10 gives INT_MAX. NaN fails the first comparison
// and gives INT_MIN.
int view_painter_device_int(double value)
{
    if (!(value > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(value < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

namespace {

constexpr int kLineScale = 120;

// scale_x and scale_y convert view units to drawn pixels, and origin holds the scroll offsets.
struct ViewGeometry {
    double scale_x;
    double scale_y;
    int origin_x;
    int origin_y;
    double font_size;
    int store_hit_rects;
};

void draw_closeup(cairo_t* cr, const KvObjectFile* object_file, KvCloseup* closeup, const ViewGeometry& g,
                  int no_veil)
{
    // When the close-up has zero width or height, its rectangle is emptied and nothing is drawn.
    if (closeup->width == 0 || closeup->height == 0) {
        // Nothing to pick: no rectangle of another page may stay behind.
        if (g.store_hit_rects)
            kv_rectangle_set_empty(&closeup->rectangle);
        return;
    }
    kv_gfx_draw_closeup(cr, object_file, closeup, 0, g.scale_x, g.scale_y, g.origin_x, g.origin_y, g.font_size,
                        kLineScale, no_veil, g.store_hit_rects);
}

// Every close-up but `except` under one white veil, then each drawn.
void draw_closeups(cairo_t* cr, const KvObjectFile* object_file, KvViewAppearance* view_appearance,
                   const KvCloseup* except, const ViewGeometry& g)
{
    // All rectangles go into one path and are filled once with the WINDING rule, so overlapping
    // close-ups are veiled at 50% white only once instead of darkening twice.
    cairo_new_path(cr);
    KV_DLIST_FOR(closeup, view_appearance->closeups_head) {
        if (closeup != except)
            kv_gfx_setup_closeup_rectangle(cr, closeup, g.scale_x, g.scale_y, g.origin_x, g.origin_y);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
    // Drawn after the veil with no_veil set, because the veil has already been painted.
    KV_DLIST_FOR(closeup, view_appearance->closeups_head) {
        if (closeup != except)
            draw_closeup(cr, object_file, closeup, g, 1);
    }
}

void draw_closeups_around_selected(cairo_t* cr, const KvObjectFile* object_file,
                                   KvViewAppearance* view_appearance, KvCloseup* selected, int area_width,
                                   int area_height, const ViewGeometry& g)
{
    // The area rectangle plus the selected close-up's rectangle, clipped with EVEN_ODD, leaves a
    // hole over the selection. The other close-ups are rendered into a group and painted at 0.4
    // alpha outside that hole. The selected close-up is then drawn unclipped with its own veil.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, area_width, area_height);
    kv_gfx_setup_closeup_rectangle(cr, selected, g.scale_x, g.scale_y, g.origin_x, g.origin_y);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_push_group(cr);
    draw_closeups(cr, object_file, view_appearance, selected, g);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.4);
    cairo_restore(cr);
    draw_closeup(cr, object_file, selected, g, 0);
}

}  // namespace

// Returns the background's sides value. It returns 0 when there is no view, when the view has no
// positive width or height, or when no background was built.
int view_painter_draw_view(EditorSession* session, cairo_t* cr, ViewPainterState* state, int x, int y,
                           int scroll_x, int scroll_y, int area_width, int area_height, int drawn_view_width,
                           int drawn_view_height)
{
    KvViewAppearance* view_appearance = state->view_appearance;
    if (!view_appearance || !view_appearance->view)
        return 0;
    const KvView* view = view_appearance->view;
    const KvObjectFile* object_file = session->object_file;
    const gint32 view_width = kv_view_get_width(view);
    const gint32 view_height = kv_view_get_height(view);
    if (view_width <= 0 || view_height <= 0)
        return 0;

    cairo_save(cr);
    cairo_translate(cr, x, y);
    double device_x = 0;
    double device_y = 0;
    // Finds the device position of the translated origin and rounds it to the nearest whole pixel,
    // so 10.5 becomes 11; the background is built against that device position.
    cairo_user_to_device(cr, &device_x, &device_y);
    const guint32* pixels = state->image ? state->image->pixels : nullptr;
    GfxBackgroundPtr background(kv_gfx_background_init(
        view_painter_device_int(std::floor(device_x + 0.5)), view_painter_device_int(std::floor(device_y + 0.5)),
        area_width, area_height, scroll_x, scroll_y, drawn_view_width, drawn_view_height, view_width, view_height,
        pixels, view->sides_size, view->frame_size, view->mount_size, state->background_style, 1));
    const int sides = background ? background->sides : 0;
    if (background) {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, area_width, area_height);
        kv_gfx_background_fill(cr, background.get(), 0);
    }

    // For example, a 400-unit-wide view drawn 800 pixels wide gives scale_x 2.0.
    const ViewGeometry g = {double(drawn_view_width) / view_width, double(drawn_view_height) / view_height,
                            scroll_x, scroll_y,
                            kv_object_file_get_view_font_size(object_file, drawn_view_width, drawn_view_height),
                            state->store_hit_rects};

    MarkDisplayListPtr marks = view_painter_mark_display_list(state);
    cairo_save(cr);
    if (background)
        kv_gfx_background_make_clip_for_marks(cr, background.get());
    // While any close-up is selected, every mark is drawn dimmed.
    const int closeup_selected = state->selected_closeup_id != 0;
    KV_DLIST_FOR(item, marks->items_head) {
        kv_gfx_draw_mark(cr, object_file, item->mark_appearance, item->dimmed || closeup_selected, item->erased,
                         0, g.scale_x, g.scale_y, g.origin_x, g.origin_y, g.font_size, kLineScale,
                         background.get(), state->store_hit_rects);
    }
    cairo_restore(cr);

    // Close-ups are left out entirely while a mark is selected.
    if (!state->hide_closeups && !state->selected_mark_id) {
        cairo_save(cr);
        if (background)
            kv_gfx_background_make_clip_for_closeups(cr, background.get());
        // An id that matches no close-up yields null, and every close-up is then drawn normally.
        KvCloseup* selected = closeup_selected
                                  ? kv_view_appearance_get_closeup(view_appearance, state->selected_closeup_id)
                                  : nullptr;
        if (selected)
            draw_closeups_around_selected(cr, object_file, view_appearance, selected, area_width, area_height, g);
        else
            draw_closeups(cr, object_file, view_appearance, nullptr, g);
        cairo_restore(cr);
    }
    // Undoes the save made before the translation.
    cairo_restore(cr);
    return sides;
}
