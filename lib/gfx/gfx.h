#pragma once

// The cairo drawing layer under every picture of a view: colours and line
// set-up, the line scale, state snapshots, rectangle helpers, and the
// document model's visible items drawn onto any cairo context: figures,
// view labels, mark symbols, edit knobs, close-ups and whole mark
// appearances.
//
// Lengths follow the line scale L, an integer unit passed to every
// view-drawing function (the Editor's canvases 120, printout rasters their
// dots per inch): line width L / 60, dash L / 24, arrowhead L / 12,
// close-up frame int(L / 120 + 0.5), halo L / 60. A model position P maps
// to the device position P × scale − origin.
//
// Where a background is given (NULL: none), the area an item is about to
// cover is first repainted with the view background (the knock-out), so
// that labels, symbols and filled figures stand on a clean picture of the
// view.

#include "foundation/gfx_cairo.h"
#include "foundation/rectangle.h"

#include <cairo.h>
#include <glib.h>

struct KvCloseup;
struct KvFigure;
struct KvGfxBackground;
struct KvMarkAppearance;
struct KvObjectFile;
struct KvView;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;

// Four doubles, usually x, y, width and height; the extents outputs of
// kv_gfx_draw_figure and kv_gfx_draw_knob use them in corner form
// (x1, y1, x2, y2) and merge into what is there: start from an empty box
// such as (G_MAXDOUBLE, G_MAXDOUBLE, -G_MAXDOUBLE, -G_MAXDOUBLE).
struct KvGfxRectangle {
    double x;
    double y;
    double width;
    double height;
};

// A snapshot of a context's drawing state; the source is referenced and
// the dash array copied.
struct KvGfxState {
    cairo_pattern_t* source;
    cairo_fill_rule_t fill_rule;
    cairo_operator_t op;
    double tolerance;
    int dash_count;
    double* dashes;
    double dash_offset;
    cairo_line_cap_t line_cap;
    cairo_line_join_t line_join;
    double line_width;
    double miter_limit;
};

// Line types of figures.
enum {
    KV_GFX_LINE_TYPE_SOLID = 0,
    KV_GFX_LINE_TYPE_DASHED = 1,
    KV_GFX_LINE_TYPE_NONE = 2,
};

// NULL is allowed.
void kv_gfx_free_font_description(PangoFontDescription* description);

// Colours: 0xRRGGBB, 0xAARRGGBB; each channel is the byte / 255.
void kv_gfx_set_color_rgb(cairo_t* cr, guint32 rgb);
void kv_gfx_set_color_argb(cairo_t* cr, guint32 argb);
void kv_gfx_set_transparent_color_rgb(cairo_t* cr, guint32 rgb, double alpha);

// Bevel join, butt cap, width L / 60; dashed: the dash [L / 24] at offset
// 0, other types no dash; none: width 0.
void kv_gfx_setup_line(cairo_t* cr, int line_type, int line_scale);
// Winding, over, tolerance 0.1.
void kv_gfx_reset_to_default_fill_style(cairo_t* cr);
// No dash, butt cap, bevel join, miter limit 10, over, tolerance 0.1.
void kv_gfx_reset_to_default_stroke_style(cairo_t* cr);

KvGfxState* kv_gfx_state_save(cairo_t* cr);
void kv_gfx_state_restore(const KvGfxState* state, cairo_t* cr);
// NULL is allowed.
void kv_gfx_state_destroy(KvGfxState* state);

// x, y, width, height form.
double kv_gfx_rectangle_area(const KvGfxRectangle* rect);
// The bounding box of both; `out` may be one of them.
void kv_gfx_rectangle_union(const KvGfxRectangle* a, const KvGfxRectangle* b, KvGfxRectangle* out);
void kv_gfx_grow_rectangle_on_top(KvGfxRectangle* rect, double d);
void kv_gfx_grow_rectangle_to_the_left(KvGfxRectangle* rect, double d);
void kv_gfx_shrink_rectangle_from_the_left(KvGfxRectangle* rect, double d);
void kv_gfx_shrink_rectangle_from_the_top(KvGfxRectangle* rect, double d);
// Pango's logical extents in pixels.
void kv_gfx_get_logical_layout_extents(KvGfxRectangle* out, PangoLayout* layout);
void kv_gfx_get_logical_layout_line_extents(KvGfxRectangle* out, PangoLayoutLine* line);

// Adds a closed path around the box (x, y, width, height) at distance r,
// with rounded corners.
void kv_gfx_rounded_rectangle(cairo_t* cr, double x, double y, double width, double height, double r);
// Adds the close-up's rectangle rounded to device pixels.
void kv_gfx_setup_closeup_rectangle(cairo_t* cr, const KvCloseup* closeup, double scale_x, double scale_y,
                                    int origin_x, int origin_y);
// An edit knob centred on (x, y): a 7 x 7 white square with a black border,
// with a black centre when active. `extents` (or NULL) takes in its area.
void kv_gfx_draw_knob(cairo_t* cr, double x, double y, int active, KvGfxRectangle* extents);

// A Latin-1 label centred on (x, y) in the view font: plain (in the
// current source), boxed (a box in the current source with the letters cut
// out; mark IDs), halo (black letters in a white halo; close-up IDs);
// struck draws an empty band across it; ghost draws only an outline,
// selected white letters or box outlined in black. `hit` (or NULL) gets the
// rectangle drawn, 3 pixels larger on each side for ghost and selected; it is
// left empty when the position or the font size cannot be drawn (a font of
// more than 65535 device pixels is more than FreeType renders). The
// context's state is kept.
void kv_gfx_draw_view_text(cairo_t* cr, double x, double y, const char* text, int struck, int boxed, int halo,
                           int ghost, int selected, double font_size, int line_scale, KvRectangle* hit,
                           const KvGfxBackground* background);
// A mark symbol of side `size` centred on (x, y), in the current source or
// in the ghost or selected look; an unknown symbol draws nothing. The
// context's state is kept.
void kv_gfx_draw_symbol(cairo_t* cr, double x, double y, gint32 symbol, int ghost, int selected, double size,
                        KvRectangle* hit, const KvGfxBackground* background);
// A figure in 0xRRGGBB (alpha 0.4 when dimmed) with its line type, fill
// pattern and arrowhead; `straight_segments` joins the points of a curve by
// straight lines; `edit_style` draws a white line with a black border
// without fill (and a knob on a polygon's first point), `knobs` puts a knob
// on every point. `extents` (or NULL) gets the stroke extents and takes in
// arrowhead and knobs; with `keep_path` the figure's path stays current.
// Fewer than two points, an unknown kind and (outside edit style and knobs)
// an unknown line type draw nothing. The context's state is kept. 0 with
// "Error fetching mark pattern." when a valid pattern cannot be made; a
// pattern number or level that cannot exist is drawn without fill.
int kv_gfx_draw_figure(cairo_t* cr, const KvFigure* figure, guint32 color, int dimmed, double scale_x,
                       double scale_y, int origin_x, int origin_y, int line_scale, int straight_segments,
                       KvGfxRectangle* extents, int keep_path, int edit_style, int knobs,
                       const KvGfxBackground* background);
// A close-up: a white veil over its area (unless `no_veil`), its ID label
// (with " *" when it has a comment, unless `no_asterisk`) and a black frame
// around it. With `store_hit_rectangle` the close-up's rectangle is recorded.
void kv_gfx_draw_closeup(cairo_t* cr, const KvObjectFile* object_file, KvCloseup* closeup, int no_asterisk,
                         double scale_x, double scale_y, int origin_x, int origin_y, double font_size,
                         int line_scale, int no_veil, int store_hit_rectangle);
// A mark appearance: its figures, its ID label (at the removal position and
// struck through when erased) with the comment asterisk, its symbol, text
// and remark tags. Leaves the source in the mark's colour. With
// `store_hit_rectangles` the label and tag rectangles are recorded. 0 after
// appending "Couldn't draw mark.".
int kv_gfx_draw_mark(cairo_t* cr, const KvObjectFile* object_file, KvMarkAppearance* appearance, int dimmed,
                     int erased, int no_asterisk, double scale_x, double scale_y, int origin_x, int origin_y,
                     double font_size, int line_scale, const KvGfxBackground* background,
                     int store_hit_rectangles);
// The ink extents of the mark drawn at view scale with the view's own font
// size and line scale (its longer side / 5), within the view when
// `clip_to_view`; dashed lines count as solid ones. 0 with the error set
// when it cannot be measured.
int kv_gfx_get_approximate_mark_extents(const KvObjectFile* object_file, const KvView* view,
                                        KvMarkAppearance* appearance, int clip_to_view, double* x, double* y,
                                        double* width, double* height);
