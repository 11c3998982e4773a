/*
 * Checks the table model that the painter fills: a table keeps its rows, a cell its items and a
 * checkbox group its checkboxes in doubly linked lists bounded by head and tail nodes, and each
 * row knows its position. Removing a row or an item unlinks it and leaves it to be destroyed by
 * hand, while destroying a linked row unlinks it first. The table owns everything still linked,
 * fonts and colour patterns included, and TablePtr destroys it when each test ends.
 */
#include "printout/printout_painter_table.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <memory>

namespace {

struct TableDeleter {
    void operator()(KvPrintoutPainterTable* p) const { kv_printout_painter_table_destroy(p); }
};
using TablePtr = std::unique_ptr<KvPrintoutPainterTable, TableDeleter>;

// Appends a row whose header cell gets 1 to 5 and whose field cell gets zeros; the second and
// fifth values come back as left_padding and field_margin.
KvPrintoutPainterTableRow* add_row(KvPrintoutPainterTable* table)
{
    KvPrintoutPainterTableRow* row = kv_printout_painter_table_row_new(
        kv_printout_painter_table_cell_new(1, 2, 3, 4, 5), kv_printout_painter_table_cell_new(0, 0, 0, 0, 0));
    kv_printout_painter_table_add_row(table, row);
    return row;
}

TEST(PainterTable, RowsKeepTheirOrderAndIndex)
{
    TablePtr table(kv_printout_painter_table_new(0.5, 10, 200));
    KvPrintoutPainterTableRow* first = add_row(table.get());
    KvPrintoutPainterTableRow* second = add_row(table.get());
    KvPrintoutPainterTableRow* third = add_row(table.get());
    EXPECT_EQ(kv_printout_painter_table_row_get_index(first), 0);
    EXPECT_EQ(kv_printout_painter_table_row_get_index(third), 2);
    EXPECT_EQ(first->header_cell->left_padding, 2.0);
    EXPECT_EQ(first->header_cell->field_margin, 5.0);

    kv_printout_painter_table_row_remove(second);
    EXPECT_EQ(kv_printout_painter_table_row_get_index(third), 1);
    // A removed row has index -1 but is still alive, so it is destroyed here; third is destroyed
    // while still linked, leaving first alone between head and tail.
    EXPECT_EQ(kv_printout_painter_table_row_get_index(second), -1);
    kv_printout_painter_table_row_destroy(second);
    kv_printout_painter_table_row_destroy(third);
    EXPECT_EQ(table->rows_head->next, first);
    EXPECT_EQ(first->next, table->rows_tail);
}

// Destroying the table frees what the painter resolved into it; the leak
// checker of the test build sees anything left behind.
TEST(PainterTable, DestroyFreesItemsCheckboxesFontsAndPatterns)
{
    TablePtr table(kv_printout_painter_table_new(0, 0, 10000));
    KvPrintoutPainterTableRow* row = add_row(table.get());
    KvPrintoutPainterTableItem* field = kv_printout_painter_table_text_field_new("f", "c", "text");
    field->font_description = pango_font_description_from_string("Sans 11");
    field->color_pattern = cairo_pattern_create_rgba(0, 0, 0, 1);
    // Once added, the field's font description and pattern are freed with the table.
    kv_printout_painter_table_cell_add_text_field(row->header_cell, field);

    KvPrintoutPainterTableItem* group = kv_printout_painter_table_checkbox_group_new("f", nullptr, 9, 8);
    group->font_description = pango_font_description_from_string("Serif 9");
    kv_printout_painter_table_checkbox_group_add_checkbox(group,
                                                          kv_printout_painter_table_checkbox_new("on", "A"));
    kv_printout_painter_table_checkbox_group_add_checkbox(group,
                                                          kv_printout_painter_table_checkbox_new("off", "B"));
    kv_printout_painter_table_cell_add_checkbox_group(row->field_cell, group);
    EXPECT_EQ(group->kind, KV_PRINTOUT_TABLE_ITEM_CHECKBOX_GROUP);
    EXPECT_EQ(field->kind, KV_PRINTOUT_TABLE_ITEM_TEXT_FIELD);
    EXPECT_EQ(group->symbol_width, 9.0);
    EXPECT_EQ(group->symbol_height, 8.0);
    // Checkboxes append in order, so the one before the tail is the last added.
    EXPECT_STREQ(group->checkboxes_tail->prev->symbol_image_id, "off");

    KvPrintoutPainterTableItem* removed = kv_printout_painter_table_text_field_new("g", nullptr, "x");
    kv_printout_painter_table_cell_add_item(row->field_cell, removed);
    // An item added through the generic add_item can be unlinked with text_field_remove; the cell
    // then ends at the group again, and the item is freed by hand.
    kv_printout_painter_table_text_field_remove(removed);
    EXPECT_EQ(row->field_cell->items_tail->prev, group);
    kv_printout_painter_table_text_field_destroy(removed);
}

}  // namespace
