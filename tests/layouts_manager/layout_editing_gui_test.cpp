/*
 * Exercises the layouts manager's length entry, logo placement picker and image display widgets on
 * their own, then drives the layout editing window through scripted runs. Each window test
 * schedules a script on idle that finds widgets by type or button label, edits them and clicks.
 * Meanwhile, message and file dialog seams record what would be shown and hand out answers queued
 * beforehand, in the order they are asked. After run_editing_window returns, the saved layout is
 * read back from disk, including the zip member holding the logo. The fixture gives every test
 * settings in a temporary folder with a single preferred language, and a components manager over
 * the window stack.
 */
#include "layouts_manager/layout_editing_gui.h"

#include "components/components_manager.h"
#include "foundation/gfx_image.h"
#include "foundation/image_test_helpers.h"
#include "foundation/settings.h"
#include "gui/generic_picker.h"
#include "gui/langstr_editor.h"
#include "gui/spacifying_entry.h"
#include "gui/string_picker.h"
#include "layout_files.h"
#include "layouts_manager/image_display.h"
#include "layouts_manager/length_entry.h"
#include "layouts_manager/logo_placement_picker.h"
#include "model/workspace.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::button_labelled;

// ---- Widgets ----

class LayoutWidgetsTest : public kvtest::GtkTest {};

// Reads the text of the unit picker's current option, for example "mm" after "12mm" is set.
std::string unit_of(LengthEntry* entry)
{
    auto* picker = KV_STRING_PICKER(length_entry_get_unit_picker(entry));
    return kvtest::take(kv_string_picker_get_option_at_index(picker, kv_string_picker_get_current_option_index(picker)));
}

// Returns the number entry's raw text, which may be empty or not a number.
std::string number_of(LengthEntry* entry)
{
    return gtk_entry_get_text(GTK_ENTRY(length_entry_get_number_entry(entry)));
}

// get_value succeeds with a null value when the number is empty, and take then yields "<NULL>".
std::string value_of(LengthEntry* entry)
{
    char* value = nullptr;
    EXPECT_TRUE(length_entry_get_value(entry, &value)) << kv_error_get();
    return kvtest::take(value);
}

TEST_F(LayoutWidgetsTest, LengthEntryStartsInPointsAndShowsStoredValues)
{
    // Argument 0 gives an entry whose number field does not activate the window's default;
    // argument 1 gives one that does, as the last check shows.
    auto* entry = LAYOUTS_LENGTH_ENTRY(keep(length_entry_new(0)));
    EXPECT_EQ(unit_of(entry), "pt");
    EXPECT_EQ(number_of(entry), "");
    EXPECT_EQ(value_of(entry), "<NULL>");
    EXPECT_FALSE(gtk_entry_get_activates_default(GTK_ENTRY(length_entry_get_number_entry(entry))));

    ASSERT_TRUE(length_entry_set_value(entry, "12mm")) << kv_error_get();
    EXPECT_EQ(unit_of(entry), "mm");
    EXPECT_EQ(number_of(entry), "12");
    EXPECT_EQ(value_of(entry), "12mm");

    // The shipped layout's logo height, shown and written as it was stored.
    ASSERT_TRUE(length_entry_set_value(entry, "0.8cm")) << kv_error_get();
    EXPECT_EQ(number_of(entry), "0.8");
    EXPECT_EQ(value_of(entry), "0.8cm");
    // Back to a known value before the failing calls below.
    ASSERT_TRUE(length_entry_set_value(entry, "12mm")) << kv_error_get();

    // An unknown unit fails with an error and leaves the previous value in place.
    EXPECT_FALSE(length_entry_set_value(entry, "3px"));
    EXPECT_STREQ(kv_error_get(), "Unsupported length unit.");
    EXPECT_EQ(value_of(entry), "12mm");

    // Changing the unit keeps the number as typed, so 12mm becomes 12in with no conversion; an
    // unknown unit name is refused.
    EXPECT_TRUE(length_entry_set_unit(entry, "in"));
    EXPECT_FALSE(length_entry_set_unit(entry, "inch"));
    EXPECT_EQ(value_of(entry), "12in");
    length_entry_set_number(entry, 0.25);
    EXPECT_EQ(value_of(entry), "0.25in");
    length_entry_clear_number(entry);
    EXPECT_EQ(value_of(entry), "<NULL>");

    // A malformed number makes get_value fail and leaves the output pointer null.
    gtk_entry_set_text(GTK_ENTRY(length_entry_get_number_entry(entry)), "1.5.2");
    char* value = nullptr;
    EXPECT_FALSE(length_entry_get_value(entry, &value));
    EXPECT_EQ(value, nullptr);
    EXPECT_TRUE(gtk_entry_get_activates_default(
        GTK_ENTRY(length_entry_get_number_entry(LAYOUTS_LENGTH_ENTRY(keep(length_entry_new(1)))))));
}

TEST_F(LayoutWidgetsTest, LogoPlacementPickerOffersTheFivePlacementsInOrder)
{
    auto* picker = LAYOUTS_LOGO_PLACEMENT_PICKER(keep(logo_placement_picker_new()));
    // Index 0 is the first placement; FLOAT_RIGHT is index 4, the last of the five, matching the
    // menu order checked below.
    EXPECT_EQ(logo_placement_picker_get_current(picker), 0);
    GtkWidget* window = new_window();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(picker));
    gtk_widget_show_all(window);
    // While the menu is closed, only the current placement's label is shown.
    EXPECT_EQ(kvtest::label_texts(window), std::vector<std::string>{"Align left"});
    logo_placement_picker_set_current(picker, KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT);
    EXPECT_EQ(logo_placement_picker_get_current(picker), 4);
    EXPECT_EQ(kvtest::label_texts(window), std::vector<std::string>{"Float right"});

    std::vector<std::string> shown;
    // The hook reads each item's label, then cancels the menu so the click can return.
    kvtest::call_when_menu_shown([&](GtkWidget* menu) {
        for (GList* item = gtk_container_get_children(GTK_CONTAINER(menu)), *p = item; p; p = p->next)
            shown.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(p->data)));
        gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    });
    // Clicking the picker's child button pops up the menu; wait_until stops after the given limit
    // if no menu was seen.
    kvtest::call_in_click(GTK_WIDGET(picker), [&] { gtk_button_clicked(GTK_BUTTON(gtk_bin_get_child(GTK_BIN(picker)))); });
    kvtest::wait_until([&] { return !shown.empty(); }, 5000);
    EXPECT_EQ(shown, (std::vector<std::string>{"Align left", "Align right", "Centered", "Float left", "Float right"}));
}

// Grey around, the image on white in the middle, scaled to fit.
TEST_F(LayoutWidgetsTest, ImageDisplayDrawsAClonedImageOnWhiteOverGrey)
{
    auto* display = LAYOUTS_IMAGE_DISPLAY(keep(image_display_new()));

    // A clear 2x1 PNG: the white under it shows.
    const std::string png = kvtest::png_bytes({2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {std::string(8, '\0')}});
    // Receives the file type the decoder reports.
    KvFileType type = KV_FILE_TYPE_XML;
    kv::GfxImagePtr image(kv_simple_layout_decode_logo(reinterpret_cast<const guint8*>(png.data()), png.size(), &type));
    ASSERT_TRUE(image) << kv_error_get();
    // set_image keeps its own copy, so the pointer it returns differs from the one passed; passing
    // that copy back keeps it as the shown image.
    image_display_set_image(display, image.get());
    const KvGfxImage* shown = image_display_get_image(display);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, image.get());
    image_display_set_image(display, shown);
    EXPECT_EQ(image_display_get_image(display), shown);

    GtkWidget* window = new_window();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(display));
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 100);
    gtk_widget_show_all(window);
    for (GtkOrientation orientation : {GTK_ORIENTATION_HORIZONTAL, GTK_ORIENTATION_VERTICAL}) {
        gint minimum = 0;
        gint natural = 0;
        if (orientation == GTK_ORIENTATION_HORIZONTAL)
            gtk_widget_get_preferred_width(GTK_WIDGET(display), &minimum, &natural);
        else
            gtk_widget_get_preferred_height(GTK_WIDGET(display), &minimum, &natural);
        EXPECT_EQ(minimum, 100);
        EXPECT_EQ(natural, 100);
    }
    // Waits until the window's default size has been allocated to the display.
    kvtest::wait_until([&] { return gtk_widget_get_allocated_width(GTK_WIDGET(display)) == 120; });
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(display));
    const int height = gtk_widget_get_allocated_height(GTK_WIDGET(display));
    ASSERT_EQ(width, 120);
    ASSERT_EQ(height, 100);
    auto draw = [&] {
        // Draws the widget into an offscreen RGB24 surface and flushes it so its data can be read.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        gtk_widget_draw(GTK_WIDGET(display), cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        return surface;
    };
    auto pixel = [&](cairo_surface_t* surface, int x, int y) {
        const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        // The mask drops the unused top byte of an RGB24 pixel, leaving red, green and blue.
        return reinterpret_cast<const guint32*>(row)[x] & 0xFFFFFF;
    };
    // 100 wide by 50 high, from (10, 25).
    cairo_surface_t* clear = draw();
    // The left margin at x 5, and the points above the image at y 20 and below it at y 80, are
    // grey; the centre and (12, 27), just inside the top left corner, are white.
    EXPECT_EQ(pixel(clear, 5, 50), 0xCCCCCCu);
    EXPECT_EQ(pixel(clear, 60, 20), 0xCCCCCCu);
    EXPECT_EQ(pixel(clear, 60, 50), 0xFFFFFFu);
    EXPECT_EQ(pixel(clear, 12, 27), 0xFFFFFFu);
    EXPECT_EQ(pixel(clear, 60, 80), 0xCCCCCCu);
    cairo_surface_destroy(clear);

    // An opaque red image is smoothed when enlarged, but only inside its place.
    const std::string red = kvtest::png_bytes({2, 1, PNG_COLOR_TYPE_RGB, 8, {std::string("\xFF\0\0\xFF\0\0", 6)}});
    image.reset(kv_simple_layout_decode_logo(reinterpret_cast<const guint8*>(red.data()), red.size(), &type));
    ASSERT_TRUE(image) << kv_error_get();
    image_display_set_image(display, image.get());
    cairo_surface_t* opaque = draw();
    EXPECT_TRUE(kvtest::near_rgb(pixel(opaque, 60, 50), {255, 0, 0}, 8));
    // A pixel two above the image's top edge at y 25, and one two left of its left edge at x 10,
    // are still grey, so the smoothing stays inside the image's rectangle.
    EXPECT_EQ(pixel(opaque, 60, 23), 0xCCCCCCu);
    EXPECT_EQ(pixel(opaque, 8, 50), 0xCCCCCCu);
    cairo_surface_destroy(opaque);

    // A null image clears the display.
    image_display_set_image(display, nullptr);
    EXPECT_EQ(image_display_get_image(display), nullptr);
}

// ---- The editing window ----

class LayoutEditingWindowTest : public kvtest::WindowStackTest {
protected:
    // Frees the key pair that the signed package case creates, once after all tests of the suite.
    static void TearDownTestSuite() { kvtest::free_test_key_pair(); }

    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // The settings live in the test's temporary folder.
        workspace.settings = kv_settings_new(dir.path().c_str());
        // A language without dictionary keeps the editors quick.
        kv_settings_destroy_preferred_languages(workspace.settings);
        kv_settings_add_preferred_language(workspace.settings, kv_settings_language_new("fi"));
        // The manager pairs the fixture's window stack with the workspace whose settings were just
        // made.
        manager = {stack, &workspace};
    }
    void TearDownGtk() override
    {
        // Destroys the settings and resets the public key path before the base tears the window
        // stack down.
        kv_settings_destroy(workspace.settings);
        kv_package_set_public_key_path(nullptr);
        WindowStackTest::TearDownGtk();
    }

    // Runs the window on `path`; `script` acts in it and must close it.
    int run(const std::string& path, const std::function<void(GtkWidget* window)>& script)
    {
        // The script runs once the window is up and the main loop is idle, acting on the stack's
        // top window; run_editing_window returns only after the script has closed it.
        kvtest::call_when_idle([&] { script(GTK_WIDGET(top()->window)); });
        return run_editing_window(&manager, path.c_str());
    }

    template <class Test>
    static std::vector<GtkWidget*> all(GtkWidget* window, Test test)
    {
        // The predicate's result is compared with 0, so GTK type checks that return gboolean can
        // serve as tests.
        return kvtest::find_all(window, [&](GtkWidget* w) { return test(w) != 0; });
    }
    static GtkEntry* name_entry(GtkWidget* window)
    {
        // The window has three language string editors. The name is the first, and its entry is
        // the text widget of that editor's second row.
        auto editors = all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
        EXPECT_EQ(editors.size(), 3u);
        return GTK_ENTRY(KV_LANGSTR_EDITOR(editors[0])->rows_head->next->text_widget);
    }
    static LengthEntry* length(GtkWidget* window, int index)
    {
        // Index 0 is the logo width and index 1 the logo height, as the error messages in
        // LengthsAreCheckedBeforeSaving show.
        auto entries = all(window, [](GtkWidget* w) { return LAYOUTS_IS_LENGTH_ENTRY(w); });
        EXPECT_EQ(entries.size(), 2u);
        return LAYOUTS_LENGTH_ENTRY(entries[index]);
    }
    static LogoPlacementPicker* placement(GtkWidget* window)
    {
        return LAYOUTS_LOGO_PLACEMENT_PICKER(all(window, [](GtkWidget* w) { return LAYOUTS_IS_LOGO_PLACEMENT_PICKER(w); })[0]);
    }
    static ImageDisplay* display(GtkWidget* window)
    {
        return LAYOUTS_IMAGE_DISPLAY(all(window, [](GtkWidget* w) { return LAYOUTS_IS_IMAGE_DISPLAY(w); })[0]);
    }
    static bool logo_editable(GtkWidget* window)
    {
        // The logo counts as editable only when both the placement picker and the Erase logo
        // button are sensitive.
        return gtk_widget_is_sensitive(GTK_WIDGET(placement(window))) &&
               gtk_widget_is_sensitive(button_labelled(window, "Erase logo"));
    }
    static void click(GtkWidget* window, const char* label) { gtk_button_clicked(GTK_BUTTON(button_labelled(window, label))); }

    // Collects message texts for failure output.
    std::vector<std::string> error_texts() const
    {
        std::vector<std::string> texts;
        for (const kvtest::RecordedMessage& m : messages.messages)
            texts.push_back(m.text);
        return texts;
    }

    kvtest::TempDir dir;
    KvWorkspace workspace = {};
    KvComponentsManager manager = {};
    kvtest::MessageSeam messages;
    kvtest::FileDialogSeam files;
    // Built from dir, which is declared above it so that it exists first.
    std::string path = dir.file("basic.layout");
};

TEST_F(LayoutEditingWindowTest, ANewLayoutShowsTheDefaultsAndSavesWithOnlyAName)
{
    const int result = run(path, [&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Edit layout - basic.layout");
        // A new layout starts with the logo floating right, an empty width shown in cm, a height
        // of 1.5cm, no image, the logo controls insensitive and the focus in the name entry.
        EXPECT_EQ(logo_placement_picker_get_current(placement(window)), KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT);
        EXPECT_EQ(number_of(length(window, 0)), "");
        EXPECT_EQ(unit_of(length(window, 0)), "cm");
        EXPECT_EQ(value_of(length(window, 1)), "1.5cm");
        EXPECT_EQ(image_display_get_image(display(window)), nullptr);
        EXPECT_FALSE(logo_editable(window));
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), GTK_WIDGET(name_entry(window)));
        gtk_entry_set_text(name_entry(window), "Basic");
        click(window, "Save layout");
    });
    EXPECT_EQ(result, 1);
    // error_texts is only evaluated when the check fails, that is, when a message exists.
    EXPECT_TRUE(messages.messages.empty()) << error_texts()[0];
    kvtest::LayoutSummaryPtr saved = kvtest::read_layout_summary(path);
    ASSERT_TRUE(saved) << kv_error_get();
    EXPECT_STREQ(kv_langstr_get_string(saved->name, "fi", 0), "Basic");
    // Saved with neither a logo file nor a version.
    EXPECT_EQ(saved->logo_image_file_name, nullptr);
    EXPECT_EQ(saved->version, nullptr);
}

// Two copies of the manager add the same new layout: the later save asks,
// and its Cancel keeps the earlier one's file.
TEST_F(LayoutEditingWindowTest, TheLaterOfTwoSavesAsksBeforeReplacingTheEarlier)
{
    auto save_named = [&](GtkWidget* window, const char* name) {
        gtk_entry_set_text(name_entry(window), name);
        click(window, "Save layout");
    };
    int saved_first = -1;
    // Answers go out in order: Cancel to the changed-file question raised by the second save, then
    // Close to the question asked on closing the second window.
    messages.answer(GTK_RESPONSE_CANCEL);
    messages.answer(GTK_RESPONSE_CLOSE);
    // The second window opens first. Its script runs the first window nested, which saves First
    // and closes, so the file changes under the second window.
    const int saved_second = run(path, [&](GtkWidget* second) {
        saved_first = run(path, [&](GtkWidget* first) { save_named(first, "First"); });
        save_named(second, "Second");
        click(second, "Close");
    });
    EXPECT_EQ(saved_first, 1);
    // The second run returns 0 because its save was cancelled and the window was then closed.
    EXPECT_EQ(saved_second, 0);
    ASSERT_EQ(messages.messages.size(), 2u);
    kvtest::expect_changed_file_question(messages, 0, path, true, "Kavelstrom Layouts Manager");
    kvtest::LayoutSummaryPtr saved = kvtest::read_layout_summary(path);
    ASSERT_TRUE(saved) << kv_error_get();
    // The file still holds the first window's name.
    EXPECT_STREQ(kv_langstr_get_string(saved->name, "fi", 0), "First");
}

TEST_F(LayoutEditingWindowTest, ClosingAsksAndSavingNeedsAName)
{
    // The error's one button, Cancel, then Close.
    messages.answer(GTK_RESPONSE_CLOSE);
    messages.answer(GTK_RESPONSE_CANCEL);
    messages.answer(GTK_RESPONSE_CLOSE);
    const int result = run(path, [&](GtkWidget* window) {
        click(window, "Save layout");
        click(window, "Close");
        // Cancel kept the window open after Close was clicked.
        EXPECT_TRUE(GTK_IS_WINDOW(window));
        // A delete event sent to the window's GDK window asks the close question again.
        // gdk_event_free drops a reference to that window, hence the extra reference taken here.
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        gtk_main_do_event(event);
        gdk_event_free(event);
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(kvtest::file_exists(path));
    // All three queued answers were used, matching the three recorded messages.
    EXPECT_EQ(messages.unused_answers(), 0u);
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0].text, "The layout must have a name.");
    for (int i : {1, 2}) {
        EXPECT_EQ(messages.messages[i].title, "Really close?");
        EXPECT_EQ(messages.messages[i].text, "Are you sure you want to close the layout without saving?");
    }
}

TEST_F(LayoutEditingWindowTest, ALoadedLogoIsSavedWithItsPlacementAndSize)
{
    // A 2 by 2 PNG saved under a .jpg name: it is recognised by its content and stored as logo.png
    // of PNG type.
    const std::string png = kvtest::png_bytes({2, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<std::string>(2, std::string(6, '\x7f'))});
    kvtest::write_file(dir.file("picture.jpg"), png);
    // These contents fail to decode, which gives "Decoding image data failed." and keeps the first
    // image shown.
    kvtest::write_file(dir.file("anim.gif"), "GIF89a\x01\0\x01\0\0\0\0;");
    // The two file dialogs get these answers in order.
    files.answer(dir.file("picture.jpg"));
    files.answer(dir.file("anim.gif"));
    const int result = run(path, [&](GtkWidget* window) {
        gtk_entry_set_text(name_entry(window), "With logo");
        click(window, "Load image file");
        ASSERT_TRUE(image_display_get_image(display(window)));
        EXPECT_TRUE(logo_editable(window));
        const KvGfxImage* first = image_display_get_image(display(window));
        click(window, "Load image file");
        EXPECT_EQ(image_display_get_image(display(window)), first);
        // The width is typed as 12 and its unit set to mm, giving 12mm; the height stays at its
        // 1.5cm default.
        gtk_entry_set_text(GTK_ENTRY(length_entry_get_number_entry(length(window, 0))), "12");
        length_entry_set_unit(length(window, 0), "mm");
        logo_placement_picker_set_current(placement(window), KV_LAYOUT_LOGO_PLACEMENT_ALIGN_RIGHT);
        click(window, "Save layout");
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(files.dialogs.size(), 2u);
    EXPECT_EQ(files.dialogs[0].title, "Select an image file to use as logo");
    EXPECT_EQ(files.dialogs[0].filters.at(0).first, "Image files");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Decoding image data failed.");

    kvtest::LayoutSummaryPtr saved = kvtest::read_layout_summary(path);
    ASSERT_TRUE(saved) << kv_error_get();
    EXPECT_STREQ(saved->logo_image_file_name, "logo.png");
    EXPECT_EQ(saved->logo_image_file_type, KV_FILE_TYPE_PNG);
    EXPECT_EQ(saved->logo_placement, KV_LAYOUT_LOGO_PLACEMENT_ALIGN_RIGHT);
    EXPECT_STREQ(saved->logo_width, "12mm");
    EXPECT_STREQ(saved->logo_height, "1.5cm");
    kv::ZipPtr archive(kv_layout_open_zip_archive_for_reading(path.c_str(), nullptr));
    ASSERT_TRUE(archive);
    // The stored member equals the loaded bytes, so the image is kept as read rather than
    // re-encoded.
    EXPECT_EQ(kvtest::read_zip_member(archive.get(), "logo.png"), png);
}

TEST_F(LayoutEditingWindowTest, LengthsAreCheckedBeforeSaving)
{
    // The stored layout has a 30mm width, a 2cm height and a centred logo, as the first checks
    // read back.
    kvtest::write_simple_layout(path, "Basic", nullptr, kvtest::svg_logo);
    const std::string before = kvtest::read_file(path);
    // Three errors and the close question each take one Close.
    for (int message = 0; message < 4; ++message)
        messages.answer(GTK_RESPONSE_CLOSE);
    const int result = run(path, [&](GtkWidget* window) {
        EXPECT_TRUE(logo_editable(window));
        EXPECT_EQ(value_of(length(window, 0)), "30mm");
        EXPECT_EQ(value_of(length(window, 1)), "2cm");
        EXPECT_EQ(logo_placement_picker_get_current(placement(window)), KV_LAYOUT_LOGO_PLACEMENT_CENTERED);
        gtk_entry_set_text(GTK_ENTRY(length_entry_get_number_entry(length(window, 0))), "wide");
        click(window, "Save layout");
        // An emptied width passes the check, so the next error is about the height.
        gtk_entry_set_text(GTK_ENTRY(length_entry_get_number_entry(length(window, 0))), "");
        gtk_entry_set_text(GTK_ENTRY(length_entry_get_number_entry(length(window, 1))), "high");
        click(window, "Save layout");
        // A height of a single space counts as missing.
        gtk_entry_set_text(GTK_ENTRY(length_entry_get_number_entry(length(window, 1))), " ");
        click(window, "Save layout");
        click(window, "Close");
    });
    EXPECT_EQ(result, 0);
    // No failed save touched the file.
    EXPECT_EQ(kvtest::read_file(path), before);
    ASSERT_EQ(messages.messages.size(), 4u);
    EXPECT_TRUE(g_str_has_prefix(messages.messages[0].text.c_str(), "Illegal value for logo width.\n\n"))
        << messages.messages[0].text;
    EXPECT_TRUE(g_str_has_prefix(messages.messages[1].text.c_str(), "Illegal value for logo height.\n\n"))
        << messages.messages[1].text;
    EXPECT_EQ(messages.messages[2].text, "Missing required logo height value.");
}

TEST_F(LayoutEditingWindowTest, AnErasedLogoIsSavedWithoutAndReopensWithTheDefaults)
{
    // Version 3 is written so the test can check that saving keeps it.
    kvtest::write_simple_layout(path, "Basic", "3", kvtest::svg_logo);
    EXPECT_EQ(run(path,
                  [&](GtkWidget* window) {
                      ASSERT_TRUE(image_display_get_image(display(window)));
                      click(window, "Erase logo");
                      EXPECT_EQ(image_display_get_image(display(window)), nullptr);
                      EXPECT_FALSE(logo_editable(window));
                      click(window, "Save layout");
                  }),
              1);
    kvtest::LayoutSummaryPtr saved = kvtest::read_layout_summary(path);
    ASSERT_TRUE(saved) << kv_error_get();
    EXPECT_EQ(saved->logo_image_file_name, nullptr);
    EXPECT_STREQ(saved->version, "3");
    kv::ZipPtr archive(kv_layout_open_zip_archive_for_reading(path.c_str(), nullptr));
    ASSERT_TRUE(archive);
    // Only one zip member is left, so erasing the logo removed its member.
    EXPECT_EQ(zip_get_num_entries(archive.get(), 0), 1);

    // Closing the reopened window asks first, and this Close answers it.
    messages.answer(GTK_RESPONSE_CLOSE);
    run(path, [&](GtkWidget* window) {
        // With no logo saved, the reopened window shows the new layout defaults.
        EXPECT_EQ(logo_placement_picker_get_current(placement(window)), KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT);
        EXPECT_EQ(value_of(length(window, 1)), "1.5cm");
        click(window, "Close");
    });
}

TEST_F(LayoutEditingWindowTest, LayoutsThatCannotBeEditedOpenNoWindow)
{
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string start;
    };
    // Each case writes a layout the window cannot edit, together with the expected start of the
    // single error message.
    const Case cases[] = {
        {"undecodable logo",
         [&] { kvtest::write_simple_layout(path, "Basic", nullptr, "\x89PNG\r\n\x1a\n broken"); },
         "Error when loading logo image from layout file.\n\n"},
        {"custom", [&] { kvtest::write_signed_package(path, dir.file("key.sexp"), kvtest::custom_layout_xml); },
         "Error when loading the layout file:\n\n" + path + "\n\nWrong layout type."},
    };
    for (const Case& c : cases) {
        c.write();
        messages.messages.clear();
        // Called directly, since no window opens for a script to close; it returns 0.
        EXPECT_EQ(run_editing_window(&manager, path.c_str()), 0) << c.name;
        ASSERT_EQ(messages.messages.size(), 1u) << c.name;
        EXPECT_TRUE(g_str_has_prefix(messages.messages[0].text.c_str(), c.start.c_str()))
            << c.name << ": " << messages.messages[0].text;
        // Depth 0 shows no window was left on the stack.
        EXPECT_EQ(depth(), 0) << c.name;
    }
}

}  // namespace
