/*
 * Tests for managing report types. They cover apply_report_type_rows, which turns the edited rows
 * into changes to the object file, and the "Manage report types" window that uses them. The window
 * tests snapshot the object file's parts, then run the window, answering it and its follow-up
 * windows through act_on_window on the window stack. Afterwards they compare the changed parts,
 * the messages shown and what the canvas displays. Renames, erasures and additions reach the file
 * only on OK, but a type read from a template is added at once and stays after Cancel.
 */
#include "editor/report_types_gui.h"
#include "editor/report_type_rows.h"

#include "config_window_test_helpers.h"
#include "foundation/error.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/template.h"
#include "model/template_builders.h"
#include "model/template_io.h"
#include "support/dialog_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::act_on_window;
using kvtest::click;
using Texts = std::vector<std::string>;

// Expected error texts: one for erasing a type that still has reports, one for pressing OK with no
// type left.
constexpr char reports_exist[] = "There are reports of this type, so it cannot be erased.";
constexpr char none_left[] = "The object file must have at least one report type.";

// Each type built here gets one report. A type with embryonic 0 is then refused erasure, while an
// embryonic one may still be erased, as the window tests show.
KvReportType* type_named(const char* name, int embryonic)
{
    KvLangstr* text = kvtest::langstr("fi", name);
    KvReportType* type = kv_report_type_new(text);
    kv_langstr_free(text);
    type->embryonic = embryonic;
    kv_report_type_add_report(type, kv_report_new());
    return type;
}

// Reads the "fi" name; or_null keeps an entry for a type without one.
Texts type_names(const KvObjectFile* object_file)
{
    Texts names;
    KV_DLIST_FOR(type, object_file->report_types_head)
        names.emplace_back(kvtest::or_null(kv_langstr_get_string(type->name, "fi", 0)));
    return names;
}

// The rows list the types to keep, in order and with their new names. Loan, which no row lists, is
// passed to the callback and dropped. Kept types are renamed in place, and the new type is
// appended and no longer counts as new.
TEST(ReportTypeRowsTest, OkDestroysTheUnlistedTypesRenamesAndAppendsTheNewOnes)
{
    kvtest::ObjectFilePtr object_file(kv_object_file_new());
    KvReportType* kept = type_named("Condition", 0);
    KvReportType* dropped = type_named("Loan", 1);
    kv_object_file_add_report_type(object_file.get(), kept);
    kv_object_file_add_report_type(object_file.get(), dropped);
    KvReportType* added = kv_report_type_new(nullptr);
    added->embryonic = 1;
    EXPECT_EQ(report_type_is_new(added), 1);
    EXPECT_EQ(report_type_is_new(kept), 0);

    // The rows' names are taken over: each is set to nullptr, so the test never frees them.
    ReportTypeRow rows[] = {{added, kvtest::langstr("fi", "Exhibition")}, {kept, kvtest::langstr("fi", "Survey")}};
    std::vector<KvReportType*> told;
    apply_report_type_rows(object_file.get(), rows,
                           [](KvReportType* type, void* data) {
                               static_cast<std::vector<KvReportType*>*>(data)->push_back(type);
                           },
                           &told);
    EXPECT_EQ(told, std::vector<KvReportType*>{dropped});
    // Types already in the file keep their places; new ones go last.
    EXPECT_EQ(type_names(object_file.get()), (Texts{"Survey", "Exhibition"}));
    EXPECT_EQ(rows[0].name, nullptr);
    EXPECT_EQ(rows[1].name, nullptr);
    // The added type had no report before the apply, and now it has one, like the kept type.
    EXPECT_EQ(kv::dlist::count(added->reports_head), 1);
    EXPECT_EQ(kv::dlist::count(kept->reports_head), 1);
    EXPECT_EQ(report_type_is_new(added), 0);
}

// Two types, each with one report: Condition (not embryonic) and Loan (embryonic). The canvas
// shows Loan's latest report, so erasing Loan must move the canvas elsewhere.
class ReportTypesTest : public kvtest::ConfigWindowTest {
protected:
    void SetUpGtk() override
    {
        ConfigWindowTest::SetUpGtk();
        kv_object_file_add_report_type(object_file(), type_named("Condition", 0));
        kv_object_file_add_report_type(object_file(), type_named("Loan", 1));
        // The list's head and tail nodes lie outside the types: head->next is the first type and
        // tail->prev the last, so this is Loan.
        KvReportType* loan = object_file()->report_types_tail->prev;
        view_canvas_set_contents(canvas(), loan, kv_report_type_get_latest_report(loan), nullptr);
    }

    ViewCanvas* canvas() { return VIEW_CANVAS(main_window_.canvas); }

    // act runs once the window is shown. The snapshot is taken just before the window opens, and
    // no window may be left on the stack once it returns.
    int run(std::function<void(GtkWidget* window, GtkTreeView* list)> act)
    {
        act_on_window(stack, [act](GtkWidget* window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Manage report types");
            act(window, kvtest::tree_view_in(window));
        });
        before_ = kvtest::object_file_parts(object_file());
        int result = object_file_gui_manage_report_types(session(), &main_window_);
        EXPECT_EQ(depth(), 0);
        return result;
    }

    // Names the object-file parts that differ from the snapshot taken in run.
    Texts changed() { return kvtest::changed_parts(before_, kvtest::object_file_parts(object_file())); }

    // Puts a template with a single report type, Courier, into the workspace's templates folder
    // for the "Read from template" tests.
    void write_template()
    {
        kvtest::TemplatePtr templ(kvtest::template_of(
            kvtest::english("Museum"), {},
            {kvtest::report_type_of(kvtest::english("Courier"), {kvtest::segment_of("Crate", {})})}));
        std::string path = std::string(workspace_->templates_folder_path) + "/museum.template";
        ASSERT_EQ(kv_template_io_write_to_file(templ.get(), path.c_str()), 1) << kv_error_get();
    }

    // Picks the only template and its only report type.
    void pick_template_report_type()
    {
        for (const char* title : {"Choose template", "Choose report type"}) {
            act_on_window(stack, [title](GtkWidget* window) {
                EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), title);
                kvtest::select_row(kvtest::tree_view_in(window), 0);
                click(window, "OK");
            });
        }
    }

    // Collects the messages instead of showing them, for the whole test.
    kvtest::MessageSeam messages_;
    std::map<std::string, std::string> before_;
};

// Erasing Condition is refused because it has reports, so it is renamed to Survey instead. Loan is
// erased, and Exhibition is added and selected. Each name window is answered before the button
// that opens it is clicked.
TEST_F(ReportTypesTest, OkErasesRenamesAndAddsAndChangesNothingElse)
{
    int result = run([&](GtkWidget* window, GtkTreeView* list) {
        EXPECT_EQ(kvtest::row_texts(list), (Texts{"Condition", "Loan"}));
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(list));
        EXPECT_FALSE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Rename")));
        EXPECT_FALSE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Erase")));

        kvtest::select_row(list, 0);
        click(window, "Erase");
        EXPECT_EQ(messages_.messages.size(), 1u);
        kvtest::answer_langstr_window(stack, "Rename the report type", "Survey");
        click(window, "Rename");
        kvtest::select_row(list, 1);
        click(window, "Erase");
        kvtest::answer_langstr_window(stack, "Name the new report type", "Exhibition");
        click(window, "Add");
        EXPECT_EQ(kvtest::row_texts(list), (Texts{"Survey", "Exhibition"}));
        EXPECT_EQ(kvtest::selected_row(list), 1);
        // Nothing reaches the object file before OK.
        EXPECT_EQ(type_names(object_file()), (Texts{"Condition", "Loan"}));
        click(window, "OK");
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[0].text, reports_exist);
    EXPECT_EQ(type_names(object_file()), (Texts{"Survey", "Exhibition"}));
    // The added type comes out embryonic, with one report of its own.
    KvReportType* added = object_file()->report_types_tail->prev;
    EXPECT_EQ(added->embryonic, 1);
    EXPECT_EQ(kv::dlist::count(added->reports_head), 1);
    EXPECT_EQ(session()->is_modified, 1);
    EXPECT_EQ(changed(), Texts{"types"});
    // The canvas showed the erased type: it now shows the first one.
    KvReportType* first = object_file()->report_types_head->next;
    EXPECT_EQ(view_canvas_get_report_type(canvas()), first);
    EXPECT_EQ(view_canvas_get_report(canvas()), kv_report_type_get_latest_report(first));
}

// After Add the new row is selected, and the second Rename is answered with nullptr, so Exhibition
// keeps its name. Cancel then discards the rename and the added type, leaving no part changed.
TEST_F(ReportTypesTest, CancelFreesTheNewTypesAndKeepsTheNames)
{
    int result = run([&](GtkWidget* window, GtkTreeView* list) {
        kvtest::select_row(list, 0);
        kvtest::answer_langstr_window(stack, "Rename the report type", "Survey");
        click(window, "Rename");
        kvtest::answer_langstr_window(stack, "Name the new report type", "Exhibition");
        click(window, "Add");
        kvtest::answer_langstr_window(stack, "Rename the report type", nullptr);
        click(window, "Rename");
        EXPECT_EQ(kvtest::row_texts(list), (Texts{"Survey", "Loan", "Exhibition"}));
        click(window, "Cancel");
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(changed().empty());
    EXPECT_EQ(session()->is_modified, 0);
    EXPECT_TRUE(messages_.messages.empty());
}

// With Condition destroyed, only Loan is left. Erasing it empties the list, OK is refused with the
// message while the window stays open, and Cancel keeps Loan.
TEST_F(ReportTypesTest, AnEmptyListIsRefusedOnOk)
{
    kv_report_type_destroy(object_file()->report_types_head->next);
    int result = run([&](GtkWidget* window, GtkTreeView* list) {
        kvtest::select_row(list, 0);
        click(window, "Erase");
        EXPECT_TRUE(kvtest::row_texts(list).empty());
        click(window, "OK");
        EXPECT_EQ(kvtest::top_window(stack), window);  // still open
        click(window, "Cancel");
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].text, none_left);
    EXPECT_EQ(type_names(object_file()), Texts{"Loan"});
    EXPECT_EQ(session()->is_modified, 0);
}

// Reading from the template adds Courier to the file at once, embryonic and with one report. So
// even after Cancel the call returns 1 and the session is marked modified. The two pick windows
// are answered before the button is clicked.
TEST_F(ReportTypesTest, AReportTypeReadFromATemplateStaysAndIsReportedAfterCancel)
{
    write_template();
    int result = run([&](GtkWidget* window, GtkTreeView* list) {
        pick_template_report_type();
        click(window, "Read from template");
        EXPECT_EQ(kvtest::row_texts(list), (Texts{"Condition", "Loan", "Courier"}));
        EXPECT_EQ(kvtest::selected_row(list), 2);
        click(window, "Cancel");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(session()->is_modified, 1);
    EXPECT_EQ(changed(), Texts{"types"});
    KvReportType* read = object_file()->report_types_tail->prev;
    EXPECT_STREQ(kv_langstr_get_string(read->name, "en", 0), "Courier");
    EXPECT_EQ(read->embryonic, 1);
    EXPECT_EQ(kv::dlist::count(read->reports_head), 1);
}

// Erasing the freshly read embryonic type before OK removes it, and no message is shown.
TEST_F(ReportTypesTest, AReportTypeReadFromATemplateAndErasedIsGoneAfterOk)
{
    write_template();
    int result = run([&](GtkWidget* window, GtkTreeView* list) {
        pick_template_report_type();
        click(window, "Read from template");
        click(window, "Erase");  // the read type is selected and embryonic
        EXPECT_EQ(kvtest::row_texts(list), (Texts{"Condition", "Loan"}));
        click(window, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(type_names(object_file()), (Texts{"Condition", "Loan"}));
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
