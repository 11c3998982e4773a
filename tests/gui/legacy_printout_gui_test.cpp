#include "gui/legacy_printout_gui.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "foundation/zip_test_helpers.h"
#include "gui/legacy_printout_fixtures.h"
#include "gui/legacy_printout_rules.h"
#include "model/layout.h"
#include "model/object_file.h"
#include "model/workspace.h"
#include "printout/printable_object.h"
#include "printout/report_builders.h"
#include "support/dialog_seams.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using kvtest::TempDir;

// With Swedish preferred, the names come out in that language, and each view is expected to be
// followed by its close-ups.
TEST(LegacyPrintoutRules, ListsEachViewFollowedByItsCloseUps)
{
    kvtest::PrintableObject object;
    kv::SettingsPtr settings(kvtest::settings_preferring({"sv"}));
    std::vector<std::string> names;
    for (const KvLegacyPrintoutViewRow& row : kv_legacy_printout_view_rows(settings.get(), object.report, 0))
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Framsida", "Framsida: 4", "Baksida"}));
    EXPECT_TRUE(kv_legacy_printout_text_sheet_has_contents(object.file.get(), object.type, object.report));
}

TEST(LegacyPrintoutRules, KeepsThePaperWhereItCan)
{
    const std::vector<KvLegacyPrintoutPaper> papers{{"a4", "A4"}, {"letter", "Letter"}, {"a3", "A3"}};
    struct Case {
        const char* previous;
        const char* last_used;
        int expected;
    };
    // A previous id found in the list wins ("letter" gives 1). Otherwise a found last-used id wins
    // ("a3" gives 2). Otherwise the first paper (0) is chosen, and an empty list gives -1.
    for (const Case& c : {Case{"letter", "a3", 1}, Case{"b5", "a3", 2}, Case{nullptr, "b5", 0},
                          Case{nullptr, nullptr, 0}})
        EXPECT_EQ(kv_legacy_printout_choose_paper(papers, c.previous, c.last_used), c.expected)
            << (c.previous ? c.previous : "-") << " " << (c.last_used ? c.last_used : "-");
    EXPECT_EQ(kv_legacy_printout_choose_paper({}, "a4", "a4"), -1);
}

TEST(LegacyPrintoutRules, TheLastUsedIdPicksTheLastPaperWithIt)
{
    const std::vector<KvLegacyPrintoutPaper> papers{
        {"a4", "A4"}, {"letter", "Letter"}, {"a4", "A4, wide margins"}, {"a3", "A3"}};
    struct Case {
        const char* previous;
        const char* last_used;
        int expected;
    };
    // "a4" appears at 0 and 2, so the last-used id picks index 2. A previous id that is found
    // still wins ("letter" gives 1).
    for (const Case& c : {Case{nullptr, "a4", 2}, Case{"b5", "a4", 2}, Case{"letter", "a4", 1}})
        EXPECT_EQ(kv_legacy_printout_choose_paper(papers, c.previous, c.last_used), c.expected)
            << (c.previous ? c.previous : "-") << " " << c.last_used;
}

// Calls `action` once from the main loop after a short while: for waiting
// through busy states, which let idle callbacks run.
void call_later(std::function<void()> action)
{
    // The heap copy of action belongs to the timeout source; the destroy notify deletes it once
    // the source is removed after its single run, 20 ms later.
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(action)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// A workspace in a temporary folder, the report of a printable object and a
// stand-in office suite on the PATH that writes "%PDF" for any conversion.
class LegacyPrintoutWindow : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Both paths are g_strdup copies freed in TearDownGtk; the layouts folder must exist
        // before add_legacy_layout writes into it.
        workspace.folder_path = g_strdup(dir.path().c_str());
        workspace.layouts_folder_path = g_strdup(dir.file("layouts").c_str());
        mkdir(workspace.layouts_folder_path, 0700);
        settings.reset(kv_settings_new(workspace.folder_path));
        workspace.settings = settings.get();
        kvtest::write_stand_in_office(bin.file("soffice"));
        const char* old = g_getenv("PATH");
        // Prepends bin so the soffice script is found first; when PATH is unset, /usr/bin:/bin
        // stands in for it.
        path.emplace("PATH", (bin.path() + ":" + (old ? old : "/usr/bin:/bin")).c_str());
    }
    void TearDownGtk() override
    {
        // The PATH override ends first, before the workspace strings are freed.
        path.reset();
        g_free(workspace.folder_path);
        g_free(workspace.layouts_folder_path);
        WindowStackTest::TearDownGtk();
    }

    void add_legacy_layout()
    {
        kvtest::write_file(dir.file("layouts/old.layout"), kvtest::small_legacy_layout());
    }

    // Runs the window, calling `act` with it once it shows; `act` must
    // close it.
    void run(const std::function<void(GtkWidget*)>& act)
    {
        run(act, object.file.get(), object.type, object.report);
    }

    // The same for another object file, report type and report.
    void run(const std::function<void(GtkWidget*)>& act, KvObjectFile* file, KvReportType* type, KvReport* report)
    {
        bool acted = false;
        // Queued before the call, which returns only after the window has closed, so this callback
        // drives the window and its references stay valid.
        kvtest::call_when_idle([&] {
            ASSERT_NE(top(), nullptr);
            GtkWidget* window = GTK_WIDGET(top()->window);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Printout");
            act(window);
            acted = true;
        });
        kv_legacy_printout_gui_print_single_object_file(stack, &workspace, file, type, report, 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(acted);
        EXPECT_EQ(depth(), 0);
    }

    static void click(GtkWidget* window, const char* label)
    {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, label)));
    }

    static GtkWidget* check_button(GtkWidget* window)
    {
        // The first check button found; the tests use it as the text-sheet toggle.
        auto found = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_CHECK_BUTTON(w); });
        return found.empty() ? nullptr : found[0];
    }

    TempDir dir;
    TempDir bin;
    KvWorkspace workspace{};
    kv::SettingsPtr settings;
    kvtest::PrintableObject object;
    kvtest::MessageSeam messages;
    std::optional<kvtest::EnvVar> path;
};

TEST_F(LegacyPrintoutWindow, WithoutALegacyLayoutNothingIsGenerated)
{
    run([&](GtkWidget* window) {
        auto combos = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_COMBO_BOX(w); });
        // Four combo boxes, of which exactly one is insensitive when no layout exists.
        ASSERT_EQ(combos.size(), 4u);
        // Only the paper waits for a layout.
        EXPECT_EQ(std::count_if(combos.begin(), combos.end(), [](GtkWidget* c) { return !gtk_widget_get_sensitive(c); }),
                  1);
        click(window, "Generate printout");
        gtk_widget_destroy(window);
    });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "You have not selected a layout.");
}

TEST_F(LegacyPrintoutWindow, RefusesAnEmptyPrintout)
{
    add_legacy_layout();
    run([&](GtkWidget* window) {
        // Clearing every view and the text-sheet toggle leaves nothing to print.
        click(window, "Deselect all");
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check_button(window)), FALSE);
        click(window, "Generate printout");
        gtk_widget_destroy(window);
    });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "You have to include the text sheet or at least one view.");
}

TEST_F(LegacyPrintoutWindow, SaysWhenThereIsNoReportToPrint)
{
    add_legacy_layout();
    // A report type that has no report yet, and an object file without
    // report types.
    kvtest::LangstrPtr name(kvtest::langstr_of({{"en", "Loan check"}}));
    KvReportType* empty_type = kv_report_type_new(name.get());
    kv_object_file_add_report_type(object.file.get(), empty_type);
    kvtest::Owner<KvObjectFile, kv_object_file_destroy> bare(kv_object_file_new());
    struct Case {
        KvObjectFile* file;
        KvReportType* type;
        const char* message;
    };
    // The object file's new report type with no report, and a bare object file with no report
    // type. Each case expects its own message.
    for (const Case& c : {Case{object.file.get(), empty_type, "You have not selected a report."},
                          Case{bare.get(), nullptr, "You have not selected a report type."}}) {
        messages.messages.clear();
        // A leftover error is set first, so the test fails if the window shows that error instead
        // of its own message.
        kv_error_set("An earlier error");
        run(
            [&](GtkWidget* window) {
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check_button(window)), TRUE);
                click(window, "Generate printout");
                gtk_widget_destroy(window);
            },
            c.file, c.type, nullptr);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages.messages[0].text, c.message);
    }
}

TEST_F(LegacyPrintoutWindow, GeneratesAndSavesAPdfThroughTheOfficeSuite)
{
    add_legacy_layout();
    kvtest::FileDialogSeam files;
    const std::string pdf = dir.file("report.pdf");
    // The file dialog will answer with pdf, and the "open it now?" question will be answered No.
    files.answer(pdf);
    messages.answer(GTK_RESPONSE_NO);
    bool output_shown = false;
    run([&](GtkWidget* window) {
        EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check_button(window))));
        // The output window comes after the busy state of the generation.
        std::function<void()> act_on_output = [&] {
            if (!messages.messages.empty())
                return;  // the generation failed: the message says why
            // While no window other than the printout window is on top, check again 20 ms later.
            if (!top() || !top()->window || GTK_WIDGET(top()->window) == window) {
                call_later(act_on_output);
                return;
            }
            GtkWidget* output = GTK_WIDGET(top()->window);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(output)), "Printout");
            output_shown = true;
            click(output, "Save PDF file");
            gtk_widget_destroy(output);
        };
        kvtest::call_when_idle(act_on_output);
        click(window, "Generate printout");
        gtk_widget_destroy(window);
    });
    EXPECT_TRUE(output_shown);
    EXPECT_EQ(kvtest::read_file(pdf), "%PDF");
    ASSERT_EQ(messages.messages.size(), 1u) << messages.messages[0].text;
    EXPECT_EQ(messages.messages[0].text,
              "The file was written successfully. Would you like to open it now using the default PDF application?");
    // A successful run records the layout's file name and the chosen paper id as the last used
    // ones.
    EXPECT_STREQ(settings->last_used_legacy_layout_file_name, "old.layout");
    EXPECT_STREQ(settings->last_used_legacy_paper_id, "a4");
}

}  // namespace
