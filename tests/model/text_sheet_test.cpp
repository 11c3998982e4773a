/*
 * Tests the list operations, constructors and copies of the text-sheet model. A sheet holds a
 * basic-data segment plus a list of segments, segments hold blocks and rows hold fields. Typed
 * suites run the moving tests over all four element families and the placement tests over every
 * family except fields. Expected orders are built by dumping fresh elements, so no family's dump
 * format is spelled out. Copy tests alter the copy and check that the source's dump is unchanged.
 */
#include "record_families.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::dump;
using kvtest::langstr;
using namespace kvtest::families;

// Moving and placing elements, the same at every level of the sheet.
template <class F>
class TextSheetLevel : public FamilyFixture<F> {};

// Exists so the placement tests can take their own type list, which leaves out fields.
template <class F>
class TextSheetPlacement : public TextSheetLevel<F> {};

using Levels = ::testing::Types<FieldFamily, RowFamily, BlockFamily, SegmentFamily>;
TYPED_TEST_SUITE(TextSheetLevel, Levels);
using PlacedLevels = ::testing::Types<RowFamily, BlockFamily, SegmentFamily>;
TYPED_TEST_SUITE(TextSheetPlacement, PlacedLevels);

// The dumps of freshly made elements, in the given order.
template <class F>
std::string expected_order(std::initializer_list<int> numbers)
{
    // For {1, 3, 2} this makes, dumps and destroys elements 1, 3 and 2 in turn, joining the dumps
    // with "; " inside braces.
    std::string out = "{";
    bool first = true;
    for (int n : numbers) {
        typename F::T* item = F::make(n);
        out += (first ? "" : "; ") + dump(item);
        F::destroy(item);
        first = false;
    }
    return out + "}";
}

// move_up returns 1 on a swap and 0 at the head: element 3 goes 1,2,3 -> 1,3,2 -> 3,1,2, then
// stays at index 0.
TYPED_TEST(TextSheetLevel, MoveUpSwapsWithThePredecessor)
{
    auto items = this->fill(3);
    EXPECT_EQ(TypeParam::move_up(items[2]), 1);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({1, 3, 2}));
    EXPECT_EQ(TypeParam::move_up(items[2]), 1);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({3, 1, 2}));
    EXPECT_EQ(TypeParam::move_up(items[2]), 0);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({3, 1, 2}));
    EXPECT_EQ(TypeParam::index(items[2]), 0);
}

// Element 1 goes 1,2,3 -> 2,1,3 -> 2,3,1; at the tail move_down returns 0 and leaves it at index
// 2.
TYPED_TEST(TextSheetLevel, MoveDownSwapsWithTheSuccessor)
{
    auto items = this->fill(3);
    EXPECT_EQ(TypeParam::move_down(items[0]), 1);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({2, 1, 3}));
    EXPECT_EQ(TypeParam::move_down(items[0]), 1);
    EXPECT_EQ(TypeParam::move_down(items[0]), 0);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({2, 3, 1}));
    EXPECT_EQ(TypeParam::index(items[0]), 2);
}

TYPED_TEST(TextSheetLevel, OneElementMovesNeitherWay)
{
    auto items = this->fill(1);
    EXPECT_EQ(TypeParam::move_up(items[0]), 0);
    EXPECT_EQ(TypeParam::move_down(items[0]), 0);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({1}));
}

// An element in no list is not moved and its links stay null.
TYPED_TEST(TextSheetLevel, UnlinkedElementMovesNeitherWay)
{
    auto* item = TypeParam::make(1);
    EXPECT_EQ(TypeParam::move_up(item), 0);
    EXPECT_EQ(TypeParam::move_down(item), 0);
    EXPECT_EQ(item->prev, nullptr);
    EXPECT_EQ(item->next, nullptr);
    TypeParam::destroy(item);
}

// From 1,2: 3 after 1 gives 1,3,2, 4 before 1 gives 4,1,3,2, and 5 after the last gives 4,1,3,2,5,
// leaving element 2 at zero-based index 3.
TYPED_TEST(TextSheetPlacement, AddAfterAndBeforeLinkBesideTheReference)
{
    auto items = this->fill(2);
    TypeParam::add_after(TypeParam::make(3), items[0]);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({1, 3, 2}));
    TypeParam::add_before(TypeParam::make(4), items[0]);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({4, 1, 3, 2}));
    TypeParam::add_after(TypeParam::make(5), items[1]);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({4, 1, 3, 2, 5}));
    EXPECT_EQ(TypeParam::index(items[1]), 3);
}

// Placing an element already in the list moves it: 1 after 3 gives 2,3,1, 1 before 2 restores
// 1,2,3, and placing an element beside itself changes nothing.
TYPED_TEST(TextSheetPlacement, AddAfterMovesALinkedElement)
{
    auto items = this->fill(3);
    TypeParam::add_after(items[0], items[2]);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({2, 3, 1}));
    TypeParam::add_before(items[0], items[1]);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({1, 2, 3}));
    TypeParam::add_before(items[0], items[0]);
    EXPECT_EQ(this->order(), expected_order<TypeParam>({1, 2, 3}));
}

TEST(TextSheetField, NewHasTheTypeAndNothingElse)
{
    for (gint32 type : {KV_TEXT_SHEET_FIELD_TEXT, KV_TEXT_SHEET_FIELD_CHECKBOX}) {
        kvtest::FieldPtr field(kv_text_sheet_field_new(type));
        EXPECT_EQ(field->type, type);
        EXPECT_EQ(field->value, nullptr);
        EXPECT_EQ(field->selected, 0);
        EXPECT_EQ(field->prev, nullptr);
        EXPECT_EQ(field->next, nullptr);
    }
}

// The row stores a clone of the header, so the caller still owns the one it passed, and a null
// header stays null; an empty fields list shows as tail index 0.
TEST(TextSheetRow, NewClonesTheHeaderAndStartsEmpty)
{
    kvtest::LangstrPtr header(langstr("en", "Material"));
    kvtest::RowPtr row(kv_text_sheet_row_new(header.get()));
    EXPECT_NE(row->header, header.get());
    EXPECT_EQ(dump(row->header), "[en:Material]");
    EXPECT_EQ(kv_text_sheet_field_get_index(row->fields_tail), 0);

    kvtest::RowPtr untitled(kv_text_sheet_row_new(nullptr));
    EXPECT_EQ(untitled->header, nullptr);
}

// The clone keeps each field's type, value and selection but zeroes the row's rectangle and every
// field's rectangle, including a negative x.
TEST(TextSheetRow, CloneDropsTheHitRectanglesButKeepsTheFields)
{
    kvtest::RowPtr row(kv_text_sheet_row_new(nullptr));
    row->rectangle = KvRectangle{1, 2, 3, 4};
    KvTextSheetField* text = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT);
    text->value = langstr("en", "Oak");
    text->rectangle = KvRectangle{5, 6, 7, 8};
    KvTextSheetField* checkbox = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_CHECKBOX);
    checkbox->value = langstr("en", "Varnished");
    checkbox->selected = 1;
    checkbox->rectangle = KvRectangle{-9, 10, 11, 12};
    kv_text_sheet_row_add_field(row.get(), text);
    kv_text_sheet_row_add_field(row.get(), checkbox);

    kvtest::RowPtr copy(kv_text_sheet_row_clone(row.get()));
    EXPECT_EQ(dump(copy.get()), "row []{field 0 [en:Oak] 0; field 1 [en:Varnished] 1}");
    auto is_zero = [](const KvRectangle& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; };
    EXPECT_TRUE(is_zero(copy->rectangle));
    KV_DLIST_FOR(field, copy->fields_head)
        EXPECT_TRUE(is_zero(field->rectangle));
}

// has_contents turns to 1 once a segment holds a block. copy_contents appends copies of the
// source's blocks after the destination's own, so 9 then 1,2 gives 9,1,2, and the destination
// keeps its header.
TEST(TextSheetSegment, HasContentsAndCopyContents)
{
    kvtest::LangstrPtr title(langstr("en", "Condition"));
    kvtest::SegmentPtr destination(kv_text_sheet_segment_new(title.get()));
    kvtest::SegmentPtr source(SegmentFamily::make(1));
    kv_text_sheet_segment_add_block(source.get(), BlockFamily::make(2));
    EXPECT_EQ(kv_text_sheet_segment_has_contents(destination.get()), 0);
    EXPECT_EQ(kv_text_sheet_segment_has_contents(source.get()), 1);

    kv_text_sheet_segment_add_block(destination.get(), BlockFamily::make(9));
    const std::string source_before = dump(source.get());
    kv_text_sheet_segment_copy_contents(destination.get(), source.get());

    EXPECT_EQ(dump(destination->header), "[en:Condition]");
    EXPECT_EQ(kvtest::dump_list(destination->blocks_head), expected_order<BlockFamily>({9, 1, 2}));

    // The copies are the destination's own.
    BlockFamily::mutate(kv::dlist::get(destination->blocks_head, 1));
    // Index 1 holds the copy of the source's block 1, so an unchanged source dump shows that block
    // is not shared.
    EXPECT_EQ(dump(source.get()), source_before);
}

// A new sheet owns a headerless, empty basic-data segment that is kept apart from the segments
// list.
TEST(TextSheet, NewHasAnEmptyBasicDataSegmentAndNoSegments)
{
    kvtest::TextSheetPtr sheet(kv_text_sheet_new());
    ASSERT_NE(sheet->basic_data_segment, nullptr);
    EXPECT_EQ(sheet->basic_data_segment->header, nullptr);
    EXPECT_EQ(kv_text_sheet_segment_has_contents(sheet->basic_data_segment), 0);
    EXPECT_EQ(kv_text_sheet_has_segments(sheet.get()), 0);
    EXPECT_EQ(kv_text_sheet_segment_get_index(sheet->segments_tail), 0);

    // Blocks in the basic-data segment are not segments.
    kv_text_sheet_segment_add_block(sheet->basic_data_segment, BlockFamily::make(1));
    // Blocks in the basic-data segment leave has_segments at 0; only a segment added to the list
    // turns it to 1.
    EXPECT_EQ(kv_text_sheet_has_segments(sheet.get()), 0);
    kv_text_sheet_add_segment(sheet.get(), SegmentFamily::make(1));
    EXPECT_EQ(kv_text_sheet_has_segments(sheet.get()), 1);
}

// Destination 1 plus source 2,3 gives 1,2,3, and the destination's basic-data segment is left as
// it was.
TEST(TextSheet, CopySegmentsAppendsClonesAndLeavesTheBasicDataAlone)
{
    kvtest::TextSheetPtr source(kv_text_sheet_new());
    kv_text_sheet_segment_add_block(source->basic_data_segment, BlockFamily::make(7));
    kv_text_sheet_add_segment(source.get(), SegmentFamily::make(2));
    kv_text_sheet_add_segment(source.get(), SegmentFamily::make(3));
    const std::string source_before = dump(source.get());

    kvtest::TextSheetPtr destination(kv_text_sheet_new());
    kv_text_sheet_segment_add_block(destination->basic_data_segment, BlockFamily::make(8));
    kv_text_sheet_add_segment(destination.get(), SegmentFamily::make(1));
    const std::string basic_data_before = dump(destination->basic_data_segment);

    kv_text_sheet_copy_segments(destination.get(), source.get());

    EXPECT_EQ(dump(destination->basic_data_segment), basic_data_before);
    EXPECT_EQ(kvtest::dump_list(destination->segments_head), expected_order<SegmentFamily>({1, 2, 3}));
    SegmentFamily::mutate(kv::dlist::get(destination->segments_head, 1));
    EXPECT_EQ(dump(source.get()), source_before);
}

// Destroying the middle of 1,2,3 relinks 1 and 3 directly, so a linked element can be freed
// without first being unlinked.
TEST(TextSheet, DestroyingALinkedElementKeepsItsNeighboursLinked)
{
    kvtest::TextSheetPtr sheet(kv_text_sheet_new());
    KvTextSheetSegment* segments[3];
    for (int i = 0; i < 3; ++i) {
        segments[i] = SegmentFamily::make(i + 1);
        kv_text_sheet_add_segment(sheet.get(), segments[i]);
    }
    kv_text_sheet_segment_destroy(segments[1]);
    EXPECT_EQ(segments[0]->next, segments[2]);
    EXPECT_EQ(segments[2]->prev, segments[0]);
    EXPECT_EQ(kvtest::dump_list(sheet->segments_head), expected_order<SegmentFamily>({1, 3}));
}

}  // namespace
