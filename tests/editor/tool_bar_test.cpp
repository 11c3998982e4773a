/*
 * Tests the tool bar, its icons, the drawing panel that holds it and the tool picker around it.
 * The horizontal bar is 394 pixels long with 13 cells of 30 pixels starting 2 pixels in; a press
 * reports its cell's index through the picked signal without marking it, and only setting the
 * active tool marks the cell. Icon drawing is probed on image surfaces in unit coordinates. The
 * drawing panel starts with every choice at -1, keeps its children internal, hides the option bars
 * when no tool is active and moves the undo and redo buttons to a second row when narrow.
 */
#include "bar_test_fixture.h"
#include "editor/drawing_panel.h"
#include "editor/symbol_bar.h"
#include "editor/tool_bar.h"
#include "editor/tool_icons.h"
#include "editor/tool_picker.h"
#include "foundation/gfx_cairo.h"
#include "gui/gui.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using editortest::marked;
using editortest::outline;
using editortest::white;

class ToolBarTest : public editortest::BarWidgetTest {};

TEST_F(ToolBarTest, PressReportsTheToolAndTheSetterMarksItsCell)
{
    struct Case {
        int vertical;
        double along;
        guint button;
        int expected;
        int probe_along;  // the cell's first pixel row or column
    };
    // Cells sit at 2 + 30 n along the bar: 100.9 gives (100.9 - 2) / 30 = 3.3, cell 3 starting at
    // 92; 391 gives cell 12 at 362; 200 on the vertical bar gives cell 6 at 182. Buttons 1 to 3
    // all pick.
    const Case cases[] = {{0, 0.5, 1, 0, 2}, {0, 100.9, 3, 3, 92}, {0, 391, 2, 12, 362}, {1, 200, 1, 6, 182}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.along);
        picked.clear();
        GtkWidget* bar = show(tool_bar_new(&session, c.vertical));
        // Across 17 is the middle of the 34-pixel bar.
        const double across = 17;
        press(bar, c.vertical ? across : c.along, c.vertical ? c.along : across, c.button);
        EXPECT_EQ(picked, std::vector<int>{c.expected});
        const int px = c.vertical ? 2 : c.probe_along, py = c.vertical ? c.probe_along : 2;
        // A pressed cell stays white until the setter marks it.
        EXPECT_EQ(pixel(bar, px, py), white);
        tool_bar_set_active_tool(EDITOR_TOOL_BAR(bar), c.expected);
        EXPECT_EQ(pixel(bar, px, py), marked);
        // The outline along the bar's edge is drawn whatever tool is active.
        EXPECT_EQ(pixel(bar, c.vertical ? 1 : 10, c.vertical ? 10 : 1), outline);
    }
}

TEST_F(ToolBarTest, PressesPastTheLastCellReportNothing)
{
    GtkWidget* bar = show(tool_bar_new(&session, 0));
    // 392 is 2 + 13 × 30, just past the end of cell 12, so neither press picks.
    press(bar, 392, 10);
    press(bar, 393, 10);
    EXPECT_TRUE(picked.empty());
}

TEST_F(ToolBarTest, PreferredSizes)
{
    // Length 2 + 13 × 30 + 2 = 394 and thickness 34, swapped for the vertical bar.
    expect_size(keep(tool_bar_new(&session, 0)), 394, 34);
    expect_size(keep(tool_bar_new(&session, 1)), 34, 394);
}

// Icons drawn 100 pixels wide on a grey ground, probed where their fixed
// colours must show.
TEST(ToolIcons, FixedColoursShowInsideTheShapes)
{
    // Entries expecting 0x808080 check that the grey ground still shows at that spot.
    const struct {
        int tool;
        int x, y;
        guint32 colour;
    } cases[] = {
        {1, 10, 50, 0x000000},  {3, 50, 30, 0xCAC4AC}, {4, 20, 50, 0xE5DEC3}, {5, 50, 50, 0xE5DEC3},
        {6, 50, 50, 0xE5DEC3},  {6, 2, 2, 0x808080},   {7, 50, 50, 0xE5DEC3}, {7, 5, 5, 0x808080},
        {8, 30, 80, 0xFFFF40},  {8, 50, 77, 0x000000}, {9, 50, 60, 0x000000}, {9, 20, 60, 0x808080},
        {10, 45, 40, 0xFFFFFF}, {11, 50, 45, 0xCAC4AC}, {11, 30, 75, 0xE5DEC3}, {11, 85, 47, 0xA6A18D},
        {12, 32, 45, 0xCAC4AC}, {0, 62, 46, 0xFF9E00},
    };
    for (const auto& c : cases) {
        kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100));
        kv::CairoPtr cr(cairo_create(surface.get()));
        cairo_set_source_rgb(cr.get(), 0.5, 0.5, 0.5);
        cairo_paint(cr.get());
        // Icons are drawn in unit coordinates, so scaling by 100 fills the surface.
        cairo_scale(cr.get(), 100, 100);
        draw_tool_icon(cr.get(), c.tool);
        // The context is dropped and the surface flushed before its bytes are read.
        cr.reset();
        cairo_surface_flush(surface.get());
        const unsigned char* row =
            cairo_image_surface_get_data(surface.get()) + c.y * cairo_image_surface_get_stride(surface.get());
        // RGB24 keeps each pixel in a 32-bit word whose top byte is unused, so the mask leaves
        // only the colour.
        const guint32 got = reinterpret_cast<const guint32*>(row)[c.x] & 0xFFFFFF;
        EXPECT_EQ(got, c.colour) << c.tool << " at " << c.x << "," << c.y << std::hex
                                                             << " got " << got;
    }
}

TEST(ToolIcons, IndicesOutsideTheBarDrawNothing)
{
    // Cells run 0 to 12, so these indices lie outside the bar.
    for (int tool : {-1, 13, 14}) {
        kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 24));
        kv::CairoPtr cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), 24, 24);
        draw_tool_icon(cr.get(), tool);
        cr.reset();
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int bytes = 24 * cairo_image_surface_get_stride(surface.get());
        // A new cairo image surface starts all zero, so every byte must still be zero.
        EXPECT_EQ(std::count(data, data + bytes, 0), bytes) << tool;
    }
}

class DrawingPanelTest : public editortest::BarWidgetTest {
protected:
    // Shown in a window that gives the panel `width`, or its minimum
    // width when `width` is 0.
    DrawingPanel* make_panel(int width = 1600)
    {
        GtkWidget* window = new_window();
        GtkWidget* widget = drawing_panel_new(&session, GTK_WINDOW(window), nullptr);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_pack_start(GTK_BOX(box), widget, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(window), box);
        gtk_window_set_default_size(GTK_WINDOW(window), 1600, 200);
        gtk_widget_show_all(window);
        // The window first gives the panel 1600 pixels; for width 0 it is then shrunk to the
        // panel's preferred minimum.
        EXPECT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_allocated_width(widget) == 1600; }));
        if (width == 0) {
            gtk_widget_get_preferred_width(widget, &width, nullptr);
            gtk_window_resize(GTK_WINDOW(window), width, 200);
            EXPECT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_allocated_width(widget) == width; }))
                << gtk_widget_get_allocated_width(widget) << " for " << width;
        }
        return EDITOR_DRAWING_PANEL(widget);
    }

    static GtkAllocation allocation_of(GtkWidget* widget)
    {
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        return allocation;
    }
};

TEST_F(DrawingPanelTest, StartsWithNothingChosenAndStoresWhatIsSet)
{
    GtkWidget* window = new_window();
    DrawingPanel* panel = EDITOR_DRAWING_PANEL(keep(drawing_panel_new(&session, GTK_WINDOW(window), nullptr)));
    // -1 stands for nothing chosen in every getter.
    EXPECT_EQ(drawing_panel_get_active_color(panel), -1);
    EXPECT_EQ(drawing_panel_get_active_tool(panel), -1);
    EXPECT_EQ(drawing_panel_get_active_symbol(panel), -1);
    EXPECT_EQ(drawing_panel_get_active_line_type(panel), -1);
    EXPECT_EQ(drawing_panel_get_active_pattern_nr(panel), -1);
    EXPECT_EQ(drawing_panel_get_active_pattern_level(panel), -1);
    EXPECT_EQ(drawing_panel_get_selected_remarks(panel), nullptr);
    EXPECT_EQ(drawing_panel_get_selected_text(panel), nullptr);
    drawing_panel_set_active_color(panel, 0x7F0000);
    drawing_panel_set_active_tool(panel, 5);
    drawing_panel_set_active_symbol(panel, 3);
    drawing_panel_set_active_line_type(panel, 1);
    // A pattern is set as number and level together.
    drawing_panel_set_active_pattern(panel, 4, 2);
    EXPECT_EQ(drawing_panel_get_active_color(panel), 0x7F0000);
    EXPECT_EQ(drawing_panel_get_active_tool(panel), 5);
    EXPECT_EQ(drawing_panel_get_active_symbol(panel), 3);
    EXPECT_EQ(drawing_panel_get_active_line_type(panel), 1);
    EXPECT_EQ(drawing_panel_get_active_pattern_nr(panel), 4);
    EXPECT_EQ(drawing_panel_get_active_pattern_level(panel), 2);
}

TEST_F(DrawingPanelTest, ChildrenAreInternal)
{
    GtkWidget* window = new_window();
    GtkWidget* panel = keep(drawing_panel_new(&session, GTK_WINDOW(window), nullptr));
    const DrawingPanelChildren* children = drawing_panel_get_children(EDITOR_DRAWING_PANEL(panel));
    std::vector<GtkWidget*> visited;
    auto visit = +[](GtkWidget* child, gpointer data) {
        static_cast<std::vector<GtkWidget*>*>(data)->push_back(child);
    };
    // foreach skips internal children, so it must visit none; forall must visit all nine in layout
    // order.
    gtk_container_foreach(GTK_CONTAINER(panel), visit, &visited);
    EXPECT_TRUE(visited.empty());
    gtk_container_forall(GTK_CONTAINER(panel), visit, &visited);
    const std::vector<GtkWidget*> expected = {
        children->color_picker, children->tool_picker,  children->symbol_bar,
        children->line_type_bar, children->pattern_picker, children->undo_button,
        children->redo_button,   children->finish_button,  children->cancel_button,
    };
    EXPECT_EQ(visited, expected);
    EXPECT_TRUE(EDITOR_IS_TOOL_PICKER(children->tool_picker));
    EXPECT_TRUE(EDITOR_IS_SYMBOL_BAR(children->symbol_bar));
    for (GtkWidget* child : visited)
        EXPECT_TRUE(gtk_widget_get_visible(child));
    EXPECT_EQ(kvtest::label_texts(children->finish_button), std::vector<std::string>{"Finish mark"});
}

TEST_F(DrawingPanelTest, NoToolHidesTheToolBarsAndMarksNoCell)
{
    DrawingPanel* panel = make_panel();
    const DrawingPanelChildren* children = drawing_panel_get_children(panel);
    drawing_panel_set_active_tool(panel, 0);
    GtkWidget* bar = gtk_bin_get_child(GTK_BIN(children->tool_picker));
    // Tool 0 marks cell 0, whose first pixel is at (2, 2).
    EXPECT_EQ(pixel(bar, 2, 2), marked);
    drawing_panel_set_active_tool(panel, -1);
    EXPECT_EQ(pixel(bar, 2, 2), white);
    EXPECT_FALSE(gtk_widget_get_visible(children->symbol_bar));
    EXPECT_FALSE(gtk_widget_get_visible(children->line_type_bar));
    EXPECT_FALSE(gtk_widget_get_visible(children->pattern_picker));
    // The colour picker stays shown when no tool is active.
    EXPECT_TRUE(gtk_widget_get_visible(children->color_picker));
}

TEST_F(DrawingPanelTest, NarrowPanelPutsTheButtonsOnASecondRow)
{
    const int m = kv_gui_get_default_margin();
    // 1600 leaves room for one row; 0 means the panel's minimum width.
    for (int width : {1600, 0}) {
        SCOPED_TRACE(width);
        DrawingPanel* panel = make_panel(width);
        const DrawingPanelChildren* children = drawing_panel_get_children(panel);
        const GtkAllocation whole = allocation_of(GTK_WIDGET(panel));
        const GtkAllocation colour = allocation_of(children->color_picker);
        const GtkAllocation tools = allocation_of(children->tool_picker);
        const GtkAllocation pattern = allocation_of(children->pattern_picker);
        const GtkAllocation undo = allocation_of(children->undo_button);
        const GtkAllocation redo = allocation_of(children->redo_button);
        EXPECT_EQ(colour.x, whole.x);
        EXPECT_EQ(tools.x, colour.x + colour.width + m);
        // The tool picker takes the bar's full preferred length.
        EXPECT_EQ(tools.width, 394);
        EXPECT_EQ(redo.x, undo.x + undo.width + m);
        EXPECT_EQ(redo.y, undo.y);
        if (width == 1600) {
            EXPECT_EQ(undo.x, pattern.x + pattern.width + m);
            EXPECT_EQ(undo.y, whole.y);
        } else {
            // When narrow, undo starts a second row at the left edge below the tools, and that row
            // ends the panel.
            EXPECT_EQ(undo.x, whole.x);
            EXPECT_GT(undo.y, whole.y + tools.height);
            EXPECT_EQ(whole.height, undo.y - whole.y + undo.height);
        }
    }
}

TEST_F(DrawingPanelTest, ToolPickerPassesPicksOnWithoutMarkingThem)
{
    GtkWidget* window = new_window();
    GtkWidget* picker = tool_picker_new(&session, nullptr);
    gtk_container_add(GTK_CONTAINER(window), picker);
    record_picked(picker);
    gtk_widget_show_all(window);
    GtkWidget* bar = gtk_bin_get_child(GTK_BIN(picker));
    kvtest::wait_until([&] { return gtk_widget_get_mapped(bar); });
    // 40 falls in cell 1, which starts at 2 + 30 = 32.
    press(bar, 40, 10);
    EXPECT_EQ(picked, std::vector<int>{1});
    // The picker passes the pick on but leaves the cell unmarked until the tool is set.
    EXPECT_EQ(pixel(bar, 32, 2), white);
    tool_picker_set_active_tool(EDITOR_TOOL_PICKER(picker), 1);
    EXPECT_EQ(pixel(bar, 32, 2), marked);
}

}  // namespace
