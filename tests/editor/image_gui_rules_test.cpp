/*
 * Tests the rules behind the images and views manager without any window: whether an image is in
 * use, which report types the image information names, when a view's framing may be edited, and
 * how OK hands the edited rows and images over to the object file. Each test builds its scene with
 * kvtest::PainterSession and passes an ImageGuiChanges value. In that value, an empty brace list
 * stands for "no edits", and a report paired with a row list stands for that report's rows as
 * edited in the dialog.
 */
#include "editor/image_gui_rules.h"

#include "foundation/dlist.h"
#include "foundation/image.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "view_painter_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The object file's images in list order, so that tests can compare both the membership and the
// order after changes are applied.
std::vector<KvImage*> images_of(const KvObjectFile* object_file)
{
    std::vector<KvImage*> images;
    KV_DLIST_FOR(image, object_file->images_head)
        images.push_back(image);
    return images;
}

TEST(ImageGuiRules, EditedRowsStandForTheirReport)
{
    kvtest::PainterSession scene;
    KvView* view = scene.add_view(200, 100, 0);
    KvViewAppearance* appearance = scene.add_report_showing(view);
    KvImage* image = view->image;
    // The first report, the one following the list head, is the report that add_report_showing
    // gave a row for the view.
    const KvReport* report = scene.report_type->reports_head->next;
    // With no edited rows, the report's own row counts, so the image is in use.
    EXPECT_TRUE(image_gui_is_image_in_use(scene.session.object_file, image, {}));
    // An edited, empty row list stands in for the report's rows, so the report's row no longer
    // holds the image.
    EXPECT_FALSE(image_gui_is_image_in_use(scene.session.object_file, image, {report, {}}));
    EXPECT_TRUE(image_gui_report_uses_image(report, image, {report, {appearance}}));
    // A view that the edited rows don't show doesn't count, even though the view belongs to the
    // report type.
    EXPECT_FALSE(image_gui_report_uses_image(report, scene.add_view(300, 300, 0)->image, {report, {appearance}}));
}

TEST(ImageGuiRules, InformationNamesTheReportTypesThatUseTheImage)
{
    kvtest::PainterSession scene;
    KvView* view = scene.add_view(1000, 800, 0);
    // 1536 bytes is 1536 / 1024 = 1.5 KB, as the weight line below expects.
    view->image->size = 1536;
    kv_langstr_set_translation(&scene.report_type->name, "en", "Condition");
    scene.add_report_showing(view);
    scene.add_report_showing(view);
    KvReportType* embryonic = kv_report_type_new(nullptr);
    kv_langstr_set_translation(&embryonic->name, "en", "Loan");
    embryonic->embryonic = 1;
    kv_object_file_add_report_type(scene.session.object_file, embryonic);
    KvReport* working = kv_report_new();
    kv_report_type_add_report(embryonic, working);
    kv_report_add_view_appearance(working, kv_view_appearance_new(view));
    KvReportType* unused = kv_report_type_new(nullptr);
    kv_langstr_set_translation(&unused->name, "en", "Unused");
    kv_object_file_add_report_type(scene.session.object_file, unused);

    // Bold parts go to `bold` and the rest to `all`, each one followed by "|" so that part
    // boundaries show in the expected strings.
    std::string all, bold;
    for (const ImageGuiInfoPart& part : image_gui_get_image_info(scene.settings(), scene.session.object_file,
                                                                 view->image, {}))
        (part.bold ? bold : all) += part.text + "|";
    // "Condition" is named once, although two of its reports show the view. "Unused" has no report
    // showing the view, so it isn't named at all.
    EXPECT_EQ(bold, "Size:|Weight:|Condition:|Loan|");
    EXPECT_EQ(all, "\n1000 x 800 pixels\n\n|\n1.5 KB|\n\n|\n\n|\n\n|");
}

TEST(ImageGuiRules, FramingIsEditableOnlyForAViewNothingElseDependsOn)
{
    kvtest::PainterSession scene;
    KvView* alone = scene.add_view(200, 100, 0);
    KvViewAppearance* alone_appearance = scene.add_report_showing(alone);
    KvView* twice = scene.add_view(200, 100, 0);
    KvViewAppearance* twice_appearance = scene.add_report_showing(twice);
    scene.add_report_showing(twice);
    KvView* marked = scene.add_view(200, 100, 0);
    kv_view_add_mark(marked, kv_mark_new());
    KvViewAppearance* marked_appearance = scene.add_report_showing(marked);
    KvViewAppearance* closeup_appearance = scene.add_report_showing(scene.add_view(200, 100, 0));
    kv_view_appearance_add_closeup(closeup_appearance, kv_closeup_new());

    // With no row chosen, framing is editable.
    EXPECT_TRUE(image_gui_is_framing_editable(scene.report_type, nullptr));
    EXPECT_TRUE(image_gui_is_framing_editable(scene.report_type, alone_appearance));
    // A view shown by two rows, a mark on the view, or a close-up on the row each make the framing
    // fixed.
    EXPECT_FALSE(image_gui_is_framing_editable(scene.report_type, twice_appearance));
    EXPECT_FALSE(image_gui_is_framing_editable(scene.report_type, marked_appearance));
    EXPECT_FALSE(image_gui_is_framing_editable(scene.report_type, closeup_appearance));
}

// The report shows `kept` (reframed in its row) and `erased`, whose row is
// gone and whose image the picker no longer holds; a new row shows a view
// of a new image.
TEST(ImageGuiRules, OkHandsOverTheRowsAndDestroysErasedImagesLast)
{
    kvtest::PainterSession scene;
    KvView* kept = scene.add_view(200, 100, 0);
    KvViewAppearance* kept_appearance = scene.add_report_showing(kept);
    KvReport* report = scene.report_type->reports_head->next;
    KvView* erased = scene.add_view(300, 100, 0);
    kv_report_add_view_appearance(report, kv_view_appearance_new(erased));
    // The new image lives in a fresh temporary file and is 400 x 400. It is not yet in the object
    // file; only changes.images brings it in.
    KvImage* new_image = kv_image_new(kv_platform_create_temp_file(), 0, 400, 400);

    // The edited row works on a clone of the view, with a new frame size. Applying the changes
    // must write that edit back into the original view.
    KvViewAppearance* edited = kv_view_appearance_clone(kept_appearance);
    edited->view = kv_view_clone(kept);
    edited->view->frame_size = 7;
    KvView* new_view = kv_view_new();
    new_view->image = new_image;
    KvViewAppearance* added = kv_view_appearance_new(new_view);

    ImageGuiChanges changes{};
    changes.images = {kept->image, new_image};
    changes.report_type = scene.report_type;
    changes.report = report;
    // Each pair is (row as edited, row it came from), with nullptr for a new row. The row of
    // `erased` is left out, so it is dropped.
    changes.rows = {{added, nullptr}, {edited, kept_appearance}};
    changes.shown = kept_appearance;
    KvViewAppearance* switched_to = nullptr;
    int views_seen = 0;
    // Runs while the shown row is being replaced. Counting the views here proves that `kept`,
    // `erased` and `new_view` are all still in the report type, with their images alive, when the
    // canvas switches.
    changes.switch_canvas = [&](KvViewAppearance* replacement) {
        switched_to = replacement;
        // Every view and its image are still whole here (ASan checks).
        KV_DLIST_FOR(view, scene.report_type->views_head)
            views_seen += view->image->width > 0;
    };
    image_gui_apply_changes(&scene.session, &changes);

    // The canvas moves to the edited replacement of the row it showed.
    EXPECT_EQ(switched_to, edited);
    EXPECT_EQ(views_seen, 3);
    EXPECT_EQ(kv_report_get_view_appearance(report, 0), added);
    EXPECT_EQ(kv_report_get_view_appearance(report, 1), edited);
    EXPECT_EQ(kv_report_get_view_appearance(report, 2), nullptr);
    // The edited row now points at the original view, and the clone's frame size has been copied
    // into that view.
    EXPECT_EQ(edited->view, kept);
    EXPECT_EQ(kept->frame_size, 7);
    EXPECT_EQ(kv_report_type_get_view(scene.report_type, 0), kept);
    EXPECT_EQ(kv_report_type_get_view(scene.report_type, 1), new_view);
    EXPECT_EQ(kv_report_type_get_view(scene.report_type, 2), nullptr);
    // The erased view's image is gone, and the remaining images follow the order of
    // changes.images.
    EXPECT_EQ(images_of(scene.session.object_file), (std::vector<KvImage*>{kept->image, new_image}));
    EXPECT_EQ(scene.session.is_modified, 1);
}

TEST(ImageGuiRules, OkInImagesModeMarksTheFileModifiedAlsoWithoutChanges)
{
    kvtest::PainterSession scene;
    KvView* view = scene.add_view(200, 100, 0);
    // Without a report type, only the image list is applied. The file is still marked modified,
    // even though the list is unchanged.
    ImageGuiChanges changes{};
    changes.images = {view->image};
    image_gui_apply_changes(&scene.session, &changes);
    EXPECT_EQ(images_of(scene.session.object_file), std::vector<KvImage*>{view->image});
    EXPECT_EQ(scene.session.is_modified, 1);
}

}  // namespace
