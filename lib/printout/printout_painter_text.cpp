/*
 * Lays out text with Pango and draws it with cairo onto the painter context's current sheet. As
 * content is placed, it shrinks the sheet's free area from the top and merges each drawn box into
 * the sheet's logical bounds. draw_paragraph_in_box is the core line placer: it fits the lines of
 * one layout into a box and returns a pointer to the undrawn rest. The full-width paragraph and
 * table-cell code feed that rest back in after each page break. The multi-column list chooses an
 * items-per-column count for each page, and the table draws rows of a measured header column
 * beside a field column. A per-page segment is tracked so vertical rules end at each page break,
 * and a force flag passed through the page-breaking loops makes a call draw at least one line when
 * no new page appeared.
 */
#include "printout/printout_painter_text.h"

#include "foundation/dlist.h"
#include "foundation/gfx_image.h"
#include "foundation/guards.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The gap between the columns of a list: 5 mm.
constexpr double list_column_gap = 14.173228346456694;
// How much wider than its box a line beside a float may be.
constexpr double line_width_tolerance = 0.01;
// A row header never takes more than this share of the free width unless
// its words are cut.
constexpr double max_row_header_share = 0.4;
// Room kept for the field column beside the row headers.
constexpr double min_field_column_width = 72.0;

using LayoutPtr = kv::GObjectPtr<PangoLayout>;

// Measures the whole layout before anything is drawn; callers use the height to test fit and the
// width for columns and alignment.
KvGfxRectangle logical_extents(PangoLayout* layout)
{
    KvGfxRectangle extents;
    kv_gfx_get_logical_layout_extents(&extents, layout);
    return extents;
}

// Pango takes widths in Pango units, and -1 turns wrapping off, so a zero or negative width from a
// cramped table still gives readable text.
void set_layout_width(PangoLayout* layout, double width)
{
    // No room at all: one unwrapped line rather than a line per character.
    pango_layout_set_width(layout, width > 0.0 ? pango_units_from_double(width) : -1);
}

// The layout comes from the painter context and is owned by LayoutPtr. A length of -1 makes Pango
// read the text up to its terminating NUL.
LayoutPtr create_layout(KvPrintoutPainterContext* context, const PangoFontDescription* font, const char* text,
                        int length)
{
    LayoutPtr layout(kv_printout_painter_create_layout(context));
    pango_layout_set_font_description(layout.get(), font);
    pango_layout_set_text(layout.get(), text, length);
    return layout;
}

// Justified text uses left alignment plus Pango's justify flag. Any value not listed falls back to
// flush left, just as the flush-left constant does.
void set_type_alignment(PangoLayout* layout, int type_alignment)
{
    switch (type_alignment) {
    case KV_PRINTOUT_TYPE_ALIGNMENT_CENTERED:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case KV_PRINTOUT_TYPE_ALIGNMENT_FLUSH_RIGHT:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case KV_PRINTOUT_TYPE_ALIGNMENT_JUSTIFIED:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, TRUE);
        break;
    default:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }
}

// Shows a whole layout with its origin at (x, y) and merges its logical
// rectangle into the sheet's bounds.
void show_layout(KvPrintoutPainterContext* context, PangoLayout* layout, double x, double y)
{
    // The layout's logical extents are relative to its origin, so they are offset by (x, y) before
    // merging to put the bounds in sheet coordinates.
    cairo_t* cr = context->current_sheet->cr;
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    KvGfxRectangle bounds = logical_extents(layout);
    bounds.x += x;
    bounds.y += y;
    kv_printout_painter_merge_logical_bounds(context, &bounds);
}

void draw_symbol(KvPrintoutPainterContext* context, const KvGfxImage* image, double x, double y, double width,
                 double height)
{
    // A missing image draws nothing and adds no bounds, but callers have already reserved its
    // room, so the text beside it keeps its place.
    if (!image)
        return;
    // Drawing does not change the image; the interface just takes it plain.
    kv_gfx_image_draw_resized(const_cast<KvGfxImage*>(image), context->current_sheet->cr, x, y, width, height);
    // The merged bounds use the requested size, not the image's own pixel size.
    KvGfxRectangle bounds = {x, y, width, height};
    kv_printout_painter_merge_logical_bounds(context, &bounds);
}

// Keeps the bottom edge fixed and shrinks the height by the distance the top moves. For example, y
// 100 with height 500, moved to 130, gives y 130 with height 470.
void move_top_to(KvGfxRectangle* area, double y)
{
    kv_gfx_shrink_rectangle_from_the_top(area, y - area->y);
}

// One line of a layout, with its logical extents read once and reused for fitting, aligning and
// bounds.
struct Line {
    PangoLayoutLine* line;
    KvGfxRectangle logical;  // relative to the line's origin on its baseline
};

// What draw_paragraph_in_box does; a forced first line is drawn even when
// it does not fit.
const char* draw_paragraph_in_box(KvPrintoutPainterContext* context, const PangoFontDescription* font,
                                  int type_alignment, const char* text, const KvGfxRectangle* box, const double* stop_y,
                                  bool force_first_line, KvGfxRectangle* out_box, int* out_line_count)
{
    // The box is copied first because callers pass the same rectangle as box and out_box; out_box
    // is written only at the end.
    KvGfxRectangle rest_box = *box;
    LayoutPtr layout = create_layout(context, font, text, -1);
    set_type_alignment(layout.get(), type_alignment);
    set_layout_width(layout.get(), box->width);
    // Beside a float, word-only wrapping leaves an overlong word on a line wider than the box. The
    // stop loop below detects this and draws nothing for the paragraph.
    pango_layout_set_wrap(layout.get(), stop_y ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);

    // Fast path: without a stop, the whole layout is shown in one call when its total height fits.
    // Otherwise lines are placed one by one so the rest can be returned.
    if (!stop_y) {
        KvGfxRectangle extents = logical_extents(layout.get());
        if (extents.height <= rest_box.height) {
            show_layout(context, layout.get(), rest_box.x, rest_box.y);
            kv_gfx_shrink_rectangle_from_the_top(&rest_box, extents.height);
            *out_box = rest_box;
            *out_line_count = pango_layout_get_line_count(layout.get());
            return nullptr;
        }
    }

    // The line list belongs to the layout, so these pointers stay valid only while layout lives,
    // which is until this function returns.
    std::vector<Line> lines;
    for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item; item = item->next) {
        Line& line = lines.emplace_back();
        line.line = static_cast<PangoLayoutLine*>(item->data);
        kv_gfx_get_logical_layout_line_extents(&line.logical, line.line);
    }

    size_t count = lines.size();
    if (stop_y) {
        // Beside a float: a line that sticks out sends the whole paragraph
        // below it; otherwise down to the first line that reaches the stop.
        double y = rest_box.y;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].logical.width > rest_box.width + line_width_tolerance) {
                count = 0;
                break;
            }
            y += lines[i].logical.height;
            if (y >= *stop_y) {
                count = i + 1;
                break;
            }
        }
    }

    cairo_t* cr = context->current_sheet->cr;
    size_t drawn = 0;
    for (; drawn < count; ++drawn) {
        const Line& line = lines[drawn];
        double height = line.logical.height;
        // A line taller than the remaining height ends drawing. The forced first line is exempt,
        // so a sheet at its top always makes progress even with overflowing text.
        if (height > rest_box.height && !(drawn == 0 && force_first_line))
            break;
        double free_width = rest_box.width - line.logical.width;
        double x = rest_box.x;
        if (type_alignment == KV_PRINTOUT_TYPE_ALIGNMENT_CENTERED)
            x += free_width / 2.0;
        else if (type_alignment == KV_PRINTOUT_TYPE_ALIGNMENT_FLUSH_RIGHT)
            x += free_width;
        // The line's logical box goes at (x, top); its origin is on the baseline.
        cairo_move_to(cr, x - line.logical.x, rest_box.y - line.logical.y);
        pango_cairo_show_layout_line(cr, line.line);
        // Bounds are recorded at the aligned position with the line's own width, not the box
        // width.
        KvGfxRectangle bounds = {x, rest_box.y, line.logical.width, height};
        kv_printout_painter_merge_logical_bounds(context, &bounds);
        kv_gfx_shrink_rectangle_from_the_top(&rest_box, height);
    }
    *out_box = rest_box;
    *out_line_count = static_cast<int>(drawn);
    // start_index is a byte offset into the layout's text, which is text itself (set with length
    // -1), so the rest pointer lands on the first undrawn line.
    if (drawn == lines.size())
        return nullptr;
    return text + lines[drawn].line->start_index;
}

// ---- Tables ----

struct TableState {
    // Fixed for the whole table; page breaks go through it.
    KvPrintoutPainterContext* context;
    // The context's current sheet when the table started; all table geometry reads and shrinks its
    // free_area.
    KvPrintoutSheet* sheet;
    // Thickness of every rule, also counted as space in cell geometry; zero or less draws no rules
    // but still reserves nothing extra.
    double line_width;
    double header_width;  // W
    // The table's part on the current page: x and y from the free area at segment start, with a
    // height that grows row by row. Vertical rules span exactly this.
    KvGfxRectangle segment;
};

void stroke_rule(TableState& table, double x1, double y1, double x2, double y2)
{
    if (table.line_width <= 0.0)
        return;
    // Each rule is stroked on the drawing context and, when present, the logical one. save/restore
    // keeps the black source and width from leaking into later text drawing.
    for (cairo_t* cr : {table.sheet->cr, table.sheet->logical_cr}) {
        if (!cr)
            continue;
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        cairo_set_line_width(cr, table.line_width);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// A rule across the free area's full width at its top.
void draw_horizontal_rule(TableState& table)
{
    const KvGfxRectangle& area = table.sheet->free_area;
    // Offset by half the line width so the stroke's upper edge sits on the free area's top.
    double y = area.y + table.line_width / 2.0;
    stroke_rule(table, area.x, y, area.x + area.width, y);
}

void draw_vertical_rules(TableState& table)
{
    const KvGfxRectangle& segment = table.segment;
    const KvGfxRectangle& area = table.sheet->free_area;
    double half = table.line_width / 2.0;
    double top = segment.y;
    double bottom = segment.y + segment.height;
    double left = segment.x + half;
    // Centre of the rule right of the header column. Example: segment.x 50, lw 1 gives left 50.5;
    // with W 100 the divider is 151.5, leaving 51 to 151 for the header between the rules' inner
    // edges.
    double divider = left + table.header_width + table.line_width;
    // The right rule follows the free area's right edge, not segment.width.
    double right = area.x + area.width - half;
    for (double x : {left, divider, right})
        stroke_rule(table, x, top, x, bottom);
}

void start_segment(TableState& table)
{
    const KvGfxRectangle& area = table.sheet->free_area;
    // A zero height marks a segment with nothing drawn, which table_page_break uses to skip empty
    // rules.
    table.segment = {area.x, area.y, area.width, 0.0};
}

// Between rows: the rules of this page's segment end here.
void table_page_break(TableState& table)
{
    if (table.segment.height != 0.0)
        draw_vertical_rules(table);
    // The rules are drawn before the break so they land on the page that is ending.
    kv_printout_painter_page_break(table.context);
    start_segment(table);
}

struct FieldCell {
    // The field cell plus whether its row is last; the last row keeps room for the closing rule
    // below it.
    const KvPrintoutPainterTableCell* cell;
    bool last_row;
};

// The box of the field cell's items at the free area's top.
KvGfxRectangle field_box(const TableState& table, const FieldCell& field)
{
    const KvGfxRectangle& area = table.sheet->free_area;
    double lw = table.line_width;
    const KvPrintoutPainterTableCell* cell = field.cell;
    // Example: area.x 50, lw 1, W 100, left padding 4 gives x 156. The width removes three rules,
    // the header column and both paddings. The height keeps the bottom padding, plus on the last
    // row the closing rule.
    return {area.x + lw + table.header_width + lw + cell->left_padding, area.y,
            area.width - (2.0 * lw + table.header_width) - cell->left_padding - cell->right_padding - lw,
            area.height - cell->bottom_padding - (field.last_row ? lw : 0.0)};
}

// Inside a row whose text goes on: the rules stop where the text stopped
// and start again on the next page, without rules across. Returns the box
// on the new page.
KvGfxRectangle table_page_break_in_row(TableState& table, const FieldCell& field, const KvGfxRectangle& box)
{
    // The free area's top moves to where the text stopped. The segment is extended to reach it so
    // the vertical rules on this page run down to the text's end.
    move_top_to(&table.sheet->free_area, box.y);
    double reach = table.sheet->free_area.y - table.segment.y;
    if (reach > table.segment.height)
        table.segment.height = reach;
    table_page_break(table);
    return field_box(table, field);
}

// Draws text as a flush-left paragraph in the box, breaking pages inside
// the row while text is left. `narrow` narrows every box from the left;
// `first_line` is called with the top of the first drawn line, on its page.
// Returns the number of lines.
int draw_cell_paragraph(TableState& table, const FieldCell& field, const PangoFontDescription* font, const char* text,
                        KvGfxRectangle& box, double narrow, const std::function<void(double)>& first_line)
{
    int lines = 0;
    bool force = false;
    const char* rest = text;
    for (;;) {
        // Each pass rebuilds the text box from box, since a page break replaces box with the new
        // page's field box.
        KvGfxRectangle text_box = {box.x + narrow, box.y, box.width - narrow, box.height};
        int count = 0;
        double top = text_box.y;
        // The first line is forced on a sheet at its top, or after a break that produced no new
        // page, so the loop cannot spin without drawing.
        rest = draw_paragraph_in_box(table.context, font, KV_PRINTOUT_TYPE_ALIGNMENT_FLUSH_LEFT, rest, &text_box,
                                     nullptr, force || kv_printout_painter_sheet_is_at_top(table.sheet), &text_box,
                                     &count);
        // The callback runs once, for the first pass that draws lines. top is that pass's box top,
        // which is where its first line sits; if nothing fits, it waits for the next page.
        if (count > 0 && lines == 0 && first_line)
            first_line(top);
        lines += count;
        // Hands the space below the drawn text back to the caller, which moves the free area
        // there.
        box.y = text_box.y;
        box.height = text_box.height;
        if (!rest)
            return lines;
        // A changed page number shows that the break produced a new page.
        int page = table.context->page_number;
        box = table_page_break_in_row(table, field, box);
        // Without a new page the next call must make progress.
        force = table.context->page_number == page && count == 0;
    }
}

// Flows checkboxes like words: each is a symbol followed by its text. Short ones share a line
// while they fit, and one that does not fit starts a new line as a paragraph indented by gap and
// may break pages.
void draw_checkbox_group(TableState& table, const FieldCell& field, const KvPrintoutPainterTableItem* group,
                         KvGfxRectangle& box)
{
    double symbol_width = group->symbol_width;
    double symbol_height = group->symbol_height;
    // Example: symbol width 8 gives gap 12. The text starts 12 after the symbol's left edge, and a
    // 40-wide text makes used grow by 64, including a gap before the next symbol.
    double gap = 1.5 * symbol_width;
    double used = 0.0;  // width taken on the current line; 0: no line open
    double line_top = box.y;
    KV_DLIST_FOR(checkbox, group->checkboxes_head)
    {
        LayoutPtr layout = create_layout(table.context, group->font_description, checkbox->text, -1);
        KvGfxRectangle extents = logical_extents(layout.get());
        double text_width = extents.width;
        double text_height = extents.height;
        // Joins the open line only if the rest of the width holds the symbol's gap and the whole
        // text unwrapped. It reuses that line's top, centring the symbol on this text's height.
        if (used > 0.0 && box.width - used >= text_width + gap) {
            draw_symbol(table.context, checkbox->symbol_image, box.x + used,
                        line_top + (text_height - symbol_height) / 2.0, symbol_width, symbol_height);
            show_layout(table.context, layout.get(), box.x + used + gap, line_top);
            used += text_width + 2.0 * gap;
            continue;
        }
        // A new line: the symbol at the box's left, centred on the first
        // line of the text beside it.
        int lines = draw_cell_paragraph(table, field, group->font_description, checkbox->text, box, gap,
                                        [&](double top) {
                                            line_top = top;
                                            draw_symbol(table.context, checkbox->symbol_image, box.x,
                                                        top + (text_height - symbol_height) / 2.0, symbol_width,
                                                        symbol_height);
                                        });
        // Only a checkbox that took exactly one line leaves the line open for the next one. Its
        // width matches the inline case because the paragraph was indented by gap.
        used = lines == 1 ? text_width + 2.0 * gap : 0.0;
    }
}

void draw_field_cell(TableState& table, const FieldCell& field)
{
    const KvPrintoutPainterTableCell* cell = field.cell;
    KvGfxRectangle& area = table.sheet->free_area;
    KV_DLIST_FOR(item, cell->items_head)
    {
        // Each item starts with a fresh box at the free area's current top, which the previous
        // item moved down.
        KvGfxRectangle box = field_box(table, field);
        kv_printout_painter_set_source(table.context, item->color_pattern);
        if (item->kind == KV_PRINTOUT_TABLE_ITEM_TEXT_FIELD) {
            draw_cell_paragraph(table, field, item->font_description, item->text ? item->text : "", box, 0.0,
                                nullptr);
        } else {
            draw_checkbox_group(table, field, item, box);
        }
        // After the last item the bottom padding is kept below it; between items the field margin
        // is.
        bool last = !item->next->next;
        // The field cell's height is recorded only by moving the free area's top; draw_table then
        // reads area.y as the cell's bottom.
        move_top_to(&area, box.y + (last ? cell->bottom_padding : cell->field_margin));
    }
}

// The row-header column's width: the widest header with its paddings, at
// least the table's minimum.
double measure_header_column(KvPrintoutPainterContext* context, const KvPrintoutPainterTable* table,
                             std::vector<LayoutPtr>& headers)
{
    const KvGfxRectangle& area = context->current_sheet->free_area;
    // Row header layouts go into headers in row order, with an empty entry for a row without
    // header text, so draw_table can index them by row and show them without laying them out
    // again.
    double width = table->min_row_header_column_width;
    KV_DLIST_FOR(row, table->rows_head)
    {
        const KvPrintoutPainterTableCell* cell = row->header_cell;
        const KvPrintoutPainterTableItem* item = cell ? cell->items_head->next : nullptr;
        if (!item || !item->next) {
            headers.emplace_back();
            continue;
        }
        LayoutPtr layout = create_layout(context, item->font_description, item->text ? item->text : "", -1);
        // The wrap width is the smaller of the table's maximum minus paddings and what remains
        // after three rules and min_field_column_width. A non-positive result disables wrapping.
        set_layout_width(layout.get(),
                         std::min(table->max_row_header_column_width - cell->left_padding - cell->right_padding,
                                  area.width - 3.0 * table->line_width - min_field_column_width));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
        // If word wrapping still leaves the header wider than 40% of the area (200 for a 500
        // area), breaks inside words are allowed so the column can narrow.
        if (logical_extents(layout.get()).width > max_row_header_share * area.width)
            pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        width = std::max(width, logical_extents(layout.get()).width + cell->left_padding + cell->right_padding);
        headers.push_back(std::move(layout));
    }
    return width;
}

}  // namespace

const char* kv_printout_painter_draw_paragraph_in_box(KvPrintoutPainterContext* context,
                                                      const PangoFontDescription* font, int type_alignment,
                                                      const char* text, const KvGfxRectangle* box, const double* stop_y,
                                                      KvGfxRectangle* out_box, int* out_line_count)
{
    // The first line is forced only when the current sheet is at its top.
    return draw_paragraph_in_box(context, font, type_alignment, text, box, stop_y,
                                 kv_printout_painter_sheet_is_at_top(context->current_sheet), out_box,
                                 out_line_count);
}

int kv_printout_painter_draw_paragraph_full_width_across_pages(KvPrintoutPainterContext* context,
                                                               const PangoFontDescription* font,
                                                               int type_alignment, cairo_pattern_t* color,
                                                               const char* text)
{
    // The colour is set once; every line drawn on later pages uses this source.
    kv_printout_painter_set_source(context, color);
    KvPrintoutSheet* sheet = context->current_sheet;
    KvGfxRectangle* area = &sheet->free_area;
    const char* rest = text;
    int count = 0;

    // A negative offset means a float band is active and the free area's top sits at its bottom,
    // so the text may start beside the float.
    if (sheet->float_band_offset < 0.0 && area->y == sheet->float_band_bottom) {
        // Beside the float down to the band bottom.
        double band_bottom = sheet->float_band_bottom;
        // Example: band bottom 300, offset -80 gives a box from 220 in the float region's x and
        // width. Its height is extended by 80, and with stop 300, lines are drawn until one
        // reaches 300.
        KvGfxRectangle box = {sheet->float_region_x, band_bottom + sheet->float_band_offset, sheet->float_region_width,
                              area->height - sheet->float_band_offset};
        rest = kv_printout_painter_draw_paragraph_in_box(context, font, type_alignment, rest, &box, &band_bottom,
                                                         &box, &count);
        double text_end = box.y;
        if (!rest) {
            // If the text ended at 260, the offset becomes -40. The free area stays at the band
            // bottom, so the next block starts beside the float at 260.
            if (text_end < band_bottom) {
                // One more block may sit beside the float below the text.
                sheet->float_band_offset = text_end - band_bottom;
            } else {
                sheet->float_band_offset = 0.0;
                move_top_to(area, text_end);
            }
            return 1;
        }
        // Text is left, so the band ends here. The free area moves down only when the last drawn
        // line crossed below the band bottom.
        sheet->float_band_offset = 0.0;
        if (text_end > area->y)
            move_top_to(area, text_end);
    }

    // Draws into the whole free area, writing the box's new top and height back after each pass.
    KvGfxRectangle box = *area;
    bool force = false;
    for (;;) {
        rest = draw_paragraph_in_box(context, font, type_alignment, rest, &box, nullptr,
                                     force || kv_printout_painter_sheet_is_at_top(sheet), &box, &count);
        area->y = box.y;
        area->height = box.height;
        if (!rest)
            return 1;
        // Without a new page (page furniture) the next call must make progress.
        force = !kv_printout_painter_page_break(context) && count == 0;
        // After a break, the box keeps its x and width and takes y and height from the free area.
        box = {box.x, area->y, box.width, area->height};
    }
}

int kv_printout_painter_draw_multi_column_list(KvPrintoutPainterContext* context, const PangoFontDescription* font,
                                               cairo_pattern_t* color, const char* const* items)
{
    kv_printout_painter_set_source(context, color);
    std::vector<LayoutPtr> layouts;
    std::vector<KvGfxRectangle> extents;
    // A null items pointer is treated like an empty list.
    for (const char* const* item = items; item && *item; ++item) {
        layouts.push_back(create_layout(context, font, *item, -1));
        extents.push_back(logical_extents(layouts.back().get()));
    }
    if (layouts.empty())
        return 1;
    // Every row is counted with the first item's height.
    double item_height = extents[0].height;

    size_t next = 0;
    bool force = false;
    while (next < layouts.size()) {
        KvPrintoutSheet* sheet = context->current_sheet;
        KvGfxRectangle* area = &sheet->free_area;
        size_t remaining = layouts.size() - next;
        size_t rows = remaining;
        // Example: free height 100 and item height 12 give 8 rows. A zero item height puts all
        // remaining items in one set of rows.
        if (item_height > 0.0) {
            // A temporary sheet's height is practically unlimited: compare
            // before converting, so the count stays in range.
            double fit = area->height > 0.0 ? std::floor(area->height / item_height) : 0.0;
            rows = fit >= double(remaining) ? remaining : static_cast<size_t>(fit);
        }
        // When no row fits, the page is broken unless the sheet is at its top or forced. A break
        // with no new page forces one row on the next pass.
        if (rows == 0) {
            if (!force && !kv_printout_painter_sheet_is_at_top(sheet)) {
                force = !kv_printout_painter_page_break(context);
                continue;
            }
            rows = 1;
        }
        force = false;

        // The fewest items per column whose columns all fit side by side,
        // else as many as there are rows.
        auto column_widths = [&](size_t per_column) {
            std::vector<double> widths;
            for (size_t start = next; start < layouts.size(); start += per_column) {
                double width = 0.0;
                for (size_t i = start; i < std::min(start + per_column, layouts.size()); ++i)
                    width = std::max(width, extents[i].width);
                widths.push_back(width);
            }
            return widths;
        };
        size_t per_column = 0;
        std::vector<double> widths;
        // Tries 1, 2, 3 and so on items per column, up to rows, and keeps the first count whose
        // columns over all remaining items fit with gaps. Example: ten 100-wide items in 350 fit
        // at 4 per column, as 3 columns total about 328.
        while (per_column < rows) {
            widths = column_widths(++per_column);
            double total = 0.0;
            for (double width : widths)
                total += width;
            total += list_column_gap * static_cast<double>(widths.size() - 1);
            if (total <= area->width)
                break;
        }
        // Counts the columns that fit on this page; the first is always drawn, even when it is too
        // wide.
        size_t columns = 1;
        double used = widths[0];
        while (columns < widths.size() && used + list_column_gap + widths[columns] <= area->width) {
            used += list_column_gap + widths[columns];
            ++columns;
        }

        double x = area->x;
        for (size_t column = 0; column < columns; ++column) {
            double y = area->y;
            size_t start = next + column * per_column;
            for (size_t i = start; i < std::min(start + per_column, layouts.size()); ++i) {
                show_layout(context, layouts[i].get(), x, y);
                y += extents[i].height;
            }
            x += widths[column] + list_column_gap;
        }
        // The free area shrinks by full column height, even when the last column holds fewer
        // items.
        kv_gfx_shrink_rectangle_from_the_top(area, static_cast<double>(per_column) * item_height);
        // Clamped because the last column may be short.
        next = std::min(layouts.size(), next + columns * per_column);
        if (next < layouts.size())
            force = !kv_printout_painter_page_break(context);
    }
    return 1;
}

int kv_printout_painter_draw_table(KvPrintoutPainterContext* context, KvPrintoutPainterTable* table)
{
    // A null table or one without rows draws nothing.
    if (!table || kv::dlist::is_empty(table->rows_head))
        return 1;
    TableState state = {context, context->current_sheet, table->line_width, 0.0, {}};
    std::vector<LayoutPtr> headers;
    state.header_width = measure_header_column(context, table, headers);

    // Both contexts start from the default stroke style, so rules do not inherit dashes or caps
    // from earlier drawing.
    for (cairo_t* cr : {state.sheet->cr, state.sheet->logical_cr}) {
        if (!cr)
            continue;
        kv_gfx_reset_to_default_stroke_style(cr);
        cairo_set_line_width(cr, state.line_width);
    }
    start_segment(state);

    double lw = state.line_width;
    KvGfxRectangle& area = state.sheet->free_area;
    size_t index = 0;
    KV_DLIST_FOR(row, table->rows_head)
    {
        bool last_row = !row->next->next;
        const KvPrintoutPainterTableCell* header_cell = row->header_cell;
        PangoLayout* header = headers[index++].get();
        double text_height = header ? logical_extents(header).height : 0.0;
        // A row header is never split across pages: its height covers the top padding, the row's
        // top rule, the text and the bottom padding.
        double header_height = header_cell->top_padding + lw + text_height + header_cell->bottom_padding;
        // A row header that does not fit (with the closing rule on the last row) moves the row to
        // a new page, unless the sheet is already at its top.
        if (header_height + (last_row ? lw : 0.0) > area.height && !kv_printout_painter_sheet_is_at_top(state.sheet))
            table_page_break(state);

        draw_horizontal_rule(state);
        if (header) {
            const KvPrintoutPainterTableItem* item = header_cell->items_head->next;
            kv_printout_painter_set_source(context, item->color_pattern);
            // The header text sits inside the left rule and top rule, offset by its paddings.
            show_layout(context, header, area.x + lw + header_cell->left_padding,
                        area.y + lw + header_cell->top_padding);
        }
        state.segment.height += header_height;
        const FieldCell field = {row->field_cell, last_row};
        // The field cell starts below the same rule and its own top padding.
        kv_gfx_shrink_rectangle_from_the_top(&area, field.cell->top_padding + lw);
        draw_field_cell(state, field);

        // The row is as high as its taller cell.
        double segment_bottom = state.segment.y + state.segment.height;
        if (area.y > segment_bottom)
            state.segment.height = area.y - state.segment.y;
        else
            move_top_to(&area, segment_bottom);
    }
    // Closes the last page's segment and adds the bottom rule, then consumes its thickness so
    // later content starts below it.
    draw_vertical_rules(state);
    draw_horizontal_rule(state);
    kv_gfx_shrink_rectangle_from_the_top(&area, lw);
    return 1;
}
