#include "gfx/gfx_symbol.h"

#include "foundation/gfx_cairo.h"
#include "raster_probe.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>

namespace {

constexpr int side = 200;  // pixels of the unit square

struct Extents {
    double x1, y1, x2, y2;
};

// A context on a fresh A8 mask of side × side, scaled to the unit square.
struct Mask {
    kv::CairoSurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_A8, side, side)};
    kv::CairoPtr cr{cairo_create(surface.get())};
    Mask() { cairo_scale(cr.get(), side, side); }

    Extents path_extents() const
    {
        Extents e{};
        cairo_path_extents(cr.get(), &e.x1, &e.y1, &e.x2, &e.y2);
        return e;
    }
    // The fraction of the square that the current path fills.
    double fill_fraction()
    {
        cairo_fill(cr.get());
        return kvtest::ink_of(surface.get()) / (255.0 * side * side);
    }
    int alpha(int x, int y) const { return kvtest::alpha_at(surface.get(), x, y); }
};

TEST(GfxSymbol, CountIsSeven)
{
    EXPECT_EQ(kv_gfx_symbol_get_count(), 7);
}

TEST(GfxSymbol, EachSymbolFillsItsShareInsideTheUnitSquare)
{
    // The shapes' own areas: circles π r², polygons by their vertices.
    const double areas[] = {M_PI * 0.15 * 0.15, 0.35997, 0.36, 0.34241, 0.5625, M_PI * 0.41 * 0.41, 0.43301};
    ASSERT_EQ(std::size(areas), size_t(kv_gfx_symbol_get_count()));
    for (int symbol = 0; symbol < kv_gfx_symbol_get_count(); symbol++) {
        SCOPED_TRACE(symbol);
        Mask mask;
        kv_gfx_symbol_create_path(mask.cr.get(), symbol);
        const Extents e = mask.path_extents();
        EXPECT_GE(e.x1, -1e-6);
        EXPECT_GE(e.y1, -1e-6);
        EXPECT_LE(e.x2, 1 + 1e-6);
        EXPECT_LE(e.y2, 1 + 1e-6);
        // Centred and covering most of the square's span.
        EXPECT_NEAR((e.x1 + e.x2) / 2, 0.5, 1e-3);
        EXPECT_GT(e.x2 - e.x1, 0.29);
        EXPECT_GT(e.y2 - e.y1, 0.29);
        EXPECT_NEAR(mask.fill_fraction(), areas[symbol], 0.01);
        EXPECT_EQ(cairo_status(mask.cr.get()), CAIRO_STATUS_SUCCESS);
    }
}

TEST(GfxSymbol, OutlineSurroundsTheSymbolByATenthOfTheSquare)
{
    // Eight points a little less than a tenth of the square away.
    constexpr int m = int(0.08 * side), d = int(0.08 * side / M_SQRT2);
    const std::pair<int, int> around[] = {{0, 0}, {-m, 0}, {m, 0}, {0, -m}, {0, m}, {-d, -d}, {-d, d}, {d, -d}, {d, d}};
    for (int symbol = 0; symbol < kv_gfx_symbol_get_count(); symbol++) {
        SCOPED_TRACE(symbol);
        Mask shape;
        kv_gfx_symbol_create_path(shape.cr.get(), symbol);
        const Extents inner = shape.path_extents();
        const double inner_area = shape.fill_fraction();

        Mask outline;
        // Room for the outline, which leaves the unit square.
        cairo_translate(outline.cr.get(), 0.25, 0.25);
        cairo_scale(outline.cr.get(), 0.5, 0.5);
        kv_gfx_symbol_create_outline(outline.cr.get(), symbol);
        const Extents outer = outline.path_extents();
        EXPECT_LE(outer.x1, inner.x1 - 0.0999);
        EXPECT_LE(outer.y1, inner.y1 - 0.0999);
        EXPECT_GE(outer.x2, inner.x2 + 0.0999);
        EXPECT_GE(outer.y2, inner.y2 + 0.0999);
        EXPECT_GT(outline.fill_fraction() * 4, inner_area);

        // Every point near the symbol lies fully inside the outline: drawn
        // at half size, a symbol pixel (x, y) is outline pixel
        // (side/4 + x/2, side/4 + y/2).
        int probes = 0;
        for (int y = 0; y < side; y += 2)
            for (int x = 0; x < side; x += 2) {
                if (shape.alpha(x, y) == 0)
                    continue;
                for (const auto& [dx, dy] : around) {
                    const int ox = side / 4 + (x + dx) / 2, oy = side / 4 + (y + dy) / 2;
                    ASSERT_EQ(outline.alpha(ox, oy), 255) << "at " << x + dx << ", " << y + dy;
                    probes++;
                }
            }
        EXPECT_GT(probes, 0);
    }
}

TEST(GfxSymbol, CirclesStartSubPathsOfTheirOwn)
{
    for (int symbol : {0, 5}) {
        Mask mask;
        cairo_move_to(mask.cr.get(), 0, 0);
        kv_gfx_symbol_create_path(mask.cr.get(), symbol);
        cairo_path_t* path = cairo_copy_path(mask.cr.get());
        for (int i = 0; i < path->num_data; i += path->data[i].header.length)
            EXPECT_NE(path->data[i].header.type, CAIRO_PATH_LINE_TO) << "symbol " << symbol;
        cairo_path_destroy(path);
    }
}

TEST(GfxSymbol, UnknownSymbolsAddNoPathAndTheSquareAsOutline)
{
    for (gint32 symbol : {-1, 7, 8, 1000, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(symbol);
        Mask mask;
        kv_gfx_symbol_create_path(mask.cr.get(), symbol);
        EXPECT_FALSE(cairo_has_current_point(mask.cr.get()));
        EXPECT_EQ(mask.fill_fraction(), 0.0);
        EXPECT_EQ(cairo_status(mask.cr.get()), CAIRO_STATUS_SUCCESS);

        Mask outline;
        kv_gfx_symbol_create_outline(outline.cr.get(), symbol);
        const Extents e = outline.path_extents();
        EXPECT_DOUBLE_EQ(e.x1, -0.1);
        EXPECT_DOUBLE_EQ(e.y1, -0.1);
        EXPECT_DOUBLE_EQ(e.x2, 1.1);
        EXPECT_DOUBLE_EQ(e.y2, 1.1);
    }
}

}  // namespace
