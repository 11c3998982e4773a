// Object files, report types and reports in memory: item-ID texts, the view
// font size, file names, the history of marks and close-ups across reports,
// the remark list and basic data that serve a report, and picker texts.

#include "model/object_file.h"

#include "foundation/convert.h"
#include "foundation/langstr_test_helpers.h"
#include "foundation/platform_locale.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"
#include "object_file_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kvtest::dump;
using kvtest::langstr;
using kvtest::ObjectFilePtr;
using kvtest::take;

// Checks a fresh object file's empty state and shows that index lookups outside the stored range,
// negative ones included, return null rather than failing.
TEST(ObjectFile, NewIsEmptyAndGettersStopAtTheEnd)
{
    ObjectFilePtr f(kv_object_file_new());
    EXPECT_STREQ(f->id, "");
    EXPECT_EQ(f->inventory_ids->len, 0u);
    EXPECT_EQ(f->last_item_id, 0);
    EXPECT_EQ(f->font_size_by_height, 0);
    EXPECT_EQ(f->mark_id_style, KV_MARK_ID_STYLE_LETTERS);
    EXPECT_EQ(f->format_version, 0u);
    EXPECT_EQ(dump(f->basic_data_segment), "segment []{}");
    EXPECT_EQ(kv_object_file_get_image(f.get(), 0), nullptr);
    EXPECT_EQ(kv_object_file_get_report_type(f.get(), 0), nullptr);

    // Two report types are added so that index 1 is a real entry and index 2 lies just past the
    // end.
    KvReportType* a = kv_report_type_new(nullptr);
    KvReportType* b = kv_report_type_new(nullptr);
    kv_object_file_add_report_type(f.get(), a);
    kv_object_file_add_report_type(f.get(), b);
    EXPECT_EQ(kv_object_file_get_report_type(f.get(), 1), b);
    EXPECT_EQ(kv_object_file_get_report_type(f.get(), 2), nullptr);
    EXPECT_EQ(kv_object_file_get_report_type(f.get(), -1), nullptr);
    EXPECT_EQ(kv_report_type_get_index(b), 1);

    // Setting the ID from the file's own ID string must keep the value intact even though the old
    // string is the argument.
    kv_object_file_set_id(f.get(), "Vase");
    kv_object_file_set_id(f.get(), f->id);
    EXPECT_STREQ(f->id, "Vase");
    kv_object_file_add_inventory_id(f.get(), "I-1");
    kv_object_file_add_inventory_id(f.get(), "I-2");
    EXPECT_STREQ(static_cast<const char*>(g_ptr_array_index(f->inventory_ids, 1)), "I-2");
    kv_object_file_destroy_all_inventory_ids(f.get());
    EXPECT_EQ(f->inventory_ids->len, 0u);

    // Each destroy function is called with null to show that it returns without doing anything.
    kv_object_file_destroy(nullptr);
    kv_object_file_summary_destroy(nullptr);
    kv_report_destroy(nullptr);
    kv_report_type_destroy(nullptr);
}

// The file's mark ID style comes from the settings at creation, so HASH here differs from the
// LETTERS default of kv_object_file_new.
TEST(ObjectFile, CreatedWithTheSettingsDefaultMarkIdStyle)
{
    kvtest::SettingsPtr settings = kvtest::settings_with({"en"});
    kv_settings_set_default_mark_id_style(settings.get(), KV_MARK_ID_STYLE_HASH);
    ObjectFilePtr f(kv_util_create_object_file("Bowl", settings.get()));
    EXPECT_STREQ(f->id, "Bowl");
    EXPECT_EQ(f->mark_id_style, KV_MARK_ID_STYLE_HASH);
    EXPECT_EQ(f->last_item_id, 0);
}

// Item IDs become text by style: style 1 prefixes M, style 2 prefixes #, and style 0 and an
// unknown style such as 5 use letters.
TEST(ObjectFile, ItemIdTexts)
{
    struct Case {
        gint32 style;
        gint32 id;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "A"},     {0, 2, "B"},      {0, 8, "H"},      {0, 9, "J"},       {0, 20, "Y"},
        {0, 21, "AA"},   {0, 22, "AB"},    {0, 40, "AY"},    {0, 41, "BA"},     {0, 420, "YY"},
        {0, 421, "AAA"}, {0, 8420, "YYY"}, {0, 8421, "AAAA"}, {0, 0, "#0"},     {0, -4, "#-4"},
        {5, 21, "AA"},   {1, 7, "M7"},     {1, 12, "M12"},   {2, 7, "#7"},      {2, 0, "#0"},
    };
    ObjectFilePtr f(kv_object_file_new());
    for (const auto& c : cases) {
        // The same file object is reused for every case, so its style is set on each pass.
        f->mark_id_style = c.style;
        EXPECT_EQ(take(kv_object_file_get_item_id_string(f.get(), c.id)), c.text) << c.style << " " << c.id;
    }
    // Every letter text is new: none repeats up to three letters.
    f->mark_id_style = 0;
    // 8421 is the first four-letter ID, so IDs 1 to 8421 cover every text of up to three letters
    // plus one more.
    std::vector<std::string> texts;
    for (int id = 1; id <= 8421; ++id)
        texts.push_back(take(kv_object_file_get_item_id_string(f.get(), id)));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
    // With 20 letters, IDs of up to seven letters end near 1.35e9, so G_MAXINT32, about 2.15e9,
    // needs eight letters.
    EXPECT_EQ(take(kv_object_file_get_item_id_string(f.get(), G_MAXINT32)).size(), 8u);
}

// By default the size follows the longer side, so swapping width and height gives the same result.
TEST(ObjectFile, ViewFontSizeByTheLongerSideOrByHeight)
{
    ObjectFilePtr f(kv_object_file_new());
    EXPECT_NEAR(kv_object_file_get_view_font_size(f.get(), 3300, 2200), 53.4286, 1e-4);
    EXPECT_NEAR(kv_object_file_get_view_font_size(f.get(), 2200, 3300), 53.4286, 1e-4);
    EXPECT_DOUBLE_EQ(kv_object_file_get_view_font_size(f.get(), 700, 700), 11.333333333333332);
    // With font_size_by_height set, the 2200 height decides the size, and 3300 by 2200 gives a
    // smaller value than the longer-side rule did.
    f->font_size_by_height = 1;
    EXPECT_NEAR(kv_object_file_get_view_font_size(f.get(), 3300, 2200), 45.3333, 1e-4);
}

// The slash is written as a backtick and its two hex digits (2f), which keeps the name valid on
// FAT. A null directory gives just the file name with the type's extension.
TEST(ObjectFile, FileNamesFromTheObjectId)
{
    const std::string fat = take(kv_convert_object_id_to_fat_safe_file_name_format("Vase 1/2"));
    const std::string ntfs = take(kv_convert_object_id_to_ntfs_safe_file_name_format("Vase 1/2"));
    EXPECT_EQ(fat, "Vase 1`2f2");
    EXPECT_EQ(take(kv_object_file_create_fat_safe_file_path("/w/documents/", "Vase 1/2", KV_FILE_TYPE_OBJECT_FILE)),
              "/w/documents/" + fat + ".kavelstrom");
    EXPECT_EQ(take(kv_object_file_create_fat_safe_file_path(nullptr, "Vase 1/2", KV_FILE_TYPE_OBJECT_FILE)),
              fat + ".kavelstrom");
    EXPECT_EQ(take(kv_object_file_create_ntfs_safe_file_path("/w", "Vase 1/2", KV_FILE_TYPE_PDF)),
              "/w/" + ntfs + ".pdf");
}

// Reading an ID from a file name reverses the escaping above and checks the name, returning null
// when the name cannot come from an ID.
TEST(ObjectFile, ObjectIdFromFatSafeFileNames)
{
    struct Case {
        const char* name;
        const char* id;  // NULL for none
    };
    // The extension matches in any case, but it must end the name. An empty ID is rejected, as is
    // any non-ASCII byte. A backtick must be followed by two hex digits: "zz" fails, and so does a
    // single digit before the dot.
    const Case cases[] = {
        {"Vase.kavelstrom", "Vase"},
        {"VASE.KaVeLsTrOm", "VASE"},
        {"Vase 1`2f2.kavelstrom", "Vase 1/2"},
        {".kavelstrom", nullptr},
        {"kavelstrom", nullptr},
        {"", nullptr},
        {"Vase.codeset", nullptr},
        {"Vase.kavelstrom.bak", nullptr},
        {"caf\xc3\xa9.kavelstrom", nullptr},
        {"bad`zz.kavelstrom", nullptr},
        {"bad`2.kavelstrom", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(take(kv_object_file_extract_object_id_from_fat_safe_file_name(c.name, KV_FILE_TYPE_OBJECT_FILE)),
                  kvtest::or_null(c.id))
            << c.name;
    }
    // Only the last path part is read, so the dot in the directory "a.b" does not matter.
    EXPECT_EQ(take(kv_object_file_extract_object_id_from_fat_safe_file_path("/w/a.b/Vase.kavelstrom",
                                                                            KV_FILE_TYPE_OBJECT_FILE)),
              "Vase");
    // A trailing slash leaves an empty last part, so no ID is found even though the directory name
    // looks like an object file.
    EXPECT_EQ(take(kv_object_file_extract_object_id_from_fat_safe_file_path("/w/Vase.kavelstrom/",
                                                                            KV_FILE_TYPE_OBJECT_FILE)),
              "<NULL>");
}

// A legacy type starts neither embryonic nor ongoing. Its latest report is the last one added, and
// its ongoing report is that latest report only while the ongoing flag is set.
TEST(ReportType, LegacyNameAndLatestAndOngoingReports)
{
    kvtest::ReportTypePtr type(kv_report_type_new_legacy());
    EXPECT_EQ(dump(type->name), "[en-uk:Condition Report,sv:Tillst\xe5ndsrapport]");
    EXPECT_EQ(type->embryonic, 0);
    EXPECT_EQ(type->ongoing, 0);
    EXPECT_EQ(kv_report_type_get_latest_report(type.get()), nullptr);
    EXPECT_EQ(kv_report_type_get_report(type.get(), 0), nullptr);

    KvReport* first = kv_report_new();
    KvReport* second = kv_report_new();
    kv_report_type_add_report(type.get(), first);
    kv_report_type_add_report(type.get(), second);
    EXPECT_EQ(kv_report_type_get_latest_report(type.get()), second);
    EXPECT_EQ(kv_report_get_index(second), 1);
    // A locked type has reports but none is ongoing.
    EXPECT_EQ(kv_report_type_get_ongoing_report(type.get()), nullptr);
    // Setting ongoing alone makes the latest report the working one; no other state changes.
    type->ongoing = 1;
    EXPECT_EQ(kv_report_type_get_ongoing_report(type.get()), second);

    KvView* view = kv_view_new();
    kv_report_type_add_view(type.get(), view);
    EXPECT_EQ(kv_report_type_get_view(type.get(), 0), view);
    EXPECT_EQ(kv_report_type_get_view(type.get(), 1), nullptr);

    kvtest::LangstrPtr name(langstr("sv", "Typ"));
    // The name passed in is copied: the type holds its own Langstr, so the caller's copy can be
    // freed on its own.
    kvtest::ReportTypePtr named(kv_report_type_new(name.get()));
    EXPECT_EQ(dump(named->name), "[sv:Typ]");
    EXPECT_NE(named->name, name.get());
}

// A new report has a nil UUID, an empty date, a null description and an empty signature, and both
// its sheet and its remark list are empty.
TEST(Report, NewAndSetters)
{
    kvtest::ReportPtr report(kv_report_new());
    EXPECT_TRUE(kv_uuid_is_nil(&report->uuid));
    EXPECT_TRUE(kv_date_is_empty(&report->date));
    EXPECT_EQ(report->description, nullptr);
    EXPECT_STREQ(report->signature, "");
    EXPECT_EQ(dump(report->text_sheet), "sheet segment []{}{}");
    EXPECT_EQ(kv_report_get_view_appearance(report.get(), 0), nullptr);
    EXPECT_EQ(dump(report->remarks), "{}");

    kvtest::LangstrPtr description(langstr("en", "Spring"));
    kv_report_set_description(report.get(), description.get());
    EXPECT_EQ(dump(report->description), "[en:Spring]");
    EXPECT_NE(report->description, description.get());
    // Passing the report's own description or signature back to its setter must leave the value
    // unchanged.
    kv_report_set_description(report.get(), report->description);
    EXPECT_EQ(dump(report->description), "[en:Spring]");
    kv_report_set_signature(report.get(), "AB");
    kv_report_set_signature(report.get(), report->signature);
    EXPECT_STREQ(report->signature, "AB");
}

// Two view appearances share second_view, so lookups by view and by mark must return the first
// match in the report's order.
TEST(Report, FindsAppearancesAcrossItsViewAppearances)
{
    KvView first_view{};
    KvView second_view{};
    KvMark mark{};
    kvtest::ReportPtr report(kv_report_new());
    KvViewAppearance* first = kv_view_appearance_new(&first_view);
    KvViewAppearance* second = kv_view_appearance_new(&second_view);
    KvViewAppearance* again = kv_view_appearance_new(&second_view);
    kv_report_add_view_appearance(report.get(), first);
    kv_report_add_view_appearance(report.get(), second);
    kv_report_add_view_appearance(report.get(), again);
    KvMarkAppearance* appearance = kv_mark_appearance_new(&mark);
    kv_view_appearance_add_mark_appearance(second, appearance);
    kv_view_appearance_add_mark_appearance(again, kv_mark_appearance_new(&mark));
    KvCloseup* closeup = kv_closeup_new();
    closeup->item_id = 5;
    kv_view_appearance_add_closeup(second, closeup);

    EXPECT_EQ(kv_report_get_view_appearance(report.get(), 1), second);
    // The lookup by view gives second and not again, the later appearance of the same view.
    EXPECT_EQ(kv_report_get_view_appearance_for_view(report.get(), &second_view), second);
    EXPECT_EQ(kv_report_get_view_appearance_for_view(report.get(), &first_view), first);
    // The mark appears in both second and again; the one in second, found first, is returned.
    EXPECT_EQ(kv_report_get_mark_appearance_for_mark(report.get(), &mark), appearance);
    EXPECT_EQ(kv_report_get_closeup(report.get(), 5), closeup);
    EXPECT_EQ(kv_report_get_closeup(report.get(), 6), nullptr);

    kvtest::ReportPtr copy(kv_report_new());
    // Copying builds new view appearances that still point at the original views and marks. The
    // three appearances fill indices 0 to 2, so index 3 is null.
    kv_report_copy_view_appearances(copy.get(), report.get());
    KvViewAppearance* cloned = kv_report_get_view_appearance(copy.get(), 1);
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, second);
    EXPECT_EQ(cloned->view, &second_view);
    EXPECT_EQ(kv_report_get_mark_appearance_for_mark(copy.get(), &mark)->mark, &mark);
    EXPECT_EQ(kv_report_get_view_appearance(copy.get(), 3), nullptr);
}

// The comparison yields -1, 0 or 1 by date order, as the cases with dates one day apart and equal
// dates show.
TEST(Report, CompareDates)
{
    kvtest::ReportPtr a(kv_report_new());
    kvtest::ReportPtr b(kv_report_new());
    a->date = {2024, 3, 5};
    b->date = {2024, 3, 6};
    EXPECT_EQ(kv_report_compare_dates(a.get(), b.get()), -1);
    EXPECT_EQ(kv_report_compare_dates(b.get(), a.get()), 1);
    b->date = a->date;
    EXPECT_EQ(kv_report_compare_dates(a.get(), b.get()), 0);
}

// A report type with one view, one mark and one close-up ID, and reports
// described by two texts of one letter per report: the mark's colour ('r'
// or 'b') and the close-up's comment, '.' where the report lacks it.
class History : public ::testing::Test {
protected:
    // Both texts must be the same length: closeups is indexed by the positions of marks. Each
    // report gets one appearance of the view and, where its letter is not '.', a mark appearance
    // or a close-up with item ID 7.
    void build(const std::string& marks, const std::string& closeups)
    {
        type_.reset(kv_report_type_new(nullptr));
        KvView* view = kv_view_new();
        kv_report_type_add_view(type_.get(), view);
        mark_ = kv_mark_new();
        kv_view_add_mark(view, mark_);
        for (size_t i = 0; i < marks.size(); ++i) {
            KvReport* report = kv_report_new();
            kv_report_type_add_report(type_.get(), report);
            KvViewAppearance* appearance = kv_view_appearance_new(view);
            kv_report_add_view_appearance(report, appearance);
            if (marks[i] != '.') {
                KvMarkAppearance* ma = kv_mark_appearance_new(mark_);
                ma->color = marks[i] == 'r' ? 0xFF0000 : 0x0000FF;
                kv_view_appearance_add_mark_appearance(appearance, ma);
            }
            if (closeups[i] != '.') {
                KvCloseup* closeup = kv_closeup_new();
                closeup->item_id = 7;
                closeup->comment = langstr("en", std::string(1, closeups[i]).c_str());
                kv_view_appearance_add_closeup(appearance, closeup);
            }
        }
    }
    // Reports are numbered in the order build added them, starting at 0.
    KvReport* report(int n) { return kv_report_type_get_report(type_.get(), n); }
    // The position of a found report, -1 for none.
    static int position(const KvReport* report) { return report ? kv_report_get_index(report) : -1; }

    kvtest::ReportTypePtr type_;
    KvMark* mark_ = nullptr;
};

// Each walk starts from the report at from and looks at it and the reports before it.
TEST_F(History, MarkWalks)
{
    struct Case {
        const char* reports;
        int from;
        int first, erasing, last_change, last_modified;
    };
    // From the cases: first is the earliest report at or before from that holds the mark. Erasing
    // is the report after the mark's last appearance, and only when from lacks the mark. Last
    // change is the latest report whose colour differs from the report before, within the unbroken
    // run ending at from. Last modified is that change, or the first report when there is none. In
    // "rrbb" from 1 no change lies in reach, so last modified falls back to 0.
    const Case cases[] = {
        // Red, red, blue, blue.
        {"rrbb", 3, 0, -1, 2, 2},
        {"rrbb", 2, 0, -1, 2, 2},
        {"rrbb", 1, 0, -1, -1, 0},
        {"rrbb", 0, 0, -1, -1, 0},
        // Drawn in the first, gone from the second on.
        {"r..", 2, 0, 1, -1, 0},
        {"r..", 1, 0, 1, -1, 0},
        {"r..", 0, 0, -1, -1, 0},
        // Added in the second report, changed in the fourth.
        {".rrb", 3, 1, -1, 3, 3},
        {".rrb", 2, 1, -1, -1, 1},
        {".rrb", 0, -1, -1, -1, -1},
        // Changed back: the change that counts is the last one.
        {"rbr", 2, 0, -1, 2, 2},
        // A gap ends the walk back.
        {"b.rr", 3, 0, -1, -1, 0},
        {"b.rr", 1, 0, 1, -1, 0},
        {"....", 3, -1, -1, -1, -1},
    };
    // The fixture is rebuilt for each case, and the close-up text is all dots so that only marks
    // differ.
    for (const auto& c : cases) {
        build(c.reports, std::string(strlen(c.reports), '.'));
        KvReport* from = report(c.from);
        const std::string label = std::string(c.reports) + " from " + std::to_string(c.from);
        EXPECT_EQ(position(kv_report_get_first_report_for_mark(from, mark_)), c.first) << label;
        EXPECT_EQ(position(kv_report_get_erasing_report_for_mark(from, mark_)), c.erasing) << label;
        EXPECT_EQ(position(kv_report_get_last_change_report_for_mark(from, mark_)), c.last_change) << label;
        EXPECT_EQ(position(kv_report_get_last_modified_report_for_mark(from, mark_)), c.last_modified) << label;
    }
}

// Unlike marks, close-ups give no last-modified report when the comment never changed ("aaa"). In
// "aa." from 2 the report at from lacks the close-up, so it is itself the erasing one.
TEST_F(History, CloseupWalks)
{
    struct Case {
        const char* reports;
        int from;
        int first, erasing, last_modified;
    };
    const Case cases[] = {
        // Never changed: no last-modified report.
        {"aaa", 2, 0, -1, -1},
        {"aab", 2, 0, -1, 2},
        {"abb", 2, 0, -1, 1},
        {"aa.", 2, 0, 2, -1},
        {".aa", 1, 1, -1, -1},
        {"...", 2, -1, -1, -1},
    };
    // Here the mark text is all dots, so only the close-up with item ID 7 varies between reports.
    for (const auto& c : cases) {
        build(std::string(strlen(c.reports), '.'), c.reports);
        KvReport* from = report(c.from);
        const std::string label = std::string(c.reports) + " from " + std::to_string(c.from);
        EXPECT_EQ(position(kv_report_get_first_report_for_closeup(from, 7)), c.first) << label;
        EXPECT_EQ(position(kv_report_get_erasing_report_for_closeup(from, 7)), c.erasing) << label;
        EXPECT_EQ(position(kv_report_get_last_modified_report_for_closeup(from, 7)), c.last_modified) << label;
    }
}

// An object file with one report type of two reports, the second one the
// working report; marks in both carry remark tags.
class ServingReports : public ::testing::Test {
protected:
    // The file holds live remarks A1, B2 and C3, and the first report holds its own C3, D4 and A1
    // with other texts. The first report tags C3 and A1; the second tags B2 and A1 on one mark and
    // A1 again on another.
    ServingReports()
    {
        kv_object_file_add_report_type(file_.get(), type_);
        view_ = kv_view_new();
        kv_report_type_add_view(type_, view_);
        for (int i = 0; i < 2; ++i) {
            KvReport* report = kv_report_new();
            kv_report_type_add_report(type_, report);
            kv_report_add_view_appearance(report, kv_view_appearance_new(view_));
        }
        // With ongoing set, the second report, as the latest, is served from the file's live data.
        type_->ongoing = 1;
        kv_remark_list_add_remark_last(file_->remarks, kvtest::remark_of("A1", {{"en", "Crack"}, {"sv", "Spricka"}}));
        kv_remark_list_add_remark_last(file_->remarks, kvtest::remark_of("B2", {{"en", "Dent"}}));
        kv_remark_list_add_remark_last(file_->remarks, kvtest::remark_of("C3", {{"en", "Live stain"}}));
        kv_remark_list_add_remark_last(first()->remarks, kvtest::remark_of("C3", {{"en", "Stain"}}));
        kv_remark_list_add_remark_last(first()->remarks, kvtest::remark_of("D4", {{"en", "Gone"}}));
        kv_remark_list_add_remark_last(first()->remarks, kvtest::remark_of("A1", {{"en", "Crack"}}));
        tag(first(), {"C3", "A1"});
        tag(second(), {"B2", "A1"});
        tag(second(), {"A1"});
    }
    KvReport* first() { return kv_report_type_get_report(type_, 0); }
    KvReport* second() { return kv_report_type_get_report(type_, 1); }
    // A mark appearance with one remark tag of the codes.
    void tag(KvReport* report, std::initializer_list<const char*> codes)
    {
        KvMark* mark = kv_mark_new();
        kv_view_add_mark(view_, mark);
        KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
        kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(0, 0, codes));
        kv_view_appearance_add_mark_appearance(kv_report_get_view_appearance(report, 0), appearance);
    }
    // Returns the remark list served for the report, dumped as text.
    std::string remarks_for(KvReport* report, bool include_previous)
    {
        kvtest::RemarkListPtr list(kv_object_file_get_remark_list_for_report(file_.get(), type_, report,
                                                                             include_previous));
        return dump(list.get());
    }

    ObjectFilePtr file_{kv_object_file_new()};
    KvReportType* type_ = kv_report_type_new(nullptr);
    KvView* view_ = nullptr;
};

TEST_F(ServingReports, RemarkListOfTheWorkingReportComesFromTheLiveRemarks)
{
    // Only codes that the report's own marks tag are listed, and A1, tagged twice, appears once.
    // Their texts, with every translation, come from the live remarks.
    EXPECT_EQ(remarks_for(second(), false), "{'A1' [en:Crack,sv:Spricka]; 'B2' [en:Dent]}");
    // The previous report's codes join, described from the live remarks;
    // a code they no longer hold keeps the previous description.
    EXPECT_EQ(remarks_for(second(), true),
              "{'A1' [en:Crack,sv:Spricka]; 'B2' [en:Dent]; 'C3' [en:Live stain]; 'D4' [en:Gone]}");
}

// D4 stays out because the locked report's marks do not tag it. A1 still comes before C3, though
// C3 is tagged first.
TEST_F(ServingReports, RemarkListOfALockedReportComesFromItsOwn)
{
    // No report comes before the first one, so including previous reports adds nothing.
    EXPECT_EQ(remarks_for(first(), false), "{'A1' [en:Crack]; 'C3' [en:Stain]}");
    EXPECT_EQ(remarks_for(first(), true), "{'A1' [en:Crack]; 'C3' [en:Stain]}");
    // Once the type is locked, the last report is served from its own
    // remarks too, which lack B2 here (a damaged file): the code is listed
    // without a description.
    type_->ongoing = 0;
    EXPECT_EQ(remarks_for(second(), false), "{'A1' []; 'B2' []}");
}

// The working report edits the file's live basic data, and any other report uses the segment saved
// in its own text sheet.
TEST_F(ServingReports, BasicDataSegmentOfTheWorkingReportIsTheLiveOne)
{
    EXPECT_EQ(kv_object_file_get_basic_data_segment_for_report(file_.get(), type_, second()),
              file_->basic_data_segment);
    EXPECT_EQ(kv_object_file_get_basic_data_segment_for_report(file_.get(), type_, first()),
              first()->text_sheet->basic_data_segment);
    // Once the type is locked, even its last report uses its own saved segment.
    type_->ongoing = 0;
    EXPECT_EQ(kv_object_file_get_basic_data_segment_for_report(file_.get(), type_, second()),
              second()->text_sheet->basic_data_segment);
    // An embryonic type serves the live segment again, even though ongoing is still 0.
    type_->embryonic = 1;
    EXPECT_EQ(kv_object_file_get_basic_data_segment_for_report(file_.get(), type_, second()),
              file_->basic_data_segment);
}

// Merging the codeset adds the sv translation to the live A1 while keeping its en text. The two
// null arguments are not needed for this merge.
TEST(ObjectFile, CodesetTranslationsMergeIntoTheLiveRemarks)
{
    ObjectFilePtr f(kv_object_file_new());
    kv_remark_list_add_remark_last(f->remarks, kvtest::remark_of("A1", {{"en", "Crack"}}));
    KvCodeset* codeset = kv_codeset_new();
    kv_remark_list_add_remark_last(codeset->remarks, kvtest::remark_of("A1", {{"en", "Crack"}, {"sv", "Spricka"}}));
    kv_object_file_add_codeset(f.get(), codeset);
    kv_util_update_active_remark_list_with_codeset_translations(nullptr, nullptr, f.get());
    EXPECT_EQ(dump(f->remarks), "{'A1' [en:Crack,sv:Spricka]}");
}

// The picker text joins the date, the description in the settings' language and the signature in
// parentheses, with two spaces between the parts and empty parts left out.
TEST(Report, PickerText)
{
    kvtest::SettingsPtr settings = kvtest::settings_with({"sv"});
    kvtest::ReportPtr report(kv_report_new());
    EXPECT_EQ(take(kv_util_get_report_string(settings.get(), report.get())), "");

    kv_report_set_signature(report.get(), "\xc5sa");
    // The signature is stored as single-byte text and comes out as UTF-8, so one input byte
    // becomes two output bytes.
    EXPECT_EQ(take(kv_util_get_report_string(settings.get(), report.get())), "(\xc3\x85sa)");

    // Settings ask for sv, so the sv description is shown rather than the en one.
    kv_langstr_set_translation(&report->description, "en", "Spring");
    kv_langstr_set_translation(&report->description, "sv", "V\xe5r");
    EXPECT_EQ(take(kv_util_get_report_string(settings.get(), report.get())), "V\xc3\xa5r  (\xc3\x85sa)");

    report->date = {2024, 3, 5};
    const std::string date = take(kv_platform_get_date_string(&report->date));
    ASSERT_FALSE(date.empty());
    EXPECT_EQ(take(kv_util_get_report_string(settings.get(), report.get())), date + "  V\xc3\xa5r  (\xc3\x85sa)");

    // An empty sv description leaves the part out entirely instead of falling back to en, so only
    // the date remains.
    kv_report_set_signature(report.get(), "");
    kv_langstr_set_translation(&report->description, "sv", "");
    EXPECT_EQ(take(kv_util_get_report_string(settings.get(), report.get())), date);
}

}  // namespace
