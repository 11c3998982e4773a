/*
 * Computes the view canvas's scale, content and visible sizes and scroll offsets from a plain
 * input record, decides where a zoom step leads, splits the view into clip bands around its corner
 * squares, fits views into rectangles, and builds and compares the cache key.
 * view_canvas_geometry_compute starts from shows_view and available_size, and
 * view_canvas_zoom_step relies on fit_scale, which makes the same width-or-height choice as
 * compute's fit branch. Sizes are carried in long long or double and narrowed through
 * saturated_int, so huge sizes clamp instead of wrapping. The cache key is always zeroed before it
 * is filled, because equality compares raw bytes.
 */
#include "editor/view_canvas_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Toward zero into int, saturating; NaN gives 0.
int saturated_int(double value)
{
    // std::clamp hands NaN back unchanged, and casting NaN to int is undefined, so NaN is caught
    // first.
    if (std::isnan(value))
        return 0;
    // Clamping in double before the cast keeps the conversion defined; for example 3e9 becomes
    // INT_MAX and -2.7 becomes -2.
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int saturated_int(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Twice a centre: far beyond any content, yet with room to subtract from.
long long saturated_twice_centre(double value)
{
    // Converting a double outside the range of long long is undefined; the 2^62 bound also leaves
    // room to subtract an int visible size without overflow.
    constexpr double limit = 0x1p62;
    if (std::isnan(value))
        return 0;
    return static_cast<long long>(std::clamp(value, -limit, limit));
}

int scaled(int size, double scale)
{
    // The product is formed in double, so a 30000-pixel side at scale 2^20 saturates to INT_MAX
    // instead of overflowing.
    return saturated_int(size * scale);
}

int clamped_scroll(long long twice_centre, int visible, int content)
{
    // The centre is kept doubled so odd sizes keep their half pixel: with 2c = 1000 and visible
    // 300 the scroll is 350, then clamped to 0 … content - visible; when the content fits, that
    // range is 0 … 0.
    return static_cast<int>(std::clamp<long long>((twice_centre - visible) / 2, 0, std::max(content - visible, 0)));
}

}  // namespace

bool view_canvas_geometry_shows_view(const ViewCanvasGeometryInput& in)
{
    // Summary mode counts as no view even when a view exists, so it gets neither the border nor
    // zoom scaling.
    return in.has_view && in.zoom_power != VIEW_CANVAS_ZOOM_SUMMARY;
}

void view_canvas_geometry_available_size(const ViewCanvasGeometryInput& in, int* width, int* height)
{
    // Two pixels: the 1-pixel border on each side.
    int border = view_canvas_geometry_shows_view(in) ? 2 : 0;
    *width = std::max(in.allocation_width - border, 0);
    *height = std::max(in.allocation_height - border, 0);
}

double view_canvas_geometry_fit_scale(const ViewCanvasGeometryInput& in)
{
    if (in.view_width <= 0 || in.view_height <= 0)
        return 0;
    int available_width, available_height;
    view_canvas_geometry_available_size(in, &available_width, &available_height);
    // The height at the full available width, in 64 bits because width times height can pass int.
    // With 800x600 available and a 400x400 view this is 800 > 600, so the scale is 600/400 = 1.5.
    long long content_height = static_cast<long long>(available_width) * in.view_height / in.view_width;
    if (content_height > available_height)
        return static_cast<double>(available_height) / in.view_height;
    return static_cast<double>(available_width) / in.view_width;
}

ViewCanvasGeometry view_canvas_geometry_compute(const ViewCanvasGeometryInput& in)
{
    // Zero-initialised, so the empty-view branch leaves every size and scroll at 0.
    ViewCanvasGeometry g{};
    int available_width, available_height;
    view_canvas_geometry_available_size(in, &available_width, &available_height);
    if (!view_canvas_geometry_shows_view(in)) {
        g.scale = 1;
        // Summary and text page: the content is as wide as the allocation and as tall as the
        // painter's last page.
        g.content_width = in.allocation_width;
        g.content_height = in.page_height;
    } else if (in.view_width <= 0 || in.view_height <= 0) {
        g.scale = 1;
    } else if (in.zoom_power == VIEW_CANVAS_ZOOM_FIT) {
        // Integer division keeps the content inside the available area; with 800x600 available and
        // a 400x300 view, 600 ≤ 600 gives 800x600 at scale 2.
        long long content_height = static_cast<long long>(available_width) * in.view_height / in.view_width;
        if (content_height > available_height) {
            g.content_height = available_height;
            g.content_width =
                static_cast<int>(static_cast<long long>(available_height) * in.view_width / in.view_height);
            g.scale = static_cast<double>(available_height) / in.view_height;
        } else {
            g.content_width = available_width;
            g.content_height = static_cast<int>(content_height);
            g.scale = static_cast<double>(available_width) / in.view_width;
        }
    } else {
        // A fixed power p gives scale 2^p; a 3000x2000 view at p = -1 becomes 1500x1000.
        g.scale = std::ldexp(1.0, in.zoom_power);
        g.content_width = scaled(in.view_width, g.scale);
        g.content_height = scaled(in.view_height, g.scale);
    }
    g.visible_width = std::min(g.content_width, available_width);
    g.visible_height = std::min(g.content_height, available_height);
    long long twice_x = in.centre2_x;
    long long twice_y = in.centre2_y;
    // The centre was stored at another scale, so it is rescaled to keep the same view point
    // centred: 2c = 1000 at scale 1 becomes 2000 at scale 2. A centre_scale of 0 or less leaves
    // the stored value as it is.
    if (g.scale != in.centre_scale && in.centre_scale > 0) {
        twice_x = saturated_twice_centre(in.centre2_x * g.scale / in.centre_scale);
        twice_y = saturated_twice_centre(in.centre2_y * g.scale / in.centre_scale);
    }
    g.scroll_x = clamped_scroll(twice_x, g.visible_width, g.content_width);
    g.scroll_y = clamped_scroll(twice_y, g.visible_height, g.content_height);
    return g;
}

bool view_canvas_zoom_step(const ViewCanvasGeometryInput& in, int kind, int* new_power)
{
    if (!view_canvas_geometry_shows_view(in))
        return false;
    const int power = in.zoom_power;
    const bool at_fit = power == VIEW_CANVAS_ZOOM_FIT;
    const double fit = view_canvas_geometry_fit_scale(in);
    if (fit <= 0)
        return false;
    // Where the fit scale lies among the powers of two; a fit of 1.5 gives about 0.58.
    const double x = std::log2(fit);
    int p;
    switch (kind) {
    case VIEW_CANVAS_ZOOM_IN:
        if (at_fit) {
            // From fit, zooming in goes to the next power above: a fit of 1.5 gives p = 1, and a
            // fit of exactly 2 gives p = 2.
            p = static_cast<int>(std::floor(x)) + 1;
        } else {
            p = power + 1;
            // A step that would pass over the fit scale stops at fit instead: at power 0 with a
            // fit of 1.5, 1 < 1.5 ≤ 2 holds.
            if (fit > std::ldexp(1.0, power) && fit <= std::ldexp(1.0, p)) {
                *new_power = VIEW_CANVAS_ZOOM_FIT;
                return true;
            }
        }
        // The size cap applies only to magnifying powers; a 12000-pixel side at p = 1 is 24000 and
        // the step is refused.
        if (p >= 1 && (scaled(in.view_width, std::ldexp(1.0, p)) > VIEW_CANVAS_MAX_CONTENT_SIZE ||
                       scaled(in.view_height, std::ldexp(1.0, p)) > VIEW_CANVAS_MAX_CONTENT_SIZE))
            return false;
        break;
    case VIEW_CANVAS_ZOOM_OUT:
        if (at_fit) {
            // From fit, zooming out goes to the power below: a fit of 1.5 gives ceil(0.58) - 1 =
            // 0.
            p = static_cast<int>(std::ceil(x)) - 1;
        } else {
            p = power - 1;
            // Mirror of zooming in: at power 1 with a fit of 1.5, 1 ≤ 1.5 < 2 leads to fit.
            if (fit >= std::ldexp(1.0, p) && fit < std::ldexp(1.0, power)) {
                *new_power = VIEW_CANVAS_ZOOM_FIT;
                return true;
            }
        }
        // Shrinking below scale 1 is refused once the whole view already fits at the new power; a
        // 400x300 view in 800x600 at p = -1 is 200x150, so the step is refused.
        if (p < 0) {
            int available_width, available_height;
            view_canvas_geometry_available_size(in, &available_width, &available_height);
            if (scaled(in.view_width, std::ldexp(1.0, p)) <= available_width &&
                scaled(in.view_height, std::ldexp(1.0, p)) <= available_height)
                return false;
        }
        break;
    case VIEW_CANVAS_ZOOM_TO_FIT:
        // A step that changes nothing returns false, so the caller can tell that nothing moved.
        if (at_fit)
            return false;
        p = VIEW_CANVAS_ZOOM_FIT;
        break;
    case VIEW_CANVAS_ZOOM_ONE_TO_ONE:
        if (power == 0)
            return false;
        p = 0;
        break;
    default:
        return false;
    }
    *new_power = p;
    return true;
}

void view_canvas_edge_span(int sides, int scroll, int content, int limit, int* from, int* to)
{
    const long long end = std::max(limit, 0);
    // Example: sides 10, scroll 5, content 200, limit 100 give a start of 5 and an end of 187 cut
    // to 100, so the span is 5 … 100.
    const long long start = static_cast<long long>(sides) - scroll;
    *from = static_cast<int>(std::clamp<long long>(start, 0, end));
    *to = static_cast<int>(std::clamp<long long>(static_cast<long long>(content) - sides + 2 - scroll, *from, end));
}

int view_canvas_view_clip_rectangles(const ViewCanvasGeometry& geometry, int sides, const KvRectangle& bounds,
                                     KvRectangle rectangles[3])
{
    // The bands are placed at the content origin shifted by the scroll, in 64 bits so that adding
    // sizes cannot overflow.
    const long long x = -static_cast<long long>(geometry.scroll_x);
    const long long y = -static_cast<long long>(geometry.scroll_y);
    const long long width = geometry.content_width;
    const long long height = geometry.content_height;
    // With no sides band, the top and bottom bands have zero height and are skipped, and the
    // middle band is the whole view.
    const long long s = std::max(sides, 0);
    struct Band {
        long long x, y, width, height;
    };
    // For 100x80 content, s = 10 and no scroll: {10,0,80,10}, {0,10,100,60} and {10,70,80,10}.
    const Band bands[3] = {
        {x + s, y, width - 2 * s, s},
        {x, y + s, width, height - 2 * s},
        {x + s, y + height - s, width - 2 * s, s},
    };
    int count = 0;
    for (const Band& band : bands) {
        if (band.width <= 0 || band.height <= 0)
            continue;
        const long long left = std::max<long long>(band.x, bounds.x);
        const long long top = std::max<long long>(band.y, bounds.y);
        // Adding 0LL widens the bounds before adding, so x + width cannot overflow gint32.
        const long long right = std::min(band.x + band.width, 0LL + bounds.x + bounds.width);
        const long long bottom = std::min(band.y + band.height, 0LL + bounds.y + bounds.height);
        if (left >= right || top >= bottom)
            continue;
        // The intersection lies inside bounds, so the narrowing to gint32 keeps its values.
        rectangles[count++] = {static_cast<gint32>(left), static_cast<gint32>(top),
                               static_cast<gint32>(right - left), static_cast<gint32>(bottom - top)};
    }
    return count;
}

bool view_canvas_is_in_corner(int view_width, int view_height, int sides, double view_x, double view_y)
{
    if (sides <= 0)
        return false;
    // For a 100x80 view with sides 10, (5, 75) lies in a corner because x < 10 and y ≥ 70, while
    // (50, 5) does not.
    return (view_x < sides || view_x >= view_width - sides) && (view_y < sides || view_y >= view_height - sides);
}

void view_canvas_geometry_fit_in_rectangle(int view_width, int view_height, int max_width, int max_height,
                                           int* width, int* height)
{
    // The 2 is the 1-pixel frame on each side; the inner area is fitted and the frame is added
    // back. For a 400x300 view in 402x202: h = 300 > 200, so h = 200 and w = 266, giving 268x202.
    long long w = max_width - 2LL;
    long long h = 0;
    // An empty view yields the full max_width and a height of just the frame, 2.
    if (view_width > 0 && view_height > 0) {
        h = w * view_height / view_width;
        if (h > max_height - 2LL) {
            h = max_height - 2LL;
            w = h * view_width / view_height;
        }
    }
    *width = saturated_int(w + 2);
    *height = saturated_int(h + 2);
}

void view_canvas_cache_key_clear(ViewCanvasCacheKey* key)
{
    // Zeroing covers the padding bytes too, which view_canvas_cache_key_equal reads.
    std::memset(static_cast<void*>(key), 0, sizeof *key);
}

void view_canvas_cache_key_set(ViewCanvasCacheKey* key, const ViewPainterState* state,
                               const ViewCanvasGeometry& geometry)
{
    // Clearing first zeroes the padding, which assigning the fields one by one would leave
    // untouched.
    view_canvas_cache_key_clear(key);
    std::memcpy(static_cast<void*>(&key->state), state, sizeof *state);
    key->scroll_x = geometry.scroll_x;
    key->scroll_y = geometry.scroll_y;
    key->visible_width = geometry.visible_width;
    key->visible_height = geometry.visible_height;
    key->content_width = geometry.content_width;
    key->content_height = geometry.content_height;
}

bool view_canvas_cache_key_equal(const ViewCanvasCacheKey* a, const ViewCanvasCacheKey* b)
{
    // Byte comparison: pointer members of the painter state match only when they hold the same
    // address.
    return std::memcmp(a, b, sizeof *a) == 0;
}

void cropped_view_display_preferred_size(int rectangle_width, int rectangle_height, int max_width,
                                         int max_height, int* width, int* height)
{
    *width = max_width;
    *height = max_height;
    // A rectangle with no area leaves the maxima as the result.
    if (rectangle_width <= 0 || rectangle_height <= 0)
        return;
    // The width that keeps the aspect at the full inner height. For a 100x50 rectangle in 500x300:
    // 100 * 298 / 50 + 2 = 598 > 500, so the height becomes 50 * 498 / 100 + 2 = 251 and the width
    // stays 500.
    long long w = static_cast<long long>(rectangle_width) * (max_height - 2LL) / rectangle_height + 2;
    if (w > max_width)
        *height = saturated_int(static_cast<long long>(rectangle_height) * (max_width - 2LL) / rectangle_width + 2);
    else
        *width = saturated_int(w);
}

void cropped_view_display_inner_size(int rectangle_width, int rectangle_height, int allocation_width,
                                     int allocation_height, int* width, int* height)
{
    const long long inner_width = std::max(allocation_width - 2LL, 0LL);
    const long long inner_height = std::max(allocation_height - 2LL, 0LL);
    *width = saturated_int(inner_width);
    *height = 0;
    if (rectangle_width <= 0 || rectangle_height <= 0)
        return;
    // For a 100x50 rectangle in a 302x102 allocation the inner area is 300x100; h = 150 > 100, so
    // the result is 100 high and 200 wide.
    const long long h = inner_width * rectangle_height / rectangle_width;
    if (h > allocation_height - 2LL) {
        *height = saturated_int(inner_height);
        *width = saturated_int(inner_height * rectangle_width / rectangle_height);
    } else {
        *height = saturated_int(h);
    }
}
