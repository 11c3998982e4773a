/*
 * Creates, links and frees the records of a table command. A table's rows, a cell's items and an
 * item's checkboxes are each set up with kv::dlist::init on the parent's head and tail. They grow
 * with kv::dlist::append on the tail and are freed with kv::dlist::free_list and the child's
 * destroy function, so destroying a table reaches down to every checkbox. Text fields and checkbox
 * groups share one item type, told apart by kind. The per-kind add, remove and destroy functions
 * forward to the item functions. Remove only unlinks, while destroy unlinks and frees.
 */
#include "printout/printout_painter_table.h"

#include "foundation/dlist.h"

namespace {

// Zero allocation leaves the resolved font, the pattern and the text null until they are set,
// which item_destroy relies on. g_strdup keeps a null id null.
KvPrintoutPainterTableItem* item_new(int kind, const char* font_id, const char* color_id)
{
    KvPrintoutPainterTableItem* item = g_new0(KvPrintoutPainterTableItem, 1);
    item->kind = kind;
    item->font_id = g_strdup(font_id);
    item->color_id = g_strdup(color_id);
    // The checkbox list is set up for both kinds, so free_list in item_destroy works on a text
    // field too.
    kv::dlist::init(item->checkboxes_head, item->checkboxes_tail);
    return item;
}

}  // namespace

KvPrintoutPainterTable* kv_printout_painter_table_new(double line_width,
                                                      double min_row_header_column_width,
                                                      double max_row_header_column_width)
{
    KvPrintoutPainterTable* table = g_new0(KvPrintoutPainterTable, 1);
    table->line_width = line_width;
    table->min_row_header_column_width = min_row_header_column_width;
    table->max_row_header_column_width = max_row_header_column_width;
    // The row list must be set up before the first add_row appends to its tail.
    kv::dlist::init(table->rows_head, table->rows_tail);
    return table;
}

void kv_printout_painter_table_destroy(KvPrintoutPainterTable* table)
{
    if (!table)
        return;
    // Each row goes through row_destroy, which also frees its two cells and their items.
    kv::dlist::free_list(table->rows_head, table->rows_tail, kv_printout_painter_table_row_destroy);
    g_free(table);
}

void kv_printout_painter_table_add_row(KvPrintoutPainterTable* table, KvPrintoutPainterTableRow* row)
{
    // The table takes ownership, and destroying the table frees the row.
    kv::dlist::append(table->rows_tail, row);
}

KvPrintoutPainterTableRow* kv_printout_painter_table_row_new(KvPrintoutPainterTableCell* header_cell,
                                                             KvPrintoutPainterTableCell* field_cell)
{
    KvPrintoutPainterTableRow* row = g_new0(KvPrintoutPainterTableRow, 1);
    row->header_cell = header_cell;
    row->field_cell = field_cell;
    // The link fields stay zero until the row is appended; the cells are owned from here on.
    return row;
}

void kv_printout_painter_table_row_remove(KvPrintoutPainterTableRow* row)
{
    // The row is only unlinked: the caller still owns it and its cells and must destroy them.
    kv::dlist::unlink(row);
}

void kv_printout_painter_table_row_destroy(KvPrintoutPainterTableRow* row)
{
    if (!row)
        return;
    // Unlinking first lets a row be destroyed on its own while the rest of its table's list stays
    // linked.
    kv::dlist::unlink(row);
    kv_printout_painter_table_cell_destroy(row->header_cell);
    kv_printout_painter_table_cell_destroy(row->field_cell);
    g_free(row);
}

int kv_printout_painter_table_row_get_index(const KvPrintoutPainterTableRow* row)
{
    return kv::dlist::index_of(row);
}

KvPrintoutPainterTableCell* kv_printout_painter_table_cell_new(double top_padding, double left_padding,
                                                               double right_padding,
                                                               double bottom_padding,
                                                               double field_margin)
{
    KvPrintoutPainterTableCell* cell = g_new0(KvPrintoutPainterTableCell, 1);
    cell->top_padding = top_padding;
    cell->left_padding = left_padding;
    cell->right_padding = right_padding;
    cell->bottom_padding = bottom_padding;
    cell->field_margin = field_margin;
    // The item list must be set up before items are appended at its tail.
    kv::dlist::init(cell->items_head, cell->items_tail);
    return cell;
}

void kv_printout_painter_table_cell_destroy(KvPrintoutPainterTableCell* cell)
{
    if (!cell)
        return;
    // Items are freed with item_destroy, which also frees their checkboxes and resolved values.
    kv::dlist::free_list(cell->items_head, cell->items_tail, kv_printout_painter_table_item_destroy);
    g_free(cell);
}

void kv_printout_painter_table_cell_add_text_field(KvPrintoutPainterTableCell* cell,
                                                   KvPrintoutPainterTableItem* text_field)
{
    kv_printout_painter_table_cell_add_item(cell, text_field);
}

void kv_printout_painter_table_cell_add_checkbox_group(KvPrintoutPainterTableCell* cell,
                                                       KvPrintoutPainterTableItem* checkbox_group)
{
    kv_printout_painter_table_cell_add_item(cell, checkbox_group);
}

void kv_printout_painter_table_cell_add_item(KvPrintoutPainterTableCell* cell,
                                             KvPrintoutPainterTableItem* item)
{
    // The cell takes ownership of the item, whichever its kind.
    kv::dlist::append(cell->items_tail, item);
}

KvPrintoutPainterTableItem* kv_printout_painter_table_text_field_new(const char* font_id,
                                                                     const char* color_id,
                                                                     const char* text)
{
    KvPrintoutPainterTableItem* item = item_new(KV_PRINTOUT_TABLE_ITEM_TEXT_FIELD, font_id, color_id);
    // Only text fields set text; for a checkbox group it stays null.
    item->text = g_strdup(text);
    return item;
}

void kv_printout_painter_table_text_field_remove(KvPrintoutPainterTableItem* text_field)
{
    kv_printout_painter_table_item_remove(text_field);
}

void kv_printout_painter_table_text_field_destroy(KvPrintoutPainterTableItem* text_field)
{
    kv_printout_painter_table_item_destroy(text_field);
}

KvPrintoutPainterTableItem* kv_printout_painter_table_checkbox_group_new(const char* font_id,
                                                                         const char* color_id,
                                                                         double symbol_width,
                                                                         double symbol_height)
{
    KvPrintoutPainterTableItem* item =
        item_new(KV_PRINTOUT_TABLE_ITEM_CHECKBOX_GROUP, font_id, color_id);
    // Only checkbox groups set symbol sizes; a text field keeps zeros.
    item->symbol_width = symbol_width;
    item->symbol_height = symbol_height;
    return item;
}

void kv_printout_painter_table_checkbox_group_remove(KvPrintoutPainterTableItem* checkbox_group)
{
    kv_printout_painter_table_item_remove(checkbox_group);
}

void kv_printout_painter_table_checkbox_group_destroy(KvPrintoutPainterTableItem* checkbox_group)
{
    kv_printout_painter_table_item_destroy(checkbox_group);
}

void kv_printout_painter_table_checkbox_group_add_checkbox(KvPrintoutPainterTableItem* checkbox_group,
                                                           KvPrintoutPainterTableCheckbox* checkbox)
{
    // The group takes ownership, and destroying the item frees its checkboxes.
    kv::dlist::append(checkbox_group->checkboxes_tail, checkbox);
}

KvPrintoutPainterTableCheckbox* kv_printout_painter_table_checkbox_new(const char* symbol_image_id,
                                                                       const char* text)
{
    // symbol_image stays null until the table command resolves symbol_image_id.
    KvPrintoutPainterTableCheckbox* checkbox = g_new0(KvPrintoutPainterTableCheckbox, 1);
    checkbox->symbol_image_id = g_strdup(symbol_image_id);
    checkbox->text = g_strdup(text);
    return checkbox;
}

void kv_printout_painter_table_checkbox_remove(KvPrintoutPainterTableCheckbox* checkbox)
{
    kv::dlist::unlink(checkbox);
}

void kv_printout_painter_table_checkbox_destroy(KvPrintoutPainterTableCheckbox* checkbox)
{
    if (!checkbox)
        return;
    kv::dlist::unlink(checkbox);
    // symbol_image is not freed here; only the checkbox's own strings are.
    g_free(checkbox->symbol_image_id);
    g_free(checkbox->text);
    g_free(checkbox);
}

void kv_printout_painter_table_item_remove(KvPrintoutPainterTableItem* item)
{
    kv::dlist::unlink(item);
}

void kv_printout_painter_table_item_destroy(KvPrintoutPainterTableItem* item)
{
    if (!item)
        return;
    // The item is unlinked first, then its checkboxes are freed, then whatever resolve left, then
    // its copied strings.
    kv::dlist::unlink(item);
    kv::dlist::free_list(item->checkboxes_head, item->checkboxes_tail,
                         kv_printout_painter_table_checkbox_destroy);
    // A record that was never run through the table command has no resolved font or pattern, hence
    // the null checks.
    if (item->font_description)
        pango_font_description_free(item->font_description);
    if (item->color_pattern)
        cairo_pattern_destroy(item->color_pattern);
    g_free(item->font_id);
    g_free(item->color_id);
    g_free(item->text);
    g_free(item);
}
