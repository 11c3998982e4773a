/*
 * Tests two editor-session helpers against model objects built in memory. get_working_report picks
 * the report a report type is working on. remove_unused_remarks_from_active_remark_list trims the
 * object file's remark list to the codes that some report's mark appearances carry.
 * add_report_with_tags assembles a report down to its remark tags, and remark_codes flattens the
 * list that remains so it can be compared as strings.
 */
#include "editor/editor_session.h"
#include "editor_test_helpers.h"

#include "model/mark.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"

#include <gtest/gtest.h>

namespace {

// Owns one report type per test or loop pass and destroys it on scope exit, so each case starts
// from a fresh type; the reports added to it are not freed anywhere else in these tests.
struct ReportTypeGuard {
    KvReportType* type = kv_report_type_new(nullptr);
    ~ReportTypeGuard() { kv_report_type_destroy(type); }
};

TEST(WorkingReport, IsTheLatestReportOfAnEmbryonicOrOngoingType)
{
    // Only a type with the embryonic or the ongoing flag set should yield a working report, and
    // then it must be the report added last, not the first.
    struct Case {
        int embryonic;
        int ongoing;
        bool expect_latest;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}}) {
        ReportTypeGuard g;
        KvReport* first = kv_report_new();
        KvReport* latest = kv_report_new();
        kv_report_type_add_report(g.type, first);
        kv_report_type_add_report(g.type, latest);
        g.type->embryonic = c.embryonic;
        g.type->ongoing = c.ongoing;
        // The flags streamed after the check say which case failed, since the loop runs all cases
        // under one test name.
        EXPECT_EQ(get_working_report(g.type), c.expect_latest ? latest : nullptr)
            << c.embryonic << c.ongoing;
    }
}

// A set flag alone is not enough: with no reports the result must be nullptr.
TEST(WorkingReport, NoneWithoutReports)
{
    ReportTypeGuard g;
    g.type->embryonic = 1;
    EXPECT_EQ(get_working_report(g.type), nullptr);
}

// Adds a report to the type whose one view appearance has a mark whose
// appearance carries a remark tag of each group of codes.
void add_report_with_tags(KvReportType* type, KvView* view,
                          std::initializer_list<std::initializer_list<const char*>> tags)
{
    // The mark is added to the view, and its appearance goes into a fresh appearance of that view.
    // A report therefore reaches each tag through view appearance, then mark appearance. Each
    // inner list becomes one tag, and an empty inner list gives a tag with no codes.
    KvReport* report = kv_report_new();
    KvViewAppearance* view_appearance = kv_view_appearance_new(view);
    KvMark* mark = kv_mark_new();
    kv_view_add_mark(view, mark);
    KvMarkAppearance* mark_appearance = kv_mark_appearance_new(mark);
    for (auto codes : tags)
        kv_mark_appearance_add_remarktag(mark_appearance, kvtest::remarktag_of(1, 2, codes));
    kv_view_appearance_add_mark_appearance(view_appearance, mark_appearance);
    kv_report_add_view_appearance(report, view_appearance);
    kv_report_type_add_report(type, report);
}

// Walks the list from its head, so a comparison also checks that kept remarks stay in their
// original order.
std::vector<std::string> remark_codes(const KvRemarkList* list)
{
    std::vector<std::string> codes;
    KV_DLIST_FOR(remark, list->head)
        codes.emplace_back(kvtest::or_null(remark->code));
    return codes;
}

// Codes from both report types count, and so does every code of a tag that also holds X, which is
// not in the list. Expected after trimming A to F: B, D and F in order, with X never added and the
// empty tag keeping nothing.
TEST(RemoveUnusedRemarks, KeepsTheCodesThatAnyReportOfAnyTypeCarries)
{
    kvtest::SessionRecord record;
    KvObjectFile* file = record.session.object_file;
    for (const char* code : {"A", "B", "C", "D", "E", "F"})
        kv_remark_list_add_remark_last(file->remarks, kvtest::remark_of(code, {{"en", code}}));
    KvReportType* first = kv_report_type_new(nullptr);
    KvView* first_view = kv_view_new();
    kv_report_type_add_view(first, first_view);
    add_report_with_tags(first, first_view, {{"B"}});
    add_report_with_tags(first, first_view, {{"X", "D"}});
    kv_object_file_add_report_type(file, first);
    KvReportType* second = kv_report_type_new(nullptr);
    KvView* second_view = kv_view_new();
    kv_report_type_add_view(second, second_view);
    add_report_with_tags(second, second_view, {{}, {"F"}});
    kv_object_file_add_report_type(file, second);

    remove_unused_remarks_from_active_remark_list(&record.session);
    EXPECT_EQ(remark_codes(file->remarks), (std::vector<std::string>{"B", "D", "F"}));
}

// With no report types nothing refers to any remark, so the list ends up empty rather than
// untouched.
TEST(RemoveUnusedRemarks, EmptiesTheListOfAFileWithoutReports)
{
    kvtest::SessionRecord record;
    KvObjectFile* file = record.session.object_file;
    kv_remark_list_add_remark_last(file->remarks, kvtest::remark_of("A", {{"en", "a"}}));
    kv_remark_list_add_remark_last(file->remarks, kvtest::remark_of("B", {{"en", "b"}}));
    remove_unused_remarks_from_active_remark_list(&record.session);
    EXPECT_TRUE(remark_codes(file->remarks).empty());
}

// Only whole, case-sensitive matches keep a remark: "a" differs by case and "AB" only starts with
// A, so just "A" survives.
TEST(RemoveUnusedRemarks, ACodeIsMatchedWholeAndByCase)
{
    kvtest::SessionRecord record;
    KvObjectFile* file = record.session.object_file;
    for (const char* code : {"A", "a", "AB"})
        kv_remark_list_add_remark_last(file->remarks, kvtest::remark_of(code, {{"en", code}}));
    KvReportType* type = kv_report_type_new(nullptr);
    KvView* view = kv_view_new();
    kv_report_type_add_view(type, view);
    add_report_with_tags(type, view, {{"A"}});
    kv_object_file_add_report_type(file, type);
    remove_unused_remarks_from_active_remark_list(&record.session);
    EXPECT_EQ(remark_codes(file->remarks), std::vector<std::string>{"A"});
}

}  // namespace
