/*
 * Tests kv_gfx_pattern_create, which turns a pattern number, a density level, a colour, an alpha
 * and a line scale into a cairo source: a solid colour for the tint, otherwise an ARGB32 image
 * tile that repeats. Every test builds its pattern through make, then reads the tile back through
 * tile_of and size_of and its pixels through the raster_probe helpers. The tests check tile sizes,
 * colour and premultiplication, where the ink sits, seamless repetition from the device origin,
 * how ink density grows with level, and which inputs are refused with an error message.
 */
#include "gfx/gfx_pattern.h"

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "raster_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

// Pattern numbers as the creator takes them. Numbers 7, 8 and 10 have no name here, but the loops
// that run from HATCH up to the count still reach them.
enum { TINT = 1, HATCH = 2, HLINES = 3, VLINES = 4, DOTS = 5, CROSSES = 6, SQUARES = 9, TRIANGLES = 11 };

// Clears the error state first, so a message read after a failed call belongs to this call alone.
// The wrapper is empty when creation fails. The default colour is black and fully opaque.
kv::CairoPatternPtr make(gint32 number, gint32 level, int line_scale, guint32 color = 0x000000, double alpha = 1)
{
    kv_error_clear();
    return kv::CairoPatternPtr(kv_gfx_pattern_create(number, level, color, alpha, line_scale));
}

// The tile of a surface pattern, borrowed from the pattern.
cairo_surface_t* tile_of(cairo_pattern_t* pattern)
{
    // Starts null, so a pattern that is not a surface pattern gives null and fails the caller's
    // ASSERT_TRUE(tile) instead of leaving garbage.
    cairo_surface_t* tile = nullptr;
    EXPECT_EQ(cairo_pattern_get_surface(pattern, &tile), CAIRO_STATUS_SUCCESS);
    return tile;
}

struct Size {
    int width, height;
};

Size size_of(cairo_surface_t* tile)
{
    return {cairo_image_surface_get_width(tile), cairo_image_surface_get_height(tile)};
}

TEST(GfxPattern, CountIsEleven)
{
    // The count also bounds the loops over every tiled pattern further down, so a change here
    // changes their coverage.
    EXPECT_EQ(kv_gfx_pattern_get_count(), 11);
}

TEST(GfxPattern, TileSizesFollowLineScaleAndLevel)
{
    struct Case {
        int number, level, line_scale, width, height;
    };
    // Worked examples of the formulas: hatch at level 1 and 120 is 120 / (2 × 5) = 12; horizontal
    // lines at level 2 and 300 are 300 / (4 × 7.5) = 10; hatch at level 3 and 120 is 120 / 40 = 3.
    // Very high levels clamp to one pixel instead of reaching zero.
    const Case cases[] = {
        // hatch: side int(0.5 + L / (2^level × 5))
        {HATCH, 0, 120, 24, 24}, {HATCH, 1, 120, 12, 12}, {HATCH, 2, 120, 6, 6},
        {HATCH, 0, 300, 60, 60}, {HATCH, 1, 300, 30, 30}, {HATCH, 2, 300, 15, 15},
        // lines: step int(0.5 + L / (2^level × 7.5)) across, 1 along
        {HLINES, 0, 120, 1, 16}, {HLINES, 1, 120, 1, 8}, {HLINES, 2, 120, 1, 4},
        {HLINES, 0, 300, 1, 40}, {HLINES, 1, 300, 1, 20}, {HLINES, 2, 300, 1, 10},
        {VLINES, 0, 120, 16, 1}, {VLINES, 1, 120, 8, 1}, {VLINES, 2, 120, 4, 1},
        {VLINES, 0, 300, 40, 1}, {VLINES, 1, 300, 20, 1}, {VLINES, 2, 300, 10, 1},
        // dots: L / 15, or L / 30 at level 2
        {DOTS, 0, 120, 8, 8}, {DOTS, 1, 120, 8, 8}, {DOTS, 2, 120, 4, 4},
        {DOTS, 0, 300, 20, 20}, {DOTS, 1, 300, 20, 20}, {DOTS, 2, 300, 10, 10},
        // symbols: L / 7.5, or L / 15 at level 2
        {CROSSES, 0, 120, 16, 16}, {CROSSES, 1, 120, 16, 16}, {CROSSES, 2, 120, 8, 8},
        {TRIANGLES, 0, 300, 40, 40}, {TRIANGLES, 1, 300, 40, 40}, {TRIANGLES, 2, 300, 20, 20},
        // levels beyond 2: the lines and hatch as given, down to one pixel;
        // dots and symbols as level 0
        {HATCH, 3, 120, 3, 3}, {HLINES, 3, 120, 1, 2}, {VLINES, 30, 120, 1, 1},
        {HATCH, INT_MAX, 300, 1, 1}, {DOTS, 3, 120, 8, 8}, {SQUARES, 7, 120, 16, 16},
        {DOTS, -1, 120, 8, 8}, {CROSSES, INT_MIN, 120, 16, 16},
        // small line scales never make an empty tile
        {HLINES, 2, 10, 1, 1}, {HATCH, 2, 1, 1, 1}, {DOTS, 2, 1, 1, 1}, {SQUARES, 2, 7, 1, 1},
        // a fine printer still gets its tiles
        {HATCH, 0, 2400, 480, 480},
    };
    for (const Case& c : cases) {
        // Tags any failure with the case, because the loop alone would not say which row failed.
        SCOPED_TRACE(::testing::Message() << "pattern " << c.number << " level " << c.level << " scale " << c.line_scale);
        const kv::CairoPatternPtr pattern = make(c.number, c.level, c.line_scale);
        ASSERT_TRUE(pattern) << kv_error_get();
        EXPECT_EQ(cairo_pattern_get_type(pattern.get()), CAIRO_PATTERN_TYPE_SURFACE);
        // Repeat extend is what lets one small tile fill an area of any size.
        EXPECT_EQ(cairo_pattern_get_extend(pattern.get()), CAIRO_EXTEND_REPEAT);
        cairo_surface_t* tile = tile_of(pattern.get());
        ASSERT_TRUE(tile);
        EXPECT_EQ(cairo_image_surface_get_format(tile), CAIRO_FORMAT_ARGB32);
        const Size size = size_of(tile);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(GfxPattern, TintIsASolidColourAtAFifthPerLevel)
{
    struct Case {
        int level;
        double alpha, expected;
    };
    // Expected alpha is alpha × (level + 1) / 5 with the level capped at 2. Levels above 2 and
    // negative levels both act as level 2: level -1 with alpha 1 gives 0.6, and INT_MIN with alpha
    // 0.4 gives 0.4 × 0.6 = 0.24.
    const Case cases[] = {{0, 1, 0.2},    {1, 1, 0.4},    {2, 1, 0.6},  {0, 0.4, 0.08},
                          {1, 0.4, 0.16}, {2, 0.4, 0.24}, {3, 1, 0.6},  {INT_MAX, 0.4, 0.24},
                          {-1, 1, 0.6},   {INT_MIN, 0.4, 0.24}};
    // The tint ignores the line scale, so both scales must give the same colour.
    for (int line_scale : {120, 300}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "level " << c.level << " alpha " << c.alpha);
            const kv::CairoPatternPtr pattern = make(TINT, c.level, line_scale, 0x336699, c.alpha);
            ASSERT_TRUE(pattern) << kv_error_get();
            // ASSERT rather than EXPECT, because the rgba read below only means something for a
            // solid pattern.
            ASSERT_EQ(cairo_pattern_get_type(pattern.get()), CAIRO_PATTERN_TYPE_SOLID);
            double r, g, b, a;
            cairo_pattern_get_rgba(pattern.get(), &r, &g, &b, &a);
            EXPECT_DOUBLE_EQ(r, 0x33 / 255.0);
            EXPECT_DOUBLE_EQ(g, 0x66 / 255.0);
            EXPECT_DOUBLE_EQ(b, 0x99 / 255.0);
            EXPECT_NEAR(a, c.expected, 1e-12);
        }
    }
}

TEST(GfxPattern, TilesAreFilledInTheColourAtTheAlphaByte)
{
    for (double alpha : {1.0, 0.4}) {
        SCOPED_TRACE(alpha);
        // Horizontal lines at 300: a 5-pixel line on a 40-pixel step.
        const kv::CairoPatternPtr pattern = make(HLINES, 0, 300, 0xFF8000, alpha);
        ASSERT_TRUE(pattern);
        cairo_surface_t* tile = tile_of(pattern.get());
        ASSERT_EQ(size_of(tile).height, 40);
        // The alpha byte the tile should carry, for example 255 at alpha 1.
        const int a = int(alpha * 255);
        for (int y = 0; y < 40; y++) {
            // The word holds alpha in the top byte, then red, green and blue, with colours
            // premultiplied by alpha. So red 0xFF comes out equal to the alpha byte, and green
            // 0x80 becomes 0x80 × a / 255, which is 128 at full alpha. The tolerance of 1 absorbs
            // rounding.
            const guint32 word = kvtest::argb_at(tile, 0, y);
            if (y < 5) {
                EXPECT_EQ(int(word >> 24), a) << y;
                EXPECT_EQ(int(word >> 16 & 0xFF), a) << y;               // red, premultiplied
                EXPECT_NEAR(int(word >> 8 & 0xFF), 0x80 * a / 255, 1) << y;
                EXPECT_EQ(int(word & 0xFF), 0) << y;
            } else {
                // Rows outside the line must be fully transparent, not just low in alpha.
                EXPECT_EQ(word, 0u) << y;
            }
        }
    }
}

TEST(GfxPattern, TileContentsSitWhereTheyBelong)
{
    struct Probe {
        int number, level, line_scale, x, y;
        bool ink;
    };
    // Any alpha above zero counts as ink, so anti-aliased edge pixels next to a shape read as ink
    // as well.
    const Probe probes[] = {
        // hatch at 120, level 0: the band between x + y = 24 and 27, and the
        // corner piece that continues the band of the neighbouring tiles
        {HATCH, 0, 120, 12, 12, true}, {HATCH, 0, 120, 0, 23, true}, {HATCH, 0, 120, 23, 1, true},
        {HATCH, 0, 120, 0, 0, true},   {HATCH, 0, 120, 5, 5, false}, {HATCH, 0, 120, 20, 20, false},
        // vertical lines at 120: 2 pixels of 16
        {VLINES, 0, 120, 0, 0, true}, {VLINES, 0, 120, 1, 0, true}, {VLINES, 0, 120, 2, 0, false},
        {VLINES, 0, 120, 15, 0, false},
        // dots of radius 1 at (1, 1), level 1 also at (5, 5)
        {DOTS, 0, 120, 0, 0, true}, {DOTS, 0, 120, 4, 4, false}, {DOTS, 1, 120, 4, 4, true},
        {DOTS, 1, 120, 2, 2, false}, {DOTS, 1, 120, 7, 7, false},
        // squares of 6 pixels (ink from 0.75 to 5.25), level 1 also 8 further
        {SQUARES, 0, 120, 3, 3, true}, {SQUARES, 0, 120, 11, 11, false}, {SQUARES, 1, 120, 11, 11, true},
        {SQUARES, 1, 120, 7, 7, false}, {SQUARES, 2, 120, 3, 3, true}, {SQUARES, 2, 120, 6, 6, false},
        // squares at 300: 15 pixels, second one 20 further
        {SQUARES, 1, 300, 7, 7, true}, {SQUARES, 1, 300, 27, 27, true}, {SQUARES, 1, 300, 17, 17, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << "pattern " << p.number << " level " << p.level << " scale "
                                          << p.line_scale << " at " << p.x << ", " << p.y);
        const kv::CairoPatternPtr pattern = make(p.number, p.level, p.line_scale);
        ASSERT_TRUE(pattern);
        cairo_surface_t* tile = tile_of(pattern.get());
        const Size size = size_of(tile);
        // Keeps every probe inside its tile. For example, squares at level 2 and 120 have an
        // 8-pixel tile, so (6, 6) is still a valid point.
        ASSERT_TRUE(p.x < size.width && p.y < size.height);
        const int alpha = kvtest::alpha_at(tile, p.x, p.y);
        if (p.ink)
            EXPECT_GT(alpha, 0);
        else
            EXPECT_EQ(alpha, 0);
    }
}

// Paints the pattern over a surface several tiles large.
kv::CairoSurfacePtr paint(cairo_pattern_t* pattern, int width, int height)
{
    // The new surface starts transparent, and the default OVER operator then leaves each pixel
    // equal to the tile pixel under the identity matrix. The flush comes before any raw read of
    // the data.
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    kv::CairoPtr cr(cairo_create(surface.get()));
    cairo_set_source(cr.get(), pattern);
    cairo_paint(cr.get());
    cairo_surface_flush(surface.get());
    return surface;
}

TEST(GfxPattern, EveryTileHasInkAndRepeatsFromTheDeviceOrigin)
{
    for (int line_scale : {120, 300}) {
        // Starts at HATCH because the tint has no tile to test.
        for (int number = HATCH; number <= kv_gfx_pattern_get_count(); number++) {
            for (int level = 0; level <= 2; level++) {
                SCOPED_TRACE(::testing::Message() << "pattern " << number << " level " << level << " scale "
                                                  << line_scale);
                const kv::CairoPatternPtr pattern = make(number, level, line_scale, 0x204060);
                ASSERT_TRUE(pattern) << kv_error_get();
                cairo_surface_t* tile = tile_of(pattern.get());
                const Size size = size_of(tile);
                const double ink = kvtest::ink_of(tile);
                EXPECT_GT(ink, 0);
                // The upper bound of 255 per tile pixel rejects a tile that is ink in every pixel,
                // and the lower bound rejects an empty one.
                EXPECT_LT(ink, 255.0 * size.width * size.height);

                // Wide enough for three periods in each direction.
                const int width = 3 * std::max(size.width, 20), height = 3 * std::max(size.height, 20);
                const kv::CairoSurfacePtr painted = paint(pattern.get(), width, height);
                int mismatches = 0;
                // Each pixel is compared with the pixel one period to the right, the pixel one
                // period down, and the tile pixel at the same offset modulo the tile size. The
                // last comparison shows the repetition is anchored at (0, 0). The loop bounds keep
                // every read inside the surface.
                for (int y = 0; y + size.height < height; y++)
                    for (int x = 0; x + size.width < width; x++) {
                        const guint32 here = kvtest::argb_at(painted.get(), x, y);
                        mismatches += here != kvtest::argb_at(painted.get(), x + size.width, y);
                        mismatches += here != kvtest::argb_at(painted.get(), x, y + size.height);
                        mismatches += here != kvtest::argb_at(tile, x % size.width, y % size.height);
                    }
                EXPECT_EQ(mismatches, 0);
            }
        }
    }
}

TEST(GfxPattern, EachLevelDoublesTheInkPerArea)
{
    for (int line_scale : {120, 300}) {
        for (int number = HATCH; number <= kv_gfx_pattern_get_count(); number++) {
            SCOPED_TRACE(::testing::Message() << "pattern " << number << " scale " << line_scale);
            double density[3];
            for (int level = 0; level <= 2; level++) {
                const kv::CairoPatternPtr pattern = make(number, level, line_scale);
                ASSERT_TRUE(pattern);
                cairo_surface_t* tile = tile_of(pattern.get());
                const Size size = size_of(tile);
                // Dividing by the area matters because the tile size changes with level: hatch at
                // 120 goes 24, 12, 6, while dots keep 8 × 8 at levels 0 and 1 and instead gain a
                // second dot.
                density[level] = kvtest::ink_of(tile) / (size.width * size.height);
            }
            // A tolerance of 0.1 allows for rounding of small tiles and anti-aliasing.
            EXPECT_NEAR(density[1] / density[0], 2, 0.1);
            EXPECT_NEAR(density[2] / density[1], 2, 0.1);
        }
    }
}

TEST(GfxPattern, DamagedNumbersLevelsAndLineScalesMakeNoPattern)
{
    struct Case {
        int number, level, line_scale;
    };
    // Negative levels are refused only for the hatch and the lines. The size test shows that dots
    // and symbols treat them as level 0, and the tint test shows the tint treats them as level 2.
    // A scale of 2400 is still accepted, so the limit on large scales lies above it.
    const Case cases[] = {
        // unknown pattern numbers (0 is "no fill" and never passed)
        {0, 0, 120}, {12, 0, 120}, {-1, 0, 120}, {INT_MAX, 0, 120}, {INT_MIN, 0, 120},
        // negative levels would blow the hatch and line tiles up without bound
        {HATCH, -1, 120}, {HLINES, -3, 120}, {VLINES, INT_MIN, 300},
        // absurd line scales: none at all, negative, or tiles of thousands of pixels
        {TINT, 0, 0}, {HATCH, 0, 0}, {SQUARES, 0, -120}, {DOTS, 0, INT_MIN}, {HATCH, 0, 1000000},
        {VLINES, 0, INT_MAX}, {DOTS, 2, INT_MAX}, {TRIANGLES, 1, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pattern " << c.number << " level " << c.level << " scale " << c.line_scale);
        const kv::CairoPatternPtr pattern = make(c.number, c.level, c.line_scale);
        EXPECT_FALSE(pattern);
        // Every refusal gives the same message, whether the cause was the number, the level or the
        // scale.
        EXPECT_EQ(std::string(kv_error_get()), "Pattern does not exist.");
    }
}

TEST(GfxPattern, TintNeedsNoTileAtAnyPositiveLineScale)
{
    // INT_MAX is refused for tiled patterns but accepted here, because a solid colour allocates no
    // tile that the scale could inflate.
    const kv::CairoPatternPtr pattern = make(TINT, 0, INT_MAX);
    ASSERT_TRUE(pattern) << kv_error_get();
    EXPECT_EQ(cairo_pattern_get_type(pattern.get()), CAIRO_PATTERN_TYPE_SOLID);
}

}  // namespace
