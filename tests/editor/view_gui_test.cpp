/*
 * Drives the view dialogs and the image picker widget through GTK in a running test session. The
 * fixture builds one report type that holds a report, a 300 by 200 photograph and a view of it
 * with a frame size of 4. It also makes that view's appearance, named Front in Finnish, and
 * registers all of it with the session's object file. Dialog tests queue a handler for the window
 * title with when_window_on_top, then call the configure function, whose return value and model
 * changes reflect the button the handler clicked. Picker tests build their own picker, map it,
 * draw it so clicks have a layout, then send presses at slot coordinates.
 */
#include "editor/view_gui.h"
#include "editor/image_gui_image_picker.h"

#include "foundation/dlist.h"
#include "foundation/gfx_cairo.h"
#include "foundation/image.h"
#include "gui/langstr_editor.h"
#include "image_gui_test_fixture.h"
#include "model/closeup.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "support/image_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ViewGuiTest : public kvtest::ImageGuiTest {
protected:
    // Builds the model each test starts from on top of the base set-up, which supplies session().
    // The view's frame size of 4 is what the framing dialog must show and keep.
    void SetUpGtk() override
    {
        ImageGuiTest::SetUpGtk();
        report_type = kv_report_type_new(nullptr);
        kv_object_file_add_report_type(session()->object_file, report_type);
        report = kv_report_new();
        kv_report_type_add_report(report_type, report);
        KvImage* image = kvtest::photograph(300, 200, 0x808080);
        kv_object_file_add_image(session()->object_file, image);
        view = kv_view_new();
        view->image = image;
        view->frame_size = 4;
        kv_report_type_add_view(report_type, view);
        appearance = kv_view_appearance_new(view);
        kv_langstr_set_translation(&appearance->name, "fi", "Front");
        kv_report_add_view_appearance(report, appearance);
    }

    // The scales from the top row down.
    static std::vector<GtkWidget*> scales(GtkWidget* window)
    {
        // Each scale's parent must be a container with a top-attach child property, such as a
        // GtkGrid. std::sort is not stable, so two scales on one row come back in no fixed order.
        std::vector<GtkWidget*> found = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_SCALE(w); });
        auto row = [](GtkWidget* scale) {
            guint top = 0;
            gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(scale)), scale, "top-attach", &top, nullptr);
            return top;
        };
        std::sort(found.begin(), found.end(), [&](GtkWidget* a, GtkWidget* b) { return row(a) < row(b); });
        return found;
    }

    // A picker of three columns and one row holding seven photographs, so
    // three rows, mapped in a window of its own.
    void show_picker_of_seven()
    {
        // Seven images in rows of three make rows of three, three and one. Three columns need an
        // area at least 490 wide, a margin of 10 plus three slots of 160, as the tests below
        // assume.
        picker_widget = image_gui_image_picker_new(3, 1);
        image_picker = IMAGE_GUI_IMAGE_PICKER(picker_widget);
        for (int i = 0; i < 7; ++i) {
            picker_images.emplace_back(kvtest::photograph(150, 150, 0x204060));
            // ASSERT_TRUE inside a void helper only returns from the helper, so callers wrap this
            // call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(kv_image_create_thumbnail(picker_images.back().get())) << kv_error_get();
            image_gui_image_picker_add_image(image_picker, picker_images.back().get(), 0);
        }
        picker_window = new_window();
        gtk_container_add(GTK_CONTAINER(picker_window), picker_widget);
        gtk_widget_show_all(picker_window);
        picker_area = find_first(picker_widget, GTK_TYPE_DRAWING_AREA);
        // Mapping must finish before tests read the area's allocated size or send it events.
        kvtest::wait_until([&] { return gtk_widget_get_mapped(picker_area); });
    }

    KvReportType* report_type = nullptr;
    KvReport* report = nullptr;
    KvView* view = nullptr;
    KvViewAppearance* appearance = nullptr;
    GtkWidget* picker_widget = nullptr;
    ImageGuiImagePicker* image_picker = nullptr;
    GtkWidget* picker_area = nullptr;
    GtkWidget* picker_window = nullptr;  // destroyed by the test before the images
    // kv::ImagePtr frees each photograph when the fixture ends, which is after the tests have
    // destroyed picker_window.
    std::vector<kv::ImagePtr> picker_images;
};

TEST_F(ViewGuiTest, FramingScalesSetTheSizesWhenAccepted)
{
    // Cancel runs first, so the zeros checked after it show that nothing was written. The accepted
    // pass then writes the new sizes.
    for (const bool accept : {false, true}) {
        when_window_on_top("View framing", [&](GtkWidget* window) {
            const std::vector<GtkWidget*> found = scales(window);
            ASSERT_EQ(found.size(), 3u);
            // The top scale ranges up to the image width, 300, and the second starts at the view's
            // frame size, 4.
            EXPECT_EQ(gtk_adjustment_get_upper(gtk_range_get_adjustment(GTK_RANGE(found[0]))), 300);
            EXPECT_EQ(gtk_range_get_value(GTK_RANGE(found[1])), 4);
            // Only the top and bottom scales move, which is why frame_size stays 4 in both passes.
            gtk_range_set_value(GTK_RANGE(found[0]), 12);
            gtk_range_set_value(GTK_RANGE(found[2]), 30);
            click(window, accept ? "OK" : "Cancel");
        });
        // 1 for OK, 0 for Cancel.
        EXPECT_EQ(view_gui_configure_framing(session(), report_type, report, appearance), accept ? 1 : 0);
        EXPECT_EQ(view->sides_size, accept ? 12 : 0);
        EXPECT_EQ(view->frame_size, 4);
        EXPECT_EQ(view->mount_size, accept ? 30 : 0);
    }
}

TEST_F(ViewGuiTest, ConfigureRefusesAnEmptyNameAndSetsTheRest)
{
    // One close-up makes the dialog offer the extra copy toggle used below.
    kv_view_appearance_add_closeup(appearance, kv_closeup_new());
    kvtest::MessageSeam messages;
    when_window_on_top("Configure view", [&](GtkWidget* window) {
        // Counts only plain buttons, leaving toggles out, and with this setup finds none labelled
        // Edit framing.
        EXPECT_EQ(kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_BUTTON(w) && !GTK_IS_TOGGLE_BUTTON(w) &&
                                                                        g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)),
                                                                                  "Edit framing") == 0; })
                      .size(),
                  0u);
        auto* editor = KV_LANGSTR_EDITOR(find_first(window, KV_TYPE_LANGSTR_EDITOR));
        // The entry of the row after rows_head; the checks below show its text becomes the fi
        // translation.
        GtkWidget* entry = editor->rows_head->next->text_widget;
        gtk_entry_set_text(GTK_ENTRY(entry), "");
        // OK with an empty name brings up the one message checked below and leaves the dialog open
        // for the second try.
        click(window, "OK");
        gtk_entry_set_text(GTK_ENTRY(entry), "Back");
        // Clearing Include name sets omit_name to 1, the reverse sense.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kvtest::button_labelled(window, "Include name")), FALSE);
        gtk_toggle_button_set_active(
            GTK_TOGGLE_BUTTON(kvtest::button_labelled(window, "Extra copy without the close-ups")), TRUE);
        click(window, "OK");
    });
    // The refused first OK does not end the dialog; the second OK gives 1 and marks the session
    // modified.
    EXPECT_EQ(view_gui_configure(session(), report_type, report, appearance, 0), 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The view must have a name.");
    EXPECT_STREQ(kv_langstr_get_string(appearance->name, "fi", 0), "Back");
    EXPECT_EQ(appearance->omit_name, 1);
    // No control for the legend was touched, so omit_legend keeps 0.
    EXPECT_EQ(appearance->omit_legend, 0);
    EXPECT_EQ(appearance->extra_copy_without_closeups, 1);
    EXPECT_EQ(appearance->view, view);
    EXPECT_EQ(session()->is_modified, 1);
}

TEST_F(ViewGuiTest, ConfigureWithoutCloseUpsHasNoExtraCopyAndCancelKeepsAll)
{
    when_window_on_top("Configure view", [&](GtkWidget* window) {
        // Here the framing button is present, and without close-ups no button of any kind carries
        // the extra copy label.
        EXPECT_NE(kvtest::button_labelled(window, "Edit framing"), nullptr);
        const std::vector<GtkWidget*> extra = kvtest::find_all(window, [](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)),
                                                 "Extra copy without the close-ups") == 0;
        });
        EXPECT_TRUE(extra.empty());
        auto* editor = KV_LANGSTR_EDITOR(find_first(window, KV_TYPE_LANGSTR_EDITOR));
        gtk_entry_set_text(GTK_ENTRY(editor->rows_head->next->text_widget), "Changed");
        click(window, "Cancel");
    });
    // Cancel returns 0 and leaves both the name and the session's modified flag as they were.
    EXPECT_EQ(view_gui_configure(session(), report_type, report, appearance, 1), 0);
    EXPECT_STREQ(kv_langstr_get_string(appearance->name, "fi", 0), "Front");
    EXPECT_EQ(session()->is_modified, 0);
}

// Handler for selection-changed: data points at an int counting the emissions.
void count_signal(gpointer, gpointer data)
{
    ++*static_cast<int*>(data);
}

TEST_F(ViewGuiTest, PickerClicksSelectSlotsAndClearBetweenThem)
{
    KvImage* first = view->image;
    // Both images need thumbnails before the picker takes them.
    ASSERT_TRUE(kv_image_create_thumbnail(first)) << kv_error_get();
    KvImage* second = kvtest::photograph(200, 200, 0x204060);
    kv_object_file_add_image(session()->object_file, second);
    ASSERT_TRUE(kv_image_create_thumbnail(second)) << kv_error_get();
    GtkWidget* widget = image_gui_image_picker_new(3, 1);
    auto* picker = IMAGE_GUI_IMAGE_PICKER(widget);
    int changes = 0;
    g_signal_connect(picker, "selection-changed", G_CALLBACK(count_signal), &changes);
    image_gui_image_picker_add_image(picker, first, 0);
    image_gui_image_picker_add_image(picker, second, 1);
    // The two adds together emit selection-changed once.
    EXPECT_EQ(changes, 1);
    GtkWidget* window = new_window();
    gtk_container_add(GTK_CONTAINER(window), widget);
    gtk_widget_show_all(window);
    GtkWidget* area = find_first(widget, GTK_TYPE_DRAWING_AREA);
    kvtest::wait_until([&] { return gtk_widget_get_mapped(area); });
    // 490 is the width three columns need, so both slots lie side by side on one row.
    kvtest::wait_until([&] { return gtk_widget_get_allocated_width(area) >= 490; });
    // Clicks hit the layout of the last drawing: draw at this size now.
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    kv::CairoPtr cr(cairo_create(surface.get()));
    gtk_widget_draw(area, cr.get());

    struct Step {
        double x;
        KvImage* selection;
        int changes;
    };
    // x 85 is the middle of the first slot and 245 the middle of the second, both at y 85, while
    // 165 falls in the gap between them. Clicking the selected slot again emits nothing, a click
    // in the gap clears the selection and counts as a change, and each new selection counts one
    // more.
    for (const Step step : {Step{85, first, 2}, Step{85, first, 2}, Step{165, nullptr, 3}, Step{245, second, 4}})
    {
        send_button(area, GDK_BUTTON_PRESS, step.x, 85);
        EXPECT_EQ(image_gui_image_picker_get_selection(picker), step.selection) << step.x;
        EXPECT_EQ(changes, step.changes) << step.x;
    }
    // Removing the selected image clears the selection and emits once. Removing an unselected
    // image emits nothing.
    image_gui_image_picker_remove_image(picker, second);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(image_gui_image_picker_get_selection(picker), nullptr);
    image_gui_image_picker_remove_image(picker, first);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(image_gui_image_picker_get_image_count(picker), 0);
}

TEST_F(ViewGuiTest, TheWheelScrollsTheGridByATenthOfAPage)
{
    ASSERT_NO_FATAL_FAILURE(show_picker_of_seven());
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    kv::CairoPtr cr(cairo_create(surface.get()));
    gtk_widget_draw(picker_area, cr.get());
    GtkAdjustment* adjustment =
        gtk_range_get_adjustment(GTK_RANGE(find_first(picker_widget, GTK_TYPE_SCROLLBAR)));
    // Three rows of 160 under a margin of 10, in an area one row high.
    const int height = gtk_widget_get_allocated_height(picker_area);
    ASSERT_LT(height, 490);
    // upper is 10 + 3 × 160 = 490, and the page is the visible height.
    EXPECT_EQ(gtk_adjustment_get_upper(adjustment), 490);
    EXPECT_EQ(gtk_adjustment_get_page_size(adjustment), height);

    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    // gdk_event_free drops a reference to the event's window, so one is taken here first.
    event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(picker_area)));
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    event->scroll.direction = GDK_SCROLL_DOWN;
    gtk_widget_event(picker_area, event);
    gdk_event_free(event);
    // One wheel step moves the offset by a tenth of the visible height, not by a row.
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(adjustment), height / 10.0);
    // The click lands on the row the offset brought up.
    send_button(picker_area, GDK_BUTTON_PRESS, 85, 10 + 160 - height / 10.0 + 5);
    // Traced: the press at view y 175 - height / 10 plus the offset height / 10 gives grid y 175,
    // 5 below the second row's top at 10 + 160. That row's first column holds picker_images[3].
    EXPECT_EQ(image_gui_image_picker_get_selection(image_picker), picker_images[3].get());
    gtk_widget_destroy(picker_window);  // before the images it borrows
}

TEST_F(ViewGuiTest, AGridThatFitsAfterARemovalIsDrawnFromTheTop)
{
    ASSERT_NO_FATAL_FAILURE(show_picker_of_seven());
    const int width = gtk_widget_get_allocated_width(picker_area);
    const int height = gtk_widget_get_allocated_height(picker_area);
    ASSERT_GE(width, 490);
    // At least 170 shows a whole first row under the margin. Less than 490 means the three rows
    // need scrolling.
    ASSERT_GE(height, 170);
    ASSERT_LT(height, 490);
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // The pixel in the middle of the first slot after drawing the grid.
    auto first_slot_pixel = [&] {
        kv::CairoPtr cr(cairo_create(surface.get()));
        gtk_widget_draw(picker_area, cr.get());
        cairo_surface_flush(surface.get());
        const unsigned char* row =
            cairo_image_surface_get_data(surface.get()) + 85 * cairo_image_surface_get_stride(surface.get());
        // CAIRO_FORMAT_RGB24 keeps each pixel in a 32-bit word whose top byte is unused, so the
        // mask keeps only the colour.
        return reinterpret_cast<const guint32*>(row)[85] & 0xFFFFFF;
    };
    const guint32 thumbnail = first_slot_pixel();
    // The first slot must not be white, or the later comparison would prove nothing.
    ASSERT_NE(thumbnail, 0xFFFFFFu);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(find_first(picker_widget, GTK_TYPE_SCROLLBAR)));
    gtk_adjustment_set_value(adjustment, 490 - height);  // the end of three rows
    // Redraws so the next click hits the scrolled layout.
    first_slot_pixel();
    send_button(picker_area, GDK_BUTTON_PRESS, 85, 85);
    // At the bottom offset the press lands in the last row, whose only image is picker_images[6].
    EXPECT_EQ(image_gui_image_picker_get_selection(image_picker), picker_images[6].get());

    // One row of three is left: it fits, so it shows from the top.
    for (int i = 3; i < 7; ++i)
        image_gui_image_picker_remove_image(image_picker, picker_images[i].get());
    // The four removals leave one row, 10 + 160 = 170 high, which fits the area. The offset
    // therefore returns to 0 and the first slot shows the first thumbnail again.
    EXPECT_EQ(first_slot_pixel(), thumbnail);
    EXPECT_EQ(gtk_adjustment_get_value(adjustment), 0);
    send_button(picker_area, GDK_BUTTON_PRESS, 85, 85);
    EXPECT_EQ(image_gui_image_picker_get_selection(image_picker), picker_images[0].get());
    gtk_widget_destroy(picker_window);  // before the images it borrows
}

}  // namespace
