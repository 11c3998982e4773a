/*
 * Tests the table behind the text-sheet context menu without any GTK. It checks which entries a
 * place gets, how a clicked element maps to a place, and which template mode each read entry asks
 * for. texts() flattens the entries into strings so that whole menus can be compared in one
 * expectation.
 */
#include "gui/text_sheet_menu_table.h"

#include "gui/text_sheet_gui_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = KvTextSheetMenuAction;
using Target = KvTextSheetMenuTarget;
using kvtest::add_block;
using kvtest::add_row;
using kvtest::add_segment;

// The entries as texts: "--" for a separator, " (off)" behind an
// insensitive entry.
std::vector<std::string> texts(const KvTextSheetMenuPlace& place)
{
    std::vector<std::string> out;
    for (const KvTextSheetMenuEntry& entry : kv_text_sheet_menu_get_entries(place)) {
        // Checked on every entry: separators have no label and labelled entries are never
        // separators.
        EXPECT_EQ(entry.action == Action::separator, entry.label == nullptr);
        // An insensitive "Move row up", for example, becomes "Move row up (off)".
        out.push_back(entry.label ? std::string(entry.label) + (entry.sensitive ? "" : " (off)") : "--");
    }
    return out;
}

struct MenuCase {
    const char* name;
    KvTextSheetMenuPlace place;
    std::vector<std::string> entries;
};

// The arguments are target, has_header, is_first and is_last in that order, and the cases below
// are written positionally.
KvTextSheetMenuPlace place(Target target, int has_header, int is_first, int is_last)
{
    KvTextSheetMenuPlace p;
    p.target = target;
    p.has_header = has_header;
    p.is_first = is_first;
    p.is_last = is_last;
    return p;
}

TEST(TextSheetMenuTable, EntriesFollowTheClickedElement)
{
    // is_first turns the "up" move off and is_last turns the "down" move off. has_header chooses
    // between "Edit ... header" plus "Delete ... header" and a single "Set ... header". The
    // basic-data segment and the add-segments line get no move or delete entries.
    const std::vector<MenuCase> cases = {
        {"middle row", place(Target::row, 1, 0, 0),
         {"Edit row header", "Set up fields", "--", "Move row up", "Move row down", "Delete row", "--",
          "Add row above", "Add row below"}},
        {"first row", place(Target::row, 1, 1, 0),
         {"Edit row header", "Set up fields", "--", "Move row up (off)", "Move row down", "Delete row", "--",
          "Add row above", "Add row below"}},
        {"last row", place(Target::row, 1, 0, 1),
         {"Edit row header", "Set up fields", "--", "Move row up", "Move row down (off)", "Delete row", "--",
          "Add row above", "Add row below"}},
        {"only block, with header", place(Target::block, 1, 1, 1),
         {"Edit block header", "Delete block header", "Add row", "--", "Read one row from a template", "--",
          "Move block up (off)", "Move block down (off)", "Delete block", "--", "Add block above",
          "Add block below"}},
        {"block without header", place(Target::block, 0, 0, 0),
         {"Set block header", "Add row", "--", "Read one row from a template", "--", "Move block up",
          "Move block down", "Delete block", "--", "Add block above", "Add block below"}},
        {"first segment with header", place(Target::segment, 1, 1, 0),
         {"Edit segment header", "Delete segment header", "Add block", "--", "Read one block from a template",
          "--", "Move segment up (off)", "Move segment down", "Delete segment", "--", "Add segment above",
          "Add segment below"}},
        {"last segment without header", place(Target::segment, 0, 0, 1),
         {"Set segment header", "Add block", "--", "Read one block from a template", "--", "Move segment up",
          "Move segment down (off)", "Delete segment", "--", "Add segment above", "Add segment below"}},
        {"basic-data segment", place(Target::basic_data_segment, 0, 1, 1),
         {"Add block", "--", "Read one block from a template", "Read all basic data blocks from a template"}},
        {"add-segments line", place(Target::add_segments_line, 0, 0, 0),
         {"Add segment", "--", "Read one segment from a template",
          "Read all segments of one report type from a template"}},
    };
    for (const MenuCase& c : cases)
        EXPECT_EQ(texts(c.place), c.entries) << c.name;
}

struct PlaceCase {
    const char* name;
    int basic_data;
    KvTextSheetSegment* segment;
    KvTextSheetBlock* block;
    KvTextSheetRow* row;
    Target target;
    int has_header;
    int is_first;
    int is_last;
};

TEST(TextSheetMenuTable, PlaceIsTheInnermostElementWithItsNeighbours)
{
    // s1 (header "S1") holds block only, which has no header. s2 (no header) holds b1 (header
    // "B1") with rows r1 to r3, and b2 (no header) with row alone. The basic-data segment gets one
    // block.
    kvtest::TextSheetPtr sheet(kv_text_sheet_new());
    KvTextSheetSegment* s1 = add_segment(sheet.get(), "S1");
    KvTextSheetSegment* s2 = add_segment(sheet.get(), nullptr);
    KvTextSheetBlock* only = add_block(s1, nullptr);
    KvTextSheetBlock* b1 = add_block(s2, "B1");
    KvTextSheetBlock* b2 = add_block(s2, nullptr);
    KvTextSheetRow* r1 = add_row(b1, "R1");
    KvTextSheetRow* r2 = add_row(b1, "R2");
    KvTextSheetRow* r3 = add_row(b1, "R3");
    KvTextSheetRow* alone = add_row(b2, "R");
    KvTextSheetSegment* basic = sheet->basic_data_segment;
    KvTextSheetBlock* basic_block = add_block(basic, nullptr);

    // The target is the innermost element given: row, then block, then segment, then the
    // add-segments line. is_first and is_last come from the element's position among its siblings.
    // has_header reflects whether that element has a header.
    const std::vector<PlaceCase> cases = {
        {"first row", 0, s2, b1, r1, Target::row, 1, 1, 0},
        {"middle row", 0, s2, b1, r2, Target::row, 1, 0, 0},
        {"last row", 0, s2, b1, r3, Target::row, 1, 0, 1},
        {"only row", 0, s2, b2, alone, Target::row, 1, 1, 1},
        {"only block", 0, s1, only, nullptr, Target::block, 0, 1, 1},
        {"first block with header", 0, s2, b1, nullptr, Target::block, 1, 1, 0},
        {"last block", 0, s2, b2, nullptr, Target::block, 0, 0, 1},
        {"first segment", 0, s1, nullptr, nullptr, Target::segment, 1, 1, 0},
        {"last segment", 0, s2, nullptr, nullptr, Target::segment, 0, 0, 1},
        {"basic-data segment", 1, basic, nullptr, nullptr, Target::basic_data_segment, 0, 1, 1},
        {"block of the basic data", 1, basic, basic_block, nullptr, Target::block, 0, 1, 1},
        {"no segment", 0, nullptr, nullptr, nullptr, Target::add_segments_line, 0, 0, 0},
        {"no segment, basic data", 1, nullptr, nullptr, nullptr, Target::add_segments_line, 0, 0, 0},
    };
    for (const PlaceCase& c : cases) {
        KvTextSheetMenuPlace p = kv_text_sheet_menu_get_place(c.basic_data, c.segment, c.block, c.row);
        EXPECT_EQ(p.target, c.target) << c.name;
        EXPECT_EQ(p.has_header, c.has_header) << c.name;
        EXPECT_EQ(p.is_first, c.is_first) << c.name;
        EXPECT_EQ(p.is_last, c.is_last) << c.name;
    }
}

TEST(TextSheetMenuTable, ReadEntriesRunTheirTemplateModes)
{
    struct ModeCase {
        Action action;
        int basic_data;
        int mode;
    };
    // Expected mode numbers as returned. The same read action maps to different modes depending on
    // basic_data, and entries that read nothing give -1.
    const std::vector<ModeCase> cases = {
        {Action::read_row_from_template, 1, 4},
        {Action::read_row_from_template, 0, 6},
        {Action::read_block_from_template, 1, 3},
        {Action::read_block_from_template, 0, 5},
        {Action::read_basic_data_blocks_from_template, 1, 1},
        {Action::read_segment_from_template, 0, 7},
        {Action::read_report_type_segments_from_template, 0, 2},
        {Action::add_row, 0, -1},
        {Action::set_up_fields, 1, -1},
        {Action::separator, 0, -1},
    };
    for (const ModeCase& c : cases)
        EXPECT_EQ(kv_text_sheet_menu_get_template_mode(c.action, c.basic_data), c.mode)
            << static_cast<int>(c.action) << " basic data " << c.basic_data;
}

}  // namespace
