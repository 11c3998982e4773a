/*
 * Computes, in view pixels, the regions that mark and close-up previews show. A mark's extents are
 * grown by a margin that depends on the view's size and clamped to the view. A close-up's
 * rectangle is only clamped. Both return 0 and leave the region untouched when the result is
 * empty.
 */
#include "editor/mark_display_region.h"

#include <algorithm>
#include <cmath>

gint32 mark_display_margin(gint32 view_width, gint32 view_height)
{
    const gint32 longer = std::max(view_width, view_height);
    // For example, a 4000×3000 view gives 4000 / 50 = 80, a 2500-pixel view gives exactly 50, and
    // a 2000×1000 view falls back to 50.
    return longer >= 2500 ? longer / 50 : 50;
}

int mark_display_region(gint32 view_width, gint32 view_height, double x, double y, double width, double height,
                        KvRectangle* region)
{
    // The negated comparisons also reject NaN sizes.
    if (!(width > 0) || !(height > 0))
        return 0;
    const gint32 margin = mark_display_margin(view_width, view_height);
    // Whole parts truncate toward zero, as the integer conversion does.
    const double left = std::max(0.0, std::trunc(x - margin));
    const double top = std::max(0.0, std::trunc(y - margin));
    // Example: in a 1000×800 view with margin 50, extents (10.5, 20, 30, 40) give left max(0,
    // trunc(-39.5)) = 0, top 0, right min(1000, 50 + 41) = 91 and bottom min(800, 110) = 110, so
    // the region is (0, 0, 91, 110).
    const double right = std::min(double(view_width), margin + std::ceil(x + width));
    const double bottom = std::min(double(view_height), margin + std::ceil(y + height));
    if (right <= left || bottom <= top)
        return 0;
    *region = {gint32(left), gint32(top), gint32(right - left), gint32(bottom - top)};
    return 1;
}

int closeup_display_region(gint32 view_width, gint32 view_height, const KvRectangle* closeup, KvRectangle* region)
{
    // The sums are done in 64 bits, so a large x + width cannot overflow before it is clamped to
    // the view.
    const gint64 left = std::max<gint64>(0, closeup->x);
    const gint64 top = std::max<gint64>(0, closeup->y);
    const gint64 right = std::min<gint64>(view_width, gint64(closeup->x) + closeup->width);
    const gint64 bottom = std::min<gint64>(view_height, gint64(closeup->y) + closeup->height);
    if (right <= left || bottom <= top)
        return 0;
    *region = {gint32(left), gint32(top), gint32(right - left), gint32(bottom - top)};
    return 1;
}
