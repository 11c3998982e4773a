/*
 * Drives the import dialog through GTK. A callback registered with when_window_on_top acts on the
 * dialog once it shows and presses OK or Cancel, and the image returned by
 * run_image_import_dialog, or null, is then checked. Refused files must show one message and give
 * no image, and a JPEG taken without changes must keep its bytes while other formats come back as
 * a JPEG. The resolution scale must recompute on a keyboard move, but on a drag only at button
 * release. The preview widget is also drawn off screen to check fitting, the one-to-one view and
 * scrolling.
 */
#include "editor/image_import_gui.h"
#include "editor/image_import_display.h"

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/image.h"
#include "image_gui_test_fixture.h"
#include "image_import_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Helpers over the ImageGuiTest base, whose temporary directory dir_ holds the files written here.
class ImageImportGuiTest : public kvtest::ImageGuiTest {
protected:
    std::string image_file(kvtest::Format format, const char* name, int width, int height)
    {
        const std::string path = dir_.file(name);
        kvtest::write_image_file(format, path, kvtest::gradient_pixels(width, height), width, height);
        return path;
    }

    // Reads the image's whole temporary file from its start; asking for one byte more than size
    // lets a file longer than its recorded size show up as a longer string in the comparison.
    static std::string contents(KvImage* image)
    {
        rewind(image->file);
        std::string bytes(image->size + 1, '\0');
        bytes.resize(fread(bytes.data(), 1, bytes.size(), image->file));
        return bytes;
    }

    // Exact match against every label text under root, so "120 x 100 pixels" must be a label of
    // its own.
    static bool has_label(GtkWidget* root, const std::string& text)
    {
        const std::vector<std::string> texts = kvtest::label_texts(root);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(ImageImportGuiTest, FilesThatCannotBeImportedAreRefusedWithTheirMessage)
{
    struct Case {
        std::string path;
        const char* message;
    };
    const std::string text = dir_.file("notes.txt");
    kvtest::write_file(text, "not a picture\n");
    const Case cases[] = {
        {text, "Could not read the selected file. Perhaps it is not a valid JPEG, PNG, or TIFF file?"},
        {image_file(kvtest::Format::png, "narrow.png", 99, 500),
         "The image is too small. It needs to be at least 100 x 100 pixels."},
    };
    for (const Case& c : cases) {
        // A new seam for each case, so each case's message count starts at zero.
        kvtest::MessageSeam messages;
        EXPECT_EQ(run_image_import_dialog(session(), c.path.c_str()), nullptr);
        ASSERT_EQ(messages.messages.size(), 1u) << c.path;
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(depth(), 0);
    }
}

TEST_F(ImageImportGuiTest, AJpegTakenWithoutChangesKeepsItsBytes)
{
    const std::string path = image_file(kvtest::Format::jpeg, "photo.JPG", 120, 100);
    bool checked = false;
    // The callback is registered before the dialog runs because its click on OK is what lets
    // run_image_import_dialog return; checked proves the callback ran.
    when_window_on_top("Image import", [&](GtkWidget* window) {
        GtkWidget* no_changes = kvtest::button_labelled(window, "Make no changes to the image");
        ASSERT_NE(no_changes, nullptr);
        // For a JPEG the keep-bytes choice starts active, and while it is active the rotation and
        // cropping control is greyed out.
        EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(no_changes)));
        EXPECT_TRUE(gtk_widget_is_sensitive(no_changes));
        EXPECT_FALSE(gtk_widget_is_sensitive(kvtest::button_labelled(window, "Rotation and cropping")));
        EXPECT_TRUE(has_label(window, "120 x 100 pixels"));
        checked = true;
        click(window, "OK");
    });
    kv::ImagePtr image(run_image_import_dialog(session(), path.c_str()));
    ASSERT_TRUE(image) << kv_error_get();
    EXPECT_TRUE(checked);
    EXPECT_EQ(contents(image.get()), kvtest::read_file(path));
}

TEST_F(ImageImportGuiTest, APngAtTheStartValuesBecomesAJpegOfItsSize)
{
    // Named .jpg, read as PNG all the same.
    const std::string path = image_file(kvtest::Format::png, "photo.jpg", 240, 120);
    when_window_on_top("Image import", [&](GtkWidget* window) {
        // A PNG has no JPEG bytes to keep, so the no-changes choice is greyed out and rotation and
        // cropping is live.
        EXPECT_FALSE(gtk_widget_is_sensitive(kvtest::button_labelled(window, "Make no changes to the image")));
        EXPECT_TRUE(gtk_widget_is_sensitive(kvtest::button_labelled(window, "Rotation and cropping")));
        EXPECT_TRUE(has_label(window, "240 x 120 pixels"));
        // 240 / 8.27 = 29.02 gives 29 for portrait; for landscape, 240 / 11.69 = 20.53 beats 120 /
        // 8.27 = 14.51 and rounds to 21.
        EXPECT_TRUE(has_label(window, "29 dpi / 21 dpi")) << "A4 portrait / landscape";
        click(window, "OK");
    });
    kv::ImagePtr image(run_image_import_dialog(session(), path.c_str()));
    ASSERT_TRUE(image) << kv_error_get();
    EXPECT_EQ(image->width, 240);
    EXPECT_EQ(image->height, 120);
    // The two bytes every JPEG stream begins with, showing that the result was encoded as a JPEG.
    EXPECT_EQ(contents(image.get()).substr(0, 2), "\xFF\xD8");
}

TEST_F(ImageImportGuiTest, AKeyboardMoveOfAScaleRecomputesAtOnce)
{
    const std::string path = image_file(kvtest::Format::tiff, "photo.tif", 400, 300);
    when_window_on_top("Image import", [&](GtkWidget* window) {
        std::vector<GtkWidget*> scales = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_SCALE(w); });
        // The resolution scale is the one whose lowest value is 1; at 50 it halves both sides, so
        // it works in percent.
        auto resolution = std::find_if(scales.begin(), scales.end(), [](GtkWidget* scale) {
            GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(scale));
            return gtk_adjustment_get_lower(adjustment) == 1;
        });
        ASSERT_NE(resolution, scales.end());
        EXPECT_TRUE(has_label(window, "400 x 300 pixels"));
        // Moving to the start sets 1, and 1 percent of 400 x 300 would be 4 x 3, so the short side
        // is raised to 100 and 400 * 100 / 300 = 133.3 gives 133.
        g_signal_emit_by_name(*resolution, "move-slider", GTK_SCROLL_START);
        // The smallest scale keeps 100 pixels on the shorter side.
        EXPECT_TRUE(has_label(window, "133 x 100 pixels"));
        click(window, "OK");
    });
    kv::ImagePtr image(run_image_import_dialog(session(), path.c_str()));
    ASSERT_TRUE(image) << kv_error_get();
    EXPECT_EQ(image->width, 133);
    EXPECT_EQ(image->height, 100);
}

TEST_F(ImageImportGuiTest, AScaleValueIsTakenWhenTheButtonIsReleased)
{
    const std::string path = image_file(kvtest::Format::tiff, "photo.tif", 400, 300);
    when_window_on_top("Image import", [&](GtkWidget* window) {
        std::vector<GtkWidget*> scales = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_SCALE(w); });
        auto resolution = std::find_if(scales.begin(), scales.end(), [](GtkWidget* scale) {
            return gtk_adjustment_get_lower(gtk_range_get_adjustment(GTK_RANGE(scale))) == 1;
        });
        ASSERT_NE(resolution, scales.end());
        // A drag moves the value; only the release takes it.
        gtk_range_set_value(GTK_RANGE(*resolution), 50);
        EXPECT_TRUE(has_label(window, "400 x 300 pixels"));
        send_button(*resolution, GDK_BUTTON_RELEASE, 1, 1);
        EXPECT_TRUE(has_label(window, "200 x 150 pixels"));
        click(window, "Cancel");
    });
    EXPECT_EQ(run_image_import_dialog(session(), path.c_str()), nullptr);
}

TEST_F(ImageImportGuiTest, CancelGivesNoImage)
{
    const std::string path = image_file(kvtest::Format::tiff, "photo.tif", 120, 100);
    when_window_on_top("Image import", [&](GtkWidget* window) { click(window, "Cancel"); });
    EXPECT_EQ(run_image_import_dialog(session(), path.c_str()), nullptr);
    EXPECT_EQ(depth(), 0);
}

// A 200 x 100 result, left half red and right half blue, in a 400 x 400
// display.
TEST_F(ImageImportGuiTest, ThePreviewFitsOrShowsOneToOneOnGrey)
{
    // The left 100 columns are red and the right 100 blue, since i % 200 is the column.
    std::vector<guint32> pixels(200 * 100);
    for (int i = 0; i < 200 * 100; ++i)
        pixels[i] = i % 200 < 100 ? 0xFF0000 : 0x0000FF;
    guint32* result = pixels.data();
    gint32 width = 200, height = 100, scroll_x = 0, scroll_y = 0;
    int zoom_out = 1;
    // The display gets the addresses of the result, its size, the scroll offsets and zoom_out, and
    // reads them when drawn, so changing these variables changes the next drawing without a new
    // widget.
    GtkWidget* display =
        image_import_display_new(session(), &result, &width, &height, &scroll_x, &scroll_y, &zoom_out);
    GtkWidget* window = keep(gtk_offscreen_window_new());
    gtk_container_add(GTK_CONTAINER(window), display);
    gtk_widget_show_all(window);
    kvtest::flush_events();
    // The expected positions below rely on the display being 400 wide.
    ASSERT_EQ(gtk_widget_get_allocated_width(display), 400);

    auto pixel_at = [&](int x, int y) {
        // Each call draws the whole widget onto a fresh 400 x 400 surface and reads one pixel
        // back.
        kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 400));
        kv::CairoPtr cr(cairo_create(surface.get()));
        gtk_widget_draw(display, cr.get());
        // The context is released before the flush, so all drawing is finished before the data is
        // read.
        cr.reset();
        cairo_surface_flush(surface.get());
        const unsigned char* row =
            cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        // RGB24 leaves the top byte of each pixel unused, so it is masked off before comparing.
        return reinterpret_cast<const guint32*>(row)[x] & 0xFFFFFF;
    };
    struct Case {
        int zoom_out;
        int x, y;
        guint32 color;
    };
    // Zoomed out: 400 x 200 at y 100; 1:1: 200 x 100 at (100, 150).
    for (const Case c : {Case{1, 200, 50, 0x404040}, Case{1, 150, 200, 0xFF0000}, Case{1, 250, 200, 0x0000FF},
                         Case{0, 50, 200, 0x404040}, Case{0, 105, 200, 0xFF0000}, Case{0, 295, 200, 0x0000FF}}) {
        // 0x404040 is the grey around the result; at one to one, column 105 is result column 5
        // (red) and 295 is result column 195 (blue).
        zoom_out = c.zoom_out;
        EXPECT_EQ(pixel_at(c.x, c.y), c.color) << c.zoom_out << " " << c.x << ", " << c.y;
    }
    // Wider than the display: the scroll offset picks the part shown.
    width = 500;
    // zoom_out is still 0 from the loop's last case, so the 500 wide result is shown one to one
    // and scroll_x is its first column shown.
    std::vector<guint32> wide(500 * 100, 0x00FF00);
    // The first 50 columns of each row are red and the rest green.
    for (int row = 0; row < 100; ++row)
        std::fill(wide.begin() + row * 500, wide.begin() + row * 500 + 50, 0xFF0000);
    result = wide.data();
    scroll_x = 50;
    // With scroll_x 50, display column 2 shows result column 52, which is green; with 0 it shows
    // column 2, which is red.
    EXPECT_EQ(pixel_at(2, 200), 0x00FF00u);
    scroll_x = 0;
    EXPECT_EQ(pixel_at(2, 200), 0xFF0000u);
}

}  // namespace
