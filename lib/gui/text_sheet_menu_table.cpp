/*
 * Decides what the text sheet's context menu offers, separately from the widgets that show it.
 * kv_text_sheet_menu_get_place picks the innermost clicked element and reads from its list links
 * whether it is first or last and whether it has a header. kv_text_sheet_menu_get_entries turns
 * that place into an ordered entry list in which only the move entries can be insensitive.
 * kv_text_sheet_menu_get_template_mode maps each "Read ..." action to the number of the template
 * mode it runs.
 */
#include "gui/text_sheet_menu_table.h"

#include "model/text_sheet.h"

namespace {

using Action = KvTextSheetMenuAction;
using Target = KvTextSheetMenuTarget;

// Lists are bracketed by sentinels, so an element is first when its prev is the head. In
// head<->A<->B<->tail, A->prev is the head, whose prev is NULL, so A is first; B->next is the
// tail, so B is last. A lone element is both, which disables both move entries.
template <class T>
KvTextSheetMenuPlace place_of(Target target, const T* element, int has_header)
{
    KvTextSheetMenuPlace place;
    place.target = target;
    place.has_header = has_header;
    // A sentinel has no prev (head) or no next (tail).
    place.is_first = !element->prev || !element->prev->prev;
    place.is_last = !element->next || !element->next->next;
    return place;
}

// The flag is inverted: passing a true `insensitive` (an element that is first or last) yields
// sensitive 0, and the default of 0 yields a sensitive entry.
KvTextSheetMenuEntry entry(Action action, const char* label, int insensitive = 0)
{
    return {action, label, !insensitive};
}

KvTextSheetMenuEntry separator()
{
    // Separators carry no label, and their sensitive field is 1.
    return {Action::separator, nullptr, 1};
}

}  // namespace

// The checks run innermost first, so a row wins over its block and a block over its segment. A
// basic-data segment always reports no header, because its menu has no header entries. With
// nothing given, the default place is used: the add-segments line, with all flags 0.
KvTextSheetMenuPlace kv_text_sheet_menu_get_place(int basic_data, const KvTextSheetSegment* segment,
                                                  const KvTextSheetBlock* block, const KvTextSheetRow* row)
{
    if (row)
        return place_of(Target::row, row, row->header != nullptr);
    if (block)
        return place_of(Target::block, block, block->header != nullptr);
    if (segment && basic_data)
        return place_of(Target::basic_data_segment, segment, 0);
    if (segment)
        return place_of(Target::segment, segment, segment->header != nullptr);
    return {};
}

std::vector<KvTextSheetMenuEntry> kv_text_sheet_menu_get_entries(const KvTextSheetMenuPlace& place)
{
    // Only the move-up and move-down entries take these flags. Every other entry stays sensitive.
    const int first = place.is_first;
    const int last = place.is_last;
    switch (place.target) {
    case Target::row:
        return {entry(Action::edit_row_header, "Edit row header"),
                entry(Action::set_up_fields, "Set up fields"),
                separator(),
                entry(Action::move_row_up, "Move row up", first),
                entry(Action::move_row_down, "Move row down", last),
                entry(Action::delete_row, "Delete row"),
                separator(),
                entry(Action::add_row_above, "Add row above"),
                entry(Action::add_row_below, "Add row below")};
    case Target::block: {
        std::vector<KvTextSheetMenuEntry> entries;
        // A header either gets edit and delete entries or only a set entry. This means the list of
        // a block or segment is one entry shorter when it has no header.
        if (place.has_header) {
            entries.push_back(entry(Action::edit_block_header, "Edit block header"));
            entries.push_back(entry(Action::delete_block_header, "Delete block header"));
        } else {
            entries.push_back(entry(Action::set_block_header, "Set block header"));
        }
        entries.insert(entries.end(), {entry(Action::add_row, "Add row"),
                                       separator(),
                                       entry(Action::read_row_from_template, "Read one row from a template"),
                                       separator(),
                                       entry(Action::move_block_up, "Move block up", first),
                                       entry(Action::move_block_down, "Move block down", last),
                                       entry(Action::delete_block, "Delete block"),
                                       separator(),
                                       entry(Action::add_block_above, "Add block above"),
                                       entry(Action::add_block_below, "Add block below")});
        return entries;
    }
    case Target::segment: {
        std::vector<KvTextSheetMenuEntry> entries;
        if (place.has_header) {
            entries.push_back(entry(Action::edit_segment_header, "Edit segment header"));
            entries.push_back(entry(Action::delete_segment_header, "Delete segment header"));
        } else {
            entries.push_back(entry(Action::set_segment_header, "Set segment header"));
        }
        entries.insert(entries.end(), {entry(Action::add_block, "Add block"),
                                       separator(),
                                       entry(Action::read_block_from_template, "Read one block from a template"),
                                       separator(),
                                       entry(Action::move_segment_up, "Move segment up", first),
                                       entry(Action::move_segment_down, "Move segment down", last),
                                       entry(Action::delete_segment, "Delete segment"),
                                       separator(),
                                       entry(Action::add_segment_above, "Add segment above"),
                                       entry(Action::add_segment_below, "Add segment below")});
        return entries;
    }
    case Target::basic_data_segment:
        return {entry(Action::add_block, "Add block"),
                separator(),
                entry(Action::read_block_from_template, "Read one block from a template"),
                entry(Action::read_basic_data_blocks_from_template, "Read all basic data blocks from a template")};
    // Falls out of the switch to the add-segments entries below, which also serve any target not
    // listed.
    case Target::add_segments_line:
        break;
    }
    return {entry(Action::add_segment, "Add segment"),
            separator(),
            entry(Action::read_segment_from_template, "Read one segment from a template"),
            entry(Action::read_report_type_segments_from_template,
                  "Read all segments of one report type from a template")};
}

// `basic_data` matters only for the one-row and one-block reads, where it chooses between two
// modes. Other read actions ignore it. Every non-read action, separators included, gives -1.
int kv_text_sheet_menu_get_template_mode(KvTextSheetMenuAction action, int basic_data)
{
    switch (action) {
    case Action::read_row_from_template:
        return basic_data ? 4 : 6;
    case Action::read_block_from_template:
        return basic_data ? 3 : 5;
    case Action::read_basic_data_blocks_from_template:
        return 1;
    case Action::read_segment_from_template:
        return 7;
    case Action::read_report_type_segments_from_template:
        return 2;
    default:
        return -1;
    }
}
