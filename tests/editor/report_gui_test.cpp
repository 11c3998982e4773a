/*
 * GUI tests for starting, editing and locking reports of a report type. ReportGuiTest adds one
 * report type to the session's object file, and the tests add reports to it. Each test answers the
 * "Report details" window or the lock question before the call that opens it. It then checks the
 * reports, the type's embryonic and ongoing flags, and whether the session was marked modified.
 * NewReportTest adds a dated previous report with a text-sheet header and a mark appearance, so
 * continuing from it can be checked; LockTest adds an ongoing report to lock.
 */
#include "editor/report_details_gui.h"
#include "editor/report_gui.h"

#include "foundation/dlist.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/text_sheet.h"
#include "model/view.h"
#include "model/mark.h"
#include "remark_gui_test_helpers.h"
#include "support/dialog_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::remark_of;

// The exact confirmation shown before locking; the lock tests compare their single message with
// it.
const char lock_question[] =
    "Locking the report makes all your changes permanent. Do you really want to lock the ongoing report?";

class ReportGuiTest : public editortest::RemarkGuiTest {
protected:
    void SetUpGtk() override
    {
        RemarkGuiTest::SetUpGtk();
        type = kv_report_type_new(nullptr);
        kv_object_file_add_report_type(object_file(), type);
    }

    // Adds the report to the fixture's type; a date of all zeros is the empty date that the tests
    // check with kv_date_is_empty.
    KvReport* add_report(int year, int month, int day)
    {
        KvReport* report = kv_report_new();
        report->date = {year, month, day};
        kv_report_type_add_report(type, report);
        return report;
    }

    // Counts by walking the type's report list, so the check sees reports actually added or
    // removed.
    int report_count() const { return kv::dlist::count(type->reports_head); }

    // Answers the "Report details" window with `act` once it is shown.
    void on_details(std::function<void(GtkWidget*)> act) { when_window("Report details", std::move(act)); }

    KvReportType* type = nullptr;
};

// An embryonic type with one undated placeholder report. OK reuses that report instead of adding
// another, gives it an id and today's date, clears embryonic and sets ongoing. The labels show
// that a date is asked for along with the description and signature.
TEST_F(ReportGuiTest, StartingTheFirstReportKeepsThePlaceholderAndEndsTheEmbryo)
{
    type->embryonic = 1;
    KvReport* placeholder = add_report(0, 0, 0);
    std::vector<std::string> labels;
    on_details([&](GtkWidget* window) {
        labels = kvtest::label_texts(window);
        click(window, "OK");
    });
    EXPECT_EQ(report_gui_start_new(session(), type), 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"Short description:", "Date:", "Signature:"}));
    EXPECT_EQ(report_count(), 1);
    EXPECT_EQ(kv_report_type_get_latest_report(type), placeholder);
    EXPECT_EQ(type->embryonic, 0);
    EXPECT_EQ(type->ongoing, 1);
    EXPECT_FALSE(kv_uuid_is_nil(&placeholder->uuid));
    EXPECT_TRUE(kv_date_is_today(&placeholder->date));
    EXPECT_EQ(session()->is_modified, 1);
}

// Cancel must leave every trace as it was: the placeholder keeps its nil id and empty date, and
// the session stays unmodified.
TEST_F(ReportGuiTest, CancellingTheFirstReportLeavesTheEmbryo)
{
    type->embryonic = 1;
    KvReport* placeholder = add_report(0, 0, 0);
    on_details([&](GtkWidget* window) { click(window, "Cancel"); });
    EXPECT_EQ(report_gui_start_new(session(), type), 0);
    EXPECT_EQ(report_count(), 1);
    EXPECT_EQ(type->embryonic, 1);
    EXPECT_EQ(type->ongoing, 0);
    EXPECT_TRUE(kv_uuid_is_nil(&placeholder->uuid));
    EXPECT_TRUE(kv_date_is_empty(&placeholder->date));
    EXPECT_EQ(session()->is_modified, 0);
}

class NewReportTest : public ReportGuiTest {
protected:
    // The previous report gets a text sheet with one header segment and an appearance for the mark
    // in its view, which a new report is expected to carry on.
    void SetUpGtk() override
    {
        ReportGuiTest::SetUpGtk();
        previous = add_report(2020, 5, 10);
        kvtest::LangstrPtr header(kvtest::langstr("en", "Findings"));
        kv_text_sheet_add_segment(previous->text_sheet, kv_text_sheet_segment_new(header.get()));
        view = kv_view_new();
        kv_report_type_add_view(type, view);
        mark = kv_mark_new();
        kv_view_add_mark(view, mark);
        KvViewAppearance* appearance = kv_view_appearance_new(view);
        kv_view_appearance_add_mark_appearance(appearance, kv_mark_appearance_new(mark));
        kv_report_add_view_appearance(previous, appearance);
    }

    KvReport* previous = nullptr;
    KvView* view = nullptr;
    KvMark* mark = nullptr;
};

// The new report's text sheet has the same contents as the previous one. It has its own
// mark-appearance object for the same mark, not the previous report's.
TEST_F(NewReportTest, ANewReportContinuesTheTextSheetAndTheMarks)
{
    on_details([&](GtkWidget* window) { click(window, "OK"); });
    EXPECT_EQ(report_gui_start_new(session(), type), 1);
    ASSERT_EQ(report_count(), 2);
    KvReport* report = kv_report_type_get_latest_report(type);
    EXPECT_EQ(kvtest::dump(report->text_sheet), kvtest::dump(previous->text_sheet));
    ASSERT_NE(kv_report_get_mark_appearance_for_mark(report, mark), nullptr);
    EXPECT_NE(kv_report_get_mark_appearance_for_mark(report, mark),
              kv_report_get_mark_appearance_for_mark(previous, mark));
    EXPECT_EQ(kv_report_get_view_appearance(report, 0)->view, view);
    EXPECT_TRUE(kv_date_is_today(&report->date));
    EXPECT_FALSE(kv_uuid_is_nil(&report->uuid));
    EXPECT_EQ(type->ongoing, 1);
    EXPECT_EQ(session()->is_modified, 1);
}

// Cancel leaves the previous report as the only one, with the type not ongoing.
TEST_F(NewReportTest, CancellingANewReportAddsNone)
{
    on_details([&](GtkWidget* window) { click(window, "Cancel"); });
    EXPECT_EQ(report_gui_start_new(session(), type), 0);
    EXPECT_EQ(report_count(), 1);
    EXPECT_EQ(type->ongoing, 0);
    EXPECT_EQ(session()->is_modified, 0);
}

// With no previous report (nullptr) an empty date passes. The signature is stored with the spaces
// at both ends removed and the inner run of spaces reduced to one. The description is stored under
// "fi", the fixture's preferred language.
TEST_F(ReportGuiTest, DetailsAreStoredOnOkAndTheFirstReportMayHaveNoDate)
{
    KvReport* report = add_report(0, 0, 0);
    on_details([&](GtkWidget* window) {
        std::vector<GtkWidget*> entries = entries_of(window);
        ASSERT_EQ(entries.size(), 2u);  // description, signature
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), entries[0]);
        gtk_entry_set_text(GTK_ENTRY(entries[0]), "Survey");
        gtk_entry_set_text(GTK_ENTRY(entries[1]), "  Anna   B ");
        click(window, "OK");
    });
    EXPECT_EQ(report_gui_edit_details(session(), report, nullptr), 1);
    EXPECT_EQ(kvtest::dump(report->description), "[fi:Survey]");
    EXPECT_STREQ(report->signature, "Anna B");
    EXPECT_TRUE(kv_date_is_empty(&report->date));
    EXPECT_EQ(session()->is_modified, 1);
}

// For an empty date and for a date one day before the previous report, OK is refused with a
// message and the window stays open. Cancel then makes the call return 0, and the typed signature
// is not stored.
TEST_F(ReportGuiTest, LaterReportsRefuseAnEmptyOrEarlierDate)
{
    const KvDate previous = {2020, 5, 10};
    for (KvDate date : {KvDate{0, 0, 0}, KvDate{2020, 5, 9}}) {
        KvReport* report = add_report(date.year, date.month, date.day);
        kvtest::MessageSeam messages;
        bool still_open = false;
        on_details([&](GtkWidget* window) {
            gtk_entry_set_text(GTK_ENTRY(entries_of(window).at(1)), "Anna");
            click(window, "OK");
            // Checked right after OK: a refused OK must leave this window topmost on the stack.
            still_open = top() && GTK_WIDGET(top()->window) == window;
            click(window, "Cancel");
        });
        EXPECT_EQ(report_gui_details_window_run(session(), report, &previous), 0);
        EXPECT_TRUE(still_open);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "Date cannot be before the previous report.");
        EXPECT_STREQ(report->signature, "");
    }
}

class LockTest : public ReportGuiTest {
protected:
    // The older report has A1 "Old", the ongoing one has no remarks, and the file has A1 "Crack"
    // and a basic-data block. Locking can therefore be seen to copy the file's current remarks and
    // basic data into the ongoing report.
    void SetUpGtk() override
    {
        ReportGuiTest::SetUpGtk();
        KvReport* first = add_report(2020, 5, 10);
        kv_remark_list_add_remark_last(first->remarks, remark_of("A1", {{"en", "Old"}}));
        ongoing = add_report(2021, 1, 2);
        type->ongoing = 1;
        add_file_remark(remark_of("A1", {{"en", "Crack"}}));
        kvtest::LangstrPtr header(kvtest::langstr("en", "Basics"));
        kv_text_sheet_segment_add_block(object_file()->basic_data_segment, kv_text_sheet_block_new(header.get()));
    }

    KvReport* ongoing = nullptr;
};

// Yes copies the file's remarks and its basic data segment into the ongoing report, ends it and
// marks the session modified.
TEST_F(LockTest, YesFreezesTheReportAndEndsIt)
{
    kvtest::MessageSeam messages;
    messages.answer(GTK_RESPONSE_YES);
    EXPECT_EQ(report_gui_lock(session(), type), 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, lock_question);
    EXPECT_EQ(type->ongoing, 0);
    EXPECT_EQ(kvtest::dump(ongoing->remarks), "{'A1' [en:Crack]}");
    EXPECT_EQ(kvtest::dump(ongoing->text_sheet->basic_data_segment),
              kvtest::dump(object_file()->basic_data_segment));
    EXPECT_TRUE(kv_text_sheet_segment_has_contents(ongoing->text_sheet->basic_data_segment));
    EXPECT_EQ(session()->is_modified, 1);
}

// No still asks exactly once, but leaves the ongoing report empty, the type ongoing and the
// session unmodified.
TEST_F(LockTest, NoChangesNothing)
{
    kvtest::MessageSeam messages;
    messages.answer(GTK_RESPONSE_NO);
    EXPECT_EQ(report_gui_lock(session(), type), 0);
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(type->ongoing, 1);
    EXPECT_EQ(kvtest::dump(ongoing->remarks), "{}");
    EXPECT_FALSE(kv_text_sheet_segment_has_contents(ongoing->text_sheet->basic_data_segment));
    EXPECT_EQ(session()->is_modified, 0);
}

// Without an ongoing report, locking returns 0 at once and asks nothing.
TEST_F(LockTest, ATypeWithoutAnOngoingReportIsNotAsked)
{
    type->ongoing = 0;
    kvtest::MessageSeam messages;
    EXPECT_EQ(report_gui_lock(session(), type), 0);
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
