#include "editor/hand_tool.h"
#include "editor/view_painter.h"
#include "tool_test_fixture.h"

namespace {

class HandToolTest : public editortest::ToolCanvasTest {
protected:
    void SetUpGtk() override
    {
        ToolCanvasTest::SetUpGtk();
        use(hand_tool_new(session, canvas), hand_tool_destroy);
    }
};

// A press right on the dragged thing, then a move to `to`: the thing lands
// where the clamped pointer is.
TEST_F(HandToolTest, DraggedTagsAndIdStopAtCornerSquaresAndViewEdges)
{
    struct Case {
        double to_x, to_y;
        double x, y;  // where it ends up
    };
    const Case cases[] = {
        {5, 5, 20, 5},        // top-left corner square, nearer the top edge
        {5, 15, 5, 20},       // nearer the left edge
        {195, 97, 180, 97},   // bottom-right, nearer the bottom edge
        {198, 85, 198, 80},   // nearer the right edge
        {250, 50, 200, 50},   // beyond the right edge
        {90, -30, 90, 0},     // above the view
        {120, 60, 120, 60},   // anywhere inside
    };
    KvTexttag* tag = add_text_tag("Tag", 100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to_x << "," << c.to_y);
        tag->x = 100;
        tag->y = 50;
        render();
        drag(100, 50, c.to_x, c.to_y);
        EXPECT_DOUBLE_EQ(tag->x, c.x);
        EXPECT_DOUBLE_EQ(tag->y, c.y);
        undo();
        EXPECT_DOUBLE_EQ(tag->x, 100);
        EXPECT_DOUBLE_EQ(tag->y, 50);
        redo();
        EXPECT_DOUBLE_EQ(tag->x, c.x);
    }
}

TEST_F(HandToolTest, DragsTheIdLabelSymbolAndRemarkTags)
{
    appearance->id_placed = 1;
    appearance->x = 60;
    appearance->y = 40;
    KvSymboltag* symbol = kv_symboltag_new(2, 140, 60);
    kv_mark_appearance_add_symboltag(appearance, symbol);
    KvRemarktag* remark = kv_remarktag_new();
    KvRemarktagCode* code = kv_remarktag_code_new();
    code->code = g_strdup("A1");
    kv_remarktag_add_code(remark, code);
    remark->x = 100;
    remark->y = 75;
    kv_mark_appearance_add_remarktag(appearance, remark);
    render();
    drag(100, 75, 110, 70);
    EXPECT_DOUBLE_EQ(remark->x, 110);
    EXPECT_DOUBLE_EQ(remark->y, 70);
    undo();
    EXPECT_DOUBLE_EQ(remark->x, 100);
    render();
    drag(60, 40, 70, 45);
    EXPECT_DOUBLE_EQ(appearance->x, 70);
    EXPECT_DOUBLE_EQ(appearance->y, 45);
    drag(140, 60, 130, 50);
    EXPECT_DOUBLE_EQ(symbol->x, 130);
    EXPECT_DOUBLE_EQ(symbol->y, 50);
    undo();
    EXPECT_DOUBLE_EQ(symbol->x, 140);
    undo();
    EXPECT_DOUBLE_EQ(appearance->x, 60);
    EXPECT_FALSE(can_undo());
}

TEST_F(HandToolTest, AFigureMovesByItsOffsetAndItsPointsOneByOne)
{
    KvFigure* line = add_line(40, 40, 120, 40);
    drag(80, 40, 90, 45);  // away from its points: the whole figure
    EXPECT_DOUBLE_EQ(line->offset_x, 10);
    EXPECT_DOUBLE_EQ(line->offset_y, 5);
    EXPECT_DOUBLE_EQ(line->points_head->next->x, 40);
    undo();
    EXPECT_DOUBLE_EQ(line->offset_x, 0);
    EXPECT_DOUBLE_EQ(line->offset_y, 0);
    // The figure is still selected: a press on its first point drags that.
    KvPoint* first = line->points_head->next;
    drag(40, 40, 50, 60);
    EXPECT_DOUBLE_EQ(first->x, 50);
    EXPECT_DOUBLE_EQ(first->y, 60);
    EXPECT_DOUBLE_EQ(line->offset_x, 0);
    undo();
    EXPECT_DOUBLE_EQ(first->x, 40);
    EXPECT_DOUBLE_EQ(first->y, 40);
}

TEST_F(HandToolTest, APressWithoutMovementRecordsNothingAndAMissClearsTheSelection)
{
    KvFigure* line = add_line(40, 40, 120, 40);
    kv::CairoSurfacePtr plain = render();
    click(80, 40);
    EXPECT_FALSE(can_undo());
    kv::CairoSurfacePtr selected = render();
    EXPECT_TRUE(differ(plain.get(), selected.get()));  // knobs on the selected figure
    click(80, 80);
    EXPECT_FALSE(differ(plain.get(), render().get()));
    // Without a selected figure a press on its end point drags the figure.
    drag(40, 40, 45, 40);
    EXPECT_DOUBLE_EQ(line->offset_x, 5);
    EXPECT_DOUBLE_EQ(line->points_head->next->x, 40);
}

TEST_F(HandToolTest, DropFocusAndEndClearTheSelection)
{
    add_line(40, 40, 120, 40);
    kv::CairoSurfacePtr plain = render();
    for (void (*op)(Tool*) : {tool->drop_focus, tool->end}) {
        click(80, 40);
        EXPECT_TRUE(differ(plain.get(), render().get()));
        op(tool);
        EXPECT_FALSE(differ(plain.get(), render().get()));
    }
}

}  // namespace
