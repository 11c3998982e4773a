#pragma once

// Helpers shared by the drawing sources of this folder.

#include "gfx/gfx.h"

#include <cairo.h>

#include <cmath>

namespace kv::gfx {

// The angle of every full circle drawn.
constexpr double full_circle = 6.2832;
// The alpha of dimmed marks.
constexpr double dimmed_alpha = 0.4;

// A point or a direction.
struct Vec {
    double x;
    double y;
};

inline bool operator==(Vec a, Vec b)
{
    return a.x == b.x && a.y == b.y;
}

inline Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}

inline Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}

inline Vec operator*(double f, Vec v)
{
    return {f * v.x, f * v.y};
}

inline double length(Vec v)
{
    return std::hypot(v.x, v.y);
}

// Truncation toward zero, as int(v), kept within int (NaN gives 0): model
// positions come from files.
int to_int(double v);

// The largest device coordinate, position or size, that is drawn. cairo
// keeps device coordinates in 24.8 fixed point, so its paths already come
// out wrong beyond about 2^22, and a finite but huge arc or curve keeps it
// busy for minutes. Every view is drawn far smaller: the Editor's canvas
// holds at most 20000 pixels, and even a printed close-up of a large view
// puts the view's far edge a few million pixels out at most. Larger values
// come only from damaged files.
constexpr double max_device_coordinate = 4194304;

// Whether a device coordinate can be drawn: finite and within
// max_device_coordinate either way. Drawing treats one that cannot like a
// missing one.
bool is_drawable(double v);

// Merges the corner-form box (x1, y1, x2, y2) into `extents` (corner form).
void merge_extents(KvGfxRectangle* extents, double x1, double y1, double x2, double y2);

// The close-up's rectangle in whole device pixels, relative to the origin;
// false when its edges cannot be drawn.
bool closeup_device_rectangle(const KvCloseup* closeup, double scale_x, double scale_y, int origin_x, int origin_y,
                              KvRectangle* rectangle);

// Switches the dash off.
void clear_dash(cairo_t* cr);

// cairo_stroke_preserve for the outlines of figures. A dashed path that
// reaches far beyond the clip is stroked only where it can be seen: cairo
// walks every dash of a path, seen or not, and a figure of a damaged file or
// of a strongly zoomed close-up may reach millions of pixels out.
void stroke_preserve(cairo_t* cr);

// Marks a context that only measures ink: stroke_preserve draws dashed
// lines solid there, which reach at most a dash further, instead of having
// cairo measure each dash.
void measure_without_dashes(cairo_t* cr);

// A fill pattern number and density level that a pattern can be made of;
// others come only from damaged files. A negative level would blow the
// hatch and line tiles up beyond any size they have; the tint, dots and
// symbols only tell levels 1 and 2 from the rest.
bool pattern_can_exist(gint32 pattern_number, gint32 level);

}  // namespace kv::gfx
