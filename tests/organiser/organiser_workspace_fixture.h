#pragma once

// A GTK test fixture with a window stack, a fresh workspace (no shipped
// components) and an empty archive folder beside it, for the Organiser's
// flows; the message and file dialogs answer through the seams.

#include "foundation/error.h"
#include "model/archive.h"
#include "model/workspace.h"
#include "model/workspace_test_helpers.h"
#include "support/dialog_seams.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <filesystem>
#include <string>

namespace kvtest {

class OrganiserWorkspaceTest : public WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        std::filesystem::create_directory(install_);
        kv_workspace_set_install_folder_path(install_.c_str());
        ASSERT_EQ(kv_workspace_create(dir_.file("ws").c_str()), 1) << kv_error_get();
        workspace = kv_workspace_open();
        ASSERT_NE(workspace, nullptr) << kv_error_get();
        std::filesystem::create_directory(dir_.file("archive"));
        archive = kv_archive_open(dir_.file("archive").c_str());
        ASSERT_NE(archive, nullptr) << kv_error_get();
    }
    void TearDownGtk() override
    {
        kv_archive_close(archive);
        kv_workspace_close(workspace);
        kv_workspace_set_install_folder_path(nullptr);
        kv_error_clear();
        WindowStackTest::TearDownGtk();
    }

    std::string workspace_path(const char* id) { return take(kv_workspace_create_object_file_path(workspace, id)); }
    std::string archive_path(const char* id) { return take(kv_archive_create_object_file_path(archive, id)); }
    std::string file(const char* name) const { return dir_.file(name); }

    KvWorkspace* workspace = nullptr;
    KvArchive* archive = nullptr;
    MessageSeam messages;

private:
    StoredWorkspacePath stored_path_;
    TempDir dir_;
    std::string install_ = dir_.file("install");
};

}  // namespace kvtest
