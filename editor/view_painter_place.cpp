/*
 * Keeps positions inside a view and places a mark's ID automatically.
 * move_point_inside_view_if_needed clamps the point to the view, then pushes it out of any corner
 * square of side sides_size. automatic_mark_id_maybe handles an appearance that has nothing yet.
 * It picks the centre of the figure's bounding box, or a spot 1.5 font sizes below or above the
 * tag point, clamps it the same way, and records the ID as placed.
 */
#include "editor/editor_session.h"
#include "editor/undo.h"
#include "editor/view_painter.h"
#include "editor/view_painter_internal.h"

#include "foundation/dlist.h"
#include "foundation/settings.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/tag.h"
#include "model/view.h"

#include <algorithm>

void move_point_inside_view_if_needed(const KvView* view, double* x, double* y)
{
    const double width = kv_view_get_width(view);
    const double height = kv_view_get_height(view);
    *x = std::clamp(*x, 0.0, width);
    *y = std::clamp(*y, 0.0, height);
    const double s = view->sides_size;
    // With no sides band there are no corner squares to avoid.
    if (s <= 0)
        return;
    const bool left = *x < s;
    const bool right = *x >= width - s;
    const bool top = *y < s;
    const bool bottom = *y >= height - s;
    // Each corner square is split along its diagonal: the point goes to the
    // band beside the nearer outer edge.
    if (left && top) {
        // Example: s=10 and point (3,7). The point is nearer the left edge, so y becomes 10 and
        // the point lands in the left band at (3,10).
        if (*x >= *y)
            *x = s;
        else
            *y = s;
    } else if (left && bottom) {
        if (*x >= height - *y)
            *x = s;
        else
            *y = height - s;
    } else if (right && top) {
        if (*y > width - *x)
            *y = s;
        else
            *x = width - s;
    } else if (right && bottom) {
        if (height - *y > width - *x)
            *y = height - s;
        else
            *x = width - s;
    }
}

namespace {

bool is_empty(const KvMarkAppearance* appearance)
{
    return kv::dlist::is_empty(appearance->figures_head) && kv::dlist::is_empty(appearance->texttags_head)
           && kv::dlist::is_empty(appearance->remarktags_head) && kv::dlist::is_empty(appearance->symboltags_head)
           && !appearance->id_placed;
}

}  // namespace

void automatic_mark_id_maybe(EditorSession* session, const KvView* view, KvMarkAppearance* appearance,
                             const KvFigure* figure, double x, double y)
{
    const KvSettings* settings = view_painter_settings(session);
    // Acts only when settings exist, the option is on, and the appearance has no figures, tags or
    // placed ID.
    if (!settings || !settings->automatically_place_id || !is_empty(appearance))
        return;
    if (figure && !kv::dlist::is_empty(figure->points_head)) {
        double left = G_MAXDOUBLE, top = G_MAXDOUBLE, right = -G_MAXDOUBLE, bottom = -G_MAXDOUBLE;
        KV_DLIST_FOR(point, figure->points_head) {
            left = std::min(left, point->x);
            right = std::max(right, point->x);
            top = std::min(top, point->y);
            bottom = std::max(bottom, point->y);
        }
        // The centre of the points' bounding box, shifted by the figure's offset as when the
        // figure is drawn.
        x = (left + right) / 2 + figure->offset_x;
        y = (top + bottom) / 2 + figure->offset_y;
    } else {
        const gint32 height = kv_view_get_height(view);
        const double font_size =
            kv_object_file_get_view_font_size(session->object_file, kv_view_get_width(view), height);
        // Goes 1.5 font sizes below the tag point, or the same distance above it when below would
        // pass the view's height.
        y = y + 1.5 * font_size > height ? y - 1.5 * font_size : y + 1.5 * font_size;
    }
    move_point_inside_view_if_needed(view, &x, &y);
    appearance->id_placed = 1;
    appearance->x = x;
    appearance->y = y;
    did_add_id();
}
