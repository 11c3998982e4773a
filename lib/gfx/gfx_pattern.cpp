#include "gfx/gfx_pattern.h"

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"
#include "gfx/gfx_symbol.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

enum {
    PATTERN_TINT = 1,
    PATTERN_HATCH = 2,
    PATTERN_HORIZONTAL_LINES = 3,
    PATTERN_VERTICAL_LINES = 4,
    PATTERN_DOTS = 5,
    PATTERN_FIRST_SYMBOLS = 6,  // crosses, then symbols 2 to 6
    PATTERN_COUNT = 11,
};

// Far beyond any tile of a real line scale (printing at 2400 dpi makes tiles
// of at most 480 pixels); larger ones only come from damaged input.
constexpr double max_tile_side = 2048;

void set_no_pattern()
{
    kv_error_set("Pattern does not exist.");
}

// A tile side int(0.5 + size) in whole pixels, at least 1; none when the side
// is out of all proportion (or not a number).
std::optional<int> tile_side(double size)
{
    const double side = 0.5 + size;
    if (!(side < max_tile_side + 1))
        return std::nullopt;
    return std::max(int(side), 1);
}

struct TileSize {
    int width;
    int height;
};

// What the tile of a pattern holds, fixed before any drawing.
struct TileSpec {
    TileSize size;
    double line_scale;
    int pattern_number;
    int level;
};

std::optional<TileSpec> plan_tile(int pattern_number, int level, int line_scale)
{
    const double l = line_scale;
    // 2^level: higher levels halve the spacing (ldexp never overflows into
    // undefined behaviour; huge levels give infinity and one-pixel tiles).
    const double s = std::ldexp(1.0, level);
    std::optional<int> side;
    std::optional<int> other = 1;
    switch (pattern_number) {
    case PATTERN_HATCH:
        side = tile_side(l / (s * 5));
        other = side;
        break;
    case PATTERN_HORIZONTAL_LINES:
    case PATTERN_VERTICAL_LINES:
        side = tile_side(l / (s * 7.5));
        break;
    case PATTERN_DOTS:
        side = tile_side(level == 2 ? l / 30 : l / 15);
        other = side;
        break;
    default:
        side = tile_side(level == 2 ? l / 15 : l / 7.5);
        other = side;
        break;
    }
    if (!side || !other)
        return std::nullopt;
    TileSize size{*side, *other};
    if (pattern_number == PATTERN_HORIZONTAL_LINES)
        std::swap(size.width, size.height);
    return TileSpec{size, l, pattern_number, level};
}

void fill_dot(cairo_t* cr, double x, double y, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, radius, 0, kv::gfx::full_circle);
    cairo_fill(cr);
}

void fill_symbol(cairo_t* cr, int symbol)
{
    kv_gfx_symbol_create_path(cr, symbol);
    cairo_fill(cr);
}

void draw_tile(cairo_t* cr, const TileSpec& spec)
{
    const double l = spec.line_scale;
    const double w = l / 60;
    switch (spec.pattern_number) {
    case PATTERN_HATCH: {
        // A band rising to the right across the tile and the corner piece
        // that joins it to the band of the tile on the left and above.
        const double r = spec.size.width;
        const double band = l / 40;
        cairo_move_to(cr, 0, r);
        cairo_line_to(cr, r, 0);
        cairo_line_to(cr, r, band);
        cairo_line_to(cr, band, r);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, band, 0);
        cairo_line_to(cr, 0, band);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case PATTERN_HORIZONTAL_LINES:
        cairo_rectangle(cr, 0, 0, 1, w);
        cairo_fill(cr);
        break;
    case PATTERN_VERTICAL_LINES:
        cairo_rectangle(cr, 0, 0, w, 1);
        cairo_fill(cr);
        break;
    case PATTERN_DOTS: {
        const double radius = l / 120;
        fill_dot(cr, radius, radius, radius);
        if (spec.level == 1) {
            const double half = spec.size.width / 2.0;
            fill_dot(cr, half + radius, half + radius, radius);
        }
        break;
    }
    default: {
        const int symbol = spec.pattern_number - PATTERN_FIRST_SYMBOLS + 1;
        cairo_scale(cr, l / 20, l / 20);
        fill_symbol(cr, symbol);
        if (spec.level == 1) {
            // Half the tile on the diagonal.
            cairo_translate(cr, 4.0 / 3, 4.0 / 3);
            fill_symbol(cr, symbol);
        }
        break;
    }
    }
}

cairo_pattern_t* create_tint(int level, guint32 color, double alpha)
{
    const double factor = level == 0 ? 0.2 : level == 1 ? 0.4 : 0.6;
    auto channel = [color](int shift) { return (color >> shift & 0xFF) / 255.0; };
    return kv_gfx_create_pattern_for_rgba(channel(16), channel(8), channel(0), alpha * factor);
}

cairo_pattern_t* create_tile_pattern(const TileSpec& spec, guint32 color, double alpha)
{
    kv::CairoSurfacePtr tile(kv_gfx_create_image_surface(CAIRO_FORMAT_ARGB32, spec.size.width, spec.size.height));
    if (!tile)
        return nullptr;
    kv::CairoPtr cr(kv_gfx_create_drawing_context(tile.get()));
    if (!cr)
        return nullptr;
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    const int alpha_byte = int(alpha * 255);
    kv_gfx_set_transparent_color_rgb(cr.get(), color, alpha_byte / 255.0);
    draw_tile(cr.get(), spec);
    if (!kv_gfx_assert_context_is_good(cr.get()))
        return nullptr;
    cr.reset();
    cairo_surface_flush(tile.get());

    kv::CairoPatternPtr pattern(kv_gfx_create_pattern_for_surface(tile.get()));
    if (!pattern)
        return nullptr;
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    return pattern.release();
}

}  // namespace

bool kv::gfx::pattern_can_exist(gint32 pattern_number, gint32 level)
{
    if (pattern_number < 1 || pattern_number > PATTERN_COUNT)
        return false;
    const bool sized_by_level = pattern_number == PATTERN_HATCH || pattern_number == PATTERN_HORIZONTAL_LINES
        || pattern_number == PATTERN_VERTICAL_LINES;
    return level >= 0 || !sized_by_level;
}

int kv_gfx_pattern_get_count(void)
{
    return PATTERN_COUNT;
}

cairo_pattern_t* kv_gfx_pattern_create(gint32 pattern_number, gint32 level, guint32 color, double alpha,
                                       int line_scale)
{
    // A line scale below 1 gives no drawable tile.
    if (!kv::gfx::pattern_can_exist(pattern_number, level) || line_scale < 1) {
        set_no_pattern();
        return nullptr;
    }
    alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    if (pattern_number == PATTERN_TINT)
        return create_tint(level, color, alpha);
    const std::optional<TileSpec> spec = plan_tile(pattern_number, level, line_scale);
    if (!spec) {
        set_no_pattern();
        return nullptr;
    }
    return create_tile_pattern(*spec, color, alpha);
}
