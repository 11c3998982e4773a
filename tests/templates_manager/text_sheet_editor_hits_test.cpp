// Which element a click on a drawn sheet hits, by the hit rectangles the
// drawing wrote, and the editor's scroll adjustments.

#include "templates_manager/text_sheet_editor_hits.h"

#include "model/template_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::block_of;
using kvtest::row_of;
using kvtest::segment_of;

// Two segments as drawn: each a title strip at the top and below it one
// block whose title strip sits above its two rows. The block's rectangle is
// the block title only, so rows are tested before it.
class HitTest : public testing::Test {
protected:
    void SetUp() override
    {
        kv::dlist::init(head, tail);
        for (int n = 0; n < 2; n++) {
            KvTextSheetSegment* segment =
                segment_of(n ? "S2" : "S1", {block_of("B", {row_of("R1", {}), row_of("R2", {})})});
            kv::dlist::append(tail, segment);
            const int top = 200 * n;
            segment->rectangle = {25, top, 350, 40};
            KvTextSheetBlock* block = segment->blocks_head->next;
            block->rectangle = {25, top + 60, 350, 30};
            block->rows_head->next->rectangle = {26, top + 100, 348, 30};
            block->rows_tail->prev->rectangle = {26, top + 130, 348, 30};
        }
    }
    void TearDown() override { kv::dlist::free_list(head, tail, kv_text_sheet_segment_destroy); }

    // The hit as "segment/block/row" header texts, "-" for none.
    static std::string name(const TextSheetEditorHit& hit)
    {
        if (!hit.segment)
            return "-";
        std::string out = hit.segment->header->text;
        if (hit.block)
            out += std::string("/") + hit.block->header->text;
        if (hit.row)
            out += std::string("/") + hit.row->header->text;
        return out;
    }

    KvTextSheetSegment* head = nullptr;
    KvTextSheetSegment* tail = nullptr;
};

TEST_F(HitTest, ClicksFindTheInnermostElement)
{
    struct Case {
        int x, y;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {30, 10, "S1"},          {30, 70, "S1/B"},         {30, 110, "S1/B/R1"},  {30, 129, "S1/B/R1"},
        {30, 130, "S1/B/R2"},    {373, 159, "S1/B/R2"},    {374, 159, "-"},    {30, 160, "-"},
        {24, 10, "-"},           {30, 45, "-"},            {30, 210, "S2"},       {30, 335, "S2/B/R2"},
        {30, 1000, "-"},         {-5, -5, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(name(text_sheet_editor_find_in_segments(head, c.x, c.y)), c.expected) << c.x << "," << c.y;
}

TEST_F(HitTest, RowsWinOverTheirBlockAndBlocksOverTheirSegment)
{
    // Rectangles that overlap, as a block's covering its rows would.
    KvTextSheetSegment* first = head->next;
    KvTextSheetBlock* block = first->blocks_head->next;
    block->rectangle = {0, 0, 400, 400};
    first->rectangle = {0, 0, 400, 400};
    EXPECT_EQ(name(text_sheet_editor_find_in_segment(first, 30, 140)), "S1/B/R2");
    EXPECT_EQ(name(text_sheet_editor_find_in_segment(first, 30, 50)), "S1/B");
    // The first segment covers the second one's rows: first hit wins.
    EXPECT_EQ(name(text_sheet_editor_find_in_segments(head, 30, 335)), "S1/B");
}

TEST(TextSheetEditorAdjustmentTest, SheetAlwaysFitsTheWidth)
{
    const TextSheetEditorAdjustment h = text_sheet_editor_compute_hadjustment(400);
    EXPECT_EQ(h.value, 0.0);
    EXPECT_EQ(h.lower, 0.0);
    EXPECT_EQ(h.upper, 400.0);
    EXPECT_EQ(h.page_size, 400.0);
    EXPECT_DOUBLE_EQ(h.step_increment, 40.0);
    EXPECT_DOUBLE_EQ(h.page_increment, 360.0);
}

TEST(TextSheetEditorAdjustmentTest, VerticalValueNeverRunsPastTheEnd)
{
    struct Case {
        const char* name;
        int height, content;
        double value;
        double upper, expected;
    };
    const std::vector<Case> cases = {
        {"short sheet", 300, 120, 0, 300, 0},
        {"short sheet after a long one", 300, 120, 500, 300, 0},
        {"middle of a long sheet", 300, 1000, 250, 1000, 250},
        {"at the end", 300, 1000, 700, 1000, 700},
        {"past the end after shrinking", 300, 800, 700, 800, 500},
    };
    for (const Case& c : cases) {
        const TextSheetEditorAdjustment v = text_sheet_editor_compute_vadjustment(c.height, c.content, c.value);
        EXPECT_EQ(v.upper, c.upper) << c.name;
        EXPECT_EQ(v.value, c.expected) << c.name;
        EXPECT_EQ(v.lower, 0.0) << c.name;
        EXPECT_EQ(v.page_size, double(c.height)) << c.name;
        EXPECT_DOUBLE_EQ(v.step_increment, 0.1 * c.height) << c.name;
        EXPECT_DOUBLE_EQ(v.page_increment, 0.9 * c.height) << c.name;
    }
}

}  // namespace
