/*
 * Drives the images and views manager, and the image import it opens, through real GTK windows.
 * Each test queues its clicks with when_window_on_top before calling the blocking
 * image_gui_manage_views or image_gui_manage_images. The queued actions then run inside that
 * call's dialog loop, and nested windows get polls registered from within the outer action.
 * Afterwards the tests check the return value (1 after OK, 0 after Cancel), the object file's
 * images, the report's rows, the report type's views and is_modified. File dialogs and message
 * boxes go through seams that answer in queue order and record what was shown.
 */
#include "editor/image_gui.h"
#include "editor/image_gui_image_picker.h"
#include "editor/rotation_crop_display.h"
#include "editor/rotation_crop_geometry.h"
#include "editor/view_canvas.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/image.h"
#include "gui/langstr_editor.h"
#include "image_gui_test_fixture.h"
#include "image_import_test_helpers.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "support/image_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The object file's images in list order.
std::vector<KvImage*> images_of(const KvObjectFile* object_file)
{
    std::vector<KvImage*> images;
    KV_DLIST_FOR(image, object_file->images_head)
        images.push_back(image);
    return images;
}

// The report's rows in list order.
std::vector<KvViewAppearance*> appearances_of(const KvReport* report)
{
    std::vector<KvViewAppearance*> appearances;
    KV_DLIST_FOR(appearance, report->view_appearances_head)
        appearances.push_back(appearance);
    return appearances;
}

// Reads the image's stored bytes back from its open file. It rewinds first, so the read starts at
// byte 0 whatever the file position was. It reads at most `size` bytes and trims the string to
// what fread actually returned.
std::string image_bytes(KvImage* image)
{
    rewind(image->file);
    std::string bytes(image->size, '\0');
    bytes.resize(fread(bytes.data(), 1, bytes.size(), image->file));
    return bytes;
}

class ImageGuiManagerTest : public kvtest::ImageGuiTest {
protected:
    void SetUpGtk() override
    {
        ImageGuiTest::SetUpGtk();
        object_file = session()->object_file;
        report_type = kv_report_type_new(nullptr);
        // An embryonic type whose only report is also its latest lets views be changed.
        // ALockedReportShowsImagesOnly undoes both conditions.
        report_type->embryonic = 1;
        kv_object_file_add_report_type(object_file, report_type);
        report = kv_report_new();
        kv_report_type_add_report(report_type, report);
        // The canvas is kept alive by the fixture. It starts with the report but no shown row.
        canvas = VIEW_CANVAS(keep(view_canvas_new(session(), 0, 0)));
        view_canvas_set_contents(canvas, report_type, report, nullptr);
    }

    // An image of the object file and, when asked, a view of it shown in
    // the report.
    KvImage* add_image(guint32 color)
    {
        // A 200 x 150 image filled with `color`, added to the object file but shown by no view.
        KvImage* image = kvtest::photograph(200, 150, color);
        kv_object_file_add_image(object_file, image);
        return image;
    }
    KvViewAppearance* add_view(KvImage* image)
    {
        KvView* view = kv_view_new();
        view->image = image;
        kv_report_type_add_view(report_type, view);
        KvViewAppearance* appearance = kv_view_appearance_new(view);
        kv_report_add_view_appearance(report, appearance);
        return appearance;
    }

    // Selects the picker's slot by a click in it.
    static void click_slot(GtkWidget* window, int index)
    {
        // Slots are taken to be 160 px apart from a 10 px margin, with the click 75 px into the
        // slot. For example, index 1 clicks at x = 10 + 160 + 75 = 245, y = 85.
        GtkWidget* picker = find_first(window, IMAGE_GUI_TYPE_IMAGE_PICKER);
        GtkWidget* area = find_first(picker, GTK_TYPE_DRAWING_AREA);
        // Clicks hit the layout of the last drawing: draw at this size now.
        kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
        kv::CairoPtr cr(cairo_create(surface.get()));
        gtk_widget_draw(area, cr.get());
        // The expectation below confirms that the click landed on the slot of that index.
        send_button(area, GDK_BUTTON_PRESS, 10 + 160 * index + 75, 85);
        EXPECT_EQ(image_gui_image_picker_get_selection(IMAGE_GUI_IMAGE_PICKER(picker)),
                  image_gui_image_picker_get_image(IMAGE_GUI_IMAGE_PICKER(picker), index));
    }

    static void select_row(GtkWidget* window, int index)
    {
        GtkTreeView* tree = GTK_TREE_VIEW(find_first(window, GTK_TYPE_TREE_VIEW));
        // Selecting the row through the tree selection fires the same change handlers that a user
        // selection would.
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(tree), path);
        gtk_tree_path_free(path);
    }

    // Turns and crops in "Rotation and cropping": the top-left handle a
    // quarter of the way in, then a drag about the centre.
    void rotate_and_crop(int width, int height)
    {
        // The poll is registered before the caller clicks "Rotation and cropping", because that
        // click blocks in the nested window's loop.
        when_window_on_top("Rotation and cropping", [this, width, height](GtkWidget* window) {
            GtkWidget* display = find_first(window, EDITOR_TYPE_ROTATION_AND_CROPPING_DISPLAY);
            const int alloc_width = gtk_widget_get_allocated_width(display);
            const int alloc_height = gtk_widget_get_allocated_height(display);
            // Rebuilds the display's own geometry from the image size and the allocation, so that
            // the handle position matches what the display draws.
            const RotationCropView view{width, height, rotation_crop_diagonal(width, height), alloc_width,
                                        alloc_height};
            const CropScreenRect screen = rotation_crop_screen_rect(view, {0, 0, width, height});
            double x = 0, y = 0;
            rotation_crop_handle_position(screen, crop_edge_top | crop_edge_left, &x, &y);
            // Moves the top-left handle inward by a quarter of the crop rectangle's width and
            // height.
            drag(display, x, y, x + screen.width / 4, y + screen.height / 4);
            // A horizontal 20 px drag starting 20 px below the centre turns the image, which the
            // angle check then confirms.
            drag(display, alloc_width / 2.0, alloc_height / 2.0 + 20, alloc_width / 2.0 + 20,
                 alloc_height / 2.0 + 20);
            EXPECT_NE(rotation_and_cropping_display_get_angle(EDITOR_ROTATION_AND_CROPPING_DISPLAY(display)), 0);
            click(window, "OK");
        });
    }

    // Imports the next file with rotation and cropping, then `next`.
    void import_rotated(int width, int height, std::function<void()> next)
    {
        // `next` runs only after this import window's OK. For several files, it registers the poll
        // for the following import window from within this one.
        when_window_on_top("Image import", [this, width, height, next](GtkWidget* window) {
            rotate_and_crop(width, height);
            click(window, "Rotation and cropping");
            click(window, "OK");
            next();
        });
    }

    KvObjectFile* object_file = nullptr;
    KvReportType* report_type = nullptr;
    KvReport* report = nullptr;
    ViewCanvas* canvas = nullptr;
};

// A TIFF and a PNG pass through the import with rotation and cropping. Each is stored as JPEG, and
// the second, selected image becomes a named view and row.
TEST_F(ImageGuiManagerTest, ImportedImagesBecomeAViewSavedWithItsJpeg)
{
    const std::string tiff = dir_.file("first.tif");
    const std::string png = dir_.file("second.png");
    kvtest::write_image_file(kvtest::Format::tiff, tiff, kvtest::gradient_pixels(300, 200), 300, 200);
    kvtest::write_image_file(kvtest::Format::png, png, kvtest::gradient_pixels(240, 320), 240, 320);
    kvtest::FileDialogSeam files;
    // The file dialog returns both paths at once, so each is imported in turn.
    files.answer(std::vector<std::string>{tiff, png});
    when_window_on_top("Manage views", [&](GtkWidget* manager) {
        // Both import polls are queued before "Add image(s)" is clicked, since that click blocks
        // until every import is done.
        import_rotated(300, 200, [&] { import_rotated(240, 320, [] {}); });
        click(manager, "Add image(s)");
        when_window_on_top("Configure view", [&](GtkWidget* configure) {
            EXPECT_NE(kvtest::button_labelled(configure, "Edit framing"), nullptr);
            auto* editor = KV_LANGSTR_EDITOR(find_first(configure, KV_TYPE_LANGSTR_EDITOR));
            // The name goes into the editor's first row. The fixture's preferred language is "fi",
            // which is why the name is read back under "fi" below.
            gtk_entry_set_text(GTK_ENTRY(editor->rows_head->next->text_widget), "Front");
            click(configure, "OK");
        });
        click(manager, "Create view from selected image");
        click(manager, "OK");
    });
    ASSERT_EQ(image_gui_manage_views(session(), canvas), 1);
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].kind, KV_FILE_DIALOG_KIND_OPEN_MULTIPLE);
    EXPECT_EQ(files.dialogs[0].title, "Select one or more image files to load");
    EXPECT_EQ(session()->is_modified, 1);

    const std::string path = dir_.file("saved.kvo");
    // Writing and reading the file back checks what is actually stored, not the in-memory objects.
    ASSERT_TRUE(kv_object_file_io_write(object_file, path.c_str())) << kv_error_get();
    KvObjectFile* saved = kv_object_file_io_read(path.c_str());
    ASSERT_NE(saved, nullptr) << kv_error_get();
    const std::vector<KvImage*> images = images_of(saved);
    ASSERT_EQ(images.size(), 2u);
    for (KvImage* image : images) {
        // Every stored image begins with the JPEG start-of-image marker.
        EXPECT_EQ(image_bytes(image).substr(0, 2), "\xFF\xD8");
        EXPECT_LT(image->width, 300);
    }
    // The TIFF was 300 x 200, so a smaller width and height show that the crop was kept.
    EXPECT_LT(images[0]->height, 200);
    KvReportType* saved_type = kv_object_file_get_report_type(saved, 0);
    KvView* view = kv_report_type_get_view(saved_type, 0);
    ASSERT_NE(view, nullptr);
    // The view shows the second image, the one selected last.
    EXPECT_EQ(view->image, images[1]);
    KvViewAppearance* appearance = kv_report_get_view_appearance(kv_report_type_get_report(saved_type, 0), 0);
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->view, view);
    EXPECT_STREQ(kv_langstr_get_string(appearance->name, "fi", 0), "Front");
    kv_object_file_destroy(saved);
}

TEST_F(ImageGuiManagerTest, CancelLeavesTheObjectFileAsItWas)
{
    KvImage* used = add_image(0x808080);
    KvImage* unused = add_image(0x204060);
    KvViewAppearance* appearance = add_view(used);
    KvView* view = appearance->view;
    when_window_on_top("Manage views", [&](GtkWidget* manager) {
        // Slot 1 holds `unused`. Erasing it is allowed at once, because no row shows it.
        click_slot(manager, 1);
        click(manager, "Erase image");
        select_row(manager, 0);
        click(manager, "Erase");
        // Once its row is erased, `used` can be erased too. Cancel must still undo all three
        // erasures.
        click_slot(manager, 0);  // no longer in use by the rows
        click(manager, "Erase image");
        click(manager, "Cancel");
    });
    EXPECT_EQ(image_gui_manage_views(session(), canvas), 0);
    EXPECT_EQ(images_of(object_file), (std::vector<KvImage*>{used, unused}));
    EXPECT_EQ(appearances_of(report), std::vector<KvViewAppearance*>{appearance});
    EXPECT_EQ(kv_report_type_get_view(report_type, 0), view);
    EXPECT_EQ(session()->is_modified, 0);
}

TEST_F(ImageGuiManagerTest, OkErasesViewsBeforeTheirImages)
{
    KvImage* used = add_image(0x808080);
    add_image(0x204060);
    KvViewAppearance* appearance = add_view(used);
    // The canvas shows the row that is about to be erased, so OK must move the canvas off the row
    // before the view and its image go.
    view_canvas_set_contents(canvas, report_type, report, appearance);
    when_window_on_top("Manage views", [&](GtkWidget* manager) {
        select_row(manager, 0);
        click(manager, "Erase");
        click_slot(manager, 0);
        click(manager, "Erase image");
        click(manager, "OK");
    });
    EXPECT_EQ(image_gui_manage_views(session(), canvas), 1);
    ASSERT_EQ(images_of(object_file).size(), 1u);
    // The remaining image is the unused one.
    EXPECT_NE(images_of(object_file)[0], used);
    EXPECT_TRUE(appearances_of(report).empty());
    EXPECT_EQ(kv_report_type_get_view(report_type, 0), nullptr);
    EXPECT_FALSE(view_canvas_has_view(canvas));
    EXPECT_EQ(session()->is_modified, 1);
}

TEST_F(ImageGuiManagerTest, AnImageInUseCannotBeErased)
{
    KvImage* used = add_image(0x808080);
    add_view(used);
    kvtest::MessageSeam messages;
    when_window_on_top("Manage images", [&](GtkWidget* manager) {
        click_slot(manager, 0);
        click(manager, "Erase image");
        click(manager, "OK");
    });
    EXPECT_EQ(image_gui_manage_images(session()), 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "This image is in use and cannot be erased.");
    EXPECT_EQ(images_of(object_file), std::vector<KvImage*>{used});
}

TEST_F(ImageGuiManagerTest, AViewWithMarksIsErasedOnlyWhenConfirmed)
{
    KvViewAppearance* appearance = add_view(add_image(0x808080));
    KvMark* mark = kv_mark_new();
    kv_view_add_mark(appearance->view, mark);
    kv_view_appearance_add_mark_appearance(appearance, kv_mark_appearance_new(mark));
    kvtest::MessageSeam messages;
    // The seam answers the two confirmation questions in order: first No, then Yes.
    messages.answer(GTK_RESPONSE_NO);
    messages.answer(GTK_RESPONSE_YES);
    int rows_after_no = -1;
    when_window_on_top("Manage views", [&](GtkWidget* manager) {
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(find_first(manager, GTK_TYPE_TREE_VIEW)));
        select_row(manager, 0);
        click(manager, "Erase");
        // After the No answer, the row is still there.
        rows_after_no = gtk_tree_model_iter_n_children(model, nullptr);
        click(manager, "Erase");
        EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 0);
        click(manager, "Cancel");
    });
    // The erased row is undone by Cancel.
    EXPECT_EQ(image_gui_manage_views(session(), canvas), 0);
    EXPECT_EQ(rows_after_no, 1);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text,
              "There are marks in this view. Are you sure that you want to erase the view and all its marks?");
    EXPECT_EQ(appearances_of(report), std::vector<KvViewAppearance*>{appearance});
}

TEST_F(ImageGuiManagerTest, ALockedReportShowsImagesOnly)
{
    // A non-embryonic type whose first report is not the latest locks the views. The manager then
    // opens as "Manage images", even though views were asked for.
    report_type->embryonic = 0;
    kv_report_type_add_report(report_type, kv_report_new());  // the first is no longer the latest
    std::vector<std::string> labels;
    when_window_on_top("Manage images", [&](GtkWidget* manager) {
        labels = kvtest::label_texts(manager);
        EXPECT_EQ(find_first(manager, GTK_TYPE_TREE_VIEW), nullptr);
        click(manager, "Cancel");
    });
    EXPECT_EQ(image_gui_manage_views(session(), canvas), 0);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "To make changes to views, first start a new report."),
              labels.end());
}

TEST_F(ImageGuiManagerTest, ACancelledImportSkipsTheFilesAfterIt)
{
    std::vector<std::string> paths;
    // Three 120 x 100 PNG files, all returned by a single file dialog answer.
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        paths.push_back(dir_.file(name));
        kvtest::write_image_file(kvtest::Format::png, paths.back(), kvtest::gradient_pixels(120, 100), 120, 100);
    }
    kvtest::FileDialogSeam files;
    files.answer(paths);
    int imports = 0;
    when_window_on_top("Manage images", [&](GtkWidget* manager) {
        when_window_on_top("Image import", [&](GtkWidget* first) {
            ++imports;
            // The second import window's poll is registered inside the first action, before OK
            // closes the first window and the second opens.
            when_window_on_top("Image import", [&](GtkWidget* second) {
                ++imports;
                click(second, "Cancel");
            });
            click(first, "OK");
        });
        click(manager, "Add image(s)");
        click(manager, "OK");
    });
    EXPECT_EQ(image_gui_manage_images(session()), 1);
    // Cancelling the second import stops the loop, so the third file never gets an import window.
    EXPECT_EQ(imports, 2);
    ASSERT_EQ(images_of(object_file).size(), 1u);
    // Only the first file, accepted with OK, was added.
    EXPECT_EQ(images_of(object_file)[0]->width, 120);
}

TEST_F(ImageGuiManagerTest, AnImageWhoseNewViewWasErasedCanBeErased)
{
    add_image(0x808080);
    kvtest::MessageSeam messages;
    when_window_on_top("Manage views", [&](GtkWidget* manager) {
        click_slot(manager, 0);
        // Queued before "Create view from selected image", which opens this window and blocks
        // until it closes.
        when_window_on_top("Configure view", [&](GtkWidget* configure) {
            auto* editor = KV_LANGSTR_EDITOR(find_first(configure, KV_TYPE_LANGSTR_EDITOR));
            gtk_entry_set_text(GTK_ENTRY(editor->rows_head->next->text_widget), "Side");
            click(configure, "OK");
        });
        click(manager, "Create view from selected image");
        // This first attempt is refused with the message checked below, because the new, unsaved
        // row shows the image.
        click(manager, "Erase image");  // in use by the new row
        select_row(manager, 0);
        click(manager, "Erase");
        click_slot(manager, 0);
        // With the new row erased, the image is free and this second erasure succeeds.
        click(manager, "Erase image");
        click(manager, "OK");
    });
    EXPECT_EQ(image_gui_manage_views(session(), canvas), 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "This image is in use and cannot be erased.");
    EXPECT_TRUE(images_of(object_file).empty());
    EXPECT_TRUE(appearances_of(report).empty());
    EXPECT_EQ(kv_report_type_get_view(report_type, 0), nullptr);
}

}  // namespace
