/*
 * Checks two widget builders: gui_attach_hscale must place a visible horizontal scale in the table
 * cell given, with its adjustment, value display and width request taken from the arguments, and
 * gui_pack_menu_button must pack a small spacer followed by an alignment that holds an unstretched
 * icon-only button. Each test builds its own container, so nothing is shared between cases.
 */
#include "editor/editor_gui_builders.h"
#include "gui/gui.h"
#include "gui/icon_button.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EditorGuiBuildersTest : public kvtest::GtkTest {};

// Arguments for gui_attach_hscale with the value it should end up holding.
struct ScaleCase {
    double minimum, maximum, step, value, page;
    int show_value, width;
    double expected_value;  // clamped to the range
};

TEST_F(EditorGuiBuildersTest, ScaleTakesItsRangeIncrementsAndValueDisplay)
{
    // The third case gives 50 for a range of 1 to 10, so the adjustment holds 10; the others lie
    // inside their ranges and keep their values.
    const ScaleCase cases[] = {
        {0, 100, 1, 40, 10, 1, 200, 40},
        {-5, 5, 0.5, 2.5, 2, 0, 120, 2.5},
        {1, 10, 1, 50, 5, 0, 80, 10},
    };
    for (const auto& c : cases) {
        // Widths differ between cases, so the width names the failing case.
        SCOPED_TRACE(c.width);
        GtkWidget* table = keep(gtk_table_new(2, 2, FALSE));
        GtkWidget* scale =
            gui_attach_hscale(table, 1, 2, 0, 1, c.minimum, c.maximum, c.step, c.value, c.page, c.show_value, c.width);
        EXPECT_EQ(gtk_widget_get_parent(scale), table);
        EXPECT_TRUE(gtk_widget_get_visible(scale));
        EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(scale)), GTK_ORIENTATION_HORIZONTAL);
        GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(scale));
        EXPECT_EQ(gtk_adjustment_get_lower(adjustment), c.minimum);
        EXPECT_EQ(gtk_adjustment_get_upper(adjustment), c.maximum);
        EXPECT_EQ(gtk_adjustment_get_value(adjustment), c.expected_value);
        EXPECT_EQ(gtk_adjustment_get_step_increment(adjustment), c.step);
        EXPECT_EQ(gtk_adjustment_get_page_increment(adjustment), c.page);
        EXPECT_EQ(gtk_scale_get_draw_value(GTK_SCALE(scale)), c.show_value);
        // The value's position is only checked when the value is drawn.
        if (c.show_value) {
            EXPECT_EQ(gtk_scale_get_value_pos(GTK_SCALE(scale)), GTK_POS_LEFT);
        }
        int width, height;
        gtk_widget_get_size_request(scale, &width, &height);
        EXPECT_EQ(width, c.width);
        // Only the width is requested; -1 leaves the height to the widget.
        EXPECT_EQ(height, -1);
        guint left, top;
        // Every case attaches at columns 1 to 2 and rows 0 to 1, so left-attach 1 and top-attach 0
        // are expected.
        gtk_container_child_get(GTK_CONTAINER(table), scale, "left-attach", &left, "top-attach", &top, nullptr);
        EXPECT_EQ(left, 1u);
        EXPECT_EQ(top, 0u);
    }
}

TEST_F(EditorGuiBuildersTest, MenuButtonFollowsASmallSpaceAndIsNotStretched)
{
    GtkWidget* box = keep(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
    GtkWidget* button = gui_pack_menu_button(box, "More");
    GList* packed = gtk_container_get_children(GTK_CONTAINER(box));
    // The button is not packed directly: the box holds a spacer first and then the alignment
    // around the button.
    ASSERT_EQ(g_list_length(packed), 2u);
    int width, height;
    gtk_widget_get_size_request(GTK_WIDGET(packed->data), &width, &height);
    // The spacer's width is five pixels less than the default margin, and its height is 3.
    EXPECT_EQ(width, kv_gui_get_default_margin() - 5);
    EXPECT_EQ(height, 3);
    GtkWidget* alignment = GTK_WIDGET(packed->next->data);
    g_list_free(packed);
    ASSERT_TRUE(GTK_IS_ALIGNMENT(alignment));
    EXPECT_EQ(gtk_widget_get_parent(button), alignment);
    float x_scale, y_scale;
    g_object_get(alignment, "xscale", &x_scale, "yscale", &y_scale, nullptr);
    // Zero scales keep the button at its natural size inside the alignment rather than stretched
    // over the space given.
    EXPECT_EQ(x_scale, 0.0f);
    EXPECT_EQ(y_scale, 0.0f);
    EXPECT_EQ(gtk_button_get_relief(GTK_BUTTON(button)), GTK_RELIEF_NONE);
    char* tooltip = gtk_widget_get_tooltip_text(button);
    EXPECT_STREQ(tooltip, "More");
    g_free(tooltip);
    // The text is shown only as a tooltip; the button carries no label.
    EXPECT_TRUE(kvtest::label_texts(button).empty());
    EXPECT_TRUE(KV_IS_ICON_BUTTON(button));
}

}  // namespace
