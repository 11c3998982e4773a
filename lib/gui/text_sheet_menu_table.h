#pragma once

// The entries of the text-sheet context menu, apart from its widgets: which
// entries the clicked element offers, in order, which of them are
// sensitive, and which template application mode a "Read ..." entry runs.

#include <vector>

struct KvTextSheetSegment;
struct KvTextSheetBlock;
struct KvTextSheetRow;

enum class KvTextSheetMenuAction {
    separator,
    edit_row_header,
    set_up_fields,
    move_row_up,
    move_row_down,
    delete_row,
    add_row_above,
    add_row_below,
    edit_block_header,
    set_block_header,
    delete_block_header,
    add_row,
    read_row_from_template,
    move_block_up,
    move_block_down,
    delete_block,
    add_block_above,
    add_block_below,
    edit_segment_header,
    set_segment_header,
    delete_segment_header,
    add_block,
    read_block_from_template,
    read_basic_data_blocks_from_template,
    move_segment_up,
    move_segment_down,
    delete_segment,
    add_segment_above,
    add_segment_below,
    add_segment,
    read_segment_from_template,
    read_report_type_segments_from_template,
};

// What was clicked: the innermost element given.
enum class KvTextSheetMenuTarget {
    row,
    block,
    segment,
    basic_data_segment,
    add_segments_line,
};

struct KvTextSheetMenuPlace {
    KvTextSheetMenuTarget target = KvTextSheetMenuTarget::add_segments_line;
    int has_header = 0;  // block and segment: the element has a header
    int is_first = 0;    // the element is the first of its list
    int is_last = 0;     // ... and the last
};

struct KvTextSheetMenuEntry {
    KvTextSheetMenuAction action;
    const char* label;  // NULL for a separator
    int sensitive;
};

// The clicked place: the row, else the block, else the segment (a
// basic-data segment when `basic_data` is set), else the line that adds
// segments; header, first and last read from the element's links.
KvTextSheetMenuPlace kv_text_sheet_menu_get_place(int basic_data, const KvTextSheetSegment* segment,
                                                  const KvTextSheetBlock* block, const KvTextSheetRow* row);

// The menu's entries in order, separators included.
std::vector<KvTextSheetMenuEntry> kv_text_sheet_menu_get_entries(const KvTextSheetMenuPlace& place);

// The template application mode of a "Read ..." entry, -1 for any other.
int kv_text_sheet_menu_get_template_mode(KvTextSheetMenuAction action, int basic_data);
