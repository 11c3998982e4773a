/*
 * Draws the text summary of a view onto a white page through a text-sheet context. The summary
 * stacks a view configuration table, a close-ups table and a marks table downward, starting 25 -
 * scroll_y from the top. Each row measures its cells, fills any highlight, draws the text, then
 * strokes its box and dividers. When the context records rectangles, rows write hit rectangles
 * into the model for the pick code. Each section takes the current y and returns the next, and the
 * summary returns scroll_y plus the final y as the content height.
 */
#include "editor/editor_session.h"
#include "editor/view_painter.h"
#include "editor/view_painter_internal.h"

#include "foundation/dlist.h"
#include "foundation/gfx_image.h"
#include "foundation/gui_hooks.h"
#include "foundation/guards.h"
#include "foundation/platform_locale.h"
#include "gfx/gfx_text_sheet.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/tag.h"
#include "model/view.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A table cell: text blocks one below the other, 10 pixels apart.
struct Cell {
    // Each string is drawn as a separately wrapped block.
    std::vector<std::string> blocks;
    int font = KV_GFX_TEXT_SHEET_FONT_PLAIN;
    bool utf8 = false;
    bool centred = false;
};

struct Table {
    KvGfxTextSheetContext* context;
    std::vector<int> widths;  // column widths; the columns start at x = 26, one pixel apart
};

struct Extent {
    double width = 0;
    double height = 0;
};

// Draws one block at x, y, or with measure_only only measures it, in the cell's font and in UTF-8
// or Latin-1 as the cell says.
Extent text_block(KvGfxTextSheetContext* context, const Cell& cell, const std::string& text, int x, int y,
                  int wrap_width, bool measure_only)
{
    Extent e;
    if (cell.utf8)
        kv_gfx_text_sheet_draw_utf8_text_block(context, cell.font, text.c_str(), x, y, wrap_width, measure_only,
                                               &e.width, &e.height);
    else
        kv_gfx_text_sheet_draw_latin1_text_block(context, cell.font, text.c_str(), x, y, wrap_width, measure_only,
                                                 &e.width, &e.height);
    return e;
}

// Width is the widest block and height the sum of block heights with 10 between them. Example:
// blocks 12 and 14 high give 36.
Extent measure(KvGfxTextSheetContext* context, const Cell& cell, int wrap_width)
{
    Extent total;
    for (size_t i = 0; i < cell.blocks.size(); i++) {
        const Extent e = text_block(context, cell, cell.blocks[i], 0, 0, wrap_width, true);
        total.width = std::max(total.width, e.width);
        total.height += e.height + (i ? 10 : 0);
    }
    return total;
}

// Pads 10 at the top and left. A centred block is measured first at the same wrap width and placed
// at half the spare column width, without the left pad.
void draw_cell(KvGfxTextSheetContext* context, const Cell& cell, int column_x, int column_width, int top)
{
    int y = top + 10;
    for (const std::string& block : cell.blocks) {
        int x = column_x + 10;
        if (cell.centred) {
            const Extent e = text_block(context, cell, block, 0, 0, column_width - 20, true);
            x = column_x + static_cast<int>((column_width - e.width) / 2);
        }
        y += static_cast<int>(text_block(context, cell, block, x, y, column_width - 20, false).height) + 10;
    }
}

// Fills the area inside the stroked box, 26 to sheet_width - 26, with light grey before the text
// is drawn over it.
void fill_highlight(cairo_t* cr, int sheet_width, int top, int height)
{
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0xE0 / 255.0, 0xE0 / 255.0, 0xE0 / 255.0);
    cairo_rectangle(cr, 26, top, sheet_width - 52, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The row's box and the dividers after every column but the last.
void stroke_box(cairo_t* cr, int sheet_width, int top, int height, const std::vector<int>& widths)
{
    // Half-pixel offsets put 1-pixel lines on pixel centres. The box runs from 25.5 to sheet_width
    // - 25.5, just outside the fill.
    cairo_rectangle(cr, 25.5, top - 0.5, sheet_width - 51, height + 1);
    int x = 26;
    // Divider i sits after the columns so far plus one pixel per earlier divider. Example: widths
    // 40 and 60 give one divider at x 66.5.
    for (size_t i = 0; i + 1 < widths.size(); i++) {
        x += widths[i];
        cairo_move_to(cr, x + 0.5, top - 0.5);
        cairo_line_to(cr, x + 0.5, top + height + 0.5);
        x += 1;
    }
    cairo_stroke(cr);
}

// Draws a row at `top` and returns its height.
int draw_row(const Table& table, int top, const std::vector<Cell>& cells, bool highlighted)
{
    // Row height is the tallest cell, measured at its column width minus 20, plus 20 of padding.
    // table.widths needs at least as many entries as cells.
    KvGfxTextSheetContext* context = table.context;
    double tallest = 0;
    for (size_t i = 0; i < cells.size(); i++)
        tallest = std::max(tallest, measure(context, cells[i], table.widths[i] - 20).height);
    const int height = static_cast<int>(tallest) + 20;
    if (highlighted)
        fill_highlight(context->cr, context->width, top, height);
    int x = 26;
    for (size_t i = 0; i < cells.size(); i++) {
        draw_cell(context, cells[i], x, table.widths[i], top);
        x += table.widths[i] + 1;
    }
    stroke_box(context->cr, context->width, top, height, table.widths);
    return height;
}

// Writes the rectangle only when the context records rectangles, so a plain paint leaves stored
// hit areas as they were.
void store(const KvGfxTextSheetContext* context, KvRectangle* rectangle, int x, int y, int width, int height)
{
    if (context->record_rectangles)
        *rectangle = {x, y, width, height};
}

Cell header_cell(const char* text, bool centred = false)
{
    Cell cell;
    cell.blocks = {text};
    cell.font = KV_GFX_TEXT_SHEET_FONT_HEADER;
    cell.utf8 = true;
    cell.centred = centred;
    return cell;
}

Cell plain_cell(std::string text, bool utf8, bool centred = false)
{
    Cell cell;
    cell.blocks = {std::move(text)};
    cell.utf8 = utf8;
    cell.centred = centred;
    return cell;
}

// Empty when the string lookup for the current settings yields nothing.
std::string langstr_text(const KvGfxTextSheetContext* context, const KvLangstr* langstr)
{
    const char* text = kv_util_get_langstr_string(context->settings, langstr);
    return text ? text : "";
}

// Each column the widest of its cells + 20, within 30 ... (sheet width - 50) / 4.
int column_width(KvGfxTextSheetContext* context, const std::vector<Cell>& cells)
{
    double widest = 0;
    for (const Cell& cell : cells)
        widest = std::max(widest, measure(context, cell, 0).width);
    // Example: on a 650 sheet the cap is 150. A widest text of 200 gives 150; a widest of 5 gives
    // 30.
    return std::max(std::min(static_cast<int>(widest) + 20, (context->width - 50) / 4), 30);
}

// A checkbox icon, a space and the text; returns the height.
int draw_checkbox(KvGfxTextSheetContext* context, int x, int y, int wrap_width, const char* text, int on)
{
    // Without an icon the text starts one space to the right of x. With one, the icon is centred
    // vertically on the text block.
    KvGfxImage* icon = kv_gui_hooks_get_checkbox_icon_image(on);
    const int icon_width = icon ? static_cast<int>(icon->width) : 0;
    const int icon_height = icon ? static_cast<int>(icon->height) : 0;
    const int space = kv_gfx_text_sheet_get_space_width(context);
    double height = 0;
    kv_gfx_text_sheet_draw_utf8_text_block(context, KV_GFX_TEXT_SHEET_FONT_PLAIN, text, x + icon_width + space, y,
                                           wrap_width - icon_width - space, 0, nullptr, &height);
    if (icon)
        kv_gfx_image_draw(icon, context->cr, x, y + (static_cast<int>(height) - icon_height) / 2);
    return std::max(static_cast<int>(height), icon_height);
}

struct ConfigurationColumns {
    int label;
    int value;
};

// The label column fits the "Printout settings" header, with the same limits as column_width but
// capped at half of width - 50. The value column gets the rest, less 53 for the two 26-pixel
// margins and the divider. Example: width 650 and a header 120 wide give 140 and 457.
ConfigurationColumns configuration_columns(KvGfxTextSheetContext* context)
{
    const Extent label = measure(context, header_cell("Printout settings"), 0);
    const int width = context->width;
    const int u = std::max(std::min(static_cast<int>(label.width) + 20, (width - 50) / 2), 30);
    return {u, std::max(width - u - 53, 30)};
}

int draw_view_configuration(KvGfxTextSheetContext* context, ViewPainterState* state, int y)
{
    KvViewAppearance* view_appearance = state->view_appearance;
    const ConfigurationColumns columns = configuration_columns(context);
    const Table table = {context, {columns.label, columns.value}};
    int top = y;
    // Skips rows whose text is empty. When recording, it empties their rectangle so that an old
    // hit area does not remain.
    auto text_row = [&](const char* label, const KvLangstr* value, int selected, KvRectangle* rectangle) {
        const std::string text = langstr_text(context, value);
        if (text.empty()) {
            if (context->record_rectangles)
                kv_rectangle_set_empty(rectangle);
            return;
        }
        const int height = draw_row(table, top, {header_cell(label), plain_cell(text, false)}, selected);
        // The stored rectangle covers only the value column, which starts at 26 plus the label
        // width plus the divider pixel.
        store(context, rectangle, columns.label + 27, top, columns.value, height);
        y = top + height;
        top = y + 1;
    };
    text_row("Name", view_appearance->name, state->view_name_selected, &state->view_name_rect);
    text_row("Comment", view_appearance->comment, state->view_comment_selected, &state->view_comment_rect);

    // Printout settings: the label beside a column of checkboxes.
    top = y + 1;
    cairo_t* cr = context->cr;
    double label_height = 0;
    // The printout block is drawn by hand rather than through draw_row. Its height is therefore
    // the larger of the label and the checkbox stack, plus 20.
    kv_gfx_text_sheet_draw_utf8_text_block(context, KV_GFX_TEXT_SHEET_FONT_HEADER, "Printout settings", 36,
                                           top + 10, columns.label - 20, 0, nullptr, &label_height);
    const int x = columns.label + 37;
    const int wrap_width = columns.value - 20;
    const int gap = kv_gfx_text_sheet_get_space_height(context);
    int checkbox_y = top + 10;
    checkbox_y += draw_checkbox(context, x, checkbox_y, wrap_width, "Include name", !view_appearance->omit_name);
    checkbox_y += gap;
    checkbox_y += draw_checkbox(context, x, checkbox_y, wrap_width, "Include legend (remark descriptions)",
                                !view_appearance->omit_legend);
    // The extra-copy line appears only when the view has close-ups, as in the configure window.
    if (!kv::dlist::is_empty(view_appearance->closeups_head)) {
        checkbox_y += gap;
        checkbox_y += draw_checkbox(context, x, checkbox_y, wrap_width, "Extra copy without the close-ups",
                                    view_appearance->extra_copy_without_closeups);
    }
    const int height = std::max(static_cast<int>(label_height), checkbox_y - top - 10) + 20;
    cairo_set_source_rgb(cr, 0, 0, 0);
    stroke_box(cr, context->width, top, height, table.widths);
    // The extra 26 is the gap before the next section.
    return top + height + 26;
}

std::string item_id_text(const KvObjectFile* object_file, gint32 item_id)
{
    // kv::GStr frees the returned string; a NULL string becomes empty text.
    kv::GStr text(kv_object_file_get_item_id_string(object_file, item_id));
    return text ? text.get() : "";
}

int draw_closeups(KvGfxTextSheetContext* context, const KvObjectFile* object_file, ViewPainterState* state, int y)
{
    KvViewAppearance* view_appearance = state->view_appearance;
    y = kv_gfx_text_sheet_draw_large_header(context, y, "Close-ups", 0, nullptr) + 25;
    // Sizes the ID column over the header and every close-up's ID. ids keeps the cells in list
    // order, so the second pass reuses them by index.
    std::vector<Cell> ids = {header_cell("ID", true)};
    KV_DLIST_FOR(closeup, view_appearance->closeups_head)
        ids.push_back(plain_cell(item_id_text(object_file, closeup->item_id), false, true));
    const int id_width = column_width(context, ids);
    const Table table = {context, {id_width, std::max(context->width - id_width - 53, 30)}};
    int top = y;
    y = top + draw_row(table, top, {ids[0], header_cell("Comment")}, false);
    size_t row = 1;
    KV_DLIST_FOR(closeup, view_appearance->closeups_head) {
        top = y + 1;
        const Cell comment = plain_cell(langstr_text(context, closeup->comment), false);
        const int height = draw_row(table, top, {ids[row++], comment},
                                    state->selected_closeup_id && closeup->item_id == state->selected_closeup_id);
        // The whole row becomes the close-up's rectangle, which view_painter_pick_closeup tests.
        store(context, &closeup->rectangle, 25, top, context->width - 50, height);
        y = top + height;
    }
    return y + 26;
}

// The sorted, distinct codes of the appearance's remark tags.
std::string remark_codes_text(const KvMarkAppearance* appearance)
{
    // A set both sorts and removes duplicates. Example: codes B, A, B become "A, B".
    std::set<std::string> codes;
    KV_DLIST_FOR(tag, appearance->remarktags_head) {
        KV_DLIST_FOR(code, tag->codes_head) {
            if (code->code)
                codes.insert(code->code);
        }
    }
    std::string text;
    for (const std::string& code : codes)
        text += (text.empty() ? "" : ", ") + code;
    return text;
}

std::string date_text(const KvReport* report)
{
    // Without a report, or when no date string is made, the text is empty.
    kv::GStr text(report ? kv_platform_get_date_string(&report->date) : nullptr);
    return text ? text.get() : "";
}

int draw_marks(KvGfxTextSheetContext* context, const KvObjectFile* object_file, ViewPainterState* state,
               KvMarkDisplayList* marks, int y)
{
    const bool erased_column = state->show_erased_marks;
    // The list is sorted by ID only when erased marks are shown.
    if (erased_column)
        kv_mark_display_list_sort_by_id(marks);
    y = kv_gfx_text_sheet_draw_large_header(context, y, "Marks", 0, nullptr) + 25;

    std::vector<std::vector<Cell>> rows = {{header_cell("ID", true), header_cell("Remark codes"),
                                            header_cell(erased_column ? "Comment / Removal comment" : "Comment"),
                                            header_cell("Last modified", true)}};
    if (erased_column)
        rows[0].push_back(header_cell("Erased", true));
    // row_marks runs parallel to rows, with NULL for the header row. Appearances without a mark
    // get no row in either.
    std::vector<KvMark*> row_marks = {nullptr};
    KV_DLIST_FOR(item, marks->items_head) {
        const KvMarkAppearance* appearance = item->mark_appearance;
        KvMark* mark = appearance->mark;
        if (!mark)
            continue;
        Cell comment = plain_cell(langstr_text(context, appearance->description), false);
        // An erased mark's removal comment goes in a second block of the same cell.
        if (item->erased)
            comment.blocks.push_back("Removal comment: " + langstr_text(context, mark->removal_comment));
        const std::string modified = date_text(kv_report_get_last_modified_report_for_mark(state->report, mark));
        std::vector<Cell> cells = {plain_cell(item_id_text(object_file, mark->item_id), false, true),
                                   plain_cell(remark_codes_text(appearance), false), comment,
                                   plain_cell(modified.empty() ? "?" : modified, true, true)};
        if (erased_column) {
            std::string erased = "No";
            // The Erased cell reads "No", the erasing report's date, or "Yes" when no date is
            // available.
            if (item->erased) {
                erased = date_text(kv_report_get_erasing_report_for_mark(state->report, mark));
                if (erased.empty())
                    erased = "Yes";
            }
            cells.push_back(plain_cell(erased, true, true));
        }
        rows.push_back(std::move(cells));
        row_marks.push_back(mark);
    }

    // Every column but the comment as wide as its texts; the comment the rest.
    std::vector<int> widths(rows[0].size());
    int others = 0;
    for (size_t column = 0; column < widths.size(); column++) {
        if (column == 2)
            continue;
        std::vector<Cell> cells;
        for (const std::vector<Cell>& row : rows)
            cells.push_back(row[column]);
        widths[column] = column_width(context, cells);
        others += widths[column];
    }
    // The comment column gets the sheet width less 52 for the margins, the other columns and one
    // pixel per divider. Example: width 800 and four columns with the others summing to 300 give
    // 800 - 52 - 300 - 3 = 445.
    widths[2] = std::max(context->width - 52 - others - static_cast<int>(widths.size() - 1), 30);
    const Table table = {context, widths};

    int top = y;
    for (size_t i = 0; i < rows.size(); i++) {
        KvMark* mark = row_marks[i];
        const int height =
            draw_row(table, top, rows[i], mark && state->selected_mark_id && mark->item_id == state->selected_mark_id);
        // The whole row becomes the mark's ID label rectangle, which label-only picking tests.
        if (mark)
            store(context, &mark->id_label_rectangle, 25, top, context->width - 50,
                  height);
        y = top + height;
        top = y + 1;
    }
    return y + 26;
}

}  // namespace

int view_painter_draw_view_summary(EditorSession* session, GtkWidget* widget, cairo_t* cr,
                                   ViewPainterState* state, int scroll_y, int sheet_width)
{
    view_painter_begin_page(cr);
    // Without a view appearance only the blank page is painted, and the height returned is
    // scroll_y.
    if (!state->view_appearance)
        return scroll_y;
    KvGfxTextSheetContext context = {view_painter_settings(session), widget, cr, sheet_width, nullptr,
                                     state->store_hit_rects, 0};
    int y = kv_gfx_text_sheet_draw_large_header(&context, 25 - scroll_y, "View configuration", 0, nullptr) + 25;
    y = draw_view_configuration(&context, state, y);
    // The close-ups table is drawn only when close-ups are shown and there are some.
    if (!state->hide_closeups && !kv::dlist::is_empty(state->view_appearance->closeups_head))
        y = draw_closeups(&context, session->object_file, state, y);
    MarkDisplayListPtr marks = view_painter_mark_display_list(state);
    // The marks section is left out when the display list is empty, for example when all marks are
    // hidden.
    if (!kv::dlist::is_empty(marks->items_head))
        y = draw_marks(&context, session->object_file, state, marks.get(), y);
    return scroll_y + y;
}
