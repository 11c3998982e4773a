// The "Bulk printing" window over object files on disk, printing to PDF
// files with the built-in layout.

#include "organiser/bulk_printing.h"

#include "foundation/langstr.h"
#include "foundation/resources.h"
#include "foundation/xslt.h"
#include "gfx/gfx_test_helpers.h"
#include "gui/message.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "organiser/organiser_window_test.h"
#include "printout/printout_painter_fonts.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the bulk printing window over a list of object file paths inside the organiser fixture.
// Bundled fonts and resources are set up before each test and released after it in reverse order.
class BulkPrinting : public kvtest::OrganiserTest {
protected:
    void SetUpGtk() override
    {
        OrganiserTest::SetUpGtk();
        kv_printout_painter_set_bundled_fonts_folder(KV_TEST_BIN_DIR "/fonts");
        // A failed open stops the test and shows the error text from kv_error_get.
        ASSERT_TRUE(kv_resources_open()) << kv_error_get();
        // Owns the g_strdup copies that add_file and the tests push, freeing them in TearDownGtk.
        paths = g_ptr_array_new_with_free_func(g_free);
    }
    void TearDownGtk() override
    {
        g_ptr_array_unref(paths);
        kv_resources_clean_up();
        kv_printout_painter_set_bundled_fonts_folder(nullptr);
        OrganiserTest::TearDownGtk();
    }
    // Runs once after every test in the suite, not after each test.
    static void TearDownTestSuite() { kv_xslt_clean_up(); }

    // Writes an object file with one report type named in English and one
    // report, and adds its path to the files to print.
    void add_file(const char* id, const char* report_type_name)
    {
        // The order of add_file calls is the order in which the window receives the files.
        g_ptr_array_add(paths, g_strdup(write_document(id, report_type_name).c_str()));
    }

    // Runs the window, calling `act` with it once it shows; `act` must close it.
    int run(const std::function<void(GtkWidget*)>& act)
    {
        // `acted` proves the callback ran before the window returned, and depth 0 checks that no
        // window of the stack is left open.
        bool acted = false;
        call_when_window_shown("Bulk printing", [&](GtkWidget* window) {
            act(window);
            acted = true;
        });
        // The result is 0 after a normal Close and 1 when the legacy engine button closed the
        // window.
        int result = run_bulk_printing_configuration_window(paths);
        EXPECT_TRUE(acted);
        EXPECT_EQ(depth(), 0);
        return result;
    }

    static void click(GtkWidget* window, const char* label)
    {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, label)));
    }

    // Keeps only the texts of the recorded messages, in the order they were shown.
    std::vector<std::string> texts(const kvtest::MessageSeam& messages) const
    {
        std::vector<std::string> out;
        for (const kvtest::RecordedMessage& m : messages.messages)
            out.push_back(m.text);
        return out;
    }

    kvtest::ViewFont font;
    GPtrArray* paths = nullptr;
};

TEST_F(BulkPrinting, ThreeFilesToAFolderMakeThreePdfs)
{
    add_file("A1", "Condition");
    add_file("B2", "Condition");
    add_file("C3", "Condition");
    // The destination folder has to exist before the folder dialog answers with it.
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    kvtest::FileDialogSeam files;
    kvtest::MessageSeam messages;
    files.answer(out);
    int result = run([&](GtkWidget* window) {
        // In this setup no legacy engine button is shown; the last test sets an office executable
        // path and finds one.
        EXPECT_TRUE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Create PDF files")));
        EXPECT_EQ(kvtest::find_all(window, [](GtkWidget* w) {
                      return GTK_IS_BUTTON(w) &&
                             g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Use legacy printing engine") == 0;
                  }).size(),
                  0u);
        click(window, "Create PDF files");
        click(window, "Close");
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].title, "Select a destination folder for the PDF files");
    EXPECT_EQ(texts(messages), std::vector<std::string>{"Bulk printing finished."});
    // Each PDF is named after the object ID plus ".pdf".
    EXPECT_EQ(kvtest::folder_entries(out), (std::vector<std::string>{"A1.pdf", "B2.pdf", "C3.pdf"}));
    for (const char* name : {"A1.pdf", "B2.pdf", "C3.pdf"})
        EXPECT_TRUE(kvtest::read_file(out + "/" + name).starts_with("%PDF-")) << name;
}

TEST_F(BulkPrinting, FileWithoutTheChosenTypeIsSkippedAndAnExistingPdfKeptOnNo)
{
    add_file("A1", "Condition");
    add_file("B2", "Loan");
    add_file("C3", "Condition");
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    kvtest::write_file(out + "/C3.pdf", "keep me");
    kvtest::FileDialogSeam files;
    kvtest::MessageSeam messages;
    files.answer(out);
    // Message answers are used in the order the messages appear: first the notice about the
    // skipped file, then the overwrite question.
    messages.answer(GTK_RESPONSE_OK);  // the skipping
    messages.answer(GTK_RESPONSE_NO);  // do not overwrite C3.pdf
    run([&](GtkWidget* window) {
        click(window, "Create PDF files");
        click(window, "Close");
    });
    EXPECT_EQ(texts(messages),
              (std::vector<std::string>{
                  "Skipping the printout for B2 because it does not have a report of type \"Condition\".",
                  "A file with this name already exists in the destination folder. Really overwrite?\n\nC3.pdf",
                  "Bulk printing finished."}));
    ASSERT_EQ(messages.messages.size(), 3u);
    // The overwrite question is recorded with a default_answer of 0.
    EXPECT_EQ(messages.messages[1].default_answer, 0);
    EXPECT_EQ(kvtest::folder_entries(out), (std::vector<std::string>{"A1.pdf", "C3.pdf"}));
    // Answering No leaves the existing C3.pdf byte for byte as it was.
    EXPECT_EQ(kvtest::read_file(out + "/C3.pdf"), "keep me");
}

TEST_F(BulkPrinting, NamesDifferingInCaseBlockPdfFilesOnly)
{
    add_file("ab-1", "Condition");
    add_file("x", "Condition");
    // This path does not exist, so reading it shows an error first and the file takes no part in
    // the clash check.
    g_ptr_array_add(paths, g_strdup(dir.file("missing.kavelstrom").c_str()));
    // Another file whose ID differs from the first only in letter case.
    KvObjectFile* file = kv_util_create_object_file("AB-1", nullptr);
    std::string other = dir.file("other.kavelstrom");
    ASSERT_EQ(kv_object_file_io_write(file, other.c_str()), 1);
    kv_object_file_destroy(file);
    g_ptr_array_add(paths, g_strdup(other.c_str()));

    kvtest::MessageSeam messages;
    run([&](GtkWidget* window) {
        // A clash disables only PDF output; printing to a printer stays available.
        EXPECT_FALSE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Create PDF files")));
        EXPECT_TRUE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Print")));
        click(window, "Close");
    });
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(messages.messages[0].text.starts_with("Could not read this object file:\n\n" +
                                                     dir.file("missing.kavelstrom")))
        << messages.messages[0].text;
    // The warning names the second file of the group, "AB-1.pdf", matching the clash rule test.
    EXPECT_EQ(messages.messages[1].kind, KV_MESSAGE_KIND_WARNING);
    EXPECT_EQ(messages.messages[1].text,
              "Bulk printing to PDF files is not possible with this selection of object files.\n\n"
              "The following PDF file name(s) would be used for several files,\n"
              "which would cause some PDF files to overwrite others:\n"
              "\nAB-1.pdf"
              "\n\nThis does not affect printing with a printer. That will still work.");
}

}  // namespace

namespace {

TEST_F(BulkPrinting, LegacyEngineButtonClosesTheWindowAskingForIt)
{
    add_file("A1", "Condition");
    std::string office = dir.file("soffice");
    // A shell stub made executable, so the engine path points at a real program file.
    kvtest::write_file(office, "#!/bin/sh\n");
    ASSERT_EQ(chmod(office.c_str(), 0755), 0);
    kv_legacy_printout_openoffice_session_set_exe_path(office.c_str());
    // The callback does not click Close: the legacy button closes the window itself, and run
    // returns 1.
    EXPECT_EQ(run([&](GtkWidget* window) { click(window, "Use legacy printing engine"); }), 1);
}

}  // namespace
