/*
 * Implements the text-sheet elements by describing each level to the generic record code. Each
 * Owned specialization names the level's owned langstr, its child list with the child's clone and
 * destroy functions, and its rectangle, and the KV_RECORD macros build creation, cloning,
 * destruction, moves and placement from that. Because each list names the next level's clone and
 * destroy, cloning or destroying a segment reaches its blocks, rows and fields. Sheets are plain
 * allocations holding a separate basic-data segment and a segment list.
 */
#include "model/text_sheet.h"

#include "model/record.h"

namespace kv::record {

template <>
struct Owned<KvTextSheetField> : OwnsNothing {
    // A field owns its value langstr and has no child list.
    static constexpr std::tuple langstrs{&KvTextSheetField::value};
    static constexpr std::tuple rectangles{&KvTextSheetField::rectangle};
};

template <>
struct Owned<KvTextSheetRow> : OwnsNothing {
    static constexpr std::tuple langstrs{&KvTextSheetRow::header};
    static constexpr std::tuple lists{List<KvTextSheetRow, KvTextSheetField>{
        &KvTextSheetRow::fields_head, &KvTextSheetRow::fields_tail, kv_text_sheet_field_clone,
        kv_text_sheet_field_destroy}};
    static constexpr std::tuple rectangles{&KvTextSheetRow::rectangle};
};

template <>
struct Owned<KvTextSheetBlock> : OwnsNothing {
    static constexpr std::tuple langstrs{&KvTextSheetBlock::header};
    static constexpr std::tuple lists{List<KvTextSheetBlock, KvTextSheetRow>{
        &KvTextSheetBlock::rows_head, &KvTextSheetBlock::rows_tail, kv_text_sheet_row_clone,
        kv_text_sheet_row_destroy}};
    static constexpr std::tuple rectangles{&KvTextSheetBlock::rectangle};
};

template <>
struct Owned<KvTextSheetSegment> : OwnsNothing {
    static constexpr std::tuple langstrs{&KvTextSheetSegment::header};
    static constexpr std::tuple lists{List<KvTextSheetSegment, KvTextSheetBlock>{
        &KvTextSheetSegment::blocks_head, &KvTextSheetSegment::blocks_tail, kv_text_sheet_block_clone,
        kv_text_sheet_block_destroy}};
    static constexpr std::tuple rectangles{&KvTextSheetSegment::rectangle};
};

}  // namespace kv::record

namespace {

template <class T>
T* new_with_header(const KvLangstr* header)
{
    // The header is cloned, so the caller keeps its own.
    T* element = kv::record::create<T>();
    element->header = kv_langstr_clone(header);
    return element;
}

}  // namespace

// Rows, blocks and segments: the record family, moving and placing, and new
// with a clone of the given header.
#define KV_TEXT_SHEET_LEVEL(prefix, Type)                              \
    KV_RECORD_FAMILY(prefix, Type)                                     \
    KV_RECORD_MOVES(prefix, Type)                                      \
    KV_RECORD_PLACEMENT(prefix, Type)                                  \
    Type* prefix##_new(const KvLangstr* header)                        \
    {                                                                  \
        return new_with_header<Type>(header);                          \
    }

// Fields get no placement and no header-taking constructor; they are made by type below.
KV_RECORD_FAMILY(kv_text_sheet_field, KvTextSheetField)
KV_RECORD_MOVES(kv_text_sheet_field, KvTextSheetField)

KvTextSheetField* kv_text_sheet_field_new(gint32 type)
{
    KvTextSheetField* field = kv::record::create<KvTextSheetField>();
    field->type = type;
    return field;
}

// Rows get the header-taking new and the record family; add_field appends at the tail of the field
// list.
KV_TEXT_SHEET_LEVEL(kv_text_sheet_row, KvTextSheetRow)
KV_RECORD_ADD(kv_text_sheet_row_add_field, KvTextSheetRow, KvTextSheetField, fields_tail)

KV_TEXT_SHEET_LEVEL(kv_text_sheet_block, KvTextSheetBlock)
KV_RECORD_ADD(kv_text_sheet_block_add_row, KvTextSheetBlock, KvTextSheetRow, rows_tail)

KV_TEXT_SHEET_LEVEL(kv_text_sheet_segment, KvTextSheetSegment)
KV_RECORD_ADD(kv_text_sheet_segment_add_block, KvTextSheetSegment, KvTextSheetBlock, blocks_tail)

int kv_text_sheet_segment_has_contents(const KvTextSheetSegment* segment)
{
    // Only blocks count, and a header alone does not make contents, which is why write_template
    // also tests the header.
    return !kv::dlist::is_empty(segment->blocks_head);
}

void kv_text_sheet_segment_copy_contents(KvTextSheetSegment* destination, const KvTextSheetSegment* source)
{
    // Clones go after the destination's existing blocks; its header is not touched.
    kv::dlist::append_clones(destination->blocks_tail, source->blocks_head, kv_text_sheet_block_clone);
}

KvTextSheet* kv_text_sheet_new(void)
{
    // g_new0 zeroes the sheet before the basic-data segment and the empty segment list are set up.
    KvTextSheet* sheet = g_new0(KvTextSheet, 1);
    sheet->basic_data_segment = kv_text_sheet_segment_new(nullptr);
    kv::dlist::init(sheet->segments_head, sheet->segments_tail);
    return sheet;
}

void kv_text_sheet_destroy(KvTextSheet* sheet)
{
    // The basic-data segment is not in the segment list, so it is destroyed on its own.
    kv_text_sheet_segment_destroy(sheet->basic_data_segment);
    kv::dlist::free_list(sheet->segments_head, sheet->segments_tail, kv_text_sheet_segment_destroy);
    g_free(sheet);
}

// Appends at the tail of the sheet's segment list.
KV_RECORD_ADD(kv_text_sheet_add_segment, KvTextSheet, KvTextSheetSegment, segments_tail)

int kv_text_sheet_has_segments(const KvTextSheet* sheet)
{
    return !kv::dlist::is_empty(sheet->segments_head);
}

void kv_text_sheet_copy_segments(KvTextSheet* destination, const KvTextSheet* source)
{
    // The basic-data segment is not copied.
    kv::dlist::append_clones(destination->segments_tail, source->segments_head, kv_text_sheet_segment_clone);
}
