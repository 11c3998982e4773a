#pragma once

// A workspace and an archive in a temporary folder, opened as the
// Organiser's program state, for the tests that run its windows.

#include "foundation/error.h"
#include "foundation/settings.h"
#include "model/object_file.h"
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
    }
    void TearDownGtk() override
    {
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

    StoredWorkspacePath stored_path;
    TempDir dir;
    std::string workspace_folder;
    std::string archive_folder;
    KvWorkspace* workspace = nullptr;
};

}  // namespace kvtest
