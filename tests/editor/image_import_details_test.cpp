/*
 * Checks three pure helpers behind the import preview: the print resolution text for a paper size,
 * where the result sits in the display at either zoom, and the clamping of a scroll offset so the
 * view never runs past the result's end. Each is table driven with one parameter struct per
 * helper.
 */
#include "editor/image_import_details.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

struct ResolutionCase {
    gint32 width, height;
    ImageImportPaper paper;
    const char* text;
};

class ImageImportPrintResolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ImageImportPrintResolution, TakesTheLargerSideRoundedHalfUp)
{
    const ResolutionCase& c = GetParam();
    EXPECT_EQ(kvtest::take(image_import_get_print_resolution_text(c.width, c.height, c.paper)), c.text);
}

// 4000 / 8.27 = 483.7, 3000 / 11.69 = 256.6; 4000 / 11.69 = 342.2,
// 3000 / 8.27 = 362.8; 4000 / 16.54 = 241.8; 827 / 8.27 = 100 exactly;
// 1000 / 16.54 = 60.46, 1000 / 11.69 = 85.54.
INSTANTIATE_TEST_SUITE_P(Papers, ImageImportPrintResolution,
                         ::testing::Values(ResolutionCase{4000, 3000, ImageImportPaper::a4, "484 dpi / 363 dpi"},
                                           ResolutionCase{4000, 3000, ImageImportPaper::a3, "342 dpi / 257 dpi"},
                                           ResolutionCase{827, 100, ImageImportPaper::a4, "100 dpi / 71 dpi"},
                                           ResolutionCase{1000, 1000, ImageImportPaper::a3, "86 dpi / 86 dpi"}));

struct PlaceCase {
    gint32 display_width, display_height, width, height;
    int zoom_out;
    ImageImportPreviewPlace place;
};

class ImageImportPreview : public ::testing::TestWithParam<PlaceCase> {};

// With zoom_out set, the result is scaled to fit and centred: 6000 x 4000 in 800 x 400 scales by
// 0.1 to 600 x 400 at x 100, and 200 x 100 is enlarged to 800 x 400 at y 100. With zoom_out 0 it
// is shown one to one, centred on a side that fits and clipped to the display on a side that does
// not.
TEST_P(ImageImportPreview, FitsOrCentresTheResult)
{
    const PlaceCase& c = GetParam();
    const ImageImportPreviewPlace got =
        image_import_get_preview_place(c.display_width, c.display_height, c.width, c.height, c.zoom_out);
    EXPECT_EQ(got.x, c.place.x);
    EXPECT_EQ(got.y, c.place.y);
    EXPECT_EQ(got.width, c.place.width);
    EXPECT_EQ(got.height, c.place.height);
}

// 533 is 4000 * 800 / 6000 = 533.3 cut down, and y 33 is (600 - 533) / 2 with the half dropped; an
// empty result gets an empty place.
INSTANTIATE_TEST_SUITE_P(Places, ImageImportPreview,
                         ::testing::Values(PlaceCase{800, 400, 6000, 4000, 1, {100, 0, 600, 400}},
                                           PlaceCase{800, 600, 6000, 4000, 1, {0, 33, 800, 533}},
                                           PlaceCase{800, 600, 4000, 3000, 1, {0, 0, 800, 600}},
                                           PlaceCase{800, 600, 200, 100, 1, {0, 100, 800, 400}},
                                           PlaceCase{800, 600, 6000, 4000, 0, {0, 0, 800, 600}},
                                           PlaceCase{800, 600, 300, 1000, 0, {250, 0, 300, 600}},
                                           PlaceCase{800, 600, 0, 0, 1, {0, 0, 0, 0}}));

struct ScrollCase {
    gint32 offset, result_size, display_size, clamped;
};

class ImageImportScroll : public ::testing::TestWithParam<ScrollCase> {};

// The offset is held between 0 and result_size - display_size: 700 on a 1000 result in a 400
// display becomes 600, and a result shorter than the display gives 0.
TEST_P(ImageImportScroll, ShowsNothingPastTheEnd)
{
    const ScrollCase& c = GetParam();
    EXPECT_EQ(image_import_clamp_scroll_offset(c.offset, c.result_size, c.display_size), c.clamped);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ImageImportScroll,
                         ::testing::Values(ScrollCase{100, 1000, 400, 100}, ScrollCase{600, 1000, 400, 600},
                                           ScrollCase{700, 1000, 400, 600}, ScrollCase{50, 300, 400, 0},
                                           ScrollCase{0, 300, 400, 0}));

}  // namespace
