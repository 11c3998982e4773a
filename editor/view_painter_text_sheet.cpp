/*
 * Paints the text-sheet page of a report. The page is first cleared to white and the pen reset,
 * then a "Basic data" header is drawn, followed by the object file's shared basic-data segment and
 * the report's own text-sheet segments with separators between them. In edit mode a grey note and
 * an add-segments control are drawn as well. Drawing is done in scrolled coordinates that start at
 * 25 - scroll_y, and scroll_y is added back on return.
 */
#include "editor/editor_session.h"
#include "editor/view_painter.h"
#include "editor/view_painter_internal.h"

#include "gfx/gfx_text_sheet.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/text_sheet.h"

#include "foundation/dlist.h"
#include "foundation/guards.h"

// Gives every page a known cairo state: an opaque white fill, then a black source and a solid
// 1-unit line. A null dash array with count 0 turns dashing off.
void view_painter_begin_page(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr, nullptr, 0, 0);
}

int view_painter_draw_text_sheet(EditorSession* session, GtkWidget* widget, cairo_t* cr, ViewPainterState* state,
                                 int scroll_y, int sheet_width)
{
    view_painter_begin_page(cr);
    KvReportType* report_type = state->report_type;
    KvReport* report = state->report;
    // With no report type, report or object file, only the blank page is painted and scroll_y is
    // returned unchanged.
    if (!report_type || !report || !session->object_file)
        return scroll_y;

    // Editing is offered only on the report type's working report, and only when the session is
    // writable.
    const int edit_mode = report == get_working_report(report_type) && !session->read_only;
    KvGfxTextSheetContext context = {view_painter_settings(session), widget, cr, sheet_width,
                                     state->selected_text_sheet_row, state->store_hit_rects, edit_mode};
    KvTextSheetSegment* basic_data =
        kv_object_file_get_basic_data_segment_for_report(session->object_file, report_type, report);

    kv::GStr title(g_strdup_printf("Basic data for %s", session->object_file->id ? session->object_file->id : ""));
    // The header's top sits 25 pixels below the page top, shifted by scrolling; for example,
    // scroll_y 100 draws it at -75.
    int y = kv_gfx_text_sheet_draw_large_header(&context, 25 - scroll_y, title.get(), edit_mode,
                                                basic_data ? &basic_data->rectangle : nullptr);
    const bool has_segments = report->text_sheet && !kv::dlist::is_empty(report->text_sheet->segments_head);
    if (edit_mode) {
        // Half a blank line separates the header from the grey note.
        y += kv_gfx_text_sheet_get_space_height(&context) / 2;
        cairo_set_source_rgb(cr, 0xC0 / 255.0, 0xC0 / 255.0, 0xC0 / 255.0);
        double note_height = 0;
        kv_gfx_text_sheet_draw_utf8_text_block(
            &context, KV_GFX_TEXT_SHEET_FONT_SLANTED,
            "Basic object data are shared between all report types in the object file.", 25, y, sheet_width - 50,
            0, nullptr, &note_height);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The note's measured height is rounded down and followed by a 25-pixel gap.
        y += static_cast<int>(note_height) + 25;
        if (basic_data)
            y = kv_gfx_text_sheet_draw_segment(&context, y, basic_data, 0, 1);
        y = kv_gfx_text_sheet_draw_separator(&context, y, 0);
        // The control's bottom becomes the new y only when no report segments follow; otherwise
        // the segments start from the separator's y.
        const int below = kv_gfx_text_sheet_draw_add_segments(&context, y, &state->add_segments_rect);
        if (!has_segments)
            y = below;
    } else {
        y += 25;
        if (basic_data)
            y = kv_gfx_text_sheet_draw_segment(&context, y, basic_data, 0, 0);
        // A read-only sheet without report segments ends after the basic data, with no trailing
        // separator.
        if (!has_segments)
            return scroll_y + y;
        y = kv_gfx_text_sheet_draw_separator(&context, y, 0);
    }
    if (has_segments) {
        const int click_here = !report_type->embryonic;
        KV_DLIST_FOR(segment, report->text_sheet->segments_head) {
            // segments_head->next is the first segment, so separators fall only between report
            // segments and never before the first one.
            if (segment != report->text_sheet->segments_head->next)
                y = kv_gfx_text_sheet_draw_separator(&context, y, 1);
            y = kv_gfx_text_sheet_draw_segment(&context, y, segment, 1, click_here);
        }
    }
    // Adding scroll_y back cancels the -scroll_y start; for example, y 400 at scroll_y 100 returns
    // 500.
    return scroll_y + y;
}
