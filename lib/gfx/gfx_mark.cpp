/*
 * Draws mark appearances, their labels and tags, and close-ups onto a cairo context, with model
 * positions mapped to device pixels by scale and origin. kv_gfx_draw_mark draws each figure
 * through kv_gfx_draw_figure, then the ID label with its comment asterisk, then the symbol, text
 * and remark tags. Labels go through kv_gfx_draw_view_text and symbols through kv_gfx_draw_symbol;
 * both skip positions and sizes that cannot be drawn and can report a hit rectangle in whole
 * pixels, which is stored on the mark and tags when asked. kv_gfx_get_approximate_mark_extents
 * draws a mark onto a recording surface and reads back its ink extents.
 */
#include "gfx/gfx.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/gui_hooks.h"
#include "foundation/langstr.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_internal.h"
#include "gfx/gfx_symbol.h"
#include "model/closeup.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/tag.h"
#include "model/view.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace {

using kv::gfx::dimmed_alpha;
using kv::gfx::is_drawable;
using kv::gfx::to_int;

// The black border of selected labels and symbols.
constexpr double selected_border = 2.4;

// A device position, or, in the asterisk tables, an offset in hundredths of the font size.
struct Point {
    double x;
    double y;
};

// The comment asterisk in hundredths of the font size from its anchor, and
// the outline knocked out around it.
constexpr Point asterisk_points[] = {
    {23.730328, 13.3789},  {35.204938, 8.300775}, {38.52525, 17.919916},  {26.318219, 20.898431},
    {35.40025, 31.298822}, {26.415875, 37.207025}, {19.286969, 24.902338}, {12.011579, 37.207025},
    {2.9295478, 31.201166}, {12.206891, 20.898431}, {0, 17.919916},        {3.3201728, 8.300775},
    {14.990094, 13.3789},  {14.111188, 0},        {24.609235, 0},
};
// Filled with the background before the asterisk itself, so the asterisk stands apart from what
// lies beneath it.
constexpr Point asterisk_outline_points[] = {
    {14.11118849, -5.000006},       {10.462276067, -3.41706046083}, {9.12290709, 0.328119},
    {9.46470399, 5.523431},         {5.31431339, 3.716791},         {1.30849652826, 3.7244076472},
    {-1.40638971, 6.669916},        {-4.72670231, 16.289056},       {-4.38886134558, 20.3150828475},
    {-1.18568663, 22.777338},       {2.89243839, 23.771478},        {-0.78529601, 27.855463},
    {-2.02919235255, 31.8326055063}, {0.17173524, 35.371088},       {9.25376649, 41.376947},
    {13.1335748515, 42.0793352635}, {16.31626649, 39.751947},       {19.24400049, 34.800775},
    {22.08970349, 39.712884},       {25.2666121026, 42.072942187},  {29.16392249, 41.38476},
    {38.14829749, 35.476556},       {40.3543647535, 31.974463773},  {39.16587549, 28.00976},
    {35.49595349, 23.806634},       {39.71079749, 22.777338},       {42.9139724097, 20.3150829423},
    {43.25181349, 16.289056},       {39.93150049, 6.669916},        {37.2022668034, 3.71729495965},
    {33.18150049, 3.72851},         {29.25962549, 5.464838},        {29.59751649, 0.328119},
    {28.2581476497, -3.41706031491}, {24.60923549, -5.000006},      {14.11118849, -5.000006},
};

// Rejects zero, negative sizes, NaN, infinities and values beyond max_device_coordinate.
bool is_drawable_length(double length)
{
    return length > 0 && is_drawable(length);
}

// FreeType renders glyphs of at most 65535 device pixels. Asked for more, it
// fails: cairo leaves the context in error, leaks the scaled font and keeps
// the font face broken for every later label.
constexpr double max_device_font_size = 65535;

// The font size in device pixels: the context's matrix and the surface's
// device scale enlarge it, along either axis.
double device_font_size(cairo_t* cr, double font_size)
{
    // The font size as two user-space vectors, one along each axis, each mapped to device space so
    // that a rotation or shear counts too; under cairo_scale(2, 3) the result is 3 times the size.
    double xx = font_size, xy = 0, yx = 0, yy = font_size;
    cairo_user_to_device_distance(cr, &xx, &xy);
    cairo_user_to_device_distance(cr, &yx, &yy);
    double scale_x = 1, scale_y = 1;
    // A surface with device scale 2 doubles the result again, since glyphs are rendered at that
    // resolution.
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &scale_x, &scale_y);
    return std::max(std::hypot(xx * scale_x, xy * scale_y), std::hypot(yx * scale_x, yy * scale_y));
}

bool has_text(const KvLangstr* langstr)
{
    // True when any node has a non-empty text; a NULL list has none.
    for (const KvLangstr* node = langstr; node; node = node->next) {
        if (node->text && node->text[0])
            return true;
    }
    return false;
}

// The rectangle of whole device pixels that covers (x, y, width, height),
// grown by 3 on each side when `grown`.
KvRectangle covering_rectangle(double x, double y, double width, double height, bool grown)
{
    // For x = 2.5 and width 3 this gives left 2 and width ceil(5.5 - 2) = 4, covering pixels 2 to
    // 5.
    const int left = to_int(x);
    const int top = to_int(y);
    KvRectangle r{left, top, to_int(std::ceil(x + width - left)), to_int(std::ceil(y + height - top))};
    // The 3 pixels on each side cover the borders that ghost and selected looks stroke around the
    // box.
    if (grown)
        r = {to_int(r.x - 3.0), to_int(r.y - 3.0), to_int(r.width + 6.0), to_int(r.height + 6.0)};
    return r;
}

void select_view_font(cairo_t* cr, double font_size)
{
    // Without a face from the GUI hooks, a bold "Liberation Sans" is selected by name.
    if (cairo_font_face_t* face = kv_gui_hooks_get_view_font_face())
        cairo_set_font_face(cr, face);
    else
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, font_size);
}

// A label's text box, centred on its position, and what drawing it needs.
struct Label {
    const char* text;  // UTF-8
    double x;          // the text box
    double y;
    double width;
    double height;
    // One tenth of the font size, set by kv_gfx_draw_view_text; a boxed label's hit rectangle and
    // strike clearing grow by it.
    double padding;
    int line_scale;

    // The band left empty across struck labels.
    void add_strike_band(cairo_t* cr) const
    {
        // Runs from 41% to 59% of the height, with its top truncated to a whole pixel.
        cairo_rectangle(cr, x, to_int(y + 0.41 * height), width, 0.18 * height);
    }
    void add_rounded_box(cairo_t* cr) const { kv_gfx_rounded_rectangle(cr, x, y, width, height, padding); }
};

// Strokes the path without dash in a grey (0 black to 1 white) at an
// alpha, then fills it in another grey.
void stroke_then_fill(cairo_t* cr, double stroke_grey, double stroke_alpha, double width, cairo_line_join_t join,
                      double fill_grey)
{
    // The stroke goes first, so the fill covers its inner half and only the outer half stays
    // visible as a border.
    cairo_set_source_rgba(cr, stroke_grey, stroke_grey, stroke_grey, stroke_alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, join);
    // The border is continuous whatever dash the context carries.
    kv::gfx::clear_dash(cr);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, fill_grey, fill_grey, fill_grey);
    cairo_fill(cr);
}

void stroke_black_then_fill_white(cairo_t* cr, double width, cairo_line_join_t join)
{
    stroke_then_fill(cr, 0, 1, width, join, 1);
}

// The ghost look: the path stroked black, then white at half the width,
// without dash and without fill.
void stroke_ghost(cairo_t* cr, double width)
{
    // White at half the width over black leaves black edges of a quarter width on each side.
    kv::gfx::clear_dash(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, width / 2);
    cairo_stroke(cr);
}

// The outline that tools show where a label will go.
void draw_ghost_label(cairo_t* cr, const Label& label, bool boxed)
{
    // A boxed ghost follows the rounded box with mitred corners; an unboxed one outlines the bare
    // text box with round joins.
    if (boxed) {
        label.add_rounded_box(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    } else {
        cairo_rectangle(cr, label.x, label.y, label.width, label.height);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    }
    stroke_ghost(cr, 2);
}

// A box in the current source with the letters cut out.
void draw_boxed_label(cairo_t* cr, const Label& label, bool struck, bool selected)
{
    // Even-odd makes the letters, which lie inside the box, holes in it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_text_path(cr, label.text);
    label.add_rounded_box(cr);
    if (selected) {
        stroke_black_then_fill_white(cr, selected_border, CAIRO_LINE_JOIN_MITER);
    } else if (struck) {
        // The clip keeps the box with its letter holes; the grown rectangle plus the band, filled
        // even-odd, then fills everything except the band, so the band stays empty across box and
        // letters.
        cairo_clip(cr);
        const double p = label.padding;
        cairo_rectangle(cr, label.x - p, label.y - p, label.width + 2 * p, label.height + 2 * p);
        label.add_strike_band(cr);
        cairo_fill(cr);
    } else {
        cairo_fill(cr);
    }
}

// Black letters in a white halo, or white letters outlined in black.
void draw_halo_label(cairo_t* cr, const Label& label, bool selected)
{
    cairo_text_path(cr, label.text);
    if (selected) {
        stroke_black_then_fill_white(cr, selected_border, CAIRO_LINE_JOIN_ROUND);
        return;
    }
    // Unselected: a half-transparent white halo line_scale / 60 wide, half of it outside the
    // letters, then black letters; line_scale 600 gives a 10-unit stroke.
    stroke_then_fill(cr, 1, 0.5, label.line_scale / 60.0, CAIRO_LINE_JOIN_ROUND, 0);
}

void draw_plain_label(cairo_t* cr, const Label& label, bool struck)
{
    if (!struck) {
        cairo_show_text(cr, label.text);
        return;
    }
    // Letters and band are filled together as one path in the current source, the band drawn
    // across the letters.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_text_path(cr, label.text);
    label.add_strike_band(cr);
    cairo_fill(cr);
}

Point device_point(double x, double y, double scale_x, double scale_y, int origin_x, int origin_y)
{
    // With scale 2 and origin 5, model x 10 becomes device x 15.
    return {x * scale_x - origin_x, y * scale_y - origin_y};
}

void add_polygon(cairo_t* cr, std::span<const Point> points, Point anchor, double unit)
{
    // Each table point is scaled by `unit` and offset from the anchor; the first starts the
    // subpath.
    cairo_move_to(cr, anchor.x + points[0].x * unit, anchor.y + points[0].y * unit);
    for (const Point& point : points.subspan(1))
        cairo_line_to(cr, anchor.x + point.x * unit, anchor.y + point.y * unit);
    cairo_close_path(cr);
}

void draw_asterisk(cairo_t* cr, Point anchor, double font_size, const KvGfxBackground* background)
{
    // The tables are in hundredths of the font size, so a font size of 20 gives 0.2 pixel per
    // table unit.
    const double unit = font_size / 100;
    cairo_new_path(cr);
    if (background) {
        add_polygon(cr, asterisk_outline_points, anchor, unit);
        kv_gfx_background_fill(cr, background, 0);
    }
    add_polygon(cr, asterisk_points, anchor, unit);
    cairo_fill(cr);
}

// The remark codes joined by ",".
std::string remark_label(const KvRemarktag* tag)
{
    std::string label;
    // An empty code list gives an empty label; a NULL code adds an empty piece, so codes "A",
    // NULL, "B" give "A,,B".
    KV_DLIST_FOR(code, tag->codes_head) {
        if (!label.empty())
            label += ',';
        label += code->code ? code->code : "";
    }
    return label;
}

}  // namespace

void kv_gfx_draw_view_text(cairo_t* cr, double x, double y, const char* text, int struck, int boxed, int halo,
                           int ghost, int selected, double font_size, int line_scale, KvRectangle* hit,
                           const KvGfxBackground* background)
{
    // Cleared first so that every early return leaves an empty hit rectangle.
    if (hit)
        kv_rectangle_set_empty(hit);
    // The device size check keeps FreeType from being asked for glyphs larger than
    // max_device_font_size.
    if (!text || !is_drawable_length(font_size) || !is_drawable(x) || !is_drawable(y)
        || device_font_size(cr, font_size) > max_device_font_size)
        return;
    // The model text is Latin-1; a failed conversion draws nothing and leaves the hit rectangle
    // empty.
    kv::GStr utf8(kv_convert_latin1_to_utf8(text));
    if (!utf8)
        return;
    cairo_save(cr);
    cairo_new_path(cr);
    select_view_font(cr, font_size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.get(), &extents);
    // The box is centred on (x, y): text 40 wide and 10 high at (100, 50) gives a box at (80, 45).
    const Label label{utf8.get(),       x - extents.width / 2, y - extents.height / 2, extents.width,
                      extents.height,   font_size / 10,        line_scale};
    if (ghost) {
        draw_ghost_label(cr, label, boxed);
    } else {
        if (background) {
            label.add_rounded_box(cr);
            kv_gfx_background_fill(cr, background, 0);
        }
        // The text origin snapped to whole pixels.
        cairo_move_to(cr, std::floor(label.x - extents.x_bearing + 0.5),
                      std::floor(label.y - extents.y_bearing + 0.5));
        // Boxed wins over halo; a selected unboxed label takes the halo path with the selected
        // border.
        if (boxed)
            draw_boxed_label(cr, label, struck, selected);
        else if (halo || selected)
            draw_halo_label(cr, label, selected);
        else
            draw_plain_label(cr, label, struck);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
    if (hit) {
        // Only boxed labels have their padding counted in the hit rectangle.
        const double p = boxed ? label.padding : 0;
        *hit = covering_rectangle(label.x - p, label.y - p, label.width + 2 * p, label.height + 2 * p,
                                  ghost || selected);
    }
}

void kv_gfx_draw_symbol(cairo_t* cr, double x, double y, gint32 symbol, int ghost, int selected, double size,
                        KvRectangle* hit, const KvGfxBackground* background)
{
    // The symbol is a square of side `size` centred on (x, y).
    const double left = x - size / 2;
    const double top = y - size / 2;
    if (!is_drawable_length(size) || !is_drawable(left) || !is_drawable(top)) {
        if (hit)
            kv_rectangle_set_empty(hit);
        return;
    }
    // Set before the symbol number is checked, so an unknown symbol still gets a hit rectangle
    // though nothing is drawn.
    if (hit)
        *hit = covering_rectangle(left, top, size, size, ghost || selected);
    if (symbol < 0 || symbol >= kv_gfx_symbol_get_count())
        return;
    cairo_save(cr);
    cairo_new_path(cr);
    // After this the symbol path is in a unit square, so stroke widths are divided by `size` to
    // stay in device pixels: size 20 makes 2 / 20 a 2-pixel line.
    cairo_translate(cr, left, top);
    cairo_scale(cr, size, size);
    if (background) {
        kv_gfx_symbol_create_outline(cr, symbol);
        kv_gfx_background_fill(cr, background, 0);
    }
    kv_gfx_symbol_create_path(cr, symbol);
    if (ghost) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        stroke_ghost(cr, 2 / size);
    } else if (selected) {
        stroke_black_then_fill_white(cr, selected_border / size, CAIRO_LINE_JOIN_MITER);
    } else {
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

void kv_gfx_draw_closeup(cairo_t* cr, const KvObjectFile* object_file, KvCloseup* closeup, int no_asterisk,
                         double scale_x, double scale_y, int origin_x, int origin_y, double font_size,
                         int line_scale, int no_veil, int store_hit_rectangle)
{
    KvRectangle area;
    if (!kv::gfx::closeup_device_rectangle(closeup, scale_x, scale_y, origin_x, origin_y, &area)) {
        // An undrawable close-up gets an empty stored rectangle, so hit tests find nothing.
        if (store_hit_rectangle)
            kv_rectangle_set_empty(&closeup->rectangle);
        return;
    }
    const auto [left, top, width, height] = area;

    cairo_save(cr);
    cairo_new_path(cr);
    // The inner save scopes the clip to the veil and label; the frame is stroked after its restore
    // and so is not clipped.
    cairo_save(cr);
    cairo_rectangle(cr, left, top, width, height);
    cairo_clip(cr);
    if (!no_veil) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_paint(cr);
    }
    kv::GStr id(kv_object_file_get_item_id_string(object_file, closeup->item_id));
    // " *" is appended only when the comment holds text and asterisks are wanted.
    kv::GStr label(!no_asterisk && has_text(closeup->comment) ? g_strdup_printf("%s *", id.get())
                                                              : g_strdup(id.get()));
    // A halo label, not struck, not boxed, with no hit rectangle and no background.
    kv_gfx_draw_view_text(cr, left + width / 2.0, top + height / 2.0, label.get(), 0, 0, 1, 0, 0, font_size,
                          line_scale, nullptr, nullptr);
    cairo_restore(cr);

    // The frame lies outside the close-up's area.
    const int frame = std::max(to_int(line_scale / 120.0 + 0.5), 0);
    if (frame > 0) {
        cairo_rectangle(cr, left - frame / 2.0, top - frame / 2.0, double(width) + frame, double(height) + frame);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        kv::gfx::clear_dash(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, frame);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // Stored only after the close-up has been drawn.
    if (store_hit_rectangle)
        closeup->rectangle = area;
}

int kv_gfx_draw_mark(cairo_t* cr, const KvObjectFile* object_file, KvMarkAppearance* appearance, int dimmed,
                     int erased, int no_asterisk, double scale_x, double scale_y, int origin_x, int origin_y,
                     double font_size, int line_scale, const KvGfxBackground* background, int store_hit_rectangles)
{
    // Figures save and restore the context, so this colour stays the source for the labels,
    // symbols and tags drawn after them.
    kv_gfx_set_transparent_color_rgb(cr, appearance->color, dimmed ? dimmed_alpha : 1);
    KV_DLIST_FOR(figure, appearance->figures_head) {
        // The first figure that fails ends the drawing; later figures, labels and tags are not
        // drawn and 0 is returned.
        if (!kv_gfx_draw_figure(cr, figure, appearance->color, dimmed, scale_x, scale_y, origin_x, origin_y,
                                line_scale, 0, nullptr, 0, 0, 0, background)) {
            kv_error_append("Couldn't draw mark.");
            return 0;
        }
    }
    auto at = [&](double x, double y) { return device_point(x, y, scale_x, scale_y, origin_x, origin_y); };

    // The ID label, and the asterisk beside it that tells of a comment.
    KvMark* mark = appearance->mark;
    // An erased appearance shows the ID where the mark was removed; otherwise where this
    // appearance places it.
    const bool placed = mark && (erased ? mark->removal_id_placed : appearance->id_placed);
    if (placed) {
        const Point position = erased ? at(mark->removal_x, mark->removal_y) : at(appearance->x, appearance->y);
        kv::GStr id(kv_object_file_get_item_id_string(object_file, mark->item_id));
        KvRectangle rectangle;
        // A boxed label, struck when erased; the hit rectangle is filled even when not stored.
        kv_gfx_draw_view_text(cr, position.x, position.y, id.get(), erased, 1, 0, 0, 0, font_size, line_scale,
                              &rectangle, background);
        if (store_hit_rectangles)
            mark->id_label_rectangle = rectangle;
        const bool commented =
            has_text(appearance->description) || (erased && has_text(mark->removal_comment));
        // A label that cannot be drawn leaves no place beside it.
        if (!no_asterisk && commented && rectangle.width > 0) {
            const double padding = font_size / 10;
            // One padding to the right of the label's right edge and one padding below its top.
            draw_asterisk(cr, {double(rectangle.x) + rectangle.width + padding, rectangle.y + padding}, font_size,
                          background);
        }
    }

    KV_DLIST_FOR(tag, appearance->symboltags_head) {
        const Point p = at(tag->x, tag->y);
        // Symbols are drawn as large as the font size.
        kv_gfx_draw_symbol(cr, p.x, p.y, tag->symbol, 0, 0, font_size,
                           store_hit_rectangles ? &tag->rectangle : nullptr, background);
    }
    KV_DLIST_FOR(tag, appearance->texttags_head) {
        const Point p = at(tag->x, tag->y);
        kv_gfx_draw_view_text(cr, p.x, p.y, tag->text, erased, 0, 0, 0, 0, font_size, line_scale,
                              store_hit_rectangles ? &tag->rectangle : nullptr, background);
    }
    KV_DLIST_FOR(tag, appearance->remarktags_head) {
        const std::string label = remark_label(tag);
        const Point p = at(tag->x, tag->y);
        KvRectangle* hit = store_hit_rectangles ? &tag->rectangle : nullptr;
        // A remark tag without codes draws nothing; codes that are empty strings still give commas
        // and are drawn.
        if (label.empty()) {
            if (hit)
                kv_rectangle_set_empty(hit);
            continue;
        }
        kv_gfx_draw_view_text(cr, p.x, p.y, label.c_str(), erased, 0, 0, 0, 0, font_size, line_scale, hit,
                              background);
    }
    return 1;
}

int kv_gfx_get_approximate_mark_extents(const KvObjectFile* object_file, const KvView* view,
                                        KvMarkAppearance* appearance, int clip_to_view, double* x, double* y,
                                        double* width, double* height)
{
    const gint32 view_width = kv_view_get_width(view);
    const gint32 view_height = kv_view_get_height(view);
    const cairo_rectangle_t bounds{0, 0, double(view_width), double(view_height)};
    kv::CairoSurfacePtr surface(
        cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, clip_to_view ? &bounds : nullptr));
    if (!kv_gfx_assert_surface_is_good(surface.get()))
        return 0;
    kv::CairoPtr cr(kv_gfx_create_drawing_context(surface.get()));
    if (!cr)
        return 0;
    // Dashed lines are measured as solid, which reaches at most a dash further.
    kv::gfx::measure_without_dashes(cr.get());
    // The larger view side over 5: a 1000 by 600 view gives 200. Scale 1 and origin 0 keep the
    // extents in view coordinates.
    const int line_scale = std::max(view_width, view_height) / 5;
    const double font_size = kv_object_file_get_view_font_size(object_file, view_width, view_height);
    if (!kv_gfx_draw_mark(cr.get(), object_file, appearance, 0, 0, 0, 1, 1, 0, 0, font_size, line_scale, nullptr,
                          0))
        return 0;
    if (!kv_gfx_assert_context_is_good(cr.get()))
        return 0;
    // The context is released before the surface's ink extents are read.
    cr.reset();
    cairo_recording_surface_ink_extents(surface.get(), x, y, width, height);
    return 1;
}
