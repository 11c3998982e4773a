/*
 * Builders for text-sheet segments, blocks, rows and fields that carry "fi" texts. The new_*
 * builders return owning pointers, and the add_* builders attach the element to a parent. An add_*
 * builder releases its element into the parent and returns a raw pointer so the test can inspect
 * the element later.
 */
#pragma once

// Text-sheet records with Latin-1 texts in the language "fi" for the
// text-sheet menu and field set-up tests; NULL is no text. Added children
// belong to their parents.

#include "model/model_test_helpers.h"

namespace kvtest {

inline KvLangstr* fi(const char* text)
{
    // NULL in gives NULL out, so passing nullptr as the header builds an element without a header.
    return text ? langstr("fi", text) : nullptr;
}

inline SegmentPtr new_segment(const char* header)
{
    // The LangstrPtr frees the header text when this helper returns.
    LangstrPtr text(fi(header));
    return SegmentPtr(kv_text_sheet_segment_new(text.get()));
}

inline KvTextSheetSegment* add_segment(KvTextSheet* sheet, const char* header)
{
    KvTextSheetSegment* segment = new_segment(header).release();
    kv_text_sheet_add_segment(sheet, segment);
    return segment;
}

inline KvTextSheetBlock* add_block(KvTextSheetSegment* segment, const char* header)
{
    LangstrPtr text(fi(header));
    KvTextSheetBlock* block = kv_text_sheet_block_new(text.get());
    kv_text_sheet_segment_add_block(segment, block);
    return block;
}

inline RowPtr new_row(const char* header)
{
    LangstrPtr text(fi(header));
    return RowPtr(kv_text_sheet_row_new(text.get()));
}

inline KvTextSheetRow* add_row(KvTextSheetBlock* block, const char* header)
{
    KvTextSheetRow* row = new_row(header).release();
    kv_text_sheet_block_add_row(block, row);
    return row;
}

inline KvTextSheetField* new_field(int type, const char* value)
{
    KvTextSheetField* field = kv_text_sheet_field_new(type);
    // The value is set after construction. Passing NULL leaves the field with no value, which
    // dumps as [].
    field->value = fi(value);
    return field;
}

inline KvTextSheetField* add_field(KvTextSheetRow* row, int type, const char* value)
{
    KvTextSheetField* field = new_field(type, value);
    kv_text_sheet_row_add_field(row, field);
    return field;
}

}  // namespace kvtest
