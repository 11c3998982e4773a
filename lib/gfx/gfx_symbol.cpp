/*
 * Holds a fixed table of seven mark symbols, each a filled shape paired with a larger knock-out
 * outline in the unit square, and adds either one to the caller's cairo path. A symbol number
 * indexes the table directly after a bounds check. Each Shape tells add_shape whether to trace a
 * circle about the centre, a closed polygon through its points or a rectangle. Nothing is filled
 * or stroked here: the caller scales the context and paints the path.
 */
#include "gfx/gfx_symbol.h"

#include "gfx/gfx_internal.h"

#include <array>
#include <span>

namespace {

struct Point {
    double x, y;
};

enum class Kind { Circle, Polygon, Rectangle };

// One shape in the unit square: a circle about (0.5, 0.5), a closed polygon
// or a rectangle (x, y, width, height in the first two points).
struct Shape {
    Kind kind;
    // Read only for Circle shapes; polygons and rectangles carry 0.
    double radius;
    // Views into the constexpr arrays below, so the whole table stays constexpr. A Polygon needs
    // at least one point because add_shape reads points[0] unchecked. A Rectangle reads exactly
    // two points, and a Circle reads none.
    std::span<const Point> points;
};

// Twelve vertices of one closed polygon. Each outline table below lists the same number of
// vertices in the same order as its shape.
constexpr std::array<Point, 12> cross{{{0.78284, 0.07574},
                                       {0.92426, 0.21716},
                                       {0.6414, 0.5},
                                       {0.92426, 0.78284},
                                       {0.78284, 0.92426},
                                       {0.5, 0.6414},
                                       {0.21716, 0.92426},
                                       {0.07574, 0.78284},
                                       {0.3586, 0.5},
                                       {0.07574, 0.21716},
                                       {0.21716, 0.07574},
                                       {0.5, 0.3586}}};
constexpr std::array<Point, 12> cross_outline{{{0.78284, -0.065681},
                                               {1.065681, 0.21716},
                                               {0.782821, 0.5},
                                               {1.065681, 0.78284},
                                               {0.78284, 1.065681},
                                               {0.5, 0.782821},
                                               {0.21716, 1.065681},
                                               {-0.065681, 0.78284},
                                               {0.217179, 0.5},
                                               {-0.065681, 0.21716},
                                               {0.21716, -0.065681},
                                               {0.5, 0.217179}}};
constexpr std::array<Point, 12> plus{{{0.4, 0},
                                      {0.6, 0},
                                      {0.6, 0.4},
                                      {1, 0.4},
                                      {1, 0.6},
                                      {0.6, 0.6},
                                      {0.6, 1},
                                      {0.4, 1},
                                      {0.4, 0.6},
                                      {0, 0.6},
                                      {0, 0.4},
                                      {0.4, 0.4}}};
constexpr std::array<Point, 12> plus_outline{{{0.3, -0.1},
                                              {0.7, -0.1},
                                              {0.7, 0.3},
                                              {1.1, 0.3},
                                              {1.1, 0.7},
                                              {0.7, 0.7},
                                              {0.7, 1.1},
                                              {0.3, 1.1},
                                              {0.3, 0.7},
                                              {-0.1, 0.7},
                                              {-0.1, 0.3},
                                              {0.3, 0.3}}};
constexpr std::array<Point, 7> chevron{
    {{0, 0.165798}, {0.178201, 0.075}, {0.5, 0.706564}, {0.821799, 0.075}, {1, 0.165798}, {0.6, 0.95084}, {0.4, 0.95084}}};
constexpr std::array<Point, 7> chevron_outline{{{-0.1345, 0.122097},
                                                {0.221903, -0.0595},
                                                {0.5, 0.486296},
                                                {0.778097, -0.0595},
                                                {1.1345, 0.122097},
                                                {0.66128, 1.05084},
                                                {0.33872, 1.05084}}};
constexpr std::array<Point, 2> square{{{0.125, 0.125}, {0.75, 0.75}}};
constexpr std::array<Point, 2> square_outline{{{0.025, 0.025}, {0.95, 0.95}}};
constexpr std::array<Point, 3> triangle{{{0.5, 0.03}, {1, 0.896027}, {0, 0.896027}}};
constexpr std::array<Point, 3> triangle_outline{{{0.5, -0.170001}, {1.173206, 0.996027}, {-0.173206, 0.996027}}};
// Used only as the fallback outline for unknown symbol numbers; it spans -0.1 to 1.1 on both axes.
constexpr std::array<Point, 2> unknown_outline{{{-0.1, -0.1}, {1.2, 1.2}}};

struct Symbol {
    Shape path;
    Shape outline;
};

// The position in this array is the symbol number, from 0 to 6.
constexpr std::array<Symbol, 7> symbols{{
    {{Kind::Circle, 0.15, {}}, {Kind::Circle, 0.25, {}}}, // dot
    {{Kind::Polygon, 0, cross}, {Kind::Polygon, 0, cross_outline}}, // diagonal cross
    {{Kind::Polygon, 0, plus}, {Kind::Polygon, 0, plus_outline}}, // plus
    {{Kind::Polygon, 0, chevron}, {Kind::Polygon, 0, chevron_outline}}, // chevron
    {{Kind::Rectangle, 0, square}, {Kind::Rectangle, 0, square_outline}}, // square
    {{Kind::Circle, 0.41, {}}, {Kind::Circle, 0.51, {}}}, // disc
    {{Kind::Polygon, 0, triangle}, {Kind::Polygon, 0, triangle_outline}}, // triangle
}};

const Symbol* find_symbol(gint32 symbol)
{
    // Rejects negative numbers and anything from 7 up, so the index cast below stays in range.
    if (symbol < 0 || symbol >= gint32(symbols.size()))
        return nullptr;
    return &symbols[size_t(symbol)];
}

// Only adds path segments; the current path is neither cleared nor painted, so several shapes can
// be collected and filled together.
void add_shape(cairo_t* cr, const Shape& shape)
{
    switch (shape.kind) {
    case Kind::Circle:
        // A sub-path of its own: no line from an earlier current point.
        cairo_new_sub_path(cr);
        // The arc is centred on the unit square, so a radius of 0.41 reaches 0.09 to 0.91 on both
        // axes.
        cairo_arc(cr, 0.5, 0.5, shape.radius, 0, kv::gfx::full_circle);
        cairo_close_path(cr);
        break;
    case Kind::Rectangle:
        // Unlike the polygons, the second point is passed as width and height.
        cairo_rectangle(cr, shape.points[0].x, shape.points[0].y, shape.points[1].x, shape.points[1].y);
        break;
    case Kind::Polygon:
        // The first vertex starts a new sub-path, so a polygon never joins a shape already in the
        // path.
        cairo_move_to(cr, shape.points[0].x, shape.points[0].y);
        for (const Point& p : shape.points.subspan(1))
            cairo_line_to(cr, p.x, p.y);
        cairo_close_path(cr);
        break;
    }
}

}  // namespace

int kv_gfx_symbol_get_count(void)
{
    return int(symbols.size());
}

// An unknown number leaves the path untouched.
void kv_gfx_symbol_create_path(cairo_t* cr, gint32 symbol)
{
    if (const Symbol* s = find_symbol(symbol))
        add_shape(cr, s->path);
}

void kv_gfx_symbol_create_outline(cairo_t* cr, gint32 symbol)
{
    const Symbol* s = find_symbol(symbol);
    // Unlike create_path, an unknown number still adds a shape, the square from -0.1 to 1.1, so
    // callers always get something to knock out.
    add_shape(cr, s ? s->outline : Shape{Kind::Rectangle, 0, unknown_outline});
}
