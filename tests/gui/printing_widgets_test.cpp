/*
 * Tests the printing pickers and the print preview display inside a GTK test fixture. Pickers are
 * checked through the text of their visible label and through their option list. options_of
 * gathers that list by stepping the current index and then restoring it. The preview tests place
 * the display in a 400 by 300 window and draw it into an offscreen surface. They then sample pixel
 * colours to find page edges and compare the horizontal adjustment's bounds with sizes computed
 * from an A4 page 280 units high.
 */
#include "foundation/gfx_cairo.h"
#include "foundation/printout_paper.h"
#include "foundation/settings.h"
#include "gui/legend_filter_level_picker.h"
#include "gui/preview_display.h"
#include "gui/printer_picker.h"
#include "gui/printout_paper_orientation_picker.h"
#include "gui/printout_paper_picker.h"
#include "gfx/raster_probe.h"
#include "printout/printout_preview_image.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::flush_events;
using kvtest::wait_until;

// Walks picker, then toggle button, then box, and takes the box's first child as the label, so it
// only works while the picker keeps that widget layout.
std::string label_of(GtkWidget* picker)
{
    GtkWidget* toggle = gtk_bin_get_child(GTK_BIN(picker));
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(toggle));
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    std::string text = gtk_label_get_text(GTK_LABEL(children->data));
    g_list_free(children);
    return text;
}

// The texts of every option, in menu order.
std::vector<std::string> options_of(GtkWidget* picker)
{
    std::vector<std::string> texts;
    auto* generic = KV_GENERIC_PICKER(picker);
    // The current index is saved because reading each label means selecting each option in turn.
    int current = kv_generic_picker_get_current_option_index(generic);
    // The loop ends at the first index for which the picker returns no option, so the count comes
    // from the picker itself.
    for (int i = 0; kv_generic_picker_get_option_at_index(generic, i); i++) {
        kv_generic_picker_set_current_option_index(generic, i);
        texts.push_back(label_of(picker));
    }
    // Restoring the saved index, even -1, leaves the picker as it was found; a later test expects
    // -1 and an empty label after calling options_of.
    kv_generic_picker_set_current_option_index(generic, current);
    return texts;
}

guint32 rgb_at(cairo_surface_t* surface, int x, int y)
{
    // Masks off the alpha byte so colours compare on RGB alone; an opaque grey 0xFF808080 becomes
    // 0x808080.
    return kvtest::argb_at(surface, x, y) & 0xFFFFFF;
}

class PrintingPickers : public kvtest::GtkTest {};

TEST_F(PrintingPickers, NoPrintersWithoutAServer)
{
    // A socket path in a fresh temporary folder has no scheduler behind it, so populating finds no
    // printers.
    kvtest::TempDir dir;
    const std::string socket = dir.file("no-scheduler.sock");
    cupsSetServer(socket.c_str());
    GtkWidget* picker = keep(kv_printer_picker_new());
    kv_printer_picker_populate(KV_PRINTER_PICKER(picker));
    // Passing nullptr returns CUPS to its default server, so later tests do not inherit the dead
    // socket.
    cupsSetServer(nullptr);
    EXPECT_EQ(label_of(picker), "No available printers found");
    EXPECT_EQ(kv_printer_picker_get_current(KV_PRINTER_PICKER(picker)), nullptr);
    // With no printer, the picker's toggle child is made insensitive as well as relabelled.
    EXPECT_FALSE(gtk_widget_get_sensitive(gtk_bin_get_child(GTK_BIN(picker))));
}

TEST_F(PrintingPickers, PaperPickerOffersThePaperTableAndStartsAtA4)
{
    GtkWidget* picker = keep(kv_printout_paper_picker_new());
    auto* paper = KV_PRINTOUT_PAPER_PICKER(picker);
    // Options follow the paper table order, with A3 first, yet the starting choice is A4, the
    // second option.
    EXPECT_EQ(options_of(picker), (std::vector<std::string>{"A3", "A4", "Legal", "Letter"}));
    EXPECT_EQ(kv_printout_paper_picker_get_current(paper), kv_printout_paper_get_default());
    EXPECT_EQ(label_of(picker), "A4");
    kv_printout_paper_picker_set_current(paper, kv_printout_paper_get_for_name("Letter"));
    EXPECT_EQ(kv_printout_paper_picker_get_current(paper), kv_printout_paper_get_for_name("Letter"));
    EXPECT_EQ(label_of(picker), "Letter");
}

TEST_F(PrintingPickers, OrientationPickerStartsAtPortrait)
{
    GtkWidget* picker = keep(kv_printout_paper_orientation_picker_new());
    auto* orientation = KV_PRINTOUT_PAPER_ORIENTATION_PICKER(picker);
    EXPECT_EQ(options_of(picker), (std::vector<std::string>{"Portrait", "Landscape"}));
    // Orientations are reported as 0 for portrait and 1 for landscape, which matches the option
    // order.
    EXPECT_EQ(kv_printout_paper_orientation_picker_get_current(orientation), 0);
    kv_printout_paper_orientation_picker_set_current(orientation, 1);
    EXPECT_EQ(kv_printout_paper_orientation_picker_get_current(orientation), 1);
    EXPECT_EQ(label_of(picker), "Landscape");
}

TEST_F(PrintingPickers, LegendLevelPickerStartsAtTheStoredLevel)
{
    // The settings object is built over a folder path, and the two stored levels are then set
    // directly on its fields.
    kv::SettingsPtr settings(kv_settings_new("/nowhere"));
    settings->printout_view_page_legend_mark_filter_level = 2;
    settings->printout_text_page_legend_codeset_filter_level = 2;
    // For stored level 2 the label shows the second option, so a stored level is not simply the
    // option index.
    GtkWidget* view_marks = keep(kv_printing_gui_legend_filter_level_picker_new(settings.get(), 1, 1));
    EXPECT_EQ(options_of(view_marks),
              (std::vector<std::string>{"No marks", "Marks in this view only", "Marks in all views"}));
    EXPECT_EQ(label_of(view_marks), "Marks in this view only");
    GtkWidget* text_codesets = keep(kv_printing_gui_legend_filter_level_picker_new(settings.get(), 0, 0));
    EXPECT_EQ(options_of(text_codesets),
              (std::vector<std::string>{"No codesets", "Primary codeset only", "All codesets"}));
    // The text-page codeset picker reports the stored level 2 unchanged.
    EXPECT_EQ(kv_printing_gui_legend_filter_level_picker_get_current(
                  KV_PRINTING_GUI_LEGEND_FILTER_LEVEL_PICKER(text_codesets)),
              2);
}

TEST_F(PrintingPickers, AStoredLevelThatIsNotOfferedSelectsNothingAndIsStillReported)
{
    kv::SettingsPtr settings(kv_settings_new("/nowhere"));
    settings->printout_text_page_legend_mark_filter_level = 2;
    // This picker offers only two options, and neither of them is level 2.
    GtkWidget* widget = keep(kv_printing_gui_legend_filter_level_picker_new(settings.get(), 0, 1));
    auto* picker = KV_PRINTING_GUI_LEGEND_FILTER_LEVEL_PICKER(widget);
    EXPECT_EQ(options_of(widget), (std::vector<std::string>{"No marks", "Marks in all views"}));
    // A stored level with no matching option leaves no option selected (-1) and an empty label.
    EXPECT_EQ(kv_generic_picker_get_current_option_index(KV_GENERIC_PICKER(widget)), -1);
    EXPECT_EQ(label_of(widget), "");
    // Even so, the picker still reports the stored level rather than a level derived from the
    // selection.
    EXPECT_EQ(kv_printing_gui_legend_filter_level_picker_get_current(picker), 2);

    // Level 1 maps to the second of the two options here, "Marks in all views".
    kv_printing_gui_legend_filter_level_picker_set_current(picker, 1);
    EXPECT_EQ(kv_printing_gui_legend_filter_level_picker_get_current(picker), 1);
    EXPECT_EQ(label_of(widget), "Marks in all views");
    // A level without option leaves the choice alone.
    kv_printing_gui_legend_filter_level_picker_set_current(picker, 2);
    EXPECT_EQ(kv_printing_gui_legend_filter_level_picker_get_current(picker), 1);
}

// ---- Preview display ----

struct ImageListDeleter {
    // Lets unique_ptr release lists through the library's own destroy call.
    void operator()(KvPrintoutPreviewImageList* p) const { kv_printout_preview_image_list_destroy(p); }
};
using ImageListPtr = std::unique_ptr<KvPrintoutPreviewImageList, ImageListDeleter>;

// `count` white pages of A4 in points.
ImageListPtr a4_pages(int count)
{
    ImageListPtr list(kv_printout_preview_image_list_new());
    for (int i = 0; i < count; i++) {
        // RGB24 has no alpha, so each page surface is fully opaque once painted white.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 595, 842);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        kv_printout_preview_image_list_add_image(list.get(), kv_printout_preview_image_new(surface));
    }
    return list;
}

class PreviewDisplay : public kvtest::GtkTest {
protected:
    // The test waits for the real allocation because the adjustment bounds are derived from the
    // display's size.
    void SetUpGtk() override
    {
        window = new_window();
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
        display = kv_printing_gui_preview_display_new();
        gtk_container_add(GTK_CONTAINER(window), display);
        gtk_widget_show_all(window);
        // ASSERT_TRUE inside SetUpGtk only returns from SetUpGtk, and gtest then stops the test
        // before its body runs.
        ASSERT_TRUE(wait_until([&] {
            return gtk_widget_get_allocated_width(display) == 400 && gtk_widget_get_allocated_height(display) == 300;
        }));
        // The display acts as a GtkScrollable, and the tests read its horizontal adjustment.
        hadjustment = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(display));
    }

    // The display drawn into an image.
    kv::CairoSurfacePtr draw()
    {
        // The surface matches the window size, so the sampled coordinates are display coordinates.
        kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300));
        cairo_t* cr = cairo_create(surface.get());
        // gtk_widget_draw renders into any cairo context, so no screen capture is needed.
        gtk_widget_draw(display, cr);
        // A page scaled by 0 would leave the context in error.
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        return surface;
    }

    GtkWidget* window = nullptr;
    GtkWidget* display = nullptr;
    GtkAdjustment* hadjustment = nullptr;
};

TEST_F(PreviewDisplay, ThreeA4PagesSideBySide)
{
    ImageListPtr pages = a4_pages(3);
    auto* preview = KV_PRINTING_GUI_PREVIEW_DISPLAY(display);
    EXPECT_FALSE(kv_printing_gui_preview_display_has_images(preview));
    kv_printing_gui_preview_display_set_images(preview, pages.get());
    pages.reset();  // the display keeps its own copy
    EXPECT_TRUE(kv_printing_gui_preview_display_has_images(preview));

    // Page height 280 leaves 10 above and below in the 300-high display, and the width keeps A4's
    // ratio: 280 * 595 / 842 ≈ 197.9.
    const double page_width = 280.0 * 595 / 842;
    // Upper is a leading 10 plus each page followed by a 10 gap: 10 + 3 * 207.9 ≈ 633.7.
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(hadjustment), 10 + 3 * (page_width + 10));
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_page_size(hadjustment), 400);
    // The expected steps are a tenth (40) and nine tenths (360) of the 400-wide view.
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_step_increment(hadjustment), 40);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_page_increment(hadjustment), 360);

    kv::CairoSurfacePtr shot = draw();
    const guint32 grey = 0x808080, white = 0xFFFFFF;
    // The first page spans x 10..208, y 10..290; the second starts at 218.
    EXPECT_EQ(rgb_at(shot.get(), 5, 150), grey);
    EXPECT_EQ(rgb_at(shot.get(), 12, 12), white);
    EXPECT_EQ(rgb_at(shot.get(), 100, 288), white);
    EXPECT_EQ(rgb_at(shot.get(), 100, 292), grey);
    // x 212 falls in the 10-wide gap between the first page (ending at 208) and the second
    // (starting at 218).
    EXPECT_EQ(rgb_at(shot.get(), 212, 150), grey);
    EXPECT_EQ(rgb_at(shot.get(), 222, 150), white);

    // Scrolling by a page moves the strip by the display's width: the
    // third page's left edge, at 10 + 2 * (width + 10) = 425.7, comes to 25.7.
    gtk_adjustment_set_value(hadjustment, 400);
    // GtkAdjustment clamps the value to upper minus page size, so 400 becomes 633.7 - 400 ≈ 233.7.
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(hadjustment), 10 + 3 * (page_width + 10) - 400);
    const double value = gtk_adjustment_get_value(hadjustment);
    shot = draw();
    // With value ≈ 233.7, the third page's edge lands at 425.7 - 233.7 ≈ 192 once truncated;
    // sampling 3 pixels either side avoids the blended edge pixel.
    const int edge = static_cast<int>(10 + 2 * (page_width + 10) - value);
    EXPECT_EQ(rgb_at(shot.get(), edge - 3, 150), grey);
    EXPECT_EQ(rgb_at(shot.get(), edge + 3, 150), white);
}

TEST_F(PreviewDisplay, NoImagesShowAnEmptyGreyArea)
{
    ImageListPtr pages = a4_pages(1);
    auto* preview = KV_PRINTING_GUI_PREVIEW_DISPLAY(display);
    kv_printing_gui_preview_display_set_images(preview, pages.get());
    // Setting nullptr after real pages checks that clearing replaces an earlier list.
    kv_printing_gui_preview_display_set_images(preview, nullptr);
    EXPECT_FALSE(kv_printing_gui_preview_display_has_images(preview));
    // With nothing to show, upper equals the 400 page size, so there is nothing to scroll.
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(hadjustment), 400);
    kv::CairoSurfacePtr shot = draw();
    for (int x : {5, 12, 100, 390})
        EXPECT_EQ(rgb_at(shot.get(), x, 150), 0x808080u) << x;
}

TEST_F(PreviewDisplay, ALowDisplayPaintsNoPage)
{
    ImageListPtr pages = a4_pages(1);
    // Below its preferred size only by a direct allocation.
    GtkAllocation low = {0, 0, 400, 20};
    // A height of 20 minus the 10 margins above and below leaves no room for a page; draw() checks
    // that cairo is still error-free afterwards.
    gtk_widget_size_allocate(display, &low);
    kv_printing_gui_preview_display_set_images(KV_PRINTING_GUI_PREVIEW_DISPLAY(display), pages.get());
    // Upper stays at the view width, so no page takes part in the layout.
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(hadjustment), 400);
    kv::CairoSurfacePtr shot = draw();
    EXPECT_EQ(rgb_at(shot.get(), 12, 12), 0x808080u);
}

}  // namespace
