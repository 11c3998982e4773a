/*
 * Drives the Editor's bars, buttons and pickers in real windows through the BarWidgetTest fixture,
 * pressing with synthetic events and reading drawn pixels. A press on a bar emits "picked" with
 * the value under it but marks nothing; marking comes from the bar's setter. A picker opens a
 * drop-down panel holding a bar, passes its choice on as its own "picked" and closes the panel.
 * Other tests cover presses outside cells, preferred sizes, the none choice and pattern button
 * drawing errors.
 */
#include "bar_test_fixture.h"
#include "editor/bar_geometry.h"
#include "editor/color_bar.h"
#include "editor/color_button.h"
#include "editor/color_picker.h"
#include "editor/line_type_bar.h"
#include "editor/pattern_bar.h"
#include "editor/pattern_button.h"
#include "editor/pattern_picker.h"
#include "editor/symbol_bar.h"
#include "foundation/gfx_cairo.h"
#include "gui/dropdown_panel.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using editortest::marked;
using editortest::outline;
using editortest::white;

class BarsTest : public editortest::BarWidgetTest {};

// One press per bar: what it reports, and a pixel of the cell it pressed
// that shows whether the cell is marked.
struct PressCase {
    const char* name;
    std::function<GtkWidget*(EditorSession*)> make;
    double x, y;
    guint button;
    int expected;
    int probe_x, probe_y;
    // The probe's colour after the setter: the marked grey for most bars, black for the colour
    // bar.
    guint32 probe_marked;
    std::function<void(GtkWidget*, int)> set_active;
};

TEST_F(BarsTest, PressReportsTheCellAndLeavesMarkingToTheSetter)
{
    // Fractional presses truncate into a cell: (7.9, 33.5) is swatch 9, so the colour bar reports
    // palette entry 9. Line type and pattern use buttons 3 and 2, and the vertical symbol bar
    // reads along y, so (30, 100.7) gives symbol 3.
    const PressCase cases[] = {
        {"colour", [](EditorSession*) { return color_bar_new(); }, 7.9, 33.5, 1, 0x7F0000, 5, 31, 0x000000,
         [](GtkWidget* w, int v) { color_bar_set_active_color(EDITOR_COLOR_BAR(w), v); }},
        {"line type", [](EditorSession* s) { return line_type_bar_new(s, 0); }, 40, 10, 3, 1, 33, 3, marked,
         [](GtkWidget* w, int v) { line_type_bar_set_active_line_type(EDITOR_LINE_TYPE_BAR(w), v); }},
        {"symbol", [](EditorSession*) { return symbol_bar_new(0); }, 100.7, 30, 1, 3, 93, 3, marked,
         [](GtkWidget* w, int v) { symbol_bar_set_active_symbol(EDITOR_SYMBOL_BAR(w), v); }},
        {"vertical symbol", [](EditorSession*) { return symbol_bar_new(1); }, 30, 100.7, 1, 3, 30, 93, marked,
         [](GtkWidget* w, int v) { symbol_bar_set_active_symbol(EDITOR_SYMBOL_BAR(w), v); }},
        {"pattern", [](EditorSession* s) { return pattern_bar_new(s); }, 783, 134, 2, 46, 782, 197, marked,
         [](GtkWidget* w, int v) {
             // The setter takes number and level apart, so the code is split first.
             pattern_bar_set_active_pattern(EDITOR_PATTERN_BAR(w), pattern_code_number(v), pattern_code_level(v));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picked.clear();
        GtkWidget* bar = show(c.make(&session));
        EXPECT_EQ(pixel(bar, 1, 10), outline);
        press(bar, c.x, c.y, c.button);
        EXPECT_EQ(picked, std::vector<int>{c.expected});
        // Still white: the press alone left the cell unmarked.
        EXPECT_EQ(pixel(bar, c.probe_x, c.probe_y), white);
        c.set_active(bar, c.expected);
        EXPECT_EQ(pixel(bar, c.probe_x, c.probe_y), c.probe_marked);
    }
}

// (29, 10) is in the gap after the first swatch, x 785 and y 200 are in the pattern bar's frame,
// and 213 is past the seventh symbol.
TEST_F(BarsTest, PressesOutsideTheCellsReportNothing)
{
    GtkWidget* colour = show(color_bar_new());
    press(colour, 29, 10);
    GtkWidget* pattern = show(pattern_bar_new(&session));
    press(pattern, 785, 50);
    press(pattern, 50, 200);
    GtkWidget* symbols = show(symbol_bar_new(0));
    press(symbols, 213, 10);
    EXPECT_TRUE(picked.empty());
}

TEST_F(BarsTest, NoneChoiceLengthensTheLineTypeBar)
{
    GtkWidget* bar = show(line_type_bar_new(&session, 0));
    expect_size(bar, 64, 34);
    // Reports 1; once the none choice is on, x 40 reports 0 and x 10 reports 2, the none value.
    press(bar, 40, 10);
    line_type_bar_set_has_line_type_none_choice(EDITOR_LINE_TYPE_BAR(bar), 1);
    expect_size(bar, 94, 34);
    // The wider allocation may come later, and the presses below depend on it.
    EXPECT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_allocated_width(bar) == 94; }));
    press(bar, 40, 10);
    press(bar, 10, 10);
    EXPECT_EQ(picked, (std::vector<int>{1, 0, 2}));
    // The none cell stays empty when marked.
    line_type_bar_set_active_line_type(EDITOR_LINE_TYPE_BAR(bar), 2);
    EXPECT_EQ(pixel(bar, 17, 17), marked);
}

TEST_F(BarsTest, PreferredSizes)
{
    expect_size(keep(color_bar_new()), 242, 60);
    expect_size(keep(pattern_bar_new(&session)), 788, 203);
    expect_size(keep(symbol_bar_new(0)), 214, 34);
    expect_size(keep(symbol_bar_new(1)), 34, 214);
    // Made with 1, the line type bar is 34 × 64, the 64 × 34 bar turned on its side.
    expect_size(keep(line_type_bar_new(&session, 1)), 34, 64);
}

TEST_F(BarsTest, NoPatternMarksItsWholeColumn)
{
    GtkWidget* bar = show(pattern_bar_new(&session));
    // Number 0 marks all three rows of column 0, probed at y 5 + 65 × row; pattern 2 level 1 then
    // clears them and marks only (135, 70).
    pattern_bar_set_active_pattern(EDITOR_PATTERN_BAR(bar), 0, 1);
    for (int row = 0; row < 3; row++)
        EXPECT_EQ(pixel(bar, 5, 5 + 65 * row), marked) << row;
    EXPECT_EQ(pixel(bar, 70, 70), white);
    pattern_bar_set_active_pattern(EDITOR_PATTERN_BAR(bar), 2, 1);
    EXPECT_EQ(pixel(bar, 5, 70), white);
    EXPECT_EQ(pixel(bar, 135, 70), marked);
    EXPECT_EQ(pixel(bar, 135, 135), white);
}

TEST_F(BarsTest, ColourOutsideThePaletteMarksNoSwatchButShowsOnTheButton)
{
    GtkWidget* bar = show(color_bar_new());
    color_bar_set_active_color(EDITOR_COLOR_BAR(bar), 0x123456);
    for (int i = 0; i < palette_color_count; i++) {
        int x, y;
        color_bar_swatch_position(i, &x, &y);
        // Probes one pixel before each swatch's hit area, (5, 5) for swatch 0, which stays white
        // when unmarked.
        EXPECT_EQ(pixel(bar, 2 + x - 1, 2 + y - 1), white) << i;
    }
    GtkWidget* button = show(color_button_new(), false);
    color_button_set_active_color(EDITOR_COLOR_BUTTON(button), 0x123456);
    const int x = gtk_widget_get_allocated_width(button) / 2, y = gtk_widget_get_allocated_height(button) / 2;
    // The button fills its centre with the value itself.
    EXPECT_EQ(pixel(button, x, y), 0x123456u);
}

TEST_F(BarsTest, PatternButtonThatCannotMakeItsPatternReportsIt)
{
    kvtest::MessageSeam messages;
    GtkWidget* button = show(pattern_button_new(&session), false);
    pattern_button_set_active_pattern(EDITOR_PATTERN_BUTTON(button), 2, 0);
    draw(button);
    EXPECT_TRUE(messages.messages.empty());
    // Drawing with number 99 fails and reports one message on the session's window stack; rfind at
    // position 0 tests the prefix.
    pattern_button_set_active_pattern(EDITOR_PATTERN_BUTTON(button), 99, 0);
    draw(button);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].stack, stack);
    EXPECT_EQ(messages.messages[0].text.rfind("Error when drawing the pattern button.", 0), 0u);
}

// The open drop-down panel, or NULL.
GtkWidget* open_panel()
{
    // Returns the last visible drop-down panel among the toplevels; freeing the list leaves the
    // windows alive.
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next)
        if (KV_IS_DROPDOWN_PANEL(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
    g_list_free(toplevels);
    return found;
}

struct PickerCase {
    const char* name;
    std::function<GtkWidget*(EditorSession*, GtkWindow*)> make;
    double x, y;
    int expected;
};

TEST_F(BarsTest, PickerOpensItsBarAndPassesTheChoiceOn)
{
    // Colour (40, 10) hits swatch 1; pattern (70, 140) is column 1, row 2, code 1 << 2 | 2 = 6.
    const PickerCase cases[] = {
        {"colour", [](EditorSession* s, GtkWindow* p) { return color_picker_new(s, p); }, 40, 10, 0xFF7F00},
        {"pattern", [](EditorSession* s, GtkWindow* p) { return pattern_picker_new(s, p); }, 70, 140, 1 << 2 | 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picked.clear();
        GtkWidget* window = new_window();
        GtkWidget* picker = c.make(&session, GTK_WINDOW(window));
        gtk_container_add(GTK_CONTAINER(window), picker);
        record_picked(picker);
        gtk_widget_show_all(window);
        kvtest::wait_until([&] { return gtk_widget_get_mapped(picker); });
        GtkWidget* button = gtk_bin_get_child(GTK_BIN(picker));
        gtk_button_clicked(GTK_BUTTON(button));
        ASSERT_TRUE(kvtest::wait_until([] { return open_panel() != nullptr; }));
        GtkWidget* panel = open_panel();
        gtk_button_clicked(GTK_BUTTON(button));  // a second panel never opens
        GtkWidget* bar = gtk_bin_get_child(GTK_BIN(panel));
        ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(bar); }));
        press(bar, c.x, c.y);
        EXPECT_EQ(picked, std::vector<int>{c.expected});
        // The choice arrives as the picker's "picked", and the panel is already gone.
        EXPECT_EQ(open_panel(), nullptr);
    }
}

TEST_F(BarsTest, PickerMarksTheOpenedBarWithItsValue)
{
    GtkWidget* window = new_window();
    GtkWidget* picker = color_picker_new(&session, GTK_WINDOW(window));
    gtk_container_add(GTK_CONTAINER(window), picker);
    gtk_widget_show_all(window);
    kvtest::wait_until([&] { return gtk_widget_get_mapped(picker); });
    // 0xFF0000 is palette entry 0, so the opened bar marks swatch 0 and the probe at (5, 5) is
    // black, not white.
    color_picker_set_active_color(EDITOR_COLOR_PICKER(picker), 0xFF0000);
    gtk_button_clicked(GTK_BUTTON(gtk_bin_get_child(GTK_BIN(picker))));
    ASSERT_TRUE(kvtest::wait_until([] { return open_panel() != nullptr; }));
    GtkWidget* bar = gtk_bin_get_child(GTK_BIN(open_panel()));
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(bar); }));
    EXPECT_EQ(pixel(bar, 5, 5), 0x000000u);
    // Destroying the picker closes its panel.
    gtk_widget_destroy(picker);
    // Checked without waiting: the panel closes during the destroy itself.
    EXPECT_EQ(open_panel(), nullptr);
}

}  // namespace
