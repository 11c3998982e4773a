// A report printed as the printing window prints it: the transformer with
// the built-in stylesheet, then the painter to a PDF file, read back with
// poppler's tools.

#include "foundation/error.h"
#include "foundation/resources.h"
#include "foundation/settings.h"
#include "foundation/xslt.h"
#include "gfx/gfx_test_helpers.h"
#include "painter_test_helpers.h"
#include "printable_object.h"
#include "printout/printout_painter.h"
#include "printout/printout_transformer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace {

using namespace kvtest;

// Every text of `expected` in `text`, each after the one before it.
testing::AssertionResult in_order(const std::string& text, std::initializer_list<std::string_view> expected)
{
    size_t from = 0;
    for (std::string_view part : expected) {
        const size_t found = text.find(part, from);
        if (found == std::string::npos) {
            return testing::AssertionFailure() << "\"" << part << "\" not found after offset " << from << " in:\n"
                                               << text;
        }
        from = found + part.size();
    }
    return testing::AssertionSuccess();
}

class EndToEnd : public PdfFixture {
protected:
    void SetUp() override
    {
        PdfFixture::SetUp();
        ASSERT_TRUE(kv_resources_open()) << kv_error_get();
    }
    void TearDown() override
    {
        kv_resources_clean_up();
        PdfFixture::TearDown();
    }
    static void TearDownTestSuite() { kv_xslt_clean_up(); }

    // Runs the transformer and the painter into `name`; "" or the error.
    std::string print(std::initializer_list<const char*> languages, const std::string& name)
    {
        kv::SettingsPtr settings(settings_preferring(languages));
        KvPrintoutTransformerParams params = object_.params(settings.get());
        params.identifier = g_strdup("Inv 1923:44");
        kv_error_clear();
        KvPrintoutTransformerResult* result = kv_printout_transformer_run(&params);
        g_free(params.identifier);
        if (!result)
            return kv_error_get();
        ParamsPtr painter(kv_printout_painter_params_new(nullptr, kv_printout_paper_get_default(), 0, 300, 150, result));
        path_ = dir_.file(name);
        if (!kv_printout_painter_create_pdf_file(path_.c_str(), painter.get()))
            return kv_error_get();
        return "";
    }

    ViewFont font_;
    PrintableObject object_;
};

// The text page, then the front view, its close-up and the back view.
TEST_F(EndToEnd, EnglishReport)
{
    ASSERT_EQ(print({"en"}, "report.pdf"), "");
    std::map<std::string, std::string> info = pdf_info(path_);
    EXPECT_EQ(info["Creator"], "Kavelstrom 3.2.3");
    EXPECT_EQ(info["Title"], "Inv 1923:44");
    EXPECT_EQ(info["Pages"], "4");

    const std::string text = pdf_text(path_);
    EXPECT_TRUE(in_order(text, {
        "Inv 1923:44", "Condition report",
        // The text sheet: basic data, then the report's segment.
        "Object", "Material", "Oak panel", "Painted", "Dimensions", "40 x 30 cm",
        "Condition", "Summary", "State", "Stable with minor damage", "Treatment", "Cleaning", "Consolidation",
        "Remark codes", "A1. Crack", "A2. Dent", "B1. Stain",
        "Comments on marks and close-ups", "M1", "Crack along the rim", "M2", "Dent near the base",
        "M4", "Detail of the crack", "M5", "Scratch on the back",
        "Inv 1923:44 Page 1",
        // The front view with its close-up framed.
        "Front", "Seen from the front in daylight", "A1. Crack", "A2. Dent", "B1. Stain",
        "* Comments on marks and close-ups:", "M1", "M2", "M4", "Detail of the crack", "Page 2",
        // The close-up's own page.
        "Front: Close-up M4", "Detail of the crack", "* Comments on marks:", "M1", "M2", "Page 3",
        // Only the back's own remark in its legend.
        "Back", "A2. Dent", "* Comments on marks:", "M5", "Scratch on the back", "Page 4"}));
    // An unticked checkbox keeps its text; a mark without a comment is
    // listed nowhere.
    EXPECT_NE(text.find("Gilded"), std::string::npos);
    EXPECT_EQ(text.find("M3"), std::string::npos);

    const std::vector<PdfImage> images = pdf_images(path_);
    ASSERT_EQ(images.size(), 3u);
    for (int page = 2; page <= 4; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(images[page - 2].page, page);
        EXPECT_EQ(images[page - 2].type, "image");
        EXPECT_EQ(images[page - 2].encoding, "jpeg");
    }
}

// Each view image is drawn in seconds at most.
constexpr unsigned print_time_limit = 60;

TEST_F(EndToEnd, AMarkFarOutsideTheViewLeavesTheRestToPrint)
{
    for (const double& v : far_away_positions) {
        SCOPED_TRACE(v);
        KvMarkAppearance* far = object_.add_far_away_mark(v);
        const std::string name = "far" + std::to_string(&v - far_away_positions) + ".pdf";
        const ChildRun run = run_in_child([&] { return "printed: " + print({"en"}, name); }, print_time_limit);
        EXPECT_EQ(run.result, "printed: ");
        if (file_exists(dir_.file(name))) {
            EXPECT_EQ(pdf_info(dir_.file(name))["Pages"], "4");
            EXPECT_EQ(pdf_images(dir_.file(name)).size(), 3u);
        }
        KvMark* mark = far->mark;
        kv_mark_appearance_destroy(far);
        kv_mark_destroy(mark);
    }
}

TEST_F(EndToEnd, SwedishReport)
{
    ASSERT_EQ(print({"sv", "en"}, "rapport.pdf"), "");
    EXPECT_EQ(pdf_info(path_)["Pages"], "4");
    const std::string text = pdf_text(path_);
    EXPECT_TRUE(in_order(text, {
        "Inv 1923:44", "Tillst\u00e5ndsrapport", "Anm\u00e4rkningskoder", "A1. Spricka", "A2. Buckla",
        "B1. Fl\u00e4ck", "Kommentarer till markeringar och n\u00e4rbilder", "Inv 1923:44 Sida 1",
        "Framsida", "* Kommentarer till markeringar och n\u00e4rbilder:", "Sida 2",
        "Framsida: N\u00e4rbild M4", "* Kommentarer till markeringar:", "Sida 3",
        "Baksida", "Sida 4"}));
    EXPECT_EQ(text.find("Remark codes"), std::string::npos);
    EXPECT_EQ(text.find("Page"), std::string::npos);
}

}  // namespace
