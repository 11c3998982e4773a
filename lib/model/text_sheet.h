#pragma once

// Text sheets: the form of descriptive fields of a report, a template or
// the object's basic data. A sheet holds segments of blocks of rows of
// fields; each level is an ordered list between a head and a tail sentinel
// owned by its parent. Hit rectangles are filled by drawing and read by
// picking; they are never cloned or stored.

#include "foundation/langstr.h"
#include "foundation/rectangle.h"

#include <glib.h>

enum {
    KV_TEXT_SHEET_FIELD_TEXT = 0,
    KV_TEXT_SHEET_FIELD_CHECKBOX = 1,
};

struct KvTextSheetField {
    gint32 type;          // KV_TEXT_SHEET_FIELD_TEXT or _CHECKBOX
    KvLangstr* value;     // typed text, or the checkbox's label; owned
    gint32 selected;      // a ticked checkbox; 0 for a text field
    KvRectangle rectangle;
    KvTextSheetField* prev;
    KvTextSheetField* next;
};

struct KvTextSheetRow {
    KvLangstr* header;    // the row's label; owned
    KvTextSheetField* fields_head;
    KvTextSheetField* fields_tail;
    KvRectangle rectangle;
    KvTextSheetRow* prev;
    KvTextSheetRow* next;
};

struct KvTextSheetBlock {
    KvLangstr* header;    // optional title; owned
    KvTextSheetRow* rows_head;
    KvTextSheetRow* rows_tail;
    KvRectangle rectangle;
    KvTextSheetBlock* prev;
    KvTextSheetBlock* next;
};

struct KvTextSheetSegment {
    KvLangstr* header;    // title, may be empty; owned
    KvTextSheetBlock* blocks_head;
    KvTextSheetBlock* blocks_tail;
    KvRectangle rectangle;
    KvTextSheetSegment* prev;
    KvTextSheetSegment* next;
};

struct KvTextSheet {
    KvTextSheetSegment* basic_data_segment;  // always there, no header
    KvTextSheetSegment* segments_head;
    KvTextSheetSegment* segments_tail;
};

// Elements. new clones the header (the caller keeps its own); clone is deep
// and unlinked; remove unlinks; destroy unlinks and frees everything below
// (NULL allowed); get_index is the 0-based position (the tail sentinel's is
// the count); add_after / add_before link the element beside the reference;
// move_up / move_down swap with the neighbour, 0 when there is none.
KvTextSheetField* kv_text_sheet_field_new(gint32 type);
KvTextSheetField* kv_text_sheet_field_clone(const KvTextSheetField* field);
void kv_text_sheet_field_remove(KvTextSheetField* field);
void kv_text_sheet_field_destroy(KvTextSheetField* field);
int kv_text_sheet_field_get_index(const KvTextSheetField* field);
int kv_text_sheet_field_move_up(KvTextSheetField* field);
int kv_text_sheet_field_move_down(KvTextSheetField* field);

KvTextSheetRow* kv_text_sheet_row_new(const KvLangstr* header);
KvTextSheetRow* kv_text_sheet_row_clone(const KvTextSheetRow* row);
void kv_text_sheet_row_remove(KvTextSheetRow* row);
void kv_text_sheet_row_destroy(KvTextSheetRow* row);
int kv_text_sheet_row_get_index(const KvTextSheetRow* row);
void kv_text_sheet_row_add_after(KvTextSheetRow* row, KvTextSheetRow* reference);
void kv_text_sheet_row_add_before(KvTextSheetRow* row, KvTextSheetRow* reference);
int kv_text_sheet_row_move_up(KvTextSheetRow* row);
int kv_text_sheet_row_move_down(KvTextSheetRow* row);
void kv_text_sheet_row_add_field(KvTextSheetRow* row, KvTextSheetField* field);

KvTextSheetBlock* kv_text_sheet_block_new(const KvLangstr* header);
KvTextSheetBlock* kv_text_sheet_block_clone(const KvTextSheetBlock* block);
void kv_text_sheet_block_remove(KvTextSheetBlock* block);
void kv_text_sheet_block_destroy(KvTextSheetBlock* block);
int kv_text_sheet_block_get_index(const KvTextSheetBlock* block);
void kv_text_sheet_block_add_after(KvTextSheetBlock* block, KvTextSheetBlock* reference);
void kv_text_sheet_block_add_before(KvTextSheetBlock* block, KvTextSheetBlock* reference);
int kv_text_sheet_block_move_up(KvTextSheetBlock* block);
int kv_text_sheet_block_move_down(KvTextSheetBlock* block);
void kv_text_sheet_block_add_row(KvTextSheetBlock* block, KvTextSheetRow* row);

KvTextSheetSegment* kv_text_sheet_segment_new(const KvLangstr* header);
KvTextSheetSegment* kv_text_sheet_segment_clone(const KvTextSheetSegment* segment);
void kv_text_sheet_segment_remove(KvTextSheetSegment* segment);
void kv_text_sheet_segment_destroy(KvTextSheetSegment* segment);
int kv_text_sheet_segment_get_index(const KvTextSheetSegment* segment);
void kv_text_sheet_segment_add_after(KvTextSheetSegment* segment, KvTextSheetSegment* reference);
void kv_text_sheet_segment_add_before(KvTextSheetSegment* segment, KvTextSheetSegment* reference);
int kv_text_sheet_segment_move_up(KvTextSheetSegment* segment);
int kv_text_sheet_segment_move_down(KvTextSheetSegment* segment);
void kv_text_sheet_segment_add_block(KvTextSheetSegment* segment, KvTextSheetBlock* block);
// 1 when the segment has at least one block.
int kv_text_sheet_segment_has_contents(const KvTextSheetSegment* segment);
// Appends clones of the source's blocks; the destination's header stays.
void kv_text_sheet_segment_copy_contents(KvTextSheetSegment* destination, const KvTextSheetSegment* source);

// A sheet with an empty basic-data segment and no segments.
KvTextSheet* kv_text_sheet_new(void);
// The sheet must exist.
void kv_text_sheet_destroy(KvTextSheet* sheet);
void kv_text_sheet_add_segment(KvTextSheet* sheet, KvTextSheetSegment* segment);
// 1 when the sheet has a segment besides the basic-data segment.
int kv_text_sheet_has_segments(const KvTextSheet* sheet);
// Appends clones of the source's segments (not its basic-data segment).
void kv_text_sheet_copy_segments(KvTextSheet* destination, const KvTextSheet* source);
