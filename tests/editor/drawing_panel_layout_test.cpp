/*
 * Tests the drawing panel's layout arithmetic and the tool bar's hit test. The panel has nine
 * children, five pickers followed by four buttons, which form two rows with margin m between
 * children. drawing_panel_rows sizes each row; the width functions and
 * drawing_panel_height_for_width work from those rows; drawing_panel_place positions each child,
 * putting the buttons after the pickers when the width allows and below them otherwise.
 */
#include "editor/drawing_panel_layout.h"
#include "editor/tool_bar_geometry.h"

#include <gtest/gtest.h>

namespace {

// The margin used in every case; the expected values are written in terms of it.
constexpr int m = 8;

// Pickers 100, 394, 214, 64, 50 wide; buttons 60, 60, 110, 70.
PanelChildSizes typical()
{
    PanelChildSizes sizes;
    const int widths[] = {100, 394, 214, 64, 50, 60, 60, 110, 70};
    const int heights[] = {30, 34, 34, 34, 40, 28, 28, 32, 28};
    for (int i = 0; i < drawing_panel_child_count; i++)
        sizes[i] = {widths[i], heights[i], true};
    return sizes;
}

// A hidden child has zero size and is flagged as not shown.
PanelChildSizes hiding(PanelChildSizes sizes, int i)
{
    sizes[i] = {0, 0, false};
    return sizes;
}

struct RowsCase {
    const char* name;
    PanelChildSizes sizes;
    int first_width, first_height, second_width, second_height;
};

TEST(DrawingPanelLayout, RowSizes)
{
    // The pickers sum to 100+394+214+64+50 = 822 plus four margins and are as high as the tallest,
    // 40; the buttons sum to 300 plus three margins, 32 high. Hiding the 214 picker drops both it
    // and a margin, but hiding the 110 button keeps all three margins, and with every picker
    // hidden the first row is empty.
    const RowsCase cases[] = {
        {"all shown", typical(), 822 + 4 * m, 40, 300 + 3 * m, 32},
        {"symbol bar hidden", hiding(typical(), 2), 608 + 3 * m, 40, 300 + 3 * m, 32},
        {"a hidden button keeps its margin", hiding(typical(), 7), 822 + 4 * m, 40, 190 + 3 * m, 28},
        {"all pickers hidden", hiding(hiding(hiding(hiding(hiding(typical(), 0), 1), 2), 3), 4), 0, 0,
         300 + 3 * m, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelRows rows = drawing_panel_rows(c.sizes, m);
        EXPECT_EQ(rows.first_width, c.first_width);
        EXPECT_EQ(rows.first_height, c.first_height);
        EXPECT_EQ(rows.second_width, c.second_width);
        EXPECT_EQ(rows.second_height, c.second_height);
    }
}

TEST(DrawingPanelLayout, WidthsAndHeightForWidth)
{
    const PanelRows rows = drawing_panel_rows(typical(), m);
    // The minimum is the wider row, 822 + 4 * 8 = 854; the natural width puts both rows side by
    // side with a margin between them.
    EXPECT_EQ(drawing_panel_minimum_width(rows), 854);
    const int natural = m + 854 + 324;
    EXPECT_EQ(drawing_panel_natural_width(rows), natural);
    const struct {
        int width, height;
    } cases[] = {{854, 40 + m + 32}, {natural - 1, 40 + m + 32}, {natural, 40}, {natural + 500, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(drawing_panel_height_for_width(rows, c.width), c.height) << c.width;
    // The buttons' row decides the minimum when it is the wider one.
    PanelChildSizes narrow = typical();
    for (int i = 0; i < drawing_panel_picker_count; i++)
        narrow[i].width = 20;
    // Five 20-wide pickers take 100 + 32 = 132, so the buttons' 300 + 24 = 324 becomes the
    // minimum.
    EXPECT_EQ(drawing_panel_minimum_width(drawing_panel_rows(narrow, m)), 324);
}

TEST(DrawingPanelLayout, ButtonsContinueTheRowOrStartASecondOne)
{
    const PanelChildSizes sizes = hiding(typical(), 2);
    const int natural = drawing_panel_natural_width(drawing_panel_rows(sizes, m));
    struct Case {
        int width;
        int undo_x, undo_y;
    };
    // Without the symbol bar the pickers take 608 + 24 = 632, so at the natural width undo starts
    // at 10 + 632 + 8 = 650; one pixel less moves it to x 10, under the 40-high first row.
    const Case cases[] = {{natural, 10 + 632 + m, 20}, {natural - 1, 10, 20 + 40 + m}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const PanelPlaces places = drawing_panel_place(sizes, m, 10, 20, c.width);
        EXPECT_EQ(places[0].x, 10);
        EXPECT_EQ(places[1].x, 10 + 100 + m);
        EXPECT_FALSE(places[2].placed);
        // The hidden picker takes no margin, so picker 3 follows picker 1 at 10 + 100 + 394 + 2 *
        // m.
        EXPECT_EQ(places[3].x, 10 + 494 + 2 * m);
        EXPECT_EQ(places[4].height, 40);
        EXPECT_EQ(places[0].y, 20);
        EXPECT_EQ(places[5].x, c.undo_x);
        EXPECT_EQ(places[5].y, c.undo_y);
        EXPECT_EQ(places[6].x, c.undo_x + 60 + m);
        // The last button starts after 60 + 60 + 110 and three margins from undo.
        EXPECT_EQ(places[8].x, c.undo_x + 230 + 3 * m);
        EXPECT_EQ(places[8].y, c.undo_y);
        EXPECT_EQ(places[8].width, 70);
    }
    // A hidden button is placed with no size and still takes its margin.
    const PanelPlaces places = drawing_panel_place(hiding(typical(), 6), m, 0, 0, 100);
    // A width of 100 forces two rows, and the hidden button still takes its margin in the second.
    EXPECT_TRUE(places[6].placed);
    EXPECT_EQ(places[6].width, 0);
    EXPECT_EQ(places[7].x, places[6].x + m);
}

TEST(ToolBarGeometry, PressPicksTheCellAlongTheBar)
{
    // By these cases cell 0 spans -27 to 31 and the last cell, 12, spans 362 to 391; anything
    // beyond those ends gives -1.
    const struct {
        int along, tool;
    } cases[] = {{0, 0}, {1, 0}, {31, 0}, {32, 1}, {361, 11}, {362, 12}, {391, 12}, {392, -1}, {393, -1}, {-28, -1},
                 {-27, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(tool_bar_tool_at(c.along), c.tool) << c.along;
}

}  // namespace
