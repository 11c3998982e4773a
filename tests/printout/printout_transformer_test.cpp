/*
 * Builds a small locked report and checks the XML model that the printout transformer makes from
 * it, using XPath queries and full dumps. Each case sets flags in the transformer params, calls
 * build, and compares both the model and the view renderer's page configurations, since the
 * renderer and the model's view pages must agree page for page. Separate tests cover the choice of
 * layout language. Running with a signed custom layout package covers verification, stylesheet
 * errors and the blocking of file access from XSLT. The fixture's item IDs and remark codes are
 * reused in every expected string.
 */
#include "printout/printout_transformer.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/package.h"
#include "foundation/package_test_helpers.h"
#include "foundation/settings.h"
#include "foundation/xml.h"
#include "foundation/zip_test_helpers.h"
#include "model/layout.h"
#include "model/model_test_helpers.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "printout/printing_utils.h"
#include "printout/report_builders.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <libxml/xpath.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kvtest::add_closeup;
using kvtest::add_mark;
using kvtest::add_mark_appearance;
using kvtest::block;
using kvtest::field;
using kvtest::langstr;
using kvtest::langstr_of;
using kvtest::remark;
using kvtest::row;
using kvtest::settings_preferring;
using ObjectFilePtr = kvtest::Owner<KvObjectFile, kv_object_file_destroy>;
using LayoutPtr = kvtest::Owner<KvLayoutSummary, kv_layout_summary_destroy>;
using RendererPtr = kvtest::Owner<KvPrintoutViewRenderer, kv_printout_view_renderer_destroy>;
using ResultPtr = kvtest::Owner<KvPrintoutTransformerResult, kv_printout_transformer_destroy_result>;

// One locked report type with two reports. Item IDs in "M%d" style:
// marks 1, 3, 4, 6, 7 and close-ups 2, 5; marks 1, 6 and 7 have removal
// comments. The earlier report shows view 1
// (marks 1 and 7; mark 7 is erased afterwards) and view 3 (mark 6), which
// the printed report no longer shows; the printed report shows view 1
// (marks 3 and 1 in that order, close-ups 5 and 2 in that order, an extra
// copy without close-ups) and view 2 (mark 4, name omitted).
struct Fixture {
    // Owns the whole object file. Every other pointer below points into it and stays valid only as
    // long as `file`.
    ObjectFilePtr file{kv_object_file_new()};
    KvReportType* type = nullptr;
    KvReport* earlier = nullptr;
    KvReport* report = nullptr;
    KvViewAppearance* front = nullptr;
    KvViewAppearance* side = nullptr;
    // Shows view 3, which the printed report no longer shows; it appears only when erased views
    // are shown.
    KvViewAppearance* back = nullptr;  // earlier report only
    KvCloseup* closeup2 = nullptr;
    KvCloseup* closeup5 = nullptr;

    // The construction order matters: codesets, then the report type and views, then marks per
    // view, then the earlier report, then the printed report. Each report appearance refers to
    // marks already added.
    Fixture()
    {
        KvObjectFile* f = file.get();
        f->mark_id_style = KV_MARK_ID_STYLE_M;
        // Item IDs up to 7 are used by the marks and close-ups below. The M style prints them as
        // "M1" and so on.
        f->last_item_id = 7;
        KvCodeset* primary = kv_codeset_new();
        // The primary codeset holds A1 and A2, the secondary B1 and B2. The legend levels for all
        // codesets and for the primary codeset choose between these two.
        kv_remark_list_add_remark_sorted(primary->remarks,
                                         remark("A2", langstr("en", "Dent")));
        kv_remark_list_add_remark_sorted(primary->remarks,
                                         remark("A1", langstr_of({{"en", "Crack"}, {"sv", "Spricka"}})));
        kv_object_file_add_codeset(f, primary);
        KvCodeset* secondary = kv_codeset_new();
        kv_remark_list_add_remark_sorted(secondary->remarks, remark("B1", langstr("en", "Stain")));
        kv_remark_list_add_remark_sorted(secondary->remarks, remark("B2", langstr("en", "Mould")));
        kv_object_file_add_codeset(f, secondary);

        // \xe5 is a Latin-1 byte. The model later shows it as UTF-8 C3 A5, so langstr text is
        // converted on the way in or on the way out.
        kvtest::LangstrPtr name(langstr_of({{"en", "Condition report"}, {"sv", "Tillst\xe5ndsrapport"}}));
        type = kv_report_type_new(name.get());
        kv_object_file_add_report_type(f, type);
        KvView* view1 = kv_view_new();
        KvView* view2 = kv_view_new();
        KvView* view3 = kv_view_new();
        for (KvView* v : {view1, view2, view3})
            kv_report_type_add_view(type, v);
        // Marks 1, 7 and 6 get removal comments, which appear in the model only when the mark is
        // shown as erased.
        KvMark* mark1 = add_mark(view1, 1, "Only for erased marks");
        KvMark* mark3 = add_mark(view1, 3);
        KvMark* mark7 = add_mark(view1, 7, "Polished out");
        KvMark* mark4 = add_mark(view2, 4);
        KvMark* mark6 = add_mark(view3, 6, "Glued");

        earlier = kv_report_new();
        kv_report_type_add_report(type, earlier);
        kv_remark_list_add_remark_sorted(earlier->remarks, remark("A2", langstr("en", "Dent (earlier)")));
        KvViewAppearance* old_front = kv_view_appearance_new(view1);
        old_front->name = langstr("en", "Old front");
        kv_report_add_view_appearance(earlier, old_front);
        add_mark_appearance(old_front, mark1, "Hairline");
        // Mark 7 is shown only in the earlier report, so it counts as erased; its A2 tag is
        // described from that report's "Dent (earlier)".
        add_mark_appearance(old_front, mark7, "Scratch", {"A2"});
        back = kv_view_appearance_new(view3);
        back->name = langstr("en", "Back");
        kv_report_add_view_appearance(earlier, back);
        // Q7 is in no remark list, so it is never given a description in any legend.
        add_mark_appearance(back, mark6, "Chip", {"Q7"});

        report = kv_report_new();
        kv_report_type_add_report(type, report);
        kv_remark_list_add_remark_sorted(report->remarks, remark("A1", langstr("en", "Crack (report)")));
        kv_remark_list_add_remark_sorted(report->remarks, remark("B1", langstr("en", "Stain (report)")));
        kv_remark_list_add_remark_sorted(report->remarks, remark("X9", langstr("en", "Custom")));
        front = kv_view_appearance_new(view1);
        front->name = langstr_of({{"en", "Front"}, {"sv", "Framsida"}});
        front->comment = langstr("en", "Seen from the front");
        // The front view gets an extra page without close-ups in addition to its main page and one
        // page per close-up.
        front->extra_copy_without_closeups = 1;
        kv_report_add_view_appearance(report, front);
        // ZZ is in no remark list; the legend still lists it, with an empty description.
        add_mark_appearance(front, mark3, "Tear", {"A1", "ZZ"});
        add_mark_appearance(front, mark1, "Crack at base", {"X9"});
        closeup5 = add_closeup(front, 5, "Detail");
        closeup2 = add_closeup(front, 2, nullptr);
        side = kv_view_appearance_new(view2);
        side->name = langstr("en", "Side");
        // The side page writes an empty <view/> instead of its name.
        side->omit_name = 1;
        kv_report_add_view_appearance(report, side);
        add_mark_appearance(side, mark4, nullptr, {"B1"});

        // The locked report's own basic data and sheet.
        KvTextSheet* sheet = report->text_sheet;
        // The model keeps the "Painted" and "Gilded" checkboxes and the "Oak" text. The two text
        // fields that are empty or null leave no field element.
        kv_text_sheet_segment_add_block(
            sheet->basic_data_segment,
            block("Object", {row("Material", {field(KV_TEXT_SHEET_FIELD_TEXT, "Oak"),
                                              field(KV_TEXT_SHEET_FIELD_CHECKBOX, "Painted", 1),
                                              field(KV_TEXT_SHEET_FIELD_TEXT, ""),
                                              field(KV_TEXT_SHEET_FIELD_TEXT, nullptr),
                                              field(KV_TEXT_SHEET_FIELD_CHECKBOX, "Gilded", 0)}),
                             row(nullptr, {field(KV_TEXT_SHEET_FIELD_TEXT, "Note \xe9")})}));
        // A block with no header and no rows still writes an empty <block/>.
        kv_text_sheet_segment_add_block(sheet->basic_data_segment, block(nullptr, {}));
        kvtest::LangstrPtr condition(langstr("en", "Condition"));
        KvTextSheetSegment* segment = kv_text_sheet_segment_new(condition.get());
        kv_text_sheet_segment_add_block(segment, block("Summary", {}));
        kv_text_sheet_segment_add_block(segment,
                                        block(nullptr, {row("State", {field(KV_TEXT_SHEET_FIELD_TEXT, "Good")})}));
        kv_text_sheet_add_segment(sheet, segment);
        // A segment with no header and only an empty block is written as an empty <segment/>.
        KvTextSheetSegment* bare = kv_text_sheet_segment_new(nullptr);
        kv_text_sheet_segment_add_block(bare, block(nullptr, {}));
        kv_text_sheet_add_segment(sheet, bare);
    }
};

// Serialises one node without indentation, so the dumps compare as one line.
std::string dump_node(xmlDoc* document, xmlNode* node)
{
    xmlBuffer* buffer = xmlBufferCreate();
    // Level 0 and format 0 keep the output free of added whitespace.
    xmlNodeDump(buffer, document, node, 0, 0);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

// The nodes that the expression selects, each dumped.
std::vector<std::string> select(xmlDoc* document, const std::string& expression)
{
    // Attribute nodes are returned as their values and other nodes as dumps, so an expression
    // ending in @name yields plain strings.
    std::vector<std::string> found;
    xmlXPathContext* context = xmlXPathNewContext(document);
    xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context);
    EXPECT_TRUE(result) << expression;
    // A failed evaluation still falls through to the free calls, which are given the null result.
    if (result && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNode* node = result->nodesetval->nodeTab[i];
            if (node->type == XML_ATTRIBUTE_NODE) {
                kv::XmlCharPtr value(xmlNodeGetContent(node));
                found.emplace_back(reinterpret_cast<const char*>(value.get()));
            } else {
                found.push_back(dump_node(document, node));
            }
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return found;
}

// Joins with single spaces and adds no separator before the first part.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

// Holds the fixture, settings and params. Each build() constructs a new renderer from the current
// params and makes a model with it.
class TransformerModel : public testing::Test {
protected:
    // All four legend filter levels start at 3, which the legend tests show as no legend; tests
    // lower them when they need a legend.
    TransformerModel()
    {
        params_.settings = settings_.get();
        params_.object_file = fixture_.file.get();
        params_.report_type = fixture_.type;
        params_.report = fixture_.report;
        params_.text_page_legend_codeset_filter_level = 3;
        params_.text_page_legend_mark_filter_level = 3;
        params_.view_page_legend_codeset_filter_level = 3;
        params_.view_page_legend_mark_filter_level = 3;
    }
    // identifier is owned by params and allocated with g_strdup by tests, so it is freed here.
    ~TransformerModel() override { g_free(params_.identifier); }

    // The model of the current params; the renderer keeps the pages.
    kv::XmlDocPtr build()
    {
        // Resetting the renderer first replaces the pages of the previous build, so configs()
        // always describes the latest model.
        renderer_.reset(kv_printout_view_renderer_new(params_.object_file, params_.report_type, params_.report, 0, 0,
                                                      0, 0));
        kv::XmlDocPtr model(kv_printout_transformer_build_model(&params_, renderer_.get()));
        EXPECT_TRUE(model) << kv_error_get();
        return model;
    }

    // "n:view appearance name/close-up ID/without" per renderer configuration.
    std::string configs() const
    {
        std::string text;
        // Index, view appearance name, close-up item ID or "-", and the without_closeups flag. For
        // example "2:Front/5/1" is the front page for close-up 5.
        KV_DLIST_FOR(config, renderer_->configs_head) {
            text += (text.empty() ? "" : " ") + std::to_string(kv_printout_view_renderer_config_get_index(config)) +
                    ":" + (config->view_appearance->name ? config->view_appearance->name->text : "?") + "/" +
                    (config->closeup ? std::to_string(config->closeup->item_id) : "-") + "/" +
                    std::to_string(config->without_closeups);
        }
        return text;
    }

    Fixture fixture_;
    kv::SettingsPtr settings_{settings_preferring({"en"})};
    KvPrintoutTransformerParams params_{};
    RendererPtr renderer_;
};

// Turns on every text-page option and compares the full dump. The text-page legend uses codeset
// level 1 (all codesets) and the view-page legend uses mark level 2 (marks in this view).
TEST_F(TransformerModel, WholeModelOfASmallReport)
{
    // The identifier holds UTF-8 and an ampersand; the dump must show the ampersand escaped as
    // &amp;.
    params_.identifier = g_strdup("Obj-1 \xe2\x80\x94 A&B");
    params_.show_report_type = 1;
    params_.show_page_numbers = 1;
    params_.show_comments_on_text_page = 1;
    params_.show_legend_on_text_page = 1;
    params_.text_page_legend_codeset_filter_level = 1;
    params_.show_legend_on_view_pages = 1;
    params_.view_page_legend_mark_filter_level = 2;
    // The default settings prefer "en", which gives layout-language "en-uk".
    kv::XmlDocPtr model = build();
    ASSERT_TRUE(model);
    const std::string front_view = "<view><name>Front</name><comment>Seen from the front</comment></view>";
    const std::string front_legend =
        "<legend><remark><code>A1</code><description>Crack (report)</description></remark>"
        "<remark><code>X9</code><description>Custom</description></remark>"
        "<remark><code>ZZ</code><description/></remark></legend>";
    const std::string m1 = "<mark><id>M1</id><comment>Crack at base</comment></mark>";
    const std::string m3 = "<mark><id>M3</id><comment>Tear</comment></mark>";
    const std::string c2 = "<closeup><id>M2</id></closeup>";
    const std::string c5 = "<closeup><id>M5</id><comment>Detail</comment></closeup>";
    const std::string view_marks_open = "<marks-and-closeups show-comments=\"false\">";
    // The text page lists marks and close-ups together by item ID: M1, M2, M3, M4, M5. Page 0 is
    // the front's copy without close-ups and lists marks only. Page 1 adds both close-ups. Pages 2
    // and 3 name their close-up next to the view. Page 4 is the side with its name omitted. The
    // built-in simple data comes last.
    EXPECT_EQ(
        dump_node(model.get(), xmlDocGetRootElement(model.get())),
        "<model layout-language=\"en-uk\" show-page-numbers=\"true\">"
        "<identifier>Obj-1 \xe2\x80\x94 A&amp;B</identifier>"
        "<report-type>Condition report</report-type>"
        "<text-sheet>"
        "<basic-data><block><header>Object</header>"
        "<row><header>Material</header><field type=\"text\">Oak</field>"
        "<field type=\"checkbox\" selected=\"true\">Painted</field>"
        "<field type=\"checkbox\" selected=\"false\">Gilded</field></row>"
        "<row><header/><field type=\"text\">Note \xc3\xa9</field></row></block></basic-data>"
        "<segment><header>Condition</header><block><header>Summary</header></block>"
        "<block><row><header>State</header><field type=\"text\">Good</field></row></block></segment>"
        "<segment/>"
        "</text-sheet>"
        "<legend><remark><code>A1</code><description>Crack (report)</description></remark>"
        "<remark><code>A2</code><description>Dent</description></remark>"
        "<remark><code>B1</code><description>Stain (report)</description></remark>"
        "<remark><code>B2</code><description>Mould</description></remark></legend>"
        "<marks-and-closeups show-comments=\"true\">" +
            m1 + c2 + m3 + "<mark><id>M4</id></mark>" + c5 +
            "</marks-and-closeups>"
            "<view-page view-image=\"0\">" +
            front_view + front_legend + view_marks_open + m3 + m1 +
            "</marks-and-closeups></view-page>"
            "<view-page view-image=\"1\">" +
            front_view + front_legend + view_marks_open + c2 + m3 + m1 + c5 +
            "</marks-and-closeups></view-page>"
            "<view-page view-image=\"2\">" +
            front_view + c5 + front_legend + view_marks_open + m3 + m1 +
            "</marks-and-closeups></view-page>"
            "<view-page view-image=\"3\">" +
            front_view + c2 + front_legend + view_marks_open + m3 + m1 +
            "</marks-and-closeups></view-page>"
            "<view-page view-image=\"4\"><view/>"
            "<legend><remark><code>B1</code><description>Stain (report)</description></remark></legend>" +
            view_marks_open +
            "<mark><id>M4</id></mark></marks-and-closeups></view-page>"
            "<simple-data><logo placement=\"float right\">"
            "<image-file file-name=\"logo.svg\" source=\"resources\" type=\"image/svg+xml\"/></logo>"
            "<footer-text>Made with Kavelstrom - https://kavelstrom.org</footer-text></simple-data>"
            "</model>");
    // Matches the view-page numbers above: the extra copy without close-ups first, then the main
    // page, then close-ups 5 and 2 in the order they were added, then the side.
    EXPECT_EQ(configs(), "0:Front/-/1 1:Front/-/0 2:Front/5/1 3:Front/2/1 4:Side/-/0");
}

// hide_closeups and show_erased_views change which view pages exist, in both the model and the
// renderer's configurations.
TEST_F(TransformerModel, ViewPagesFollowTheDisplayChoices)
{
    struct Case {
        int hide_closeups;
        int show_erased_views;
        const char* pages;  // view-image: name or "-", close-up ID
        const char* configs;
    };
    // pages lists "view-image:view name" plus any close-up IDs named on that page; "-" marks an
    // unnamed view.
    const Case cases[] = {
        {0, 0, "0:Front 1:Front 2:Front:M5 3:Front:M2 4:-", "0:Front/-/1 1:Front/-/0 2:Front/5/1 3:Front/2/1 4:Side/-/0"},
        // No extra copy, the main page without close-ups; close-up pages stay.
        {1, 0, "0:Front 1:Front:M5 2:Front:M2 3:-", "0:Front/-/1 1:Front/5/1 2:Front/2/1 3:Side/-/1"},
        // The view that only the earlier report shows comes last.
        {0, 1, "0:Front 1:Front 2:Front:M5 3:Front:M2 4:- 5:Back",
         "0:Front/-/1 1:Front/-/0 2:Front/5/1 3:Front/2/1 4:Side/-/0 5:Back/-/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hide_closeups) + std::to_string(c.show_erased_views));
        params_.hide_closeups = c.hide_closeups;
        params_.show_erased_views = c.show_erased_views;
        kv::XmlDocPtr model = build();
        ASSERT_TRUE(model);
        std::vector<std::string> pages;
        // Reads each page's number first, then queries that page for its view name and close-ups.
        for (const std::string& number : select(model.get(), "/model/view-page/@view-image")) {
            const std::string page = "/model/view-page[@view-image='" + number + "']";
            std::string text = number + ":";
            const auto name = select(model.get(), page + "/view/name/text()");
            // The side page's <view/> has no name text, so it shows as "-".
            text += name.empty() ? "-" : name[0];
            for (const std::string& id : select(model.get(), page + "/closeup/id/text()"))
                text += ":" + id;
            pages.push_back(text);
        }
        EXPECT_EQ(joined(pages), c.pages);
        EXPECT_EQ(configs(), c.configs);
        // Close-ups are listed only on the page that shows their frames.
        EXPECT_EQ(select(model.get(), "/model/view-page/marks-and-closeups/closeup").size(),
                  c.hide_closeups ? 0u : 2u);
        // The text page lists every close-up whatever the choice.
        EXPECT_EQ(joined(select(model.get(), "/model/marks-and-closeups/closeup/id/text()")), "M2 M5");
    }
}

// Checks which mark and close-up IDs appear on the text page and on the front's main page
// (view-image 1) for combinations of the mark flags.
TEST_F(TransformerModel, MarkChoices)
{
    struct Case {
        const char* what;
        int show_erased_marks, hide_unchanged_marks, hide_all_marks, show_erased_views;
        const char* text_page;   // IDs of the text page
        const char* front_page;  // IDs of the front view's main page
    };
    // Adding erased marks brings in M7, and M6 only with erased views. hide_all_marks leaves only
    // the close-ups M2 and M5. hide_unchanged_marks alone changes nothing here, because mark 1's
    // description differs from the earlier report and mark 3 and mark 4 are new.
    const Case cases[] = {
        {"report only", 0, 0, 0, 0, "M1 M2 M3 M4 M5", "M2 M3 M1 M5"},
        // The erased mark joins and the view page is sorted.
        {"erased", 1, 0, 0, 0, "M1 M2 M3 M4 M5 M7", "M1 M2 M3 M5 M7"},
        {"erased views too", 1, 0, 0, 1, "M1 M2 M3 M4 M5 M6 M7", "M1 M2 M3 M5 M7"},
        // Mark 1 changed its description; mark 3 and 4 are new.
        {"unchanged hidden", 0, 1, 0, 0, "M1 M2 M3 M4 M5", "M2 M3 M1 M5"},
        {"hide all", 1, 0, 1, 1, "M2 M5", "M2 M5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        params_.show_erased_marks = c.show_erased_marks;
        params_.hide_unchanged_marks = c.hide_unchanged_marks;
        params_.hide_all_marks = c.hide_all_marks;
        params_.show_erased_views = c.show_erased_views;
        kv::XmlDocPtr model = build();
        ASSERT_TRUE(model);
        EXPECT_EQ(joined(select(model.get(), "/model/marks-and-closeups/*/id/text()")), c.text_page);
        EXPECT_EQ(joined(select(model.get(), "/model/view-page[@view-image='1']/marks-and-closeups/*/id/text()")),
                  c.front_page);
    }
}

// Makes mark 1 equal to its earlier appearance, so hide_unchanged_marks takes it off the front
// page.
TEST_F(TransformerModel, UnchangedMarksAreHidden)
{
    // Mark 1 drawn as before: only the new mark 3 stays on the front.
    KvMarkAppearance* mark1 = fixture_.front->mark_appearances_tail->prev;
    // Replacing the description with the earlier "Hairline" and removing its X9 tag matches the
    // earlier report's appearance exactly.
    kv_langstr_free(mark1->description);
    mark1->description = langstr("en", "Hairline");
    kv::dlist::clear(mark1->remarktags_head, kv_remarktag_destroy);
    params_.hide_unchanged_marks = 1;
    kv::XmlDocPtr model = build();
    ASSERT_TRUE(model);
    EXPECT_EQ(joined(select(model.get(), "/model/view-page[@view-image='1']/marks-and-closeups/mark/id/text()")),
              "M3");
    // With erased marks the mark erased in the printed report shows too.
    params_.show_erased_marks = 1;
    // Erased mark 7 is added back even with unchanged marks hidden.
    model = build();
    ASSERT_TRUE(model);
    EXPECT_EQ(joined(select(model.get(), "/model/view-page[@view-image='1']/marks-and-closeups/mark/id/text()")),
              "M3 M7");
}

// Only erased marks carry <removal-comment>. Mark 1 has one in the fixture but is still in the
// report, so it shows its appearance comment only.
TEST_F(TransformerModel, ErasedMarksCarryTheirRemovalComment)
{
    params_.show_erased_marks = 1;
    params_.show_erased_views = 1;
    kv::XmlDocPtr model = build();
    ASSERT_TRUE(model);
    // Marks M6 and M7 appear only because both erased flags are on. The order follows the item ID.
    EXPECT_EQ(joined(select(model.get(), "/model/marks-and-closeups/mark[id='M7' or id='M6' or id='M1']")),
              "<mark><id>M1</id><comment>Crack at base</comment></mark> "
              "<mark><id>M6</id><comment>Chip</comment><removal-comment>Glued</removal-comment></mark> "
              "<mark><id>M7</id><comment>Scratch</comment><removal-comment>Polished out</removal-comment></mark>");
}

// Clears every mark and close-up of the printed report, which removes the marks-and-closeups
// element everywhere but leaves two view pages.
TEST_F(TransformerModel, NothingToListWritesNoMarksAndCloseups)
{
    // Both the front and the side lose their marks and close-ups.
    KV_DLIST_FOR(appearance, fixture_.report->view_appearances_head) {
        kv::dlist::clear(appearance->mark_appearances_head, kv_mark_appearance_destroy);
        kv::dlist::clear(appearance->closeups_head, kv_closeup_destroy);
    }
    kv::XmlDocPtr model = build();
    ASSERT_TRUE(model);
    EXPECT_TRUE(select(model.get(), "//marks-and-closeups").empty());
    // With no close-ups there are no close-up pages, and only two view pages are left.
    EXPECT_EQ(joined(select(model.get(), "/model/view-page/@view-image")), "0 1");
    EXPECT_EQ(select(model.get(), "/model/view-page/view").size(), 2u);
}

// "code=description,..." of the legend, "<none>" without one.
std::string legend_of(xmlDoc* model, const std::string& parent)
{
    // One legend is expected per parent; the check below flags a second one.
    const auto legends = select(model, parent + "/legend");
    if (legends.empty())
        return "<none>";
    EXPECT_EQ(legends.size(), 1u);
    std::string text;
    const auto codes = select(model, parent + "/legend/remark/code/text()");
    const auto descriptions = select(model, parent + "/legend/remark/description");
    EXPECT_EQ(codes.size(), descriptions.size());
    for (size_t i = 0; i < codes.size() && i < descriptions.size(); ++i) {
        std::string description = descriptions[i];
        // "<description>" is 13 characters and "</description>" 14. So
        // "<description>Dent</description>" (31 characters) gives substr(13, 31 - 27) = "Dent". An
        // empty description is dumped as "<description/>" and gives "".
        description = description == "<description/>"
                          ? ""
                          : description.substr(13, description.size() - 13 - 14);
        text += (text.empty() ? "" : ",") + codes[i] + "=" + description;
    }
    return text;
}

// Each case sets one codeset level and one mark level for both page kinds. It then compares the
// legends of the text page, the front's main page and the side page.
TEST_F(TransformerModel, LegendSelection)
{
    struct Case {
        const char* what;
        int codeset_level, mark_level;
        int show_erased_marks, hide_all_marks;
        const char* text_page;
        const char* front;
        const char* side;
    };
    // The table shows the meaning of the levels. Codeset level 1 means all codesets, 2 the primary
    // codeset and 3 none. Mark level 1 means codes of marks in all views, 2 codes in this view and
    // 3 none. Codeset level 0 lists every code: both codesets plus X9 and ZZ.
    const Case cases[] = {
        {"nothing", 3, 3, 0, 0, "<none>", "<none>", "<none>"},
        // Descriptions of codes that marks use come from the report.
        {"all codesets", 1, 3, 0, 0, "A1=Crack (report),A2=Dent,B1=Stain (report),B2=Mould",
         "A1=Crack (report),A2=Dent,B1=Stain (report),B2=Mould", "A1=Crack (report),A2=Dent,B1=Stain (report),B2=Mould"},
        {"primary codeset", 2, 3, 0, 0, "A1=Crack (report),A2=Dent", "A1=Crack (report),A2=Dent",
         "A1=Crack (report),A2=Dent"},
        // The report lists ZZ without a description.
        {"marks in all views", 3, 1, 0, 0, "A1=Crack (report),B1=Stain (report),X9=Custom,ZZ=",
         "A1=Crack (report),B1=Stain (report),X9=Custom,ZZ=", "A1=Crack (report),B1=Stain (report),X9=Custom,ZZ="},
        // The text page has no view of its own.
        {"marks in this view", 3, 2, 0, 0, "<none>", "A1=Crack (report),X9=Custom,ZZ=", "B1=Stain (report)"},
        {"either kind", 2, 2, 0, 0, "A1=Crack (report),A2=Dent", "A1=Crack (report),A2=Dent,X9=Custom,ZZ=",
         "A1=Crack (report),A2=Dent,B1=Stain (report)"},
        {"level 0", 0, 3, 0, 0, "A1=Crack (report),A2=Dent,B1=Stain (report),B2=Mould,X9=Custom,ZZ=",
         "A1=Crack (report),A2=Dent,B1=Stain (report),B2=Mould,X9=Custom,ZZ=",
         "A1=Crack (report),A2=Dent,B1=Stain (report),B2=Mould,X9=Custom,ZZ="},
        // An erased mark's code is described from the earlier report; Q7,
        // of the view only the earlier report shows, is in no remark list.
        {"erased marks", 3, 1, 1, 0, "A1=Crack (report),A2=Dent (earlier),B1=Stain (report),X9=Custom,ZZ=",
         "A1=Crack (report),A2=Dent (earlier),B1=Stain (report),X9=Custom,ZZ=",
         "A1=Crack (report),A2=Dent (earlier),B1=Stain (report),X9=Custom,ZZ="},
        {"hide all marks", 1, 1, 1, 1, "A1=Crack,A2=Dent,B1=Stain,B2=Mould", "A1=Crack,A2=Dent,B1=Stain,B2=Mould",
         "A1=Crack,A2=Dent,B1=Stain,B2=Mould"},
        {"hide all marks, marks only", 3, 1, 0, 1, "<none>", "<none>", "<none>"},
    };
    // Both legend switches stay on, so only the levels and mark flags decide what appears.
    params_.show_legend_on_text_page = 1;
    params_.show_legend_on_view_pages = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        params_.text_page_legend_codeset_filter_level = c.codeset_level;
        params_.text_page_legend_mark_filter_level = c.mark_level;
        params_.view_page_legend_codeset_filter_level = c.codeset_level;
        params_.view_page_legend_mark_filter_level = c.mark_level;
        params_.show_erased_marks = c.show_erased_marks;
        // Erased views follow the erased-marks flag, so that mark 6 and its Q7 tag take part
        // whenever erased marks are shown.
        params_.show_erased_views = c.show_erased_marks;
        // With all marks hidden, the "hide all marks" case gets the codeset descriptions ("Crack")
        // rather than the report's, and mark-based legends are empty.
        params_.hide_all_marks = c.hide_all_marks;
        kv::XmlDocPtr model = build();
        ASSERT_TRUE(model);
        EXPECT_EQ(legend_of(model.get(), "/model"), c.text_page);
        EXPECT_EQ(legend_of(model.get(), "/model/view-page[@view-image='1']"), c.front);
        EXPECT_EQ(legend_of(model.get(), "/model/view-page[@view-image='4']"), c.side);
    }
}

// The filter levels are set to all codesets, but no legend appears until a show flag is on. A view
// appearance's omit_legend then removes its own page's legend.
TEST_F(TransformerModel, LegendsOnlyWhereAsked)
{
    params_.text_page_legend_codeset_filter_level = 1;
    params_.view_page_legend_codeset_filter_level = 1;
    // The side page is view-image 4 and must be left out when view-page legends are turned on.
    fixture_.side->omit_legend = 1;
    kv::XmlDocPtr model = build();
    ASSERT_TRUE(model);
    // Neither show flag is set yet, so the model has no legend anywhere, whatever the levels are.
    EXPECT_TRUE(select(model.get(), "//legend").empty());
    params_.show_legend_on_view_pages = 1;
    model = build();
    ASSERT_TRUE(model);
    EXPECT_TRUE(select(model.get(), "/model/legend").empty());
    // The front's four pages have legends; the side's page, the fifth, has none.
    EXPECT_EQ(select(model.get(), "/model/view-page/legend").size(), 4u);
    EXPECT_TRUE(select(model.get(), "/model/view-page[@view-image='4']/legend").empty());
}

// With default params the identifier and report type are left out and both show flags are written
// as "false".
TEST_F(TransformerModel, OptionalTopElements)
{
    kv::XmlDocPtr model = build();
    ASSERT_TRUE(model);
    EXPECT_TRUE(select(model.get(), "/model/identifier").empty());
    EXPECT_TRUE(select(model.get(), "/model/report-type").empty());
    EXPECT_EQ(joined(select(model.get(), "/model/@show-page-numbers")), "false");
    EXPECT_EQ(joined(select(model.get(), "/model/marks-and-closeups/@show-comments")), "false");

    // A type without a name still writes its element, empty.
    kv_langstr_free(fixture_.type->name);
    // With its name removed, the report type still writes <report-type/> when show_report_type is
    // on.
    fixture_.type->name = nullptr;
    params_.show_report_type = 1;
    params_.show_comments_on_view_pages = 1;
    model = build();
    ASSERT_TRUE(model);
    EXPECT_EQ(joined(select(model.get(), "/model/report-type")), "<report-type/>");
    // One "true" for each of the five view pages.
    EXPECT_EQ(joined(select(model.get(), "/model/view-page/marks-and-closeups/@show-comments")),
              "true true true true true");
}

// A Swedish preference picks "sv" as the layout language and the Swedish text of each langstr.
// Texts without Swedish fall back to their first text.
TEST_F(TransformerModel, SwedishPreference)
{
    settings_.reset(settings_preferring({"sv", "en"}));
    params_.settings = settings_.get();
    params_.show_report_type = 1;
    params_.show_legend_on_text_page = 1;
    params_.text_page_legend_codeset_filter_level = 2;
    // Gives the report's A1 a Swedish description, so the legend shows one translated entry and
    // one fallback.
    KvRemark* a1 = kv_remark_list_get_remark_for_code(fixture_.report->remarks, "A1");
    kv_langstr_free(a1->description);
    a1->description = langstr_of({{"en", "Crack (report)"}, {"sv", "Spricka (rapport)"}});
    kv::XmlDocPtr model = build();
    ASSERT_TRUE(model);
    // The built-in layout offers "sv", so the Swedish preference matches it directly.
    EXPECT_EQ(joined(select(model.get(), "/model/@layout-language")), "sv");
    EXPECT_EQ(joined(select(model.get(), "/model/report-type/text()")), "Tillst\xc3\xa5ndsrapport");
    EXPECT_EQ(joined(select(model.get(), "/model/view-page[1]/view/name/text()")), "Framsida");
    // Texts without Swedish fall back to the first text.
    EXPECT_EQ(legend_of(model.get(), "/model"), "A1=Spricka (rapport),A2=Dent");
}

// A simple layout writes its logo and footer into <simple-data>, the model's last child. A custom
// markup transform layout writes none and sets the layout language from its own list.
TEST_F(TransformerModel, SimpleLayoutData)
{
    // The path is never opened here; only the summary's fields are read.
    LayoutPtr layout(kv_layout_summary_new("/nowhere/simple.layout", KV_LAYOUT_TYPE_SIMPLE));
    layout->logo_placement = KV_LAYOUT_LOGO_PLACEMENT_FLOAT_LEFT;
    layout->logo_width = g_strdup("3.5cm");
    layout->logo_image_file_name = g_strdup("logo.png");
    layout->logo_image_file_type = KV_FILE_TYPE_PNG;
    layout->footer = langstr_of({{"sv", "Sidfot"}, {"en", "Footer \xe5"}});
    params_.layout = layout.get();
    kv::XmlDocPtr model = build();
    ASSERT_TRUE(model);
    const auto width = select(model.get(), "/model/simple-data/logo/@width-on-text-page");
    ASSERT_EQ(width.size(), 1u);
    // 3.5cm is 3.5 / 2.54 * 72 = 99.21 points. The value is written unrounded, so the width
    // attribute is compared as the exact string the model holds.
    EXPECT_NEAR(std::atof(width[0].c_str()), 3.5 / 2.54 * 72, 1e-9);
    EXPECT_EQ(joined(select(model.get(), "/model/simple-data")),
              "<simple-data><logo placement=\"float left\" width-on-text-page=\"" + width[0] +
                  "\" width-on-view-page=\"" + width[0] +
                  "\"><image-file file-name=\"logo.png\" source=\"layout\" type=\"image/png\"/></logo>"
                  "<footer-text>Footer \xc3\xa5</footer-text></simple-data>");

    // Only the height, in points; a width out of range is not written.
    g_free(layout->logo_width);
    // A bare "481" counts as points. It is outside the width range, so no width attribute is
    // written; the height, 40pt, gives 40.
    layout->logo_width = g_strdup("481");
    layout->logo_height = g_strdup("40pt");
    layout->logo_placement = KV_LAYOUT_LOGO_PLACEMENT_CENTERED;
    model = build();
    ASSERT_TRUE(model);
    // Three attribute values: the placement and 40 twice. No width attribute remains.
    EXPECT_EQ(joined(select(model.get(), "/model/simple-data/logo/@*")), "centered 40 40");
    EXPECT_TRUE(select(model.get(), "/model/simple-data/logo/@width-on-view-page").empty());

    // No logo file, no footer: an empty element.
    g_free(layout->logo_image_file_name);
    // Without a logo file name the logo element is left out, and without a footer the footer text
    // is too.
    layout->logo_image_file_name = nullptr;
    kv_langstr_free(layout->footer);
    layout->footer = nullptr;
    model = build();
    ASSERT_TRUE(model);
    EXPECT_EQ(joined(select(model.get(), "/model/simple-data")), "<simple-data/>");
    // Still the last child.
    EXPECT_EQ(joined(select(model.get(), "/model/*[last()]")), "<simple-data/>");

    // A custom markup transform gets none.
    layout->type = KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM;
    // The custom layout's only language, "de", becomes the layout language even though the
    // settings prefer "en".
    kv_layout_summary_add_language(layout.get(), kv_layout_language_new("de"));
    model = build();
    ASSERT_TRUE(model);
    EXPECT_TRUE(select(model.get(), "//simple-data").empty());
    // The language still comes from the layout's list after the switch to custom markup.
    EXPECT_EQ(joined(select(model.get(), "/model/@layout-language")), "de");
}

// ---------------------------------------------------------------------------
// Preferred layout language

TEST(PreferredLayoutLangtag, FirstPreferredCandidateElseFirstCandidate)
{
    // The simple layout uses the same built-in candidates as no layout. The custom one offers only
    // de, fr-ch and sv.
    LayoutPtr simple(kv_layout_summary_new("s.layout", KV_LAYOUT_TYPE_SIMPLE));
    LayoutPtr custom(kv_layout_summary_new("c.layout", KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM));
    // The order matters: "de" is the first candidate and the answer when nothing preferred
    // matches.
    for (const char* tag : {"de", "fr-ch", "sv"})
        kv_layout_summary_add_language(custom.get(), kv_layout_language_new(tag));
    struct Case {
        std::vector<const char*> preferred;
        const KvLayoutSummary* layout;
        const char* expected;
    };
    // A bare preferred language matches a candidate with a region ("fr" gives "fr-ch", "en" gives
    // "en-uk"). A preferred tag with a region does not match another region: "fr-be" falls back to
    // the first candidate, "de". The built-in candidates include "sv" and "en-uk" but not "de".
    const Case cases[] = {
        {{}, nullptr, "en-uk"},
        {{"sv"}, nullptr, "sv"},
        {{"de", "sv", "en-uk"}, nullptr, "sv"},
        {{"en"}, nullptr, "en-uk"},  // a bare language finds its regional form
        {{"en-us", "sv"}, nullptr, "sv"},
        {{"en-us"}, nullptr, "en-uk"},
        {{"sv"}, simple.get(), "sv"},
        {{"de"}, simple.get(), "en-uk"},
        {{}, custom.get(), "de"},
        {{"en-uk", "sv"}, custom.get(), "sv"},
        {{"fr"}, custom.get(), "fr-ch"},
        {{"fr-be"}, custom.get(), "de"},
    };
    for (const Case& c : cases) {
        // The settings path is one that does not exist, so no stored preferences are read.
        kv::SettingsPtr settings(kv_settings_new("/nonexistent"));
        // Removes whatever default preferences the settings start with, so only the case's tags
        // count.
        kv_settings_destroy_preferred_languages(settings.get());
        std::string trace;
        for (const char* tag : c.preferred) {
            kv_settings_add_preferred_language(settings.get(), kv_settings_language_new(tag));
            trace += std::string(tag) + " ";
        }
        SCOPED_TRACE(trace + (c.layout ? c.layout->path : "built-in"));
        // The returned tag is a newly allocated string, owned and freed by kv::GStr.
        kv::GStr tag(kv_printing_utils_get_preferred_layout_langtag(settings.get(), c.layout));
        EXPECT_STREQ(tag.get(), c.expected);
    }
    // Null settings mean no preferences: the custom layout's first language, "de", is returned.
    kv::GStr tag(kv_printing_utils_get_preferred_layout_langtag(nullptr, custom.get()));
    EXPECT_STREQ(tag.get(), "de");
}

// ---------------------------------------------------------------------------
// Running with a custom markup transform

// Copies the model into the commands, titled with the identifier.
const std::string copying_stylesheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:template match=\"/\"><markup><metadata><title><xsl:value-of select=\"/model/identifier\"/></title>"
    "</metadata><commands><xsl:copy-of select=\"/model\"/></commands></markup></xsl:template>"
    "</xsl:stylesheet>";

// The layout.xml of every test package: a custom markup transform offering "de" and "en-uk".
const std::string custom_layout_xml =
    "<?xml version=\"1.0\"?>\n<layout type=\"custom markup transform\" generation=\"1\">"
    "<name lang=\"en\">Museum</name><language tag=\"de\"/><language tag=\"en-uk\"/></layout>";

// Writes layout packages into a temporary directory and runs the whole transformer on the
// fixture's params.
class TransformerRun : public TransformerModel {
protected:
    // The test key pair is shared by all tests in the suite and released once at the end.
    static void TearDownTestSuite() { kvtest::free_test_key_pair(); }
    // The public key path points into this test's directory, so it is reset before the next test.
    void TearDown() override { kv_package_set_public_key_path(nullptr); }

    // Writes the bytes under `name` in the test directory and returns the full path.
    std::string write(const std::string& name, const std::string& bytes)
    {
        kvtest::write_file(dir_.file(name), bytes);
        return dir_.file(name);
    }

    // An empty stylesheet leaves out markup.xsl, which lets a test check a package with no
    // stylesheet.
    std::string zip_with(const std::string& stylesheet)
    {
        std::vector<kvtest::ZipMember> members = {{"layout.xml", custom_layout_xml}};
        if (!stylesheet.empty())
            members.push_back({"markup.xsl", stylesheet});
        return kvtest::make_zip(members);
    }

    // A package signed with the test key, which verification then uses.
    std::string write_signed(const std::string& name, const std::string& zip)
    {
        // The public key path must be set before the run, since verification reads the key from
        // that path.
        const kvtest::KeyPair& keys = kvtest::test_key_pair();
        kv_package_set_public_key_path(write("public_key.sexp", keys.public_sexp).c_str());
        return write(name, kvtest::sign_package(zip, 0x1122334455667788ull, keys.private_key));
    }

    // The summary the printing window would hold for the file.
    void use_layout(const std::string& path)
    {
        // Builds the summary directly instead of reading the file. The file is first opened by the
        // run itself, so verification must happen there.
        layout_.reset(kv_layout_summary_new(path.c_str(), KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM));
        kv_layout_summary_add_language(layout_.get(), kv_layout_language_new("de"));
        kv_layout_summary_add_language(layout_.get(), kv_layout_language_new("en-uk"));
        params_.layout = layout_.get();
    }

    // The error chain of a run that must fail.
    std::string run_error()
    {
        // Clears the error state so the returned chain comes only from this run.
        kv_error_clear();
        ResultPtr result(kv_printout_transformer_run(&params_));
        EXPECT_FALSE(result);
        return kv_error_get();
    }

    kvtest::TempDir dir_;
    LayoutPtr layout_;
};

// The copying stylesheet puts the model inside <commands>, so the model the run hands to the
// stylesheet can be compared with one built separately from the same params.
TEST_F(TransformerRun, SignedCustomLayoutTransformsTheModel)
{
    const std::string path = write_signed("museum.layout", zip_with(copying_stylesheet));
    // Reads the summary from the signed file; this needs the public key path that write_signed has
    // just set.
    layout_.reset(kv_layout_summary_read_from_file(path.c_str()));
    ASSERT_TRUE(layout_) << kv_error_get();
    params_.layout = layout_.get();
    params_.identifier = g_strdup("Obj-1");
    params_.hide_closeups = 1;

    // hide_closeups removes the extra copy, so the renderer should have four pages.
    ResultPtr result(kv_printout_transformer_run(&params_));
    ASSERT_TRUE(result) << kv_error_get();
    ASSERT_TRUE(result->layout_archive);
    EXPECT_GE(zip_name_locate(result->layout_archive, "layout.xml", 0), 0);
    ASSERT_TRUE(result->command_document);
    ASSERT_TRUE(result->view_renderer);
    EXPECT_EQ(result->view_renderer->object_file, fixture_.file.get());
    EXPECT_EQ(result->view_renderer->report, fixture_.report);
    EXPECT_EQ(joined(select(result->command_document, "/markup/metadata/title/text()")), "Obj-1");

    // The model handed to the stylesheet, and the renderer's pages.
    kv::XmlDocPtr model = build();
    // build() uses the same params, so its model must equal the one the run handed to the
    // stylesheet.
    ASSERT_TRUE(model);
    const auto copied = select(result->command_document, "/markup/commands/model");
    ASSERT_EQ(copied.size(), 1u);
    // The copied model is compared as one complete dump.
    EXPECT_EQ(copied[0], dump_node(model.get(), xmlDocGetRootElement(model.get())));
    EXPECT_NE(copied[0].find("layout-language=\"en-uk\""), std::string::npos);
    // A custom layout gets no <simple-data>. The language is "en-uk", the settings' "en" matched
    // among the layout's de and en-uk.
    EXPECT_EQ(copied[0].find("simple-data"), std::string::npos);
    // Walks the run's renderer pages alongside those of the separately built renderer and compares
    // each field.
    int pages = 0;
    KV_DLIST_FOR(config, result->view_renderer->configs_head) {
        KvPrintoutViewRendererConfig* expected = kv_printout_view_renderer_get_config(renderer_.get(), pages++);
        ASSERT_TRUE(expected);
        EXPECT_EQ(config->view_appearance, expected->view_appearance);
        EXPECT_EQ(config->closeup, expected->closeup);
        EXPECT_EQ(config->without_closeups, expected->without_closeups);
    }
    // Four pages: the front's main page, its two close-up pages and the side page.
    EXPECT_EQ(pages, 4);
}

// Each package is opened and verified during the run. An unsigned package, a package with a
// changed byte and a missing file all fail with "Error when reading layout file.".
TEST_F(TransformerRun, CustomLayoutsMustVerifyWhenOpened)
{
    const std::string zip = zip_with(copying_stylesheet);
    // Replaced by an unsigned package after the listing.
    use_layout(write("unsigned.layout", kvtest::unsigned_package(zip, 0x0102030405060708ull)));
    // The unsigned package fails with the bare message and no inner detail.
    EXPECT_EQ(run_error(), "Error when reading layout file.");

    // A signed package whose archive changed afterwards.
    std::string bytes = kvtest::sign_package(zip, 0x1122334455667788ull, kvtest::test_key_pair().private_key);
    // Flips one bit 30 bytes from the end, inside the signed data, so the signature no longer
    // matches.
    bytes[bytes.size() - 30] ^= 0x01;
    kv_package_set_public_key_path(write("public_key.sexp", kvtest::test_key_pair().public_sexp).c_str());
    use_layout(write("tampered.layout", bytes));
    // Only the prefix is checked: rfind at position 0 is 0 exactly when the chain starts with it,
    // and the detail after the blank line is left open.
    EXPECT_EQ(run_error().rfind("Error when reading layout file.\n\n", 0), 0u);

    // The path is never written, so opening the file fails.
    use_layout(dir_.file("missing.layout"));
    EXPECT_EQ(run_error().rfind("Error when reading layout file.\n\n", 0), 0u);
}

// Signed packages whose stylesheet is missing, is not XML, is XML but not XSLT, or stops itself.
// Each fails at its own stage with its own message.
TEST_F(TransformerRun, StylesheetFailures)
{
    // The zip holds only layout.xml.
    use_layout(write_signed("no-stylesheet.layout", zip_with("")));
    EXPECT_EQ(run_error().rfind("Error when reading layout stylesheet.\n\n", 0), 0u);

    // The stylesheet is cut off, so reading it as XML fails.
    use_layout(write_signed("not-xml.layout", zip_with("<xsl:stylesheet")));
    EXPECT_EQ(run_error().rfind("Error when reading layout stylesheet.\n\n", 0), 0u);

    // Well-formed XML in no XSLT namespace fails when it is compiled as a stylesheet.
    use_layout(write_signed("not-xslt.layout", zip_with("<stylesheet/>")));
    EXPECT_EQ(run_error().rfind("Error when parsing XSLT stylesheet.", 0), 0u);

    // xsl:message with terminate="yes" aborts the transformation and makes the run fail in the
    // applying stage.
    use_layout(write_signed(
        "failing.layout",
        zip_with("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                 "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop</xsl:message></xsl:template>"
                 "</xsl:stylesheet>")));
    EXPECT_EQ(run_error().rfind("Error when applying XSLT stylesheet.", 0), 0u);
}

// A stylesheet that writes a file through exsl:document, or reads one through document(), makes
// the run fail. The file is not created, and the read text does not appear in the error.
TEST_F(TransformerRun, StylesheetsCannotTouchFiles)
{
    const std::string secret = write("secret.xml", "<secret>TOP-SECRET</secret>");
    const std::string written = dir_.file("written.txt");
    const std::string head =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
        "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\"><xsl:template match=\"/\">"
        "<markup>";
    const std::string tail = "</markup></xsl:template></xsl:stylesheet>";
    // The href is the full path of a file in the test directory, which the check below expects
    // never to exist.
    use_layout(write_signed("writer.layout", zip_with(head + "<exsl:document href=\"" + written +
                                                      "\" method=\"text\">written</exsl:document>" + tail)));
    EXPECT_EQ(run_error().rfind("Error when applying XSLT stylesheet.", 0), 0u);
    // The failure alone is not enough: the file must also not have been written.
    EXPECT_FALSE(kvtest::file_exists(written));

    // document() is given the full path of a file that does exist and holds a known marker.
    use_layout(write_signed("reader.layout",
                            zip_with(head + "<xsl:copy-of select=\"document('" + secret + "')\"/>" + tail)));
    const std::string error = run_error();
    EXPECT_EQ(error.rfind("Error when applying XSLT stylesheet.", 0), 0u);
    // The marker must not leak into the error chain.
    EXPECT_EQ(error.find("TOP-SECRET"), std::string::npos);
}

}  // namespace
