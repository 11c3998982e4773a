/*
 * Tests the legacy printout generator against layouts built as zip archives in a temporary folder,
 * each holding a start file of commands, a stylesheet and a mimetype. The fixture fills the
 * generator's parameters from kvtest::PrintableObject with front and back views, A4 paper and a
 * text sheet. Tests produce an OpenDocument text and check its members, check the error chain and
 * that a failed run leaves no file, inspect the Latin-1 XML from kv_legacy_printout_contents,
 * parse view image names, and pick the layout language.
 */
#include "printout/legacy_printout_generator.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/png.h"
#include "foundation/settings.h"
#include "foundation/zip_test_helpers.h"
#include "model/layout.h"
#include "printout/printable_object.h"
#include "printout/report_builders.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::TempDir;

// A legacy layout of our own: the start file copies one view image into
// the document and builds content.xml from printout.xml with a stylesheet.
const char start_xml[] =
    "<?xml version=\"1.0\"?>\n<pelmar>\n"
    "  <copy-to-file from=\"layout:mimetype\" to=\"result:mimetype\"/>\n"
    "  <copy-to-file from=\"contents:image_5_4_10_1.png\" to=\"result:Pictures/front.png\"/>\n"
    "  <transform-to-file from=\"contents:printout.xml\" to=\"result:content.xml\" "
    "transformer=\"layout:content.xsl\"/>\n"
    "</pelmar>\n";

// Produces a heading with the object id and one paragraph "id: description" per mark of every
// view, which the first test searches for.
const char content_xsl[] =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">"
    "<xsl:output method=\"xml\" encoding=\"UTF-8\"/>"
    "<xsl:template match=\"/printout\"><office:document-content><office:body><office:text>"
    "<text:h><xsl:value-of select=\"object-id\"/></text:h>"
    "<xsl:for-each select=\"view/mark-details/mark\"><text:p><xsl:value-of select=\"id\"/>: "
    "<xsl:value-of select=\"description\"/></text:p></xsl:for-each>"
    "</office:text></office:body></office:document-content></xsl:template></xsl:stylesheet>";

// summary.languages points at this object's own en, which links to sv, so en-uk is the first
// layout language. A copy of this struct would still point into the original.
struct LegacyLayout {
    TempDir dir;
    kv::GPtr<char> path{g_strdup(dir.file("old.zip").c_str())};
    KvLegacyLayoutLanguage sv{const_cast<char*>("sv"), nullptr};
    KvLegacyLayoutLanguage en{const_cast<char*>("en-uk"), &sv};
    KvLegacyLayoutSummary summary{};

    // The archive member is always named start.xml with the text of commands. start only changes
    // the name that the summary reports, so other values test how the generator looks up the start
    // file.
    explicit LegacyLayout(const char* start = "start.xml", const char* commands = start_xml)
    {
        kvtest::write_file(path.get(), kvtest::make_zip({{"start.xml", commands},
                                                         {"content.xsl", content_xsl},
                                                         {"mimetype", "application/vnd.oasis.opendocument.text"}}));
        summary.path = path.get();
        summary.start_commands_file = const_cast<char*>(start);
        summary.languages = &en;
    }
};

class LegacyPrintout : public ::testing::Test {
protected:
    // p holds pointers into views and closeups, so tests that reassign those vectors must do so
    // before calling params. The object id contains "&" so that the outputs must escape it.
    KvLegacyPrintoutGeneratorParams params()
    {
        KvLegacyPrintoutGeneratorParams p{};
        p.object_file = object.file.get();
        kv_object_file_set_id(object.file.get(), "Inv 12&3");
        p.report_type = object.type;
        p.report = object.report;
        p.settings = settings.get();
        p.legacy_layout = &layout.summary;
        p.paper_id = "a4";
        p.include_text_sheet = 1;
        p.views = views.data();
        p.closeups = closeups.data();
        return p;
    }

    kvtest::PrintableObject object;
    kv::SettingsPtr settings{kvtest::settings_preferring({"en", "sv"})};
    LegacyLayout layout;
    // Parallel null-terminated lists: a null closeup entry stands for the whole view, as the
    // extra-copy test's comment states.
    std::vector<KvViewAppearance*> views{object.front, object.back, nullptr};
    std::vector<KvCloseup*> closeups{nullptr, nullptr, nullptr};
};

TEST_F(LegacyPrintout, TurnsTheReportIntoAnOpenDocumentText)
{
    TempDir out;
    const std::string result = out.file("printout.odt");
    KvLegacyPrintoutGeneratorParams p = params();
    // On failure, kv_error_get holds the error chain, which is printed with the assertion.
    ASSERT_TRUE(kv_legacy_printout_generator_run(result.c_str(), &p)) << kv_error_get();
    zip_t* archive = zip_open(result.c_str(), ZIP_RDONLY, nullptr);
    ASSERT_TRUE(archive);
    const std::string content = kvtest::read_zip_member(archive, "content.xml");
    // The "&" of the id set in params must appear as &amp; in content.xml, after passing through
    // printout.xml and the stylesheet.
    EXPECT_NE(content.find("Inv 12&amp;3"), std::string::npos) << content;
    EXPECT_NE(content.find("Crack along the rim"), std::string::npos) << content;
    EXPECT_NE(content.find("Scratch on the back"), std::string::npos) << content;
    // The start file copied contents:image_5_4_10_1.png, which parses as 5 cm by 4 cm, 10 pt font,
    // id 1. At 300 dpi the width is 5/2.54×300 = 590.55, expected as 591, and the height is
    // 4/2.54×300 = 472.44, expected as 472.
    const std::string png = kvtest::read_zip_member(archive, "Pictures/front.png");
    zip_discard(archive);
    gint32 width = 0, height = 0;
    kv::GPtr<guint32> pixels(
        kv_png_decompress_from_memory(png.data(), png.size(), 0, &width, &height, nullptr));
    ASSERT_TRUE(pixels) << kv_error_get();
    // 5 cm by 4 cm at 300 dpi.
    EXPECT_EQ(width, 591);
    EXPECT_EQ(height, 472);
}

TEST_F(LegacyPrintout, AStartFileNamedWithItsLabelRunsAsWell)
{
    // A start file named with the "layout:" label must resolve to the same member as a plain
    // "start.xml".
    LegacyLayout labelled("layout:start.xml");
    TempDir out;
    KvLegacyPrintoutGeneratorParams p = params();
    p.legacy_layout = &labelled.summary;
    EXPECT_TRUE(kv_legacy_printout_generator_run(out.file("x.odt").c_str(), &p)) << kv_error_get();
}

TEST_F(LegacyPrintout, ALayoutFailureLeadsTheChain)
{
    LegacyLayout missing("nothing.xml");
    TempDir out;
    KvLegacyPrintoutGeneratorParams p = params();
    p.legacy_layout = &missing.summary;
    EXPECT_FALSE(kv_legacy_printout_generator_run(out.file("x.odt").c_str(), &p));
    // rfind(..., 0) == 0 is a prefix test. The chain must begin with "Layout failure." and name
    // the file with its "layout:" label, even though the summary gave it as plain nothing.xml.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Layout failure.\nCouldn't read command file \"layout:nothing.xml\".", 0),
              0u)
        << kv_error_get();
}

TEST_F(LegacyPrintout, AFailurePartwayLeavesNoFileBehind)
{
    // Each start file has put a member into the document before it fails.
    const char* const failing[] = {
        "<pelmar><copy-to-file from=\"layout:mimetype\" to=\"result:mimetype\"/>"
        "<copy-to-file from=\"layout:missing.xml\" to=\"result:missing.xml\"/></pelmar>",
        "<pelmar><copy-to-file from=\"layout:mimetype\" to=\"result:mimetype\"/>"
        "<copy-to-file from=\"contents:image_0_4_10_1.png\" to=\"result:Pictures/front.png\"/></pelmar>"};
    // The first start file fails on a layout member that does not exist. The second fails on a
    // view image 0 cm wide, a name the parse test shows is refused. Each is run without and with
    // an earlier file at the result path, and that earlier file must be gone too.
    for (const char* commands : failing) {
        for (bool existed : {false, true}) {
            LegacyLayout broken("start.xml", commands);
            TempDir out;
            const std::string result = out.file("x.odt");
            if (existed)
                kvtest::write_file(result, "an earlier printout");
            KvLegacyPrintoutGeneratorParams p = params();
            p.legacy_layout = &broken.summary;
            EXPECT_FALSE(kv_legacy_printout_generator_run(result.c_str(), &p)) << commands;
            EXPECT_EQ(std::string(kv_error_get()).rfind("Layout failure.\n", 0), 0u) << kv_error_get();
            EXPECT_FALSE(g_file_test(result.c_str(), G_FILE_TEST_EXISTS)) << commands << " " << existed;
        }
    }
}

TEST_F(LegacyPrintout, DescribesTheReportInLatin1Xml)
{
    KvLegacyPrintoutGeneratorParams p = params();
    const std::string xml = kv_legacy_printout_contents(&p);
    // The tab indentation is part of every compared string, so changes to the generator's
    // whitespace break these expectations. en-uk comes from settings that prefer en, then sv.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n<printout language=\"en-uk\" "
                        "paper-id=\"a4\">\n\t<object-id>Inv 12&amp;3</object-id>\n",
                        0),
              0u)
        << xml.substr(0, 200);
    for (const char* expected :
         {"<report-type>Condition report</report-type>",
          "<fields>\n\t\t\t\t\t\t<textfield>Oak panel</textfield>\n\t\t\t\t\t</fields>",
          "<fields>\n\t\t\t\t\t\t<checkbox selected=\"true\">Painted</checkbox>\n"
          "\t\t\t\t\t\t<checkbox selected=\"false\">Gilded</checkbox>\n\t\t\t\t\t</fields>",
          "<view-name>Front</view-name>", "<description>Seen from the front in daylight</description>",
          "<remark presence-level=\"3\" codeset-level=\"2\">\n\t\t\t\t<code>A1</code>",
          "<view-image-width>528</view-image-width>"}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    }
    // The back view's legend: A2 is used there, A1 only on the front.
    const std::string back = xml.substr(xml.find("<view-name>Back</view-name>"));
    EXPECT_NE(back.find("<remark presence-level=\"2\" codeset-level=\"2\">\n\t\t\t\t<code>A1</code>"),
              std::string::npos)
        << back;
    EXPECT_NE(back.find("<remark presence-level=\"3\" codeset-level=\"2\">\n\t\t\t\t<code>A2</code>"),
              std::string::npos)
        << back;
}

TEST_F(LegacyPrintout, AnExtraCopyWithoutCloseUpsTakesTheEvenImageId)
{
    object.front->extra_copy_without_closeups = 1;
    // A whole view with the extra copy, then two close-up entries.
    views = {object.front, object.front, object.front, nullptr};
    KvCloseup* second = kvtest::add_closeup(object.front, 6, "Another");
    // The second close-up is given its own 40 by 40 size, on the same front view as
    // object.closeup.
    second->width = second->height = 40;
    closeups = {nullptr, object.closeup, second, nullptr};
    KvLegacyPrintoutGeneratorParams p = params();
    const std::string xml = kv_legacy_printout_contents(&p);
    std::vector<std::string> ids;
    // Each id is the text between "<view-image-id>" (15 characters long) and the next '<'.
    // Searching from at + 1 moves past the current match.
    for (size_t at = xml.find("<view-image-id>"); at != std::string::npos; at = xml.find("<view-image-id>", at + 1))
        ids.push_back(xml.substr(at + 15, xml.find('<', at + 15) - at - 15));
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "3", "5"}));
    EXPECT_NE(xml.find("<closeup-id>4</closeup-id>"), std::string::npos);
}

TEST_F(LegacyPrintout, ViewImageNamesAndRefusedRequests)
{
    KvLegacyViewImageRequest request;
    // The last four underscore-separated fields before ".png" are width cm, height cm, font points
    // and id, so the prefix may itself contain underscores. The refused names below have three
    // fields, the wrong extension, a non-number, a negative, empty or fractional id, or infinity.
    ASSERT_TRUE(kv_legacy_printout_parse_view_image_name("any_prefix_12.5_8_9.5_3.png", &request));
    EXPECT_DOUBLE_EQ(request.width_cm, 12.5);
    EXPECT_DOUBLE_EQ(request.height_cm, 8);
    EXPECT_DOUBLE_EQ(request.font_points, 9.5);
    EXPECT_EQ(request.id, 3);
    for (const char* bad : {"x_1_2_3.png", "x_1_2_3_4.jpg", "x_a_2_3_4.png", "x_1_2_3_-4.png", "x_1_2_3_.png",
                            "x_1_2_3_1.5.png", "x_inf_2_3_4.png"})
        EXPECT_FALSE(kv_legacy_printout_parse_view_image_name(bad, &request)) << bad;

    KvLegacyPrintoutGeneratorParams p = params();
    TempDir out;
    // These names parse, but the writer refuses them: a zero width, id 4, and sides of 1e9 cm.
    for (const char* name : {"x_0_4_10_1.png", "x_5_4_10_4.png", "x_1e9_1e9_10_1.png"}) {
        ASSERT_TRUE(kv_legacy_printout_parse_view_image_name(name, &request)) << name;
        kv::FilePtr file(fopen(out.file("v.png").c_str(), "w+b"));
        EXPECT_FALSE(kv_legacy_printout_write_view_image(&p, &request, file.get())) << name;
    }
}

TEST(LegacyPrintoutLanguage, PicksThePreferredLayoutLanguage)
{
    KvLegacyLayoutLanguage sv{const_cast<char*>("sv"), nullptr};
    KvLegacyLayoutLanguage en{const_cast<char*>("en-uk"), &sv};
    KvLegacyLayoutSummary layout{};
    layout.languages = &en;
    struct Case {
        std::initializer_list<const char*> preferred;
        const char* expected;
    };
    // A preferred "en" matches the layout's "en-uk". With no match, as for "fi", the first layout
    // language, en-uk, is returned. With no layout languages the result is nullptr, even with null
    // settings.
    for (const Case& c : {Case{{"en", "sv"}, "en-uk"}, Case{{"sv", "en"}, "sv"}, Case{{"fi"}, "en-uk"}}) {
        kv::SettingsPtr settings(kvtest::settings_preferring(c.preferred));
        EXPECT_EQ(kvtest::take(kv_legacy_printout_language(settings.get(), &layout)), c.expected);
    }
    layout.languages = nullptr;
    EXPECT_EQ(kv_legacy_printout_language(nullptr, &layout), nullptr);
}

}  // namespace
