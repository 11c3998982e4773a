#pragma once

// The records of a table command: a table of rows, each a row-header cell
// and a field cell, cells holding text fields and checkbox groups. Every
// list lies between a head and a tail sentinel owned by its parent, and
// destroying a parent destroys its children.
//
// The "table" command fills the ids, texts and sizes; the painter resolves
// the ids into the font description, colour pattern and symbol image just
// before it draws, replacing what an earlier run of the same records left.

#include <cairo.h>
#include <glib.h>
#include <pango/pango.h>

struct KvGfxImage;

enum {
    KV_PRINTOUT_TABLE_ITEM_CHECKBOX_GROUP = 0,
    KV_PRINTOUT_TABLE_ITEM_TEXT_FIELD = 1,
};

struct KvPrintoutPainterTableCheckbox {
    char* symbol_image_id;          // owned
    const KvGfxImage* symbol_image; // resolved; borrowed from the painter's image table
    char* text;                     // UTF-8, owned
    KvPrintoutPainterTableCheckbox* prev;
    KvPrintoutPainterTableCheckbox* next;
};

struct KvPrintoutPainterTableItem {
    int kind;        // KV_PRINTOUT_TABLE_ITEM_*
    char* font_id;   // owned
    char* color_id;  // owned; NULL is opaque black
    PangoFontDescription* font_description;  // resolved, owned
    cairo_pattern_t* color_pattern;          // resolved, owned
    // Text field.
    char* text;  // UTF-8, owned
    // Checkbox group: symbol size in points, and its checkboxes.
    double symbol_width;
    double symbol_height;
    KvPrintoutPainterTableCheckbox* checkboxes_head;
    KvPrintoutPainterTableCheckbox* checkboxes_tail;
    KvPrintoutPainterTableItem* prev;
    KvPrintoutPainterTableItem* next;
};

struct KvPrintoutPainterTableCell {
    double top_padding;
    double left_padding;
    double right_padding;
    double bottom_padding;
    double field_margin;
    KvPrintoutPainterTableItem* items_head;
    KvPrintoutPainterTableItem* items_tail;
};

struct KvPrintoutPainterTableRow {
    KvPrintoutPainterTableCell* header_cell;  // owned
    KvPrintoutPainterTableCell* field_cell;   // owned
    KvPrintoutPainterTableRow* prev;
    KvPrintoutPainterTableRow* next;
};

struct KvPrintoutPainterTable {
    double line_width;
    double min_row_header_column_width;
    double max_row_header_column_width;
    KvPrintoutPainterTableRow* rows_head;
    KvPrintoutPainterTableRow* rows_tail;
};

KvPrintoutPainterTable* kv_printout_painter_table_new(double line_width,
                                                      double min_row_header_column_width,
                                                      double max_row_header_column_width);
// NULL is allowed.
void kv_printout_painter_table_destroy(KvPrintoutPainterTable* table);
void kv_printout_painter_table_add_row(KvPrintoutPainterTable* table, KvPrintoutPainterTableRow* row);

// Takes both cells (either may be NULL while the row is being read).
KvPrintoutPainterTableRow* kv_printout_painter_table_row_new(KvPrintoutPainterTableCell* header_cell,
                                                             KvPrintoutPainterTableCell* field_cell);
void kv_printout_painter_table_row_remove(KvPrintoutPainterTableRow* row);
// Unlinks and frees the row and its cells; NULL is allowed.
void kv_printout_painter_table_row_destroy(KvPrintoutPainterTableRow* row);
int kv_printout_painter_table_row_get_index(const KvPrintoutPainterTableRow* row);

KvPrintoutPainterTableCell* kv_printout_painter_table_cell_new(double top_padding, double left_padding,
                                                               double right_padding,
                                                               double bottom_padding,
                                                               double field_margin);
// NULL is allowed.
void kv_printout_painter_table_cell_destroy(KvPrintoutPainterTableCell* cell);
// Append an item of the named kind; cell_add_item takes either.
void kv_printout_painter_table_cell_add_text_field(KvPrintoutPainterTableCell* cell,
                                                   KvPrintoutPainterTableItem* text_field);
void kv_printout_painter_table_cell_add_checkbox_group(KvPrintoutPainterTableCell* cell,
                                                       KvPrintoutPainterTableItem* checkbox_group);
void kv_printout_painter_table_cell_add_item(KvPrintoutPainterTableCell* cell,
                                             KvPrintoutPainterTableItem* item);

// The texts are copied; NULL stays NULL.
KvPrintoutPainterTableItem* kv_printout_painter_table_text_field_new(const char* font_id,
                                                                     const char* color_id,
                                                                     const char* text);
void kv_printout_painter_table_text_field_remove(KvPrintoutPainterTableItem* text_field);
void kv_printout_painter_table_text_field_destroy(KvPrintoutPainterTableItem* text_field);

KvPrintoutPainterTableItem* kv_printout_painter_table_checkbox_group_new(const char* font_id,
                                                                         const char* color_id,
                                                                         double symbol_width,
                                                                         double symbol_height);
void kv_printout_painter_table_checkbox_group_remove(KvPrintoutPainterTableItem* checkbox_group);
void kv_printout_painter_table_checkbox_group_destroy(KvPrintoutPainterTableItem* checkbox_group);
void kv_printout_painter_table_checkbox_group_add_checkbox(KvPrintoutPainterTableItem* checkbox_group,
                                                           KvPrintoutPainterTableCheckbox* checkbox);

KvPrintoutPainterTableCheckbox* kv_printout_painter_table_checkbox_new(const char* symbol_image_id,
                                                                       const char* text);
void kv_printout_painter_table_checkbox_remove(KvPrintoutPainterTableCheckbox* checkbox);
// Unlinks and frees; NULL is allowed.
void kv_printout_painter_table_checkbox_destroy(KvPrintoutPainterTableCheckbox* checkbox);

void kv_printout_painter_table_item_remove(KvPrintoutPainterTableItem* item);
// Unlinks and frees the item, its resolved font and pattern, its texts and
// (checkbox group) its checkboxes; NULL is allowed.
void kv_printout_painter_table_item_destroy(KvPrintoutPainterTableItem* item);
