#include "gfx/gfx_background.h"

#include "foundation/gfx_cairo.h"
#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using kv::gfx::to_int;

// The part of one image axis that a visible span of the image needs:
// `count` pixels from `start`, one more on each side where the image has
// it, so that bilinear filtering at the cut edges sees the real
// neighbours; `offset` is where the source span begins within that part.
struct SourceSpan {
    int start;
    int count;
    double offset;
    double length;
    bool touches_edge;
};

SourceSpan source_span(double source, double length, int pixels)
{
    // Rounding may push a sliver of the image just past its end.
    source = std::clamp(source, 0.0, double(pixels) - 1);
    if (!(length > 0))
        length = std::min(1.0, double(pixels) - source);
    length = std::min(length, double(pixels) - source);
    const int whole = int(source);
    const bool extra_before = whole >= 1;
    const int start = extra_before ? whole - 1 : 0;
    const double fraction = source - whole;
    const double wanted = std::ceil(length + fraction) + 1 + (extra_before ? 1 : 0);
    const bool limited = wanted > double(pixels - start);
    const int count = limited ? pixels - start : int(wanted);
    return {start, count, source - start, length, !extra_before || limited};
}

// One axis of the visible image: where the image starts on the device, its
// drawn and visible lengths, the device units per view pixel and the
// image's pixel count give the source span.
SourceSpan visible_source(gint64 image_start, gint64 image_length, gint64 visible_start, gint64 visible_length,
                          double device_per_view_pixel, int pixels)
{
    double source = 0;
    double length = pixels;
    double uncut = double(image_length);
    if (image_start < visible_start) {
        source = double(visible_start - image_start) / device_per_view_pixel;
        length -= source;
        uncut -= double(visible_start - image_start);
    }
    if (visible_start + visible_length < image_start + image_length && uncut > 0)
        length = length * double(visible_length) / uncut;
    return source_span(source, length, pixels);
}

void add_rectangle(cairo_t* cr, double x, double y, double width, double height)
{
    if (width > 0 && height > 0)
        cairo_rectangle(cr, x, y, width, height);
}

// Rectangles of one colour, those that meet the clip only, filled at once.
class Rectangles {
public:
    Rectangles(cairo_t* cr, double x1, double y1, double x2, double y2) : cr_(cr), x1_(x1), y1_(y1), x2_(x2), y2_(y2)
    {
    }
    void add(double x, double y, double width, double height)
    {
        if (width > 0 && height > 0 && x < x2_ && y < y2_ && x + width > x1_ && y + height > y1_) {
            cairo_rectangle(cr_, x, y, width, height);
            any_ = true;
        }
    }
    void fill(double grey)
    {
        if (!any_)
            return;
        cairo_set_source_rgb(cr_, grey, grey, grey);
        cairo_fill(cr_);
        any_ = false;
    }

private:
    cairo_t* cr_;
    double x1_, y1_, x2_, y2_;
    bool any_ = false;
};

// The wrapped part of the image, scaled so that the visible image
// rectangle shows exactly the source rectangle.
cairo_pattern_t* create_image_pattern(const KvGfxBackground* bg, const guint32* pixels, int image_pixel_width,
                                      const SourceSpan& columns, const SourceSpan& rows)
{
    if (image_pixel_width > INT_MAX / 4)
        return nullptr;
    // Cairo reads the buffer only: the pattern is a source. The words are
    // opaque, so ARGB32 shows the same as RGB24, and knock-outs (spans under
    // a coverage mask) meet pixman's fast bilinear paths, which exist for
    // ARGB32 sources only.
    const guint32* first = pixels + gint64(rows.start) * image_pixel_width + columns.start;
    kv::CairoSurfacePtr surface(kv_gfx_create_image_surface_for_data(
        CAIRO_FORMAT_ARGB32, columns.count, rows.count,
        reinterpret_cast<unsigned char*>(const_cast<guint32*>(first)), image_pixel_width * 4));
    if (!surface)
        return nullptr;
    cairo_pattern_t* pattern = kv_gfx_create_pattern_for_surface(surface.get());
    if (!pattern)
        return nullptr;
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, columns.offset, rows.offset);
    cairo_matrix_scale(&matrix, columns.length / bg->image_width, rows.length / bg->image_height);
    cairo_matrix_translate(&matrix, -bg->image_x, -bg->image_y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, columns.touches_edge || rows.touches_edge ? CAIRO_EXTEND_PAD
                                                                                  : CAIRO_EXTEND_NONE);
    return pattern;
}

// The pattern's samples over the visible image rectangle, scaled once into
// a surface at device resolution: a fill then copies what the background
// paint shows instead of sampling the photograph again. Cairo fits the
// sampling transform to the device position of each fill, so the surface
// keeps the device's own frame (it reaches from the device's corner, its
// size bounded by the target's) to give the very samples of the paint.
// NULL when the surface cannot be had; the fills then sample the pattern
// as before, so the error chain is left alone.
cairo_pattern_t* create_device_image(const KvGfxBackground* bg)
{
    if (bg->image_x < 0 || bg->image_y < 0)
        return nullptr;
    const gint64 width = gint64(bg->image_x) + bg->image_width;
    const gint64 height = gint64(bg->image_y) + bg->image_height;
    if (width > INT_MAX / 4 || height > INT_MAX)
        return nullptr;
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    kv::CairoPtr cr(cairo_create(surface.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr.get(), bg->pattern);
    cairo_rectangle(cr.get(), bg->image_x, bg->image_y, bg->image_width, bg->image_height);
    cairo_fill(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cr.reset();
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface.get());
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    return pattern;
}

// White bands and the black lines between them, relative to the view's
// corner; the four corner squares of the sides band stay unpainted.
void add_white_bands(Rectangles& r, const KvGfxBackground* bg)
{
    const double x = bg->view_x, y = bg->view_y, d = bg->drawn_width, h = bg->drawn_height;
    const double s = bg->sides, fm = double(bg->frame) + bg->mount, t = s + fm;
    r.add(x + s, y, d - 2 * s, s);
    r.add(x + s, y + h - s, d - 2 * s, s);
    r.add(x, y + s, d, fm);
    r.add(x, y + h - t, d, fm);
    r.add(x, y + t, t, h - 2 * t);
    r.add(x + d - t, y + t, t, h - 2 * t);
}

// Four lines of width w around the inner edge of a band that ends at b.
void add_band_edge(Rectangles& r, const KvGfxBackground* bg, double b)
{
    const double x = bg->view_x, y = bg->view_y, d = bg->drawn_width, h = bg->drawn_height, w = bg->line_width;
    r.add(x + b - w, y + b - w, d + 2 * w - 2 * b, w);
    r.add(x + b - w, y + b, w, h - 2 * b);
    r.add(x + d - b, y + b, w, h - 2 * b);
    r.add(x + b - w, y + h - b, d + 2 * w - 2 * b, w);
}

void add_band_lines(Rectangles& r, const KvGfxBackground* bg)
{
    const double x = bg->view_x, y = bg->view_y, d = bg->drawn_width, h = bg->drawn_height, w = bg->line_width;
    const double s = bg->sides;
    r.add(x - w, y + s - w, d + 2 * w, w);
    r.add(x + s - w, y - w, w, h + 2 * w);
    r.add(x + d - s, y - w, w, h + 2 * w);
    r.add(x - w, y + h - s, d + 2 * w, w);
    if (bg->frame > 0)
        add_band_edge(r, bg, s + bg->frame);
    if (bg->mount > 0)
        add_band_edge(r, bg, s + bg->frame + bg->mount);
}

// The area's frame lines; a line whose side of the area reaches into the
// sides band ends at the band's corner squares.
void add_frame_lines(Rectangles& r, const KvGfxBackground* bg)
{
    const double w = bg->line_width, s = bg->sides;
    const double fx = bg->frame_x, fy = bg->frame_y, fw = bg->frame_width, fh = bg->frame_height;
    const double left = fx + w, top = fy + w, right = fx + fw - w, bottom = fy + fh - w;
    const double view_left = bg->view_x, view_top = bg->view_y;
    const double view_right = view_left + bg->drawn_width, view_bottom = view_top + bg->drawn_height;
    auto horizontal = [&](double line_y, bool shortened) {
        const double x1 = shortened ? std::max(fx, view_left + s) : fx;
        const double x2 = shortened ? std::min(fx + fw, view_right - s) : fx + fw;
        r.add(x1, line_y, x2 - x1, w);
    };
    auto vertical = [&](double line_x, bool shortened) {
        const double y1 = shortened ? std::max(fy, view_top + s) : fy;
        const double y2 = shortened ? std::min(fy + fh, view_bottom - s) : fy + fh;
        r.add(line_x, y1, w, y2 - y1);
    };
    horizontal(fy, top < view_top + s);
    horizontal(fy + fh - w, bottom > view_bottom - s);
    vertical(fx, left < view_left + s);
    vertical(fx + fw - w, right > view_right - s);
}

// Fills the current path with the image (veiled in milky mode), or with
// white when there is none; the path stays with `keep_path`.
void fill_with_image(cairo_t* cr, const KvGfxBackground* bg, bool keep_path)
{
    cairo_pattern_t* image = bg->device_image ? bg->device_image : bg->pattern;
    if (!image) {
        cairo_set_source_rgb(cr, 1, 1, 1);
    } else if (bg->mode == KV_GFX_BACKGROUND_MODE_MILKY) {
        cairo_set_source(cr, image);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    } else {
        cairo_set_source(cr, image);
    }
    if (keep_path)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
}

void paint_image(cairo_t* cr, const KvGfxBackground* bg)
{
    if (bg->image_width <= 0 || bg->image_height <= 0)
        return;
    cairo_rectangle(cr, bg->image_x, bg->image_y, bg->image_width, bg->image_height);
    fill_with_image(cr, bg, false);
}

// A box in device space around the path and its curves' control points:
// no tighter than the fill's, but found without flattening the path.
void device_path_extents(cairo_t* cr, double* x1, double* y1, double* x2, double* y2)
{
    double ux1, uy1, ux2, uy2;
    cairo_path_extents(cr, &ux1, &uy1, &ux2, &uy2);
    double xs[] = {ux1, ux2, ux1, ux2};
    double ys[] = {uy1, uy1, uy2, uy2};
    for (int i = 0; i < 4; i++)
        cairo_user_to_device(cr, &xs[i], &ys[i]);
    *x1 = *std::min_element(xs, xs + 4);
    *x2 = *std::max_element(xs, xs + 4);
    *y1 = *std::min_element(ys, ys + 4);
    *y2 = *std::max_element(ys, ys + 4);
}

// Knock-outs mostly lie on the image alone: the path is then filled
// straight with the image, without a clip, which is the same picture at a
// fraction of the cost. False when the path reaches beyond the image.
bool fill_inside_image(cairo_t* cr, const KvGfxBackground* bg, int keep_path)
{
    if (bg->image_width <= 0 || bg->image_height <= 0)
        return false;
    double x1, y1, x2, y2;
    device_path_extents(cr, &x1, &y1, &x2, &y2);
    if (!(x1 >= bg->image_x && y1 >= bg->image_y && x2 <= double(bg->image_x) + bg->image_width
          && y2 <= double(bg->image_y) + bg->image_height))
        return false;
    cairo_save(cr);
    // The path is held in device space: only the sources change.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_tolerance(cr, 0.1);
    fill_with_image(cr, bg, keep_path);
    cairo_restore(cr);
    return true;
}

}  // namespace

KvGfxBackground* kv_gfx_background_init(gint32 area_x, gint32 area_y, gint32 area_width, gint32 area_height,
                                        gint32 origin_x, gint32 origin_y, gint32 drawn_width, gint32 drawn_height,
                                        gint32 view_width, gint32 view_height, const guint32* pixels,
                                        gint32 sides, gint32 frame, gint32 mount, gint32 mode, double line_width)
{
    return kv_gfx_background_init_reduced(area_x, area_y, area_width, area_height, origin_x, origin_y, drawn_width,
                                          drawn_height, view_width, view_height, pixels, 0, 0, sides, frame, mount,
                                          mode, line_width);
}

KvGfxBackground* kv_gfx_background_init_reduced(gint32 area_x, gint32 area_y, gint32 area_width,
                                                gint32 area_height, gint32 origin_x, gint32 origin_y,
                                                gint32 drawn_width, gint32 drawn_height, gint32 view_width,
                                                gint32 view_height, const guint32* pixels, gint32 pixels_width,
                                                gint32 pixels_height, gint32 sides, gint32 frame, gint32 mount,
                                                gint32 mode, double line_width)
{
    KvGfxBackground* bg = g_new0(KvGfxBackground, 1);
    bg->mode = mode;
    bg->line_width = line_width;
    bg->view_x = to_int(double(area_x) - origin_x);
    bg->view_y = to_int(double(area_y) - origin_y);
    bg->drawn_width = drawn_width;
    bg->drawn_height = drawn_height;
    const double limited_width = std::max(0.0, std::min(double(area_width), double(drawn_width) - origin_x));
    const double limited_height = std::max(0.0, std::min(double(area_height), double(drawn_height) - origin_y));
    bg->frame_x = area_x - line_width;
    bg->frame_y = area_y - line_width;
    bg->frame_width = limited_width + 2 * line_width;
    bg->frame_height = limited_height + 2 * line_width;

    const bool sized = view_width > 0 && view_height > 0;
    const double k = sized ? (double(drawn_width) / view_width + double(drawn_height) / view_height) / 2 : 0;
    auto scaled = [k](gint32 band) { return std::max(0, to_int(band * k + 0.5)); };
    bg->sides = scaled(sides);
    bg->frame = scaled(frame);
    bg->mount = scaled(mount);

    // The image on the device, then the part of it inside the area.
    const gint64 bands = gint64(bg->sides) + bg->frame + bg->mount;
    const gint64 image_left = bg->view_x + bands;
    const gint64 image_top = bg->view_y + bands;
    const gint64 image_width = drawn_width - 2 * bands;
    const gint64 image_height = drawn_height - 2 * bands;
    const gint64 left = std::max<gint64>(image_left, area_x);
    const gint64 top = std::max<gint64>(image_top, area_y);
    const gint64 right = std::min<gint64>(image_left + image_width, gint64(area_x) + area_width);
    const gint64 bottom = std::min<gint64>(image_top + image_height, gint64(area_y) + area_height);
    if (right <= left || bottom <= top)
        return bg;
    bg->image_x = to_int(double(left));
    bg->image_y = to_int(double(top));
    bg->image_width = to_int(double(right - left));
    bg->image_height = to_int(double(bottom - top));

    const gint64 view_bands = gint64(sides) + frame + mount;
    const gint64 pixel_width = gint64(view_width) - 2 * view_bands;
    const gint64 pixel_height = gint64(view_height) - 2 * view_bands;
    if (mode == KV_GFX_BACKGROUND_MODE_WHITE || !pixels || !sized || drawn_width <= 0 || drawn_height <= 0
        || pixel_width <= 0 || pixel_height <= 0 || pixel_width > INT_MAX || pixel_height > INT_MAX)
        return bg;
    // A reduced decode stands for the whole image with fewer, larger pixels.
    const bool reduced = pixels_width > 0 && pixels_height > 0;
    const double per_pixel_x = reduced ? double(pixel_width) / pixels_width : 1;
    const double per_pixel_y = reduced ? double(pixel_height) / pixels_height : 1;
    const int columns_count = reduced ? pixels_width : int(pixel_width);
    const int rows_count = reduced ? pixels_height : int(pixel_height);
    const SourceSpan columns = visible_source(image_left, image_width, left, right - left,
                                              double(drawn_width) / view_width * per_pixel_x, columns_count);
    const SourceSpan rows = visible_source(image_top, image_height, top, bottom - top,
                                           double(drawn_height) / view_height * per_pixel_y, rows_count);
    bg->pattern = create_image_pattern(bg, pixels, columns_count, columns, rows);
    if (bg->pattern)
        bg->device_image = create_device_image(bg);
    return bg;
}

void kv_gfx_background_fill(cairo_t* cr, const KvGfxBackground* background, int keep_path)
{
    if (fill_inside_image(cr, background, keep_path))
        return;
    kv::CairoPathPtr saved(keep_path ? cairo_copy_path(cr) : nullptr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, background->frame_x, background->frame_y, background->frame_width,
                    background->frame_height);
    cairo_clip(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (x2 > x1 && y2 > y1) {
        kv_gfx_reset_to_default_fill_style(cr);
        Rectangles rectangles(cr, x1, y1, x2, y2);
        if (background->sides + background->frame + background->mount > 0) {
            add_white_bands(rectangles, background);
            rectangles.fill(1);
            add_band_lines(rectangles, background);
        }
        // Band lines and frame lines are one black fill.
        add_frame_lines(rectangles, background);
        rectangles.fill(0);
        paint_image(cr, background);
    }
    cairo_restore(cr);
    if (saved)
        cairo_append_path(cr, saved.get());
}

void kv_gfx_background_make_clip_for_marks(cairo_t* cr, const KvGfxBackground* background)
{
    const KvGfxBackground* bg = background;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
    cairo_new_path(cr);
    cairo_identity_matrix(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const double w = bg->line_width;
    add_rectangle(cr, bg->frame_x + w, bg->frame_y + w, bg->frame_width - 2 * w, bg->frame_height - 2 * w);
    cairo_clip(cr);
    const double x = bg->view_x, y = bg->view_y, d = bg->drawn_width, h = bg->drawn_height, s = bg->sides;
    add_rectangle(cr, x + s, y, d - 2 * s, h);
    add_rectangle(cr, x, y + s, d, h - 2 * s);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, rule);
    cairo_set_matrix(cr, &matrix);
}

void kv_gfx_background_make_clip_for_closeups(cairo_t* cr, const KvGfxBackground* background)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_new_path(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, background->frame_x, background->frame_y, background->frame_width,
                    background->frame_height);
    cairo_clip(cr);
    cairo_set_matrix(cr, &matrix);
}

void kv_gfx_background_free(KvGfxBackground* background)
{
    if (!background)
        return;
    if (background->pattern)
        cairo_pattern_destroy(background->pattern);
    if (background->device_image)
        cairo_pattern_destroy(background->device_image);
    g_free(background);
}
