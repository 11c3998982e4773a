// The printing settings panel and the Print window over a report built in
// memory, printed with the built-in layout.

#include "foundation/error.h"
#include "foundation/printout_paper.h"
#include "foundation/resources.h"
#include "foundation/settings.h"
#include "foundation/xslt.h"
#include "gfx/gfx_test_helpers.h"
#include "gui/legend_filter_level_picker.h"
#include "gui/preview_display.h"
#include "gui/printer_picker.h"
#include "gui/printing_gui.h"
#include "gui/printing_settings_panel.h"
#include "gui/printout_paper_orientation_picker.h"
#include "gui/printout_paper_picker.h"
#include "gui/report_picker.h"
#include "gui/report_type_picker.h"
#include "model/object_file_test_helpers.h"
#include "model/workspace.h"
#include "printout/cups_test_server.h"
#include "printout/painter_test_helpers.h"
#include "printout/printable_object.h"
#include "printout/printer.h"
#include "printout/printout_painter_fonts.h"
#include "printout/printout_transformer.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using kvtest::button_labelled;
using kvtest::find_all;
using kvtest::flush_events;
using kvtest::wait_until;

// Transformer params have to be released through the panel's own destroy function, so unique_ptr
// is given this deleter.
struct TransformerParamsDeleter {
    void operator()(KvPrintoutTransformerParams* p) const
    {
        kv_printing_gui_settings_panel_destroy_transformer_params(p);
    }
};
using TransformerParamsPtr = std::unique_ptr<KvPrintoutTransformerParams, TransformerParamsDeleter>;

// A workspace in a temporary folder with no layouts of its own.
class PrintingFixture : public kvtest::WindowStackTest {
protected:
    // Builds the workspace in a fresh temporary folder. The layouts and fonts subfolders are
    // created empty, so the only layout on offer is the built-in one. The settings are tied to the
    // folder and linked into the workspace, where every panel made later reads them.
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        workspace.folder_path = g_strdup(dir.path().c_str());
        workspace.layouts_folder_path = g_strdup(dir.file("layouts").c_str());
        workspace.fonts_folder_path = g_strdup(dir.file("fonts").c_str());
        // Errors from mkdir are not checked; the temporary folder is new, so neither subfolder
        // exists before this runs.
        mkdir(workspace.layouts_folder_path, 0700);
        mkdir(workspace.fonts_folder_path, 0700);
        settings.reset(kv_settings_new(workspace.folder_path));
        workspace.settings = settings.get();
    }
    void TearDownGtk() override
    {
        // The three paths were copied with g_strdup in SetUpGtk and are freed here before the base
        // teardown runs.
        g_free(workspace.folder_path);
        g_free(workspace.layouts_folder_path);
        g_free(workspace.fonts_folder_path);
        WindowStackTest::TearDownGtk();
    }

    // Each call builds a new panel from the settings as they are at that moment, so a test has to
    // change the settings before it asks for a panel.
    KvPrintingGuiSettingsPanel* bulk_panel()
    {
        return KV_PRINTING_GUI_SETTINGS_PANEL(
            keep(kv_printing_gui_settings_panel_new_for_bulk_printing(stack, &workspace)));
    }
    // Single-file panel for the given object file; every test passes the same fixed arguments
    // after the file.
    KvPrintingGuiSettingsPanel* single_panel(KvObjectFile* file)
    {
        return KV_PRINTING_GUI_SETTINGS_PANEL(keep(kv_printing_gui_settings_panel_new_for_single_file_printing(
            stack, &workspace, file, nullptr, nullptr, 1, 1, 0, 1, 0, 2)));
    }

    kvtest::TempDir dir;
    kv::SettingsPtr settings;
    KvWorkspace workspace{};
};

// Replaces the default ID with a Latin-1 ID and appends the inventory IDs in the order given; the
// first one is the ID that the identifier settings pick.
kvtest::ObjectFilePtr object_file_with(std::initializer_list<const char*> inventory_ids)
{
    kvtest::ObjectFilePtr file(kv_object_file_new());
    g_free(file->id);
    file->id = g_strdup("Sk\xe5p 7");
    for (const char* id : inventory_ids)
        kv_object_file_add_inventory_id(file.get(), id);
    return file;
}

// Missing identifiers come back as the text "<NULL>", which is how the table below spells "none".
std::string take_text(char* text)
{
    return kvtest::take(text);
}

using PrintingPanel = PrintingFixture;

// Traced per setting: 0 prints no identifier; 1 always prints the object ID, which comes out as
// UTF-8; 2 prints the first inventory ID only when the file has one; 3 prints the first inventory
// ID and otherwise falls back to the object ID. Single-file and bulk panels agree in every row.
TEST_F(PrintingPanel, IdentifierOfSingleAndBulkPrinting)
{
    kvtest::ObjectFilePtr bare = object_file_with({});
    kvtest::ObjectFilePtr inventoried = object_file_with({"Inv 1", "Inv 2"});
    struct Case {
        int setting;
        std::string single_bare, single_inventoried, bulk_bare, bulk_inventoried;
    };
    const Case cases[] = {
        {0, "<NULL>", "<NULL>", "<NULL>", "<NULL>"},
        {1, "Sk\xc3\xa5p 7", "Sk\xc3\xa5p 7", "Sk\xc3\xa5p 7", "Sk\xc3\xa5p 7"},
        {2, "<NULL>", "Inv 1", "<NULL>", "Inv 1"},
        {3, "Sk\xc3\xa5p 7", "Inv 1", "Sk\xc3\xa5p 7", "Inv 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // The setting is read when the panel is built, which is why each panel in this loop is
        // created after the assignment.
        settings->printout_identifier_setting = c.setting;
        KvPrintingGuiSettingsPanel* bulk = bulk_panel();
        EXPECT_EQ(kv_printing_gui_settings_panel_get_identifier_setting_for_default_settings(bulk), c.setting);
        EXPECT_EQ(take_text(kv_printing_gui_settings_panel_get_identifier_for_bulk_printing(bulk, bare.get())),
                  c.bulk_bare);
        EXPECT_EQ(
            take_text(kv_printing_gui_settings_panel_get_identifier_for_bulk_printing(bulk, inventoried.get())),
            c.bulk_inventoried);
        EXPECT_EQ(take_text(kv_printing_gui_settings_panel_get_identifier_for_single_file_printing(
                      single_panel(bare.get()))),
                  c.single_bare);
        EXPECT_EQ(take_text(kv_printing_gui_settings_panel_get_identifier_for_single_file_printing(
                      single_panel(inventoried.get()))),
                  c.single_inventoried);
    }
}

// Each setting gets a distinct value, so every field of the params shows which setting fed it. The
// show_details settings reach the params as show_comments fields: show_details_on_text_page = 0
// comes out as show_comments_on_text_page = 0.
TEST_F(PrintingPanel, ParametersFollowTheDefaultSettings)
{
    settings->printout_paper = kv_printout_paper_get_for_name("Letter");
    settings->printout_orientation = 1;
    settings->printout_show_report_type = 0;
    settings->printout_show_page_numbers = 1;
    settings->printout_show_details_on_text_page = 0;
    settings->printout_show_details_on_view_pages = 1;
    settings->printout_show_legend_on_text_page = 1;
    settings->printout_show_legend_on_view_pages = 0;
    settings->printout_text_page_legend_codeset_filter_level = 1;
    settings->printout_text_page_legend_mark_filter_level = 3;
    settings->printout_view_page_legend_codeset_filter_level = 2;
    settings->printout_view_page_legend_mark_filter_level = 2;
    settings->printout_identifier_setting = 1;
    kvtest::ObjectFilePtr file = object_file_with({});

    KvPrintingGuiSettingsPanel* single = single_panel(file.get());
    // The workspace has no layouts, so the panel selects none and the params carry a null layout,
    // which means the built-in layout.
    EXPECT_EQ(kv_printing_gui_settings_panel_get_layout(single), nullptr);
    TransformerParamsPtr params(
        kv_printing_gui_settings_panel_create_transformer_params_for_single_file_printing(single));
    EXPECT_EQ(params->settings, settings.get());
    EXPECT_EQ(params->object_file, file.get());
    EXPECT_EQ(params->layout, nullptr);
    EXPECT_EQ(kvtest::or_null(params->identifier), "Sk\xc3\xa5p 7");
    const std::vector<int> choices = {
        params->show_report_type, params->show_page_numbers, params->show_comments_on_text_page,
        params->show_comments_on_view_pages, params->show_legend_on_text_page, params->show_legend_on_view_pages,
        params->text_page_legend_codeset_filter_level, params->text_page_legend_mark_filter_level,
        params->view_page_legend_codeset_filter_level, params->view_page_legend_mark_filter_level};
    EXPECT_EQ(choices, (std::vector<int>{0, 1, 0, 1, 1, 0, 1, 3, 2, 2}));
    // These single-file flags do not come from any setting changed above; bulk params, checked
    // below, have all of them at 0.
    EXPECT_EQ((std::vector<int>{params->show_erased_views, params->show_erased_marks, params->hide_unchanged_marks,
                                params->hide_all_marks, params->hide_closeups, params->background_style}),
              (std::vector<int>{1, 1, 0, 1, 0, 2}));

    KvPrintingGuiSettingsPanel* bulk = bulk_panel();
    KvReportType* no_type = nullptr;
    TransformerParamsPtr bulk_params(kv_printing_gui_settings_panel_create_transformer_params_for_bulk_printing(
        bulk, file.get(), no_type, nullptr));
    EXPECT_EQ(bulk_params->object_file, file.get());
    EXPECT_EQ(kvtest::or_null(bulk_params->identifier), "Sk\xc3\xa5p 7");
    EXPECT_EQ(bulk_params->text_page_legend_mark_filter_level, 3);
    EXPECT_EQ((std::vector<int>{bulk_params->show_erased_views, bulk_params->show_erased_marks,
                                bulk_params->hide_all_marks, bulk_params->background_style}),
              (std::vector<int>{0, 0, 0, 0}));

    // Paper and orientation come from the settings, both resolutions are 300, and the fonts folder
    // comes from the workspace. The raw pointer is released with the panel's destroy function
    // before the test ends.
    KvPrintoutPainterParams* painter = kv_printing_gui_settings_panel_create_painter_params(bulk, nullptr);
    EXPECT_EQ(painter->paper, kv_printout_paper_get_for_name("Letter"));
    EXPECT_EQ(painter->orientation, 1);
    EXPECT_EQ(painter->fallback_resolution, 300);
    EXPECT_EQ(painter->view_image_resolution, 300);
    EXPECT_EQ(kvtest::or_null(painter->workspace_fonts_folder), workspace.fonts_folder_path);
    kv_printing_gui_settings_panel_destroy_painter_params(painter);
}

// Matches exact labels in widget-tree order. The comment and legend sections use the same labels,
// so the index picks the section: 0 for comments, 1 for the legend.
std::vector<GtkWidget*> check_buttons(GtkWidget* root, const char* label)
{
    return find_all(root, [&](GtkWidget* w) {
        return GTK_IS_CHECK_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), label) == 0;
    });
}

void set_active(GtkWidget* check, bool active)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), active);
}

// Both comment places start on. Trace: turning off view pages is accepted; turning off the text
// page then switches view pages back on; turning view pages off again switches the text page back
// on. At least one place stays on at every step.
TEST_F(PrintingPanel, OneCommentPlaceStaysOn)
{
    settings->printout_show_details_on_text_page = 1;
    settings->printout_show_details_on_view_pages = 1;
    KvPrintingGuiSettingsPanel* panel = bulk_panel();
    // The comment boxes come before the legend's boxes of the same names.
    GtkWidget* on_text_page = check_buttons(GTK_WIDGET(panel), "On text page").at(0);
    GtkWidget* on_view_pages = check_buttons(GTK_WIDGET(panel), "On each view page").at(0);
    set_active(on_view_pages, false);
    EXPECT_EQ(kv_printing_gui_settings_panel_get_show_comments_on_view_pages(panel), 0);
    set_active(on_text_page, false);
    EXPECT_EQ(kv_printing_gui_settings_panel_get_show_comments_on_text_page(panel), 0);
    EXPECT_EQ(kv_printing_gui_settings_panel_get_show_comments_on_view_pages(panel), 1);
    set_active(on_view_pages, false);
    EXPECT_EQ(kv_printing_gui_settings_panel_get_show_comments_on_text_page(panel), 1);
    EXPECT_EQ(kv_printing_gui_settings_panel_get_show_comments_on_view_pages(panel), 0);
}

// Found in tree order, the four pickers are the text page's pair and then the view pages' pair; a
// picker is sensitive only while its own legend is shown.
TEST_F(PrintingPanel, LegendLevelsAreSensitiveOnlyWhileTheirLegendIsOn)
{
    settings->printout_show_legend_on_text_page = 0;
    settings->printout_show_legend_on_view_pages = 1;
    KvPrintingGuiSettingsPanel* panel = bulk_panel();
    auto levels = find_all(GTK_WIDGET(panel), [](GtkWidget* w) { return KV_IS_PRINTING_GUI_LEGEND_FILTER_LEVEL_PICKER(w); });
    ASSERT_EQ(levels.size(), 4u);
    auto sensitive = [&] {
        std::vector<bool> states;
        for (GtkWidget* picker : levels)
            states.push_back(gtk_widget_is_sensitive(picker));
        return states;
    };
    EXPECT_EQ(sensitive(), (std::vector<bool>{false, false, true, true}));
    // The second "On text page" box belongs to the legend. Turning it on makes the text page's
    // pair sensitive and updates the panel's getter as well.
    GtkWidget* legend_on_text_page = check_buttons(GTK_WIDGET(panel), "On text page").at(1);
    set_active(legend_on_text_page, true);
    EXPECT_EQ(sensitive(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(kv_printing_gui_settings_panel_get_show_legend_on_text_page(panel), 1);
}

// ---- The Print window ----

class PrintWindow : public PrintingFixture {
protected:
    // Bundled fonts and resources are needed to render the printout; if opening them fails, the
    // error text is reported. The object ID "Panel 12" shows up in the PDF text and in the
    // suggested file name. The emission hook sees every widget that is shown, so busy windows can
    // be counted.
    void SetUpGtk() override
    {
        PrintingFixture::SetUpGtk();
        kv_printout_painter_set_bundled_fonts_folder(KV_TEST_BIN_DIR "/fonts");
        ASSERT_TRUE(kv_resources_open()) << kv_error_get();
        g_free(object.file->id);
        object.file->id = g_strdup("Panel 12");
        busy_windows_hook = g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, on_show, this,
                                                       nullptr);
    }
    void TearDownGtk() override
    {
        // Teardown undoes SetUpGtk in reverse order: hook, resources, fonts folder, then the base
        // fixture.
        g_signal_remove_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), busy_windows_hook);
        kv_resources_clean_up();
        kv_printout_painter_set_bundled_fonts_folder(nullptr);
        PrintingFixture::TearDownGtk();
    }
    // XSLT state is cleaned once, after the last test of the suite rather than after each test.
    static void TearDownTestSuite() { kv_xslt_clean_up(); }

    // Counts the "Please wait" windows of busy states: one per printout
    // made, preview or not.
    static gboolean on_show(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
    {
        auto* self = static_cast<PrintWindow*>(data);
        GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
        // A shown widget is counted only when it is the busy window of some entry on the window
        // stack. Returning TRUE keeps the hook installed for the shows that follow.
        KV_DLIST_FOR(node, self->stack->entries_head) {
            if (node->busy_record && node->busy_record->busy_window == widget)
                self->busy_windows++;
        }
        return TRUE;
    }

    // Runs the Print window, calling `act` with it once it shows; `act`
    // must close it.
    int run(const std::function<void(GtkWidget*)>& act, int show_report_selection = 0)
    {
        bool acted = false;
        // Queued before the blocking run call, this fires from the window's own loop once it is
        // up. It checks that the top window is titled "Print" and then hands it to act.
        kvtest::call_when_idle([&] {
            ASSERT_NE(top(), nullptr);
            GtkWidget* window = GTK_WIDGET(top()->window);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Print");
            act(window);
            acted = true;
        });
        // Returns only after act has closed the window. The stack must then be empty, and the
        // window's result is passed back.
        int result = kv_printing_gui_configuration_window_run(stack, &workspace, object.file.get(), object.type,
                                                               object.report, show_report_selection, 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(acted);
        EXPECT_EQ(depth(), 0);
        return result;
    }

    static KvPrintingGuiPreviewDisplay* display_of(GtkWidget* window)
    {
        // Each window is expected to hold exactly one preview display.
        auto found = find_all(window, [](GtkWidget* w) { return KV_IS_PRINTING_GUI_PREVIEW_DISPLAY(w); });
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : KV_PRINTING_GUI_PREVIEW_DISPLAY(found[0]);
    }

    static bool has_images(GtkWidget* window)
    {
        return kv_printing_gui_preview_display_has_images(display_of(window));
    }

    static void click(GtkWidget* window, const char* label)
    {
        gtk_button_clicked(GTK_BUTTON(button_labelled(window, label)));
    }

    kvtest::ViewFont font;
    kvtest::PrintableObject object;
    gulong busy_windows_hook = 0;
    int busy_windows = 0;
};

// The PDF at `path` is the printout of the test's report.
void expect_the_report(const std::string& path)
{
    // The printout is four pages long, and its text contains the object ID, the report type, an
    // object detail and a comment; any part that is missing is reported together with the full
    // text.
    std::map<std::string, std::string> info = kvtest::pdf_info(path);
    EXPECT_EQ(info["Pages"], "4");
    const std::string text = kvtest::pdf_text(path);
    for (const char* part : {"Panel 12", "Condition report", "Oak panel", "Crack along the rim"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
}

// The seams answer the save dialog with the path and answer the "open it now?" question with NO,
// so no viewer is started. The dialog suggests the object ID followed by ".pdf".
TEST_F(PrintWindow, CreatesAPdfOfTheReport)
{
    const std::string path = dir.file("Panel 12.pdf");
    kvtest::FileDialogSeam files;
    kvtest::MessageSeam messages;
    files.answer(path);
    messages.answer(GTK_RESPONSE_NO);
    int result = run([&](GtkWidget* window) {
        click(window, "Create PDF");
        click(window, "Close");
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].name, "Panel 12.pdf");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "The file was successfully created. Would you like to open it now using your PDF viewer?");
    expect_the_report(path);
}

TEST_F(PrintWindow, AFailedPdfIsReportedWithItsPath)
{
    // A folder that is a file: the PDF cannot be written, whoever runs this.
    kvtest::write_file(dir.file("plain"), "not a folder");
    const std::string path = dir.file("plain") + "/Panel 12.pdf";
    kvtest::FileDialogSeam files;
    kvtest::MessageSeam messages;
    files.answer(path);
    run([&](GtkWidget* window) {
        click(window, "Create PDF");
        click(window, "Close");
    });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    // Only the prefix is fixed: the fixed text, a blank line, the path and a blank line. Whatever
    // follows is not checked.
    EXPECT_TRUE(messages.messages[0].text.starts_with("Error when creating the PDF file.\n\n" + path + "\n\n"))
        << messages.messages[0].text;
    // A failed save leaves no file at the path.
    EXPECT_FALSE(kvtest::file_exists(path));
}

// One busy window is shown per render. Trace: 1 after the first render; still 1 after three
// redraws; 2 after a paper change; still 2 after an orientation change made while the preview is
// hidden; 3 once the preview is shown again.
TEST_F(PrintWindow, RendersThePreviewOncePerChange)
{
    kvtest::MessageSeam messages;
    run([&](GtkWidget* window) {
        ASSERT_TRUE(wait_until([&] { return has_images(window); }, 60000));
        EXPECT_EQ(busy_windows, 1);
        // Drawing again renders nothing.
        for (int i = 0; i < 3; i++) {
            gtk_widget_queue_draw(window);
            flush_events();
        }
        EXPECT_EQ(busy_windows, 1);

        // A new paper clears the preview and renders it once.
        auto paper = find_all(window, [](GtkWidget* w) { return KV_IS_PRINTOUT_PAPER_PICKER(w); }).at(0);
        const int letter = kv_printout_paper_get_for_name("Letter");
        // The picker's value is set and then its "picked" signal is emitted, as a real pick would
        // do, and the preview is cleared at once.
        kv_printout_paper_picker_set_current(KV_PRINTOUT_PAPER_PICKER(paper), letter);
        g_signal_emit_by_name(paper, "picked", letter);
        EXPECT_FALSE(has_images(window));
        ASSERT_TRUE(wait_until([&] { return has_images(window); }, 60000));
        flush_events();
        EXPECT_EQ(busy_windows, 2);

        // Away from the preview, a change only clears it; coming back
        // renders it once.
        auto stack_widget = find_all(window, [](GtkWidget* w) { return GTK_IS_STACK(w); }).at(0);
        // Leaving the preview page means that later changes only clear the preview and do not
        // start a render.
        gtk_stack_set_visible_child_name(GTK_STACK(stack_widget), "presentation");
        flush_events();
        auto orientation =
            find_all(window, [](GtkWidget* w) { return KV_IS_PRINTOUT_PAPER_ORIENTATION_PICKER(w); }).at(0);
        kv_printout_paper_orientation_picker_set_current(KV_PRINTOUT_PAPER_ORIENTATION_PICKER(orientation), 1);
        g_signal_emit_by_name(orientation, "picked", 1);
        flush_events();
        EXPECT_FALSE(has_images(window));
        EXPECT_EQ(busy_windows, 2);
        gtk_stack_set_visible_child_name(GTK_STACK(stack_widget), "preview");
        ASSERT_TRUE(wait_until([&] { return has_images(window); }, 60000));
        flush_events();
        EXPECT_EQ(busy_windows, 3);
        click(window, "Close");
    });
    EXPECT_TRUE(messages.messages.empty());
}

// Adds a second report type with two reports; the final argument 1 of run shows the report
// selection. The window starts on the object's own type and report.
TEST_F(PrintWindow, PickingAReportTypeSwitchesToItsLatestReport)
{
    kvtest::LangstrPtr name(kvtest::langstr("en", "Loan report"));
    KvReportType* loan = kv_report_type_new(name.get());
    kv_object_file_add_report_type(object.file.get(), loan);
    KvReport* older = kv_report_new();
    KvReport* latest = kv_report_new();
    kv_report_type_add_report(loan, older);
    kv_report_type_add_report(loan, latest);
    run(
        [&](GtkWidget* window) {
            auto stack_widget = find_all(window, [](GtkWidget* w) { return GTK_IS_STACK(w); }).at(0);
            // On the content page the preview is not visible, so no render runs while the pickers
            // are used.
            gtk_stack_set_visible_child_name(GTK_STACK(stack_widget), "content");
            auto panel = KV_PRINTING_GUI_SETTINGS_PANEL(
                find_all(window, [](GtkWidget* w) { return KV_IS_PRINTING_GUI_SETTINGS_PANEL(w); }).at(0));
            // Fresh params are built for each check and freed at once, so every pair reflects the
            // panel's current choice.
            auto report_of = [&] {
                TransformerParamsPtr params(
                    kv_printing_gui_settings_panel_create_transformer_params_for_single_file_printing(panel));
                return std::make_pair(params->report_type, params->report);
            };
            EXPECT_EQ(report_of(), std::make_pair(object.type, object.report));
            auto type_picker = find_all(window, [](GtkWidget* w) { return KV_IS_REPORT_TYPE_PICKER(w); }).at(0);
            // Picking the type alone switches to its report added last; the report picker can then
            // choose the older one.
            g_signal_emit_by_name(type_picker, "picked", loan);
            EXPECT_EQ(report_of(), std::make_pair(loan, latest));
            auto report_picker = find_all(window, [](GtkWidget* w) { return KV_IS_REPORT_PICKER(w); }).at(0);
            g_signal_emit_by_name(report_picker, "picked", loan, older);
            EXPECT_EQ(report_of(), std::make_pair(loan, older));
            click(window, "Close");
        },
        1);
}

TEST_F(PrintWindow, PrintsTheReportOnThePrinterChosen)
{
    kvtest::CupsServer server;
    // Skips rather than fails when no CUPS scheduler can be started for the test.
    if (!server.reason().empty())
        GTEST_SKIP() << "No CUPS scheduler for the test: " << server.reason();
    ASSERT_TRUE(server.add_printer("archive"));
    ASSERT_TRUE(server.add_printer("office"));
    ASSERT_TRUE(server.set_default("office"));
    kvtest::MessageSeam messages;
    std::vector<std::string> offered;
    // The picker starts on the default printer, "office". The menu lists both printers in order,
    // and its first item, "archive", is activated before Print is pressed.
    run([&](GtkWidget* window) {
        GtkWidget* picker = find_all(window, [](GtkWidget* w) { return KV_IS_PRINTER_PICKER(w); }).at(0);
        ASSERT_STREQ(kv_printer_picker_get_current(KV_PRINTER_PICKER(picker))->name, "office");
        // The callback is queued before the toggle is clicked, so it runs on the menu that the
        // click opens.
        kvtest::call_when_menu_shown([&](GtkWidget* menu) {
            GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
            for (GList* l = items; l; l = l->next)
                offered.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
            gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), GTK_WIDGET(items->data), TRUE);
            g_list_free(items);
        });
        GtkWidget* toggle = gtk_bin_get_child(GTK_BIN(picker));
        kvtest::call_in_click(toggle, [&] { gtk_button_clicked(GTK_BUTTON(toggle)); });
        click(window, "Print");
        click(window, "Close");
    });
    EXPECT_EQ(offered, (std::vector<std::string>{"archive", "office"}));
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    expect_the_report(server.wait_for_output("archive", 1));
    // One job, on the queue chosen, on the paper of the printout.
    EXPECT_EQ(server.read_page_log(), "archive 1 iso_a4_210x297mm 3 color -\n");
}

// With no default printer the picker starts empty and shows no label text, yet its toggle stays
// sensitive; the last menu item, "office", is activated and receives the job.
TEST_F(PrintWindow, PrintersWithoutADefaultAreOfferedAndPrintOnTheOneChosen)
{
    kvtest::CupsServer server;
    if (!server.reason().empty())
        GTEST_SKIP() << "No CUPS scheduler for the test: " << server.reason();
    ASSERT_TRUE(server.add_printer("archive"));
    ASSERT_TRUE(server.add_printer("office"));
    kvtest::MessageSeam messages;
    std::vector<std::string> offered;
    std::string shown;
    run([&](GtkWidget* window) {
        GtkWidget* picker = find_all(window, [](GtkWidget* w) { return KV_IS_PRINTER_PICKER(w); }).at(0);
        // No default: nothing is chosen yet, and the picker does not claim
        // that there are no printers.
        EXPECT_EQ(kv_printer_picker_get_current(KV_PRINTER_PICKER(picker)), nullptr);
        for (GtkWidget* label : find_all(picker, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
            shown += gtk_label_get_text(GTK_LABEL(label));
        kvtest::call_when_menu_shown([&](GtkWidget* menu) {
            GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
            for (GList* l = items; l; l = l->next)
                offered.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
            gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), GTK_WIDGET(g_list_last(items)->data), TRUE);
            g_list_free(items);
        });
        GtkWidget* toggle = gtk_bin_get_child(GTK_BIN(picker));
        EXPECT_TRUE(gtk_widget_get_sensitive(toggle));
        kvtest::call_in_click(toggle, [&] { gtk_button_clicked(GTK_BUTTON(toggle)); });
        const KvPrinter* chosen = kv_printer_picker_get_current(KV_PRINTER_PICKER(picker));
        ASSERT_NE(chosen, nullptr);
        EXPECT_STREQ(chosen->name, "office");
        click(window, "Print");
        click(window, "Close");
    });
    EXPECT_EQ(shown, "");
    EXPECT_EQ(offered, (std::vector<std::string>{"archive", "office"}));
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    expect_the_report(server.wait_for_output("office", 1));
}

TEST_F(PrintWindow, ALongObjectIdKeepsTheWindowOnTheScreen)
{
    // A 5000-character ID would widen the window; the test requires that it still lies on the
    // screen with the Print, Create PDF and Close buttons reachable.
    const std::string id(5000, 'W');
    g_free(object.file->id);
    object.file->id = g_strdup(id.c_str());
    kvtest::MessageSeam messages;
    run(
        [&](GtkWidget* window) {
            // No preview: laying out such an ID on a page is not what is tested.
            auto stack_widget = find_all(window, [](GtkWidget* w) { return GTK_IS_STACK(w); }).at(0);
            gtk_stack_set_visible_child_name(GTK_STACK(stack_widget), "content");
            std::vector<GtkWidget*> buttons;
            for (const char* label : {"Print", "Create PDF", "Close"})
                buttons.push_back(button_labelled(window, label));
            EXPECT_TRUE(kvtest::window_lies_on_screen(window, buttons));
            click(window, "Close");
        },
        1);
}

TEST_F(PrintWindow, PrintingWithoutPrinterIsRefused)
{
    const std::string socket = dir.file("no-scheduler.sock");
    // Points CUPS at a socket in the temporary folder where no scheduler listens, so no printer
    // can be chosen and Print is refused with a message.
    cupsSetServer(socket.c_str());
    kvtest::MessageSeam messages;
    run([&](GtkWidget* window) {
        click(window, "Print");
        click(window, "Close");
    });
    // Passing null to cupsSetServer restores the default server, so later tests are not affected.
    cupsSetServer(nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "No printer selected.");
}

}  // namespace
