#pragma once

// A workspace and an archive in a temporary folder, opened as the
// Organiser's program state, for the tests that run its windows.

#include "foundation/error.h"
#include "foundation/settings.h"
#include "gui/legacy_printout_output.h"
#include "foundation/langstr.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/workspace.h"
#include "model/workspace_test_helpers.h"
#include "organiser/organiser_main_window.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class OrganiserTest : public WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        workspace_folder = dir.file("workspace");
        archive_folder = dir.file("archive");
        ASSERT_EQ(mkdir(workspace_folder.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(archive_folder.c_str(), 0700), 0);
        ASSERT_EQ(kv_workspace_save_folder_path(workspace_folder.c_str()), 1) << kv_error_get();
        workspace = kv_workspace_open();
        ASSERT_NE(workspace, nullptr) << kv_error_get();
        kv_settings_set_archive_path(workspace->settings, archive_folder.c_str());
        organiser_set_program_state(stack, workspace);
        // No office suite: the legacy printing engine stays out of the way.
        kv_legacy_printout_openoffice_session_set_exe_path("");
    }
    void TearDownGtk() override
    {
        kv_legacy_printout_openoffice_session_set_exe_path(nullptr);
        organiser_set_program_state(nullptr, nullptr);
        kv_workspace_close(workspace);
        WindowStackTest::TearDownGtk();
    }

    // Calls `act` from the main loop with the topmost window once it is the
    // window of that title (not a busy entry): the way a test acts inside a
    // window the code under test runs.
    void call_when_window_shown(const char* title, std::function<void(GtkWidget*)> act)
    {
        struct Poll {
            OrganiserTest* test;
            std::string title;
            std::function<void(GtkWidget*)> act;
        };
        g_timeout_add(10, [](gpointer data) -> gboolean {
            auto* poll = static_cast<Poll*>(data);
            KvWindowStackNode* node = poll->test->top();
            if (!node || !node->window || node->busy_record || !gtk_widget_get_mapped(GTK_WIDGET(node->window)) ||
                poll->title != gtk_window_get_title(node->window))
                return G_SOURCE_CONTINUE;
            std::unique_ptr<Poll> done(poll);
            done->act(GTK_WIDGET(node->window));
            return G_SOURCE_REMOVE;
        }, new Poll{this, title, std::move(act)});
    }

    // The path of the object file of that (ASCII) ID in the documents folder.
    std::string document(const char* id) const
    {
        return std::string(workspace->documents_folder_path) + "/" + id + ".kavelstrom";
    }
    std::string archived(const char* id) const { return archive_folder + "/" + id + ".kavelstrom"; }

    // Writes the object file of that ID into the documents folder, with one
    // report type named in English and one report; returns its path.
    std::string write_document(const char* id, const char* report_type_name)
    {
        KvObjectFile* file = kv_util_create_object_file(id, nullptr);
        KvLangstr* name = nullptr;
        kv_langstr_set_translation(&name, "en", report_type_name);
        KvReportType* type = kv_report_type_new(name);
        kv_langstr_free(name);
        kv_object_file_add_report_type(file, type);
        kv_report_type_add_report(type, kv_report_new());
        std::string path = document(id);
        EXPECT_EQ(kv_object_file_io_write(file, path.c_str()), 1) << kv_error_get();
        kv_object_file_destroy(file);
        return path;
    }

    StoredWorkspacePath stored_path;
    TempDir dir;
    std::string workspace_folder;
    std::string archive_folder;
    KvWorkspace* workspace = nullptr;
};

// The same with the main window run by the test.
class MainWindowTest : public OrganiserTest {
protected:
    // Runs the main window, calling `act` with it once it shows; the window
    // is closed afterwards.
    void run(const std::function<void(GtkWidget*)>& act)
    {
        bool acted = false;
        call_when_window_shown("Kavelstrom Organiser 3.2.3", [&](GtkWidget* window) {
            act(window);
            acted = true;
            gtk_widget_destroy(window);
        });
        run_main_window();
        EXPECT_TRUE(acted);
        EXPECT_EQ(depth(), 0);
    }

    static std::vector<GtkWidget*> views(GtkWidget* window)
    {
        return find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
    }

    static std::vector<GtkWidget*> buttons_labelled(GtkWidget* window, const char* label)
    {
        return find_all(window, [label](GtkWidget* w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), label) == 0;
        });
    }

    // Waits for the view to list that many rows.
    static bool wait_for_rows(GtkWidget* view, int count)
    {
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
        return wait_until([&] { return gtk_tree_model_iter_n_children(model, nullptr) == count; });
    }

    static void select_all(GtkWidget* view)
    {
        gtk_tree_selection_select_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)));
    }
};

}  // namespace kvtest
