#pragma once

// The stateless view painter: draws a view with its marks and close-ups,
// the view summary and the report's text-sheet page on any cairo context,
// picks marks, tags, figures and close-ups under a point, keeps points out
// of a view's corner squares and places a new mark's ID.

#include "foundation/rectangle.h"

#include <cairo.h>
#include <glib.h>
#include <gtk/gtk.h>

struct EditorSession;
struct KvCloseup;
struct KvFigure;
struct KvImageDecompressed;
struct KvMarkAppearance;
struct KvRemarktag;
struct KvReport;
struct KvReportType;
struct KvSymboltag;
struct KvTexttag;
struct KvTextSheetRow;
struct KvView;
struct KvViewAppearance;

// Compared byte for byte by the canvas to decide whether its cached picture
// is still valid: make it zero-filled so that padding compares equal.
struct ViewPainterState {
    KvReportType* report_type;
    KvReport* report;
    KvViewAppearance* view_appearance;  // NULL: the text-sheet page
    KvImageDecompressed* image;  // decoded view image; a reference held by the owner
    int show_erased_marks;
    int hide_unchanged_marks;
    int hide_all_marks;
    int hide_closeups;
    int background_style;  // 0 normal, 1 milky, 2 white
    gint32 selected_closeup_id;  // 0 none
    gint32 selected_mark_id;     // 0 none
    KvTextSheetRow* selected_text_sheet_row;
    int view_comment_selected;
    int view_name_selected;
    int store_hit_rects;  // drawing writes hit rectangles into the model
    KvRectangle add_segments_rect;
    KvRectangle view_comment_rect;
    KvRectangle view_name_rect;
};

// Returns the scaled sides band in device pixels.
int view_painter_draw_view(EditorSession* session, cairo_t* cr, ViewPainterState* state, int x, int y,
                           int scroll_x, int scroll_y, int area_width, int area_height, int drawn_view_width,
                           int drawn_view_height);
// Both paint the whole widget white and return the content height.
int view_painter_draw_view_summary(EditorSession* session, GtkWidget* widget, cairo_t* cr,
                                   ViewPainterState* state, int scroll_y, int sheet_width);
int view_painter_draw_text_sheet(EditorSession* session, GtkWidget* widget, cairo_t* cr, ViewPainterState* state,
                                 int scroll_y, int sheet_width);

// 0 for a hit label or tag, the distance in view pixels to the nearest
// figure within ten device pixels, or -1 when nothing is hit. Every out
// argument may be NULL.
double view_painter_pick_from_mark(KvReport* report, KvMarkAppearance* appearance, double scale, double device_x,
                                   double device_y, double view_x, double view_y, KvFigure** figure,
                                   KvTexttag** text_tag, KvRemarktag** remark_tag, KvSymboltag** symbol_tag,
                                   int* id);
KvMarkAppearance* view_painter_pick_mark(ViewPainterState* state, int labels_only, double scale,
                                         double device_x, double device_y, double view_x, double view_y);
KvCloseup* view_painter_pick_closeup(KvViewAppearance* view_appearance, int closeups_hidden, double device_x,
                                     double device_y);

// Clamps a view position in place: inside the view and out of its corner
// squares.
void move_point_inside_view_if_needed(const KvView* view, double* x, double* y);
// Places the ID of a still empty mark appearance; called just before the
// first item is added. `figure` may be NULL (a tag at x, y).
void automatic_mark_id_maybe(EditorSession* session, const KvView* view, KvMarkAppearance* appearance,
                             const KvFigure* figure, double x, double y);
