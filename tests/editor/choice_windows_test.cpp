// The two windows that choose one of a few settings with radio buttons:
// "Mark ID style" and "View text size method".

#include "editor/mark_id_style_gui.h"
#include "editor/text_size_gui.h"

#include "config_window_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::act_on_window;
using kvtest::click;

// The labels of the active radio buttons under `root`.
std::vector<std::string> active_radio_labels(GtkWidget* root)
{
    // Only buttons whose toggle state is active add a label, so comparing with a one-element
    // vector checks that exactly one radio button is chosen.
    std::vector<std::string> labels;
    for (GtkWidget* button : kvtest::find_all(root, [](GtkWidget* w) { return GTK_IS_RADIO_BUTTON(w); })) {
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
            labels.emplace_back(gtk_button_get_label(GTK_BUTTON(button)));
    }
    return labels;
}

// Activating a radio button through its toggle state deactivates the others in its group.
// ASSERT_NE returns from this helper only, so the caller goes on after a missing label.
void choose(GtkWidget* window, const char* label)
{
    GtkWidget* button = kvtest::button_labelled(window, label);
    ASSERT_NE(button, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
}

class ChoiceWindowTest : public kvtest::ConfigWindowTest {
protected:
    // Runs the window, checks its title and chosen button, chooses
    // `choice` and presses `button`.
    int run(int (*window_run)(EditorSession*), const char* title, const char* shown, const char* choice,
            const char* button)
    {
        // The actions are queued for when the main loop is idle, so they run inside window_run's
        // loop on the window it has put on the stack; they must be queued before window_run is
        // called.
        act_on_window(stack, [=](GtkWidget* window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), title);
            EXPECT_EQ(active_radio_labels(window), std::vector<std::string>{shown});
            choose(window, choice);
            click(window, button);
        });
        // The parts are taken before the run, so changed_ names exactly the stored parts that the
        // window altered.
        auto before = kvtest::object_file_parts(object_file());
        int result = window_run(session());
        changed_ = kvtest::changed_parts(before, kvtest::object_file_parts(object_file()));
        // The window must be off the stack again by the time window_run returns.
        EXPECT_EQ(depth(), 0);
        EXPECT_EQ(session()->is_modified, 0);  // the caller sets it
        return result;
    }

    std::vector<std::string> changed_;
};

// One case of a choice window: the stored value before the run, the label expected to be active,
// the label to choose, the button to press, the expected return value and the stored value after;
// the text size cases use `style` for font_size_by_height.
struct StyleCase {
    int style;
    const char* shown;
    const char* choice;
    const char* button;
    int result;
    int style_after;
};

TEST_F(ChoiceWindowTest, MarkIdStyleOkStoresTheChosenStyleAndCancelKeepsIt)
{
    // OK stores the chosen style, so 0 becomes 1, 1 becomes 2 and 2 becomes 0, returning 1; Cancel
    // returns 0 and keeps style 2.
    const StyleCase cases[] = {
        {0, "A, B, C... AA, AB...", "M1, M2, M3... M10, M11...", "OK", 1, 1},
        {1, "M1, M2, M3... M10, M11...", "#1, #2, #3... #10, #11...", "OK", 1, 2},
        {2, "#1, #2, #3... #10, #11...", "A, B, C... AA, AB...", "OK", 1, 0},
        {2, "#1, #2, #3... #10, #11...", "A, B, C... AA, AB...", "Cancel", 0, 2},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + c.button);
        object_file()->mark_id_style = c.style;
        EXPECT_EQ(run(run_mark_id_style_dialog, "Mark ID style", c.shown, c.choice, c.button), c.result);
        EXPECT_EQ(object_file()->mark_id_style, c.style_after);
        // Only the "style" part may change, and only when the stored value does.
        EXPECT_EQ(changed_, c.style_after == c.style ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"style"});
    }
}

TEST_F(ChoiceWindowTest, TextSizeOkStoresTheChosenMethodAndCancelKeepsIt)
{
    // Value 0 shows "New method" and 1 "Old method"; choosing the method already shown and
    // pressing OK still returns 1 but changes no part.
    const StyleCase cases[] = {
        {0, "New method", "Old method", "OK", 1, 1},
        {1, "Old method", "New method", "OK", 1, 0},
        {1, "Old method", "Old method", "OK", 1, 1},
        {0, "New method", "Old method", "Cancel", 0, 0},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + c.button);
        object_file()->font_size_by_height = c.style;
        EXPECT_EQ(run(run_view_text_size_dialog, "View text size method", c.shown, c.choice, c.button), c.result);
        EXPECT_EQ(object_file()->font_size_by_height, c.style_after);
        EXPECT_EQ(changed_, c.style_after == c.style ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"by height"});
    }
}

}  // namespace
