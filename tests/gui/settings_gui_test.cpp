/*
 * Tests the settings window and its individual pages on a window stack fixture over a temporary
 * workspace folder. Each test drives a modal run function through run_with. That helper queues an
 * idle callback to act on the top window, clicking buttons found by their label, and then checks
 * that the stack depth is back where it started. Run functions return a bitmask of KV_SETTINGS_*
 * change flags. Tests compare that mask, the in-memory settings and settings.xml reloaded from
 * disk, also when another settings object writes the same file, when reading or saving fails, and
 * when a section mask picks what shows.
 */
#include "gui/settings_gui.h"

#include "foundation/languages.h"
#include "foundation/langstr_test_helpers.h"
#include "foundation/printout_paper.h"
#include "foundation/settings.h"
#include "gui/gui.h"
#include "gui/printing_settings_panel.h"
#include "gui/printout_paper_picker.h"
#include "model/workspace.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::button_labelled;
using kvtest::find_all;
using kvtest::preferred_languages_of;

class SettingsGuiTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // A layouts subfolder is created for the workspace, and mkdir must return 0, so the folder
        // must not exist yet.
        ASSERT_EQ(mkdir(dir.file("layouts").c_str(), 0700), 0);
        // The settings object reads and writes settings.xml inside the temporary folder.
        settings.reset(kv_settings_new(dir.path().c_str()));
        // The g_strdup copies are freed in TearDownGtk.
        workspace.folder_path = g_strdup(dir.path().c_str());
        workspace.layouts_folder_path = g_strdup(dir.file("layouts").c_str());
        workspace.settings = settings.get();
    }
    void TearDownGtk() override
    {
        g_free(workspace.folder_path);
        g_free(workspace.layouts_folder_path);
        // The base teardown runs after the workspace strings are released.
        WindowStackTest::TearDownGtk();
    }

    // The topmost window of the stack.
    GtkWidget* top_window()
    {
        // EXPECT_NE records a failure but still returns nullptr, so callers get no window rather
        // than an abort.
        EXPECT_NE(top(), nullptr);
        return top() ? GTK_WIDGET(top()->window) : nullptr;
    }

    // Calls `act` with the window once `run` has put it on the stack; `act`
    // must close it. Returns what `run` returns.
    int run_with(const std::function<int()>& run, const std::function<void(GtkWidget*)>& act)
    {
        bool acted = false;
        int depth_before = depth();
        // act is queued to run once the main loop is idle, which happens inside run's own loop,
        // because run only returns after its window closes.
        kvtest::call_when_idle([&] {
            act(top_window());
            acted = true;
        });
        int result = run();
        // acted proves the callback ran; the depth check proves every window pushed during run was
        // popped again.
        EXPECT_TRUE(acted);
        EXPECT_EQ(depth(), depth_before);
        return result;
    }

    static void click(GtkWidget* window, const char* label)
    {
        gtk_button_clicked(GTK_BUTTON(button_labelled(window, label)));
    }
    static void toggle(GtkWidget* window, const char* label)
    {
        GtkToggleButton* button = GTK_TOGGLE_BUTTON(button_labelled(window, label));
        // Flips the current state, so two calls restore it.
        gtk_toggle_button_set_active(button, !gtk_toggle_button_get_active(button));
    }

    static bool active(GtkWidget* window, const char* label)
    {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button_labelled(window, label)));
    }

    static GtkWidget* paper_picker_of(GtkWidget* window)
    {
        // Exactly one paper picker is expected in the window; nullptr is returned when there is
        // none.
        auto pickers = find_all(window, [](GtkWidget* w) { return KV_IS_PRINTOUT_PAPER_PICKER(w); });
        EXPECT_EQ(pickers.size(), 1u);
        return pickers.empty() ? nullptr : pickers[0];
    }

    // The control in the grid row of the label.
    static GtkWidget* control_beside(GtkWidget* window, const char* label)
    {
        // The label must be a direct child of a GtkGrid and match exactly one widget.
        auto labels = find_all(window, [&](GtkWidget* w) {
            return GTK_IS_LABEL(w) && g_strcmp0(gtk_label_get_label(GTK_LABEL(w)), label) == 0 &&
                   GTK_IS_GRID(gtk_widget_get_parent(w));
        });
        EXPECT_EQ(labels.size(), 1u);
        if (labels.size() != 1)
            return nullptr;
        GtkWidget* grid = gtk_widget_get_parent(labels[0]);
        int row = 0;
        // The label's top-attach is its row; the control is whatever sits in column 1 of that row,
        // for example the switch beside "Page numbers:".
        gtk_container_child_get(GTK_CONTAINER(grid), labels[0], "top-attach", &row, nullptr);
        return gtk_grid_get_child_at(GTK_GRID(grid), 1, row);
    }

    static std::vector<std::string> frame_titles(GtkWidget* window)
    {
        std::vector<std::string> titles;
        for (GtkWidget* frame : find_all(window, [](GtkWidget* w) { return GTK_IS_FRAME(w); }))
            titles.emplace_back(gtk_frame_get_label(GTK_FRAME(frame)) ? gtk_frame_get_label(GTK_FRAME(frame)) : "");
        return titles;
    }

    static GtkWidget* entry_of(GtkWidget* window)
    {
        auto entries = find_all(window, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? nullptr : entries[0];
    }

    // The settings of the groups in the mask as settings.xml holds them.
    kv::SettingsPtr reload(int mask)
    {
        // A fresh object reads settings.xml from disk, so it reflects what was saved rather than
        // what is in memory.
        kv::SettingsPtr loaded(kv_settings_new(dir.path().c_str()));
        EXPECT_EQ(kv_settings_load(loaded.get(), mask), 1);
        return loaded;
    }

    std::string settings_file() const { return dir.file("settings.xml"); }

    kvtest::TempDir dir;
    kv::SettingsPtr settings;
    // Value-initialised, so the workspace fields not set in SetUpGtk are zero or null.
    KvWorkspace workspace{};
};

TEST_F(SettingsGuiTest, ShowsTheSectionsOfTheMaskInTheirOrder)
{
    struct Case {
        int mask;
        std::vector<std::string> frames;
        std::vector<std::string> buttons;
    };
    // The two masks share no bit and together make 0xFF; the frames list shows the order in which
    // the sections appear.
    const Case cases[] = {
        {0x7A,
         {"Printing", "Object file defaults", "Editing", "User interface", "Languages"},
         {"Default printout settings", "Object file defaults", "Editing settings", "User interface settings",
          "Preferred languages"}},
        {0x85, {"Archive", "Integrations", "Workspace location"}, {"Archive folder", "Integration settings"}},
    };
    for (const Case& c : cases) {
        // Closing the window without opening any page returns 0.
        int result = run_with([&] { return kv_settings_gui_run(stack, &workspace, c.mask); },
                              [&](GtkWidget* window) {
                                  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Settings");
                                  EXPECT_EQ(frame_titles(window), c.frames);
                                  std::vector<std::string> buttons;
                                  // Button labels are collected in widget-tree order; each
                                  // labelled button opens one page.
                                  for (GtkWidget* b : find_all(window, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }))
                                      buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(b)));
                                  EXPECT_EQ(buttons, c.buttons);
                                  gtk_window_close(GTK_WINDOW(window));
                              });
        EXPECT_EQ(result, 0) << c.mask;
    }
}

TEST_F(SettingsGuiTest, WorkspaceLocationShowsTheFolderPath)
{
    run_with([&] { return kv_settings_gui_run(stack, &workspace, KV_SETTINGS_GUI_SECTION_WORKSPACE_LOCATION); },
             [&](GtkWidget* window) {
                 auto path_labels = find_all(window, [&](GtkWidget* w) {
                     // std::string == const char* compares text, so the label must show the folder
                     // path exactly.
                     return GTK_IS_LABEL(w) && gtk_label_get_label(GTK_LABEL(w)) == dir.path();
                 });
                 EXPECT_EQ(path_labels.size(), 1u);
                 // The workspace location section shows its path but offers no button.
                 EXPECT_TRUE(find_all(window, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }).empty());
                 gtk_window_close(GTK_WINDOW(window));
             });
}

TEST_F(SettingsGuiTest, ALongWorkspacePathKeepsTheWindowOnTheScreen)
{
    // A 4000-character folder name beneath the temporary folder.
    const std::string path = dir.path() + "/" + std::string(4000, 'd');
    g_free(workspace.folder_path);
    workspace.folder_path = g_strdup(path.c_str());
    run_with([&] { return kv_settings_gui_run(stack, &workspace, 0xEF); },
             [&](GtkWidget* window) {
                 auto path_labels = find_all(window, [&](GtkWidget* w) {
                     return GTK_IS_LABEL(w) && gtk_label_get_label(GTK_LABEL(w)) == path;
                 });
                 EXPECT_EQ(path_labels.size(), 1u);
                 // window_lies_on_screen is given the window's buttons, so the check covers more
                 // than the window frame alone.
                 EXPECT_TRUE(kvtest::window_lies_on_screen(
                     window, find_all(window, [](GtkWidget* w) { return GTK_IS_BUTTON(w); })));
                 gtk_window_close(GTK_WINDOW(window));
             });
}

TEST_F(SettingsGuiTest, TogglingOnlyRememberToolChoiceReportsItAndSavesBothEditingValues)
{
    // The file already holds a left-handed value, which saving the editing group must keep.
    kvtest::write_file(settings_file(),
                       "<?xml version=\"1.0\"?>\n<settings><left-handed active=\"true\"/></settings>\n");

    int result = run_with([&] { return kv_settings_gui_run(stack, &workspace, 0x7A); },
                          [&](GtkWidget* window) {
                              // This callback is queued before the click so that it runs inside
                              // the Editing settings page's own loop; click blocks until that page
                              // closes.
                              kvtest::call_when_idle([&] {
                                  GtkWidget* page = top_window();
                                  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(page)), "Editing settings");
                                  EXPECT_EQ(frame_titles(page), std::vector<std::string>{"Drawing tools"});
                                  toggle(page, "Remember the tool choice between drawing sessions");
                                  click(page, "OK");
                              });
                              click(window, "Editing settings");
                              // Once the page closes, the settings window is on top again.
                              EXPECT_EQ(top_window(), window);
                              gtk_window_close(GTK_WINDOW(window));
                          });
    // Only remember_tool_choice changed, so that bit alone comes back.
    EXPECT_EQ(result, KV_SETTINGS_REMEMBER_TOOL_CHOICE);
    EXPECT_EQ(settings->remember_tool_choice, 1);
    const std::string text = kvtest::read_file(settings_file());
    // The editing save writes both of its values, including automatically-place-id as false.
    EXPECT_NE(text.find("<automatically-place-id active=\"false\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<remember-tool-choice active=\"true\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<left-handed active=\"true\"/>"), std::string::npos) << text;
}

TEST_F(SettingsGuiTest, APageShowsAndReportsWhatAnotherProgramSavedInItsGroups)
{
    // This program holds the defaults; another one then saves other values.
    kv::SettingsPtr other(kv_settings_new(dir.path().c_str()));
    kv_settings_set_automatically_place_id(other.get(), 1);
    kv_settings_set_left_handed(other.get(), 1);
    // The other settings object writes every group to the shared file.
    ASSERT_EQ(kv_settings_save(other.get(), KV_SETTINGS_ALL), 1);

    const char* place_id = "Automatically place mark ID when a new mark is drawn";
    int result = run_with([&] { return kv_settings_gui_editing_run(stack, settings.get()); },
                          [&](GtkWidget* window) {
                              // The editing page reads its group on opening, so it shows the value
                              // the other settings object saved, not the 0 held in memory.
                              EXPECT_TRUE(active(window, place_id));
                              toggle(window, "Remember the tool choice between drawing sessions");
                              click(window, "OK");
                          });
    // Both bits are set: place_id changed by reading the file and remember_tool_choice by the
    // toggle.
    EXPECT_EQ(result, KV_SETTINGS_AUTOMATICALLY_PLACE_ID | KV_SETTINGS_REMEMBER_TOOL_CHOICE);
    EXPECT_EQ(settings->automatically_place_id, 1);
    EXPECT_EQ(settings->remember_tool_choice, 1);
    // The other groups are read when their pages open.
    EXPECT_EQ(settings->left_handed, 0);
    auto saved = reload(KV_SETTINGS_ALL);
    EXPECT_EQ(saved->automatically_place_id, 1);
    EXPECT_EQ(saved->remember_tool_choice, 1);
    EXPECT_EQ(saved->left_handed, 1);

    // Cancelled, the page still reports what it read.
    result = run_with([&] { return kv_settings_gui_user_interface_run(stack, settings.get()); },
                      [&](GtkWidget* window) {
                          EXPECT_TRUE(active(window, "Enable left-handed user interface"));
                          click(window, "Cancel");
                      });
    EXPECT_EQ(result, KV_SETTINGS_LEFT_HANDED);
    EXPECT_EQ(settings->left_handed, 1);
}

TEST_F(SettingsGuiTest, TwoProgramsKeepEachOthersDefaultPrintoutSettings)
{
    // A second program on the same workspace, started before the first
    // one's save.
    kv::SettingsPtr second(kv_settings_new(dir.path().c_str()));
    // The second object loads the file before the first one saves; the asserts pin the defaults,
    // so the later checks cannot pass by chance.
    ASSERT_EQ(kv_settings_load(second.get(), KV_SETTINGS_ALL), 1);
    KvWorkspace second_workspace = workspace;
    second_workspace.settings = second.get();
    const int letter = kv_printout_paper_get_for_name("Letter");
    ASSERT_NE(second->printout_paper, letter);
    ASSERT_EQ(second->printout_show_page_numbers, 1);

    run_with([&] { return kv_settings_gui_default_printout_settings_run(stack, &workspace); },
             [&](GtkWidget* window) {
                 GtkWidget* paper = paper_picker_of(window);
                 kv_printout_paper_picker_set_current(KV_PRINTOUT_PAPER_PICKER(paper), letter);
                 // The picked signal is emitted by hand after set_current, standing in for a
                 // user's choice from the menu.
                 g_signal_emit_by_name(paper, "picked", letter);
                 click(window, "OK");
             });
    run_with([&] { return kv_settings_gui_default_printout_settings_run(stack, &second_workspace); },
             [&](GtkWidget* window) {
                 // The second program's page opens after the first program's save, so it shows
                 // Letter.
                 EXPECT_EQ(kv_printout_paper_picker_get_current(KV_PRINTOUT_PAPER_PICKER(paper_picker_of(window))),
                           letter);
                 GtkSwitch* page_numbers = GTK_SWITCH(control_beside(window, "Page numbers:"));
                 EXPECT_TRUE(gtk_switch_get_active(page_numbers));
                 gtk_switch_set_active(page_numbers, FALSE);
                 // Meanwhile the first program saves landscape.
                 settings->printout_orientation = 1;
                 EXPECT_EQ(kv_settings_save(settings.get(), KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS), 1);
                 click(window, "OK");
             });
    auto saved = reload(KV_SETTINGS_ALL);
    // After OK, both the file and the second program's memory hold Letter from the first page,
    // landscape from the direct save, and page numbers off from the second page.
    for (const KvSettings* s : {saved.get(), second.get()}) {
        EXPECT_EQ(s->printout_paper, letter);
        EXPECT_EQ(s->printout_orientation, 1);
        EXPECT_EQ(s->printout_show_page_numbers, 0);
    }
}

TEST_F(SettingsGuiTest, AFailedReadWarnsAndKeepsTheProgramsValues)
{
    settings = kvtest::settings_with({"fi", "it"});
    g_free(settings->settings_file_path);
    // The settings file path is pointed at this test's temporary folder.
    settings->settings_file_path = g_strdup(settings_file().c_str());
    // Read alone, the list would be left with "sv".
    kvtest::write_file(settings_file(), "<settings><preferred-languages><language tag=\"sv\"/>"
                                        "<language tag=\"fr-\xc3\xa7\"/></preferred-languages></settings>");
    // The seam captures the messages that would be shown to the user, so their kind and text can
    // be checked.
    kvtest::MessageSeam messages;
    int result = run_with([&] { return kv_settings_gui_languages_run(stack, settings.get()); },
                          [&](GtkWidget* window) {
                              auto trees = find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
                              EXPECT_EQ(trees.size(), 1u);
                              int rows = trees.empty() ? -1
                                                       : gtk_tree_model_iter_n_children(
                                                             gtk_tree_view_get_model(GTK_TREE_VIEW(trees[0])), nullptr);
                              // The two rows are the program's own "fi" and "it", kept after the
                              // read failed.
                              EXPECT_EQ(rows, 2);
                              click(window, "Cancel");
                          });
    // Cancel after a failed read reports nothing changed.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(preferred_languages_of(settings.get()), (std::vector<std::string>{"fi", "it"}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_WARNING);
    EXPECT_EQ(messages.messages[0].text, "Something went wrong when reading your personal settings.");
}

TEST_F(SettingsGuiTest, PagesOrTheirChangeBitsTogether)
{
    // With 0xFF every section shows. Three pages open in turn, each with its own idle callback
    // queued before its button is clicked.
    int result = run_with([&] { return kv_settings_gui_run(stack, &workspace, 0xFF); },
                          [&](GtkWidget* window) {
                              kvtest::call_when_idle([&] {
                                  toggle(top_window(), "Enable left-handed user interface");
                                  click(top_window(), "OK");
                              });
                              click(window, "User interface settings");
                              kvtest::call_when_idle([&] {
                                  toggle(top_window(), "#1, #2, #3... #10, #11...");
                                  click(top_window(), "OK");
                              });
                              click(window, "Object file defaults");
                              kvtest::call_when_idle([&] { click(top_window(), "Cancel"); });
                              click(window, "Preferred languages");
                              gtk_window_close(GTK_WINDOW(window));
                          });
    // The two pages closed with OK contribute their bits; the cancelled languages page adds none.
    EXPECT_EQ(result, KV_SETTINGS_LEFT_HANDED | KV_SETTINGS_DEFAULT_MARK_ID_STYLE);
    auto saved = reload(KV_SETTINGS_ALL);
    EXPECT_EQ(saved->left_handed, 1);
    EXPECT_EQ(saved->default_mark_id_style, 2);
}

TEST_F(SettingsGuiTest, PreferredLanguagesReportOnOkEvenWithoutChange)
{
    // The languages are set in memory only; the file path points into the temporary folder.
    settings = kvtest::settings_with({"fi", "it"});
    g_free(settings->settings_file_path);
    settings->settings_file_path = g_strdup(settings_file().c_str());
    int result = run_with([&] { return kv_settings_gui_languages_run(stack, settings.get()); },
                          [&](GtkWidget* window) {
                              EXPECT_EQ(frame_titles(window),
                                        std::vector<std::string>{"Languages in order of preference"});
                              click(window, "OK");
                          });
    // OK reports the languages bit even though the list is unchanged, and the list is saved.
    EXPECT_EQ(result, KV_SETTINGS_PREFERRED_LANGUAGES);
    EXPECT_EQ(preferred_languages_of(reload(KV_SETTINGS_PREFERRED_LANGUAGES).get()),
              (std::vector<std::string>{"fi", "it"}));
}

TEST_F(SettingsGuiTest, PreferredLanguagesAddTwiceMoveAndRemove)
{
    settings = kvtest::settings_with({"fi", "it"});
    g_free(settings->settings_file_path);
    settings->settings_file_path = g_strdup(settings_file().c_str());
    int result = run_with(
        [&] { return kv_settings_gui_languages_run(stack, settings.get()); },
        [&](GtkWidget* window) {
            GtkWidget* add = button_labelled(window, "Add");
            // Add stays insensitive until a language is chosen in the combo box.
            EXPECT_FALSE(gtk_widget_get_sensitive(add));
            auto combos = find_all(window, [](GtkWidget* w) { return GTK_IS_COMBO_BOX_TEXT(w); });
            ASSERT_EQ(combos.size(), 1u);
            GtkComboBox* combo = GTK_COMBO_BOX(combos[0]);
            GtkTreeModel* languages = gtk_combo_box_get_model(combo);
            // The combo box lists every supported language.
            EXPECT_EQ(gtk_tree_model_iter_n_children(languages, nullptr), kv_supported_languages_get_count());
            int swedish = kv_supported_languages_get_index_for_tag("sv");
            gtk_combo_box_set_active(combo, swedish);
            EXPECT_EQ(kvtest::take(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo))), "Swedish [sv]");
            EXPECT_TRUE(gtk_widget_get_sensitive(add));
            click(window, "Add");
            // Two Adds give fi, it, sv, sv, with the last row selected.
            click(window, "Add");
            // The new row is selected: move it to the top, remove the
            // first Finnish row.
            click(window, "Move up");
            click(window, "Move up");
            // Three moves take that row from index 3 to 0: fi, it, sv, sv, then fi, sv, it, sv,
            // then sv, fi, it, sv.
            click(window, "Move up");
            auto trees = find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
            ASSERT_EQ(trees.size(), 1u);
            GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(trees[0]));
            GtkTreePath* second = gtk_tree_path_new_from_indices(1, -1);
            gtk_tree_selection_select_path(selection, second);
            gtk_tree_path_free(second);
            // Removing index 1, the Finnish row, leaves sv, it, sv.
            click(window, "Remove");
            click(window, "OK");
        });
    EXPECT_EQ(result, KV_SETTINGS_PREFERRED_LANGUAGES);
    const std::vector<std::string> expected = {"sv", "it", "sv"};
    EXPECT_EQ(preferred_languages_of(settings.get()), expected);
    EXPECT_EQ(preferred_languages_of(reload(KV_SETTINGS_PREFERRED_LANGUAGES).get()), expected);
}

TEST_F(SettingsGuiTest, ArchiveFolderTrimsBrowsesAndSavesItsGroup)
{
    // The archive path is set in memory only, so the file has none yet.
    kv_settings_set_archive_path(settings.get(), "/srv/archive");
    // The file dialog seam records each dialog asked for and answers it as told: cancel() or
    // answer().
    kvtest::FileDialogSeam files;
    // Unchanged but for blanks: saved, not reported.
    int result = run_with([&] { return kv_settings_gui_archive_run(stack, settings.get()); },
                          [&](GtkWidget* window) {
                              EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Archive folder");
                              GtkWidget* entry = entry_of(window);
                              EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), entry);
                              EXPECT_EQ(gtk_entry_get_width_chars(GTK_ENTRY(entry)), 70);
                              EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "/srv/archive");
                              gtk_entry_set_text(GTK_ENTRY(entry), "  /srv/archive ");
                              // A cancelled browse leaves the padded entry text as typed.
                              files.cancel();
                              click(window, "Browse...");
                              EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "  /srv/archive ");
                              click(window, "OK");
                          });
    // Trimmed, the text equals the old path, so nothing is reported; the group is still written to
    // the file.
    EXPECT_EQ(result, 0);
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].kind, KV_FILE_DIALOG_KIND_FOLDER);
    EXPECT_EQ(files.dialogs[0].title, "Select the archive folder");
    EXPECT_STREQ(reload(KV_SETTINGS_ARCHIVE)->archive_path, "/srv/archive");

    result = run_with([&] { return kv_settings_gui_archive_run(stack, settings.get()); },
                      [&](GtkWidget* window) {
                          // The chosen folder, which contains a space, replaces the entry text, so
                          // OK reports the archive bit.
                          files.answer("/mnt/new archive");
                          click(window, "Browse...");
                          click(window, "OK");
                      });
    EXPECT_EQ(result, KV_SETTINGS_ARCHIVE);
    EXPECT_STREQ(settings->archive_path, "/mnt/new archive");
    EXPECT_STREQ(reload(KV_SETTINGS_ARCHIVE)->archive_path, "/mnt/new archive");
}

TEST_F(SettingsGuiTest, ExportFolderIsReportedWhenChanged)
{
    kvtest::FileDialogSeam files;
    int result = run_with([&] { return kv_settings_gui_integrations_run(stack, settings.get()); },
                          [&](GtkWidget* window) {
                              EXPECT_EQ(frame_titles(window), std::vector<std::string>{"Export"});
                              files.answer("/srv/export");
                              click(window, "Browse...");
                              click(window, "OK");
                          });
    // An export folder chosen through Browse is both reported and saved.
    EXPECT_EQ(result, KV_SETTINGS_EXPORT);
    EXPECT_EQ(files.dialogs.at(0).title, "Select the export folder");
    EXPECT_STREQ(reload(KV_SETTINGS_EXPORT)->export_folder_path, "/srv/export");
}

TEST_F(SettingsGuiTest, ClosingAPageStoresAndReportsNothing)
{
    int result = run_with([&] { return kv_settings_gui_editing_run(stack, settings.get()); },
                          [&](GtkWidget* window) {
                              // Toggling and then closing the window does not store the value.
                              toggle(window, "Automatically place mark ID when a new mark is drawn");
                              gtk_window_close(GTK_WINDOW(window));
                          });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(settings->automatically_place_id, 0);
    // Nothing was saved, so settings.xml is never created.
    EXPECT_FALSE(g_file_test(settings_file().c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(SettingsGuiTest, DefaultPrintoutSettingsAreSavedButNotReported)
{
    // The values are set in memory only; OK on this page saves the group but returns 0.
    settings->printout_show_page_numbers = 0;
    settings->printout_orientation = 0;
    int result = run_with([&] { return kv_settings_gui_default_printout_settings_run(stack, &workspace); },
                          [&](GtkWidget* window) {
                              EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Default printout settings");
                              EXPECT_EQ(find_all(window, [](GtkWidget* w) {
                                            return KV_IS_PRINTING_GUI_SETTINGS_PANEL(w);
                                        }).size(),
                                        1u);
                              click(window, "OK");
                          });
    EXPECT_EQ(result, 0);
    auto saved = reload(KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS);
    // No layout was chosen, so none is stored.
    EXPECT_EQ(saved->printout_layout_file_name, nullptr);
    EXPECT_EQ(saved->printout_show_page_numbers, 0);
    EXPECT_NE(kvtest::read_file(settings_file()).find("<default-printout-settings>"), std::string::npos);
}

TEST_F(SettingsGuiTest, DefaultPrintoutSettingsKeepALayoutThePageCannotShow)
{
    // Saved where that layout exists; here the page shows the built-in one.
    kvtest::write_file(settings_file(), "<settings><default-printout-settings><layout filename=\"Elsewhere.layout\"/>"
                                        "</default-printout-settings></settings>");
    run_with([&] { return kv_settings_gui_default_printout_settings_run(stack, &workspace); },
             [&](GtkWidget* window) {
                 // Page numbers are switched off so that OK has a change to save alongside the
                 // stored layout name.
                 gtk_switch_set_active(GTK_SWITCH(control_beside(window, "Page numbers:")), FALSE);
                 click(window, "OK");
             });
    auto saved = reload(KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS);
    // The layout name read from the file survives the save, both on disk and in memory.
    EXPECT_STREQ(saved->printout_layout_file_name, "Elsewhere.layout");
    EXPECT_EQ(saved->printout_show_page_numbers, 0);
    EXPECT_STREQ(settings->printout_layout_file_name, "Elsewhere.layout");
}

TEST_F(SettingsGuiTest, AFailingSaveWarnsAndKeepsTheWindowWithItsValues)
{
    // The settings file's folder is a file: no one can write there.
    kvtest::write_file(dir.file("blocker"), "");
    g_free(settings->settings_file_path);
    // The path runs through a regular file, so creating settings.xml fails.
    settings->settings_file_path = g_strdup(dir.file("blocker/settings.xml").c_str());
    kvtest::MessageSeam messages;
    const char* remember = "Remember the tool choice between drawing sessions";
    int result = run_with([&] { return kv_settings_gui_editing_run(stack, settings.get()); },
                          [&](GtkWidget* window) {
                              toggle(window, remember);
                              click(window, "OK");
                              // One warning appears, the page stays on top, and the toggle keeps
                              // its new state.
                              ASSERT_EQ(messages.messages.size(), 1u);
                              EXPECT_EQ(top_window(), window);
                              EXPECT_TRUE(gtk_toggle_button_get_active(
                                  GTK_TOGGLE_BUTTON(button_labelled(window, remember))));
                              // Once more: nothing new to store, the save fails again.
                              click(window, "OK");
                              // A second OK tries the save again and warns a second time.
                              EXPECT_EQ(messages.messages.size(), 2u);
                              // Cancel closes the page so that run_with can return.
                              click(window, "Cancel");
                          });
    ASSERT_GE(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_WARNING);
    // The warning starts with the heading and a blank line, followed by further detail.
    EXPECT_EQ(messages.messages[0].text.rfind("Could not save the settings.\n\n", 0), 0u) << messages.messages[0].text;
    EXPECT_GT(messages.messages[0].text.size(), strlen("Could not save the settings.\n\n"));
    // Memory holds the new value, so the caller still learns of it.
    EXPECT_EQ(result, KV_SETTINGS_REMEMBER_TOOL_CHOICE);
    EXPECT_EQ(settings->remember_tool_choice, 1);
}

}  // namespace
