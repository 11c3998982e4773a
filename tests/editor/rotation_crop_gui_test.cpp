/*
 * Drives the real rotation-and-cropping widget and its dialog with synthetic pointer events on a
 * 300 x 400 all-red image. Results come back through the widget's getters, a count of its
 * "changed" signals and pixels it renders offscreen. RotationCropTest shows one display in a 520 x
 * 520 window, where screen positions are image positions shifted by (110, 60).
 * RotationCropWindowTest instead runs the dialog and does its work from an idle callback, then
 * checks what the dialog call returned and wrote back after OK or Cancel was clicked.
 */
#include "editor/rotation_crop_gui.h"
#include "editor/rotation_crop_display.h"
#include "editor/rotation_crop_geometry.h"

#include "canvas_event_helpers.h"
#include "editor/editor_session.h"
#include "foundation/gfx_cairo.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// A 300 x 400 red image (diagonal 500) shown 520 x 520: one screen pixel
// per image pixel, the image at (110, 60) and the display's centre at
// (260, 260).
constexpr int image_width = 300;
constexpr int image_height = 400;

class RotationCropTest : public kvtest::WindowStackTest
{
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // The dialog's window is later found as top() of this stack, which the session shares.
        session.window_stack = stack;
    }

    RotationAndCroppingDisplay* show_display(double angle = 0, CropRect crop = {0, 0, image_width, image_height})
    {
        GtkWidget* widget = rotation_and_cropping_display_new(&session, pixels.data(), image_width, image_height,
                                                              angle, crop.x, crop.y, crop.width, crop.height);
        // Every "changed" emission bumps `changes`, which the tests use to count reported edits.
        g_signal_connect(widget, "changed", G_CALLBACK(+[](GtkWidget*, int* count) { ++*count; }), &changes);
        gtk_widget_set_size_request(widget, 520, 520);
        GtkWidget* window = new_window();
        gtk_container_add(GTK_CONTAINER(window), widget);
        gtk_widget_show_all(window);
        // Waiting for the 520-pixel allocation makes the geometry exact: s = 500 equals the
        // diagonal, so one screen pixel is one image pixel.
        kvtest::wait_until(
            [&] { return gtk_widget_get_mapped(widget) && gtk_widget_get_allocated_width(widget) == 520; });
        return EDITOR_ROTATION_AND_CROPPING_DISPLAY(widget);
    }

    static void send_button(RotationAndCroppingDisplay* display, GdkEventType type, double x, double y)
    {
        kvtest::send_pointer_event(GTK_WIDGET(display), type, x, y);
    }

    static void move(RotationAndCroppingDisplay* display, double x, double y)
    {
        kvtest::send_button1_motion(GTK_WIDGET(display), x, y);
    }

    static void drag(RotationAndCroppingDisplay* display, double from_x, double from_y, double to_x, double to_y)
    {
        kvtest::send_drag(GTK_WIDGET(display), from_x, from_y, to_x, to_y);
    }

    static CropRect crop_of(RotationAndCroppingDisplay* display)
    {
        return {rotation_and_cropping_display_get_x(display), rotation_and_cropping_display_get_y(display),
                rotation_and_cropping_display_get_width(display),
                rotation_and_cropping_display_get_height(display)};
    }

    static void expect_crop(RotationAndCroppingDisplay* display, CropRect expected)
    {
        const CropRect crop = crop_of(display);
        EXPECT_EQ(crop.x, expected.x);
        EXPECT_EQ(crop.y, expected.y);
        EXPECT_EQ(crop.width, expected.width);
        EXPECT_EQ(crop.height, expected.height);
    }

    static guint32 pixel(RotationAndCroppingDisplay* display, int x, int y)
    {
        GtkWidget* widget = GTK_WIDGET(display);
        kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 520, 520));
        kv::CairoPtr cr(cairo_create(surface.get()));
        gtk_widget_draw(widget, cr.get());
        // The context is released before the flush so that its drawing is finished when the data
        // is read.
        cr.reset();
        cairo_surface_flush(surface.get());
        const unsigned char* row =
            cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        // RGB24 leaves the top byte of each 32-bit pixel unused, so it is masked off.
        return reinterpret_cast<const guint32*>(row)[x] & 0xFFFFFF;
    }

    EditorSession session = {};
    std::vector<guint32> pixels = std::vector<guint32>(image_width * image_height, 0xFF0000);
    int changes = 0;
};

TEST_F(RotationCropTest, DrawsTheImageDarkenedOutsideTheCropWithWhiteHandles)
{
    // The crop shows at (110 + 50, 60 + 50) = (160, 110) and is 200 x 300 on screen, so its
    // top-left handle is at (160, 110) and its bottom-middle handle at (260, 410).
    RotationAndCroppingDisplay* display = show_display(0, {50, 50, 200, 300});
    EXPECT_EQ(pixel(display, 260, 260), 0xFF0000u);  // inside the crop
    // Outside the crop everything is darkened: the red image to 0x40 red, and the white background
    // to 0x404040.
    EXPECT_EQ(pixel(display, 130, 80), 0x400000u);   // image outside the crop
    EXPECT_EQ(pixel(display, 20, 260), 0x404040u);   // white beyond the image
    EXPECT_EQ(pixel(display, 160, 110), 0xFFFFFFu);  // top-left handle
    EXPECT_EQ(pixel(display, 260, 410), 0xFFFFFFu);  // bottom-middle handle
}

TEST_F(RotationCropTest, RotationTurnsThePictureAboutItsCentre)
{
    // A quarter turn shows the 400-pixel side across: (260 +- 190, 260) is
    // image then, (260, 260 +- 190) is not.
    RotationAndCroppingDisplay* display = show_display(M_PI / 2, {-100, -50, 500, 500});
    EXPECT_EQ(pixel(display, 70, 260), 0xFF0000u);
    EXPECT_EQ(pixel(display, 260, 70), 0xFFFFFFu);
}

TEST_F(RotationCropTest, DraggingTheTopEdgeBelowTheBottomStopsAtTheMinimum)
{
    RotationAndCroppingDisplay* display = show_display();
    // The top-middle handle at (260, 60) is dragged to y = 500, which is image y 500 - 260 + 200 =
    // 440. That is held to 400 - 100 = 300, and the drag reports one change.
    drag(display, 260, 60, 260, 500);
    expect_crop(display, {0, 300, 300, 100});
    EXPECT_DOUBLE_EQ(rotation_and_cropping_display_get_angle(display), 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(RotationCropTest, CornerDragIsClampedToTheDiagonalSquare)
{
    RotationAndCroppingDisplay* display = show_display();
    // The grab offset (4, 4) is kept, so (0, 0) maps to image (-114, -64), which is held to the
    // square's corner (-100, -50).
    drag(display, 114, 64, 0, 0);  // grabbed 4 pixels off the top-left corner
    expect_crop(display, {-100, -50, 400, 450});
    // The crop's bottom-right corner now sits at (410, 460) on screen, and dragging it past the
    // square stops at 400, 450.
    drag(display, 410, 460, 600, 600);  // the bottom-right corner
    expect_crop(display, {-100, -50, 500, 500});
    EXPECT_EQ(changes, 2);
}

TEST_F(RotationCropTest, PressingFivePixelsFromAHandleRotates)
{
    RotationAndCroppingDisplay* display = show_display();
    // (105, 60) is 5 pixels left of the top-left handle, outside the 4-pixel hit box, so the press
    // rotates instead and the crop stays unchanged.
    drag(display, 105, 60, 105, 70);
    expect_crop(display, {0, 0, 300, 400});
    EXPECT_NE(rotation_and_cropping_display_get_angle(display), 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(RotationCropTest, DraggingRoundTheCentreTurnsByTheChangeOfDirection)
{
    RotationAndCroppingDisplay* display = show_display(0.25);
    // The direction about (260, 260) goes from 0 straight down to pi/2 on the right, and the angle
    // gains the same pi/2.
    drag(display, 260, 400, 400, 260);  // from straight down to the right
    EXPECT_NEAR(rotation_and_cropping_display_get_angle(display), 0.25 + M_PI / 2, 1e-12);
    // From just left of straight up round to just right of it: almost a full turn.
    send_button(display, GDK_BUTTON_PRESS, 259, 20);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{20, 260}, {260, 500}, {500, 260}, {261, 20}})
        move(display, x, y);
    send_button(display, GDK_BUTTON_RELEASE, 261, 20);
    EXPECT_NEAR(rotation_and_cropping_display_get_angle(display),
                0.25 + M_PI / 2 + 2 * M_PI - 2 * std::atan(1.0 / 240), 1e-12);
    expect_crop(display, {0, 0, 300, 400});
    // Five changes: one for the first drag and four for the motions of the second gesture.
    EXPECT_EQ(changes, 5);
}

TEST_F(RotationCropTest, MotionWithoutAPressDoesNothing)
{
    RotationAndCroppingDisplay* display = show_display();
    move(display, 300, 300);
    drag(display, 260, 60, 260, 100);
    // After the release the same motion is ignored, so the crop keeps the drag's top of 40 and the
    // count stays at one change.
    move(display, 260, 200);  // after the release
    expect_crop(display, {0, 40, 300, 360});
    EXPECT_EQ(changes, 1);
}

TEST_F(RotationCropTest, ResetRestoresTheWholeImageAndReportsOnce)
{
    RotationAndCroppingDisplay* display = show_display(1.5, {10, 20, 150, 160});
    // (115, 300) is not pure red before the reset; after the reset the whole image is the crop, so
    // it is.
    EXPECT_NE(pixel(display, 115, 300), 0xFF0000u);
    rotation_and_cropping_display_reset(display);
    EXPECT_EQ(rotation_and_cropping_display_get_angle(display), 0);
    expect_crop(display, {0, 0, 300, 400});
    // Reset sets the angle and the crop together, yet reports only one change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pixel(display, 115, 300), 0xFF0000u);  // no longer darkened
}

class RotationCropWindowTest : public RotationCropTest
{
protected:
    // Runs the window; `act` gets the window once it is shown.
    int run(const std::function<void(GtkWidget*)>& act)
    {
        // The callback runs once the dialog is up, and the dialog's window is then top() of the
        // stack.
        kvtest::call_when_idle([&] {
            GtkWidget* window = GTK_WIDGET(top()->window);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Rotation and cropping");
            act(window);
        });
        // The dialog starts from the five values; in these tests OK writes them back and returns
        // 1, while Cancel returns 0.
        return run_rotation_and_cropping_dialog(&session, pixels.data(), image_width, image_height, &angle, &x, &y,
                                                &width, &height);
    }

    static RotationAndCroppingDisplay* display_in(GtkWidget* window)
    {
        auto found =
            kvtest::find_all(window, [](GtkWidget* w) { return EDITOR_IS_ROTATION_AND_CROPPING_DISPLAY(w); });
        EXPECT_EQ(found.size(), 1u);
        GtkWidget* widget = found.at(0);
        kvtest::wait_until([&] { return gtk_widget_get_mapped(widget); });
        return EDITOR_ROTATION_AND_CROPPING_DISPLAY(widget);
    }

    static bool has_text(GtkWidget* window, const std::string& text)
    {
        for (const std::string& t : kvtest::label_texts(window))
            if (t == text)
                return true;
        return false;
    }

    // -0.5 degrees, which the label shows raised to 359.5.
    double angle = -0.5 * M_PI / 180;
    int x = 10, y = 20, width = 200, height = 300;
};

TEST_F(RotationCropWindowTest, ShowsTheValuesAndWritesThemBackOnOk)
{
    const int result = run([&](GtkWidget* window) {
        EXPECT_TRUE(has_text(window, "359.5 degrees"));
        EXPECT_TRUE(has_text(window, "200 pixels"));
        EXPECT_TRUE(has_text(window, "300 pixels"));
        EXPECT_TRUE(has_text(window, "Adjust the cropping by dragging the\nsmall white handles."));
        RotationAndCroppingDisplay* display = display_in(window);
        const RotationCropView view = {image_width, image_height, 500,
                                       gtk_widget_get_allocated_width(GTK_WIDGET(display)),
                                       gtk_widget_get_allocated_height(GTK_WIDGET(display))};
        // The dialog's display need not be 520 x 520, so positions are computed from its actual
        // allocation.
        const CropScreenRect r = rotation_crop_screen_rect(view, {10, 20, 200, 300});
        // The right edge to 360.5 in the rotated frame.
        const double k = rotation_crop_display_size(view) / 500;
        // The right-middle handle is moved to image x 360.5, computed as 360.5 - 150 from the
        // image centre, scaled by k and added to the allocation's centre. The width label then
        // reads 350, the whole part of 360.5 - 10, while the angle label is unchanged.
        drag(display, r.x + r.width, r.y + r.height / 2, (360.5 - 150) * k + view.alloc_width * 0.5,
             r.y + r.height / 2);
        EXPECT_TRUE(has_text(window, "350 pixels"));
        EXPECT_TRUE(has_text(window, "359.5 degrees"));
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "Reset values to default")));
        EXPECT_TRUE(has_text(window, "0.0 degrees"));
        EXPECT_TRUE(has_text(window, "400 pixels"));
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "OK")));
    });
    // OK returns 1 and writes back the reset values, not the ones passed in.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 400);
}

TEST_F(RotationCropWindowTest, CancelLeavesTheValuesUntouched)
{
    const int result = run([&](GtkWidget* window) {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "Reset values to default")));
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "Cancel")));
    });
    // Cancel returns 0 and leaves all five values as they were passed in, even though Reset had
    // changed the display.
    EXPECT_EQ(result, 0);
    EXPECT_DOUBLE_EQ(angle, -0.5 * M_PI / 180);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 300);
}

}  // namespace
