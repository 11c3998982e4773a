// Bulk printing through the legacy engine: its window and the run over the
// files, with a legacy layout of our own and a stand-in office suite.

#include "organiser/legacy_bulk_printing.h"

#include "foundation/langstr.h"
#include "foundation/zip_test_helpers.h"
#include "gui/legacy_printout_fixtures.h"
#include "gui/legacy_printout_output.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "organiser/organiser_window_test.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Sets up, for each test, one report-type name to offer, a legacy layout file named old.layout in
// the workspace's layouts folder, and an soffice executable in the office folder that legacy
// printout sessions are pointed at.
class LegacyBulkPrinting : public kvtest::OrganiserTest {
protected:
    void SetUpGtk() override
    {
        // The base set-up runs first, because the lines below use its workspace.
        OrganiserTest::SetUpGtk();
        // The array frees each entry with kv_langstr_free, so the name added below is released by
        // the unref in TearDownGtk.
        names = g_ptr_array_new_with_free_func(reinterpret_cast<GDestroyNotify>(kv_langstr_free));
        // The langstr starts null; kv_langstr_set_translation fills it with the English text,
        // which becomes the report-type name the window is given.
        KvLangstr* name = nullptr;
        kv_langstr_set_translation(&name, "en", "Condition");
        g_ptr_array_add(names, name);
        kvtest::write_file(std::string(workspace->layouts_folder_path) + "/old.layout", kvtest::small_legacy_layout());
        kvtest::write_stand_in_office(office.file("soffice"));
        // The path is set through a function that takes no object, so it outlives the test;
        // TearDownGtk puts it back to nullptr so that later tests do not use this test's folder.
        kv_legacy_printout_openoffice_session_set_exe_path(office.file("soffice").c_str());
    }
    void TearDownGtk() override
    {
        // Undoes the set-up in reverse order, with the base tear-down last.
        kv_legacy_printout_openoffice_session_set_exe_path(nullptr);
        g_ptr_array_unref(names);
        OrganiserTest::TearDownGtk();
    }


    // Runs the window, calling `act` with it once it shows; `act` closes it
    // or has it closed.
    LegacyBulkPrintingParameters* run(const std::function<void(GtkWidget*)>& act)
    {
        // Stays false if the window never showed, which the check below reports.
        bool acted = false;
        call_when_window_shown("Bulk printing", [&](GtkWidget* window) {
            act(window);
            acted = true;
        });
        // Returns once act has closed the window; the result is nullptr when the window closes
        // without generating, as the first test expects.
        LegacyBulkPrintingParameters* parameters = run_legacy_bulk_printing_window(names);
        EXPECT_TRUE(acted);
        EXPECT_EQ(depth(), 0);
        return parameters;
    }

    static void click(GtkWidget* window, const char* label)
    {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, label)));
    }
    // Printers come from the system: the check button is there only with
    // printers.
    static void leave_out_printers(GtkWidget* window)
    {
        // With no system printers find_all returns nothing and the loop does nothing, so the tests
        // run the same whether or not printers exist.
        for (GtkWidget* button : kvtest::find_all(window, [](GtkWidget* w) {
                 return GTK_IS_CHECK_BUTTON(w) &&
                        g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Send to printer:") == 0;
             }))
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), FALSE);
    }
    // Serves check buttons and radio buttons alike, each found by its label.
    static void set_active(GtkWidget* window, const char* label, bool active)
    {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kvtest::button_labelled(window, label)), active);
    }

    // Temporary folder that holds the soffice executable.
    kvtest::TempDir office;
    GPtrArray* names = nullptr;
};

TEST_F(LegacyBulkPrinting, RefusesAnEmptyChoiceAndKeepsTheWindow)
{
    // Records the messages the window shows, in order.
    kvtest::MessageSeam messages;
    LegacyBulkPrintingParameters* parameters = run([&](GtkWidget* window) {
        // With the text sheet set to "No" and views off there is nothing to print, which gives the
        // first message; the window stays open for the second try.
        set_active(window, "No", true);
        set_active(window, "Include views", false);
        click(window, "Generate printouts");
        set_active(window, "Include views", true);
        // Views are back on, but with printers left out and PDF files never chosen there is no
        // destination, which gives the second message.
        leave_out_printers(window);
        click(window, "Generate printouts");
        // Close ends the window without parameters.
        click(window, "Close");
    });
    EXPECT_EQ(parameters, nullptr);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, "You have to include the text sheet or the views.");
    EXPECT_EQ(messages.messages[1].text, "You have to select at least one destination.");
    // The layout and paper chosen are kept for next time all the same.
    EXPECT_STREQ(workspace->settings->last_used_legacy_layout_file_name, "old.layout");
    EXPECT_STREQ(workspace->settings->last_used_legacy_paper_id, "a4");
}

TEST_F(LegacyBulkPrinting, PrintsEachFileWithTheTypeAndSkipsTheOthers)
{
    // A1 has a report type named like the one chosen and B2 does not, so only A1 should be
    // printed.
    write_document("A1", "Condition");
    write_document("B2", "Loan");
    const std::string out = dir.file("out");
    // The folder must exist before the file dialog seam hands it over.
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    kvtest::FileDialogSeam files;
    kvtest::MessageSeam messages;
    // The next file dialog is answered with out, which ends up as pdf_folder.
    files.answer(out);
    LegacyBulkPrintingParameters* parameters = run([&](GtkWidget* window) {
        leave_out_printers(window);
        set_active(window, "Yes", true);
        set_active(window, "PDF files", true);
        click(window, "Generate printouts");
    });
    ASSERT_NE(parameters, nullptr);
    EXPECT_STREQ(parameters->pdf_folder, out.c_str());
    // Choosing "Yes" for the text sheet gives text_sheet_mode 1.
    EXPECT_EQ(parameters->text_sheet_mode, 1);

    // A zero-initialised window with only the legacy session and the printout path filled in.
    OrganiserMainWindow window{};
    window.legacy_session = kv_legacy_printout_openoffice_session_start();
    ASSERT_NE(window.legacy_session, nullptr);
    window.legacy_printout_path = g_strdup(dir.file("printout.odt").c_str());
    // The calls for each file are bracketed by busy_begin and busy_end on the window stack.
    kv_window_stack_busy_begin(stack, 0);
    for (const char* id : {"A1", "B2"})
        legacy_bulk_print_one_file(&window, document(id).c_str(), parameters);
    kv_window_stack_busy_end(stack);
    // Cleans up in reverse order: the session, then the printout path, then the parameters.
    kv_legacy_printout_openoffice_session_end(window.legacy_session);
    g_free(window.legacy_printout_path);
    destroy_legacy_bulk_printing_parameters(parameters);

    // One PDF named after A1 and one skip message for B2 show that the type is checked for each
    // file.
    EXPECT_EQ(kvtest::folder_entries(out), std::vector<std::string>{"A1.pdf"});
    std::vector<std::string> texts;
    for (const kvtest::RecordedMessage& m : messages.messages)
        texts.push_back(m.text);
    EXPECT_EQ(texts, std::vector<std::string>{
                         "Skipping the printout for B2 because it does not have a report of type \"Condition\"."});
}

}  // namespace
