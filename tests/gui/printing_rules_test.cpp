/*
 * Checks the printing rules that need no widgets, each as a table or as direct calls with worked
 * numbers. The identifier rules decide, for each identifier setting, which choice the single-file
 * panel starts on and which text bulk printing prints. The legend rules give the filter levels
 * offered for each page and kind, their texts, and the setting that supplies each default. The
 * preview geometry turns page sizes and the display's width, height and scroll offset into a strip
 * of scaled pages, with each page's position and visibility, the strip's total width and the
 * horizontal scroll range.
 */
#include "foundation/settings.h"
#include "gui/legend_filter_levels.h"
#include "gui/preview_geometry.h"
#include "gui/printing_identifier.h"
#include "model/object_file_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::ObjectFilePtr;

// An object file with a Latin-1 object ID and the inventory IDs.
ObjectFilePtr object_file_with(std::initializer_list<const char*> inventory_ids)
{
    ObjectFilePtr file(kv_object_file_new());
    g_free(file->id);
    file->id = g_strdup("Sk\xe5p 7");
    for (const char* id : inventory_ids)
        kv_object_file_add_inventory_id(file.get(), id);
    return file;
}

struct IdentifierCase {
    int setting;
    bool has_inventory_ids;
    // The single-file choice uses these codes, and a bulk identifier that is not printed is
    // written as "<NULL>".
    int single_option;   // 0 None, 1 object ID, 2 first inventory ID
    std::string bulk;    // "<NULL>" for none
};

TEST(PrintingIdentifier, SingleAndBulkChoicesPerSetting)
{
    // Only INVENTORY_ID depends on whether the file has inventory IDs: without them it prints
    // nothing, while INVENTORY_ID_OR_OBJECT_ID falls back to the object ID. With inventory IDs,
    // both settings print the first one, converted from Latin-1 to UTF-8.
    const IdentifierCase cases[] = {
        {KV_SETTINGS_IDENTIFIER_NONE, false, 0, "<NULL>"},
        {KV_SETTINGS_IDENTIFIER_NONE, true, 0, "<NULL>"},
        {KV_SETTINGS_IDENTIFIER_OBJECT_ID, false, 1, "Sk\xc3\xa5p 7"},
        {KV_SETTINGS_IDENTIFIER_OBJECT_ID, true, 1, "Sk\xc3\xa5p 7"},
        // Without inventory IDs, "Inventory ID if one exists" prints nothing.
        {KV_SETTINGS_IDENTIFIER_INVENTORY_ID, false, 0, "<NULL>"},
        {KV_SETTINGS_IDENTIFIER_INVENTORY_ID, true, 2, "Inv \xc3\xa4 1"},
        {KV_SETTINGS_IDENTIFIER_INVENTORY_ID_OR_OBJECT_ID, false, 1, "Sk\xc3\xa5p 7"},
        {KV_SETTINGS_IDENTIFIER_INVENTORY_ID_OR_OBJECT_ID, true, 2, "Inv \xc3\xa4 1"},
    };
    for (const IdentifierCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", inventory IDs " << c.has_inventory_ids);
        // The file is rebuilt for each case, so a row never sees the inventory IDs added for
        // another row.
        ObjectFilePtr file = c.has_inventory_ids ? object_file_with({"Inv \xe4 1", "Inv 2"}) : object_file_with({});
        EXPECT_EQ(kv_printing_gui_get_initial_identifier_option(file.get(), c.setting), c.single_option);
        EXPECT_EQ(kvtest::take(kv_printing_gui_create_bulk_identifier(file.get(), c.setting)), c.bulk);
    }
}

struct LegendCase {
    int view_page;
    int by_marks;
    std::vector<int> levels;
};

TEST(LegendFilterLevels, OptionsPerPageAndKind)
{
    // The first argument is the view-page flag and the second the marks flag. Level 2, "this view
    // only", is left out only for marks on the text page, which gives 2 options instead of 3.
    const LegendCase cases[] = {
        {0, 1, {3, 1}},     // "this view only" means nothing on the text page
        {1, 1, {3, 2, 1}},
        {0, 0, {3, 2, 1}},
        {1, 0, {3, 2, 1}},
    };
    for (const LegendCase& c : cases) {
        // The buffer holds three entries, the most any case returns; only the first count entries
        // are compared.
        int levels[3] = {};
        int count = kv_printing_gui_legend_filter_level_get_options(c.view_page, c.by_marks, levels);
        EXPECT_EQ(std::vector<int>(levels, levels + count), c.levels)
            << "view page " << c.view_page << ", by marks " << c.by_marks;
    }
}

TEST(LegendFilterLevels, Texts)
{
    EXPECT_STREQ(kv_printing_gui_legend_filter_level_get_text(1, 1), "Marks in all views");
    EXPECT_STREQ(kv_printing_gui_legend_filter_level_get_text(1, 2), "Marks in this view only");
    EXPECT_STREQ(kv_printing_gui_legend_filter_level_get_text(1, 3), "No marks");
    EXPECT_STREQ(kv_printing_gui_legend_filter_level_get_text(0, 1), "All codesets");
    EXPECT_STREQ(kv_printing_gui_legend_filter_level_get_text(0, 2), "Primary codeset only");
    EXPECT_STREQ(kv_printing_gui_legend_filter_level_get_text(0, 3), "No codesets");
    // Out-of-range levels 0 and 4 give an empty string, not null.
    EXPECT_STREQ(kv_printing_gui_legend_filter_level_get_text(0, 0), "");
    EXPECT_STREQ(kv_printing_gui_legend_filter_level_get_text(1, 4), "");
}

TEST(LegendFilterLevels, DefaultsComeFromTheMatchingSetting)
{
    kv::SettingsPtr settings(kv_settings_new("/nowhere"));
    // The values 11 to 14 are distinct, so each (view page, by marks) pair shows which of the four
    // settings it reads.
    settings->printout_text_page_legend_codeset_filter_level = 11;
    settings->printout_text_page_legend_mark_filter_level = 12;
    settings->printout_view_page_legend_codeset_filter_level = 13;
    settings->printout_view_page_legend_mark_filter_level = 14;
    EXPECT_EQ(kv_printing_gui_legend_filter_level_get_default(settings.get(), 0, 0), 11);
    EXPECT_EQ(kv_printing_gui_legend_filter_level_get_default(settings.get(), 0, 1), 12);
    EXPECT_EQ(kv_printing_gui_legend_filter_level_get_default(settings.get(), 1, 0), 13);
    EXPECT_EQ(kv_printing_gui_legend_filter_level_get_default(settings.get(), 1, 1), 14);
}

constexpr KvPreviewPageSize a4 = {595, 842};

// Worked numbers: a display 300 high leaves 280 for each page after 10 above and 10 below, so an
// A4 page is 280 × 595 / 842 ≈ 197.9 wide. The pages sit at x = 10, 217.9 and 425.8, and all three
// start inside the width of 500. The strip measures 10 + 3 × 207.9 ≈ 633.7.
TEST(PreviewGeometry, A4PagesInADisplay300PixelsHigh)
{
    const KvPreviewPageSize pages[] = {a4, a4, a4};
    KvPreviewPagePlacement places[3];
    kv_printing_gui_preview_place_pages(pages, 500, 300, 0, places);
    const double width = 280.0 * 595 / 842;
    EXPECT_NEAR(width, 198, 0.5);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(places[i].y, 10);
        EXPECT_DOUBLE_EQ(places[i].height, 280);
        EXPECT_DOUBLE_EQ(places[i].width, width);
        EXPECT_DOUBLE_EQ(places[i].x, 10 + i * (width + 10));
    }
    EXPECT_TRUE(places[0].visible);
    EXPECT_TRUE(places[2].visible);
    EXPECT_DOUBLE_EQ(kv_printing_gui_preview_measure_strip(pages, 300), 10 + 3 * (width + 10));
}

TEST(PreviewGeometry, ScrollingMovesTheStripAndHidesPagesOutsideTheWidth)
{
    const KvPreviewPageSize pages[] = {a4, a4, a4};
    KvPreviewPagePlacement places[3];
    const double width = 280.0 * 595 / 842;
    // A scroll offset of 300 shifts every page left by 300. The first page runs from -290 to about
    // -92 and is hidden, while the second and third still overlap the 300-wide display.
    kv_printing_gui_preview_place_pages(pages, 300, 300, 300, places);
    EXPECT_DOUBLE_EQ(places[0].x, 10 - 300);
    EXPECT_FALSE(places[0].visible);  // ends at -92
    EXPECT_TRUE(places[1].visible);
    EXPECT_TRUE(places[2].visible);
    // In a display 200 wide, the second page starts at 20 + 197.9 ≈ 217.9, past the edge, so it is
    // hidden.
    kv_printing_gui_preview_place_pages(pages, 200, 300, 0, places);
    EXPECT_TRUE(places[0].visible);
    EXPECT_FALSE(places[1].visible);  // starts at 10 + width + 10 > 200
    EXPECT_GT(places[1].x, 200);
    EXPECT_DOUBLE_EQ(places[1].x, 20 + width);
}

TEST(PreviewGeometry, FlatPagesAndLowDisplaysAreSkipped)
{
    // The scale is (display height − 20) / page height: it is 0 for a page of height 0 or a
    // display height of 20 or less, and 1/842 for a display height of 21.
    EXPECT_EQ(kv_printing_gui_preview_get_scale(300, 0), 0);
    EXPECT_EQ(kv_printing_gui_preview_get_scale(20, 842), 0);
    EXPECT_EQ(kv_printing_gui_preview_get_scale(0, 842), 0);
    EXPECT_DOUBLE_EQ(kv_printing_gui_preview_get_scale(21, 842), 1.0 / 842);

    const KvPreviewPageSize pages[] = {{595, 0}, a4};
    KvPreviewPagePlacement places[2];
    // The zero-height page gets scale 0, is hidden and takes no room, so the A4 page starts at 10
    // and the strip is 10 + (197.9 + 10).
    kv_printing_gui_preview_place_pages(pages, 500, 300, 0, places);
    EXPECT_EQ(places[0].scale, 0);
    EXPECT_FALSE(places[0].visible);
    EXPECT_DOUBLE_EQ(places[1].x, 10);  // the flat page takes no room
    EXPECT_DOUBLE_EQ(kv_printing_gui_preview_measure_strip(pages, 300), 20 + 280.0 * 595 / 842);

    // With a display height of 20, every page scales to 0 and the strip keeps only its leading 10.
    kv_printing_gui_preview_place_pages(pages, 500, 20, 0, places);
    EXPECT_EQ(places[1].scale, 0);
    EXPECT_DOUBLE_EQ(kv_printing_gui_preview_measure_strip(pages, 20), 10);
}

TEST(PreviewGeometry, HorizontalAdjustment)
{
    KvPreviewAdjustmentValues v;
    // For a strip 634 wide in a display 300 wide, the range is 0 to 634 with a page of 300; the
    // step is 10% of the page (30) and the page increment 90% (270).
    kv_printing_gui_preview_compute_hadjustment(634, 300, 0, &v);
    EXPECT_EQ(v.lower, 0);
    EXPECT_EQ(v.upper, 634);
    EXPECT_EQ(v.page_size, 300);
    EXPECT_DOUBLE_EQ(v.step_increment, 30);
    EXPECT_DOUBLE_EQ(v.page_increment, 270);
    EXPECT_EQ(v.value, 0);
    // A value beyond reach becomes the largest possible one.
    kv_printing_gui_preview_compute_hadjustment(634, 300, 500, &v);
    // The largest reachable value is upper − page_size = 634 − 300 = 334, so 500 is clamped to
    // 334, while 120 is kept.
    EXPECT_EQ(v.value, 334);
    kv_printing_gui_preview_compute_hadjustment(634, 300, 120, &v);
    EXPECT_EQ(v.value, 120);
    // A strip narrower than the display does not scroll.
    kv_printing_gui_preview_compute_hadjustment(100, 300, 50, &v);
    // Upper is raised to the display width of 300, so nothing scrolls and the value 50 is reset to
    // 0.
    EXPECT_EQ(v.upper, 300);
    EXPECT_EQ(v.value, 0);
}

}  // namespace
