// "Print" with one row: the Print window on the latest report of the
// file's first report type, with the report pickers.

#include "organiser/bulk_printing.h"

#include "foundation/langstr.h"
#include "foundation/resources.h"
#include "gui/report_picker.h"
#include "gui/report_type_picker.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "organiser/organiser_window_test.h"
#include "printout/printout_painter_fonts.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the main window with the printout painter's bundled fonts taken from the test build folder,
// and writes object files with several report types whose reports can be told apart by signature.
class SinglePrinting : public kvtest::MainWindowTest {
protected:
    // The texts of the labels in the widget, joined.
    static std::string shown_texts(GtkWidget* widget)
    {
        std::string text;
        // Label texts are joined with no separator, so callers compare the whole string or search
        // it for a substring.
        for (GtkWidget* label : kvtest::find_all(widget, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
            text += gtk_label_get_text(GTK_LABEL(label));
        return text;
    }

    void SetUpGtk() override
    {
        MainWindowTest::SetUpGtk();
        // Set after the base setup and cleared before the base teardown, so the fonts folder is in
        // place only while the window fixture exists.
        kv_printout_painter_set_bundled_fonts_folder(KV_TEST_BIN_DIR "/fonts");
    }
    void TearDownGtk() override
    {
        kv_printout_painter_set_bundled_fonts_folder(nullptr);
        MainWindowTest::TearDownGtk();
    }

    // An object file whose report types are named as given, each with
    // `reports` reports.
    void write_file(const char* id, std::initializer_list<const char*> type_names, int reports)
    {
        KvObjectFile* file = kv_util_create_object_file(id, nullptr);
        for (const char* type_name : type_names) {
            KvLangstr* name = nullptr;
            kv_langstr_set_translation(&name, "en", type_name);
            KvReportType* type = kv_report_type_new(name);
            kv_langstr_free(name);
            kv_object_file_add_report_type(file, type);
            for (int i = 0; i < reports; i++) {
                KvReport* report = kv_report_new();
                // The new report's own signature is freed before it is replaced, giving names such
                // as Condition report 1 and Condition report 2 for two reports.
                g_free(report->signature);
                report->signature = g_strdup_printf("%s report %d", type_name, i + 1);
                kv_report_type_add_report(type, report);
            }
        }
        // An ASSERT here returns only from this helper, not from the calling test.
        ASSERT_EQ(kv_object_file_io_write(file, document(id).c_str()), 1) << kv_error_get();
        kv_object_file_destroy(file);
    }
};

TEST_F(SinglePrinting, OpensThePrintWindowOnTheFirstTypesLatestReport)
{
    // Two types with two reports each: the Print window must pick the first type, Condition, and
    // its last-added report, Condition report 2.
    write_file("A1", {"Condition", "Loan"}, 2);
    bool printed = false;
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 1));
        select_all(view);
        // Registered before the click so the poll is already running when the Print window opens;
        // the callback closes that window after checking its pickers.
        call_when_window_shown("Print", [&](GtkWidget* print) {
            auto type_pickers = kvtest::find_all(print, [](GtkWidget* w) { return KV_IS_REPORT_TYPE_PICKER(w); });
            auto report_pickers = kvtest::find_all(print, [](GtkWidget* w) { return KV_IS_REPORT_PICKER(w); });
            ASSERT_EQ(type_pickers.size(), 1u);
            ASSERT_EQ(report_pickers.size(), 1u);
            EXPECT_EQ(shown_texts(type_pickers[0]), "Condition");
            EXPECT_NE(shown_texts(report_pickers[0]).find("Condition report 2"), std::string::npos)
                << shown_texts(report_pickers[0]);
            printed = true;
            gtk_widget_destroy(print);
        });
        gtk_button_clicked(GTK_BUTTON(buttons_labelled(window, "Print").at(0)));
    });
    EXPECT_TRUE(printed);
}

TEST_F(SinglePrinting, FileWithoutReportIsAnError)
{
    write_file("A1", {"Condition"}, 0);
    // The seam collects the messages raised during run; with no report to print, the single error
    // names the file's ID and no Print window is awaited.
    kvtest::MessageSeam messages;
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 1));
        select_all(view);
        gtk_button_clicked(GTK_BUTTON(buttons_labelled(window, "Print").at(0)));
    });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages.messages[0].text, "The object file for A1 has no report to print.");
}

}  // namespace
