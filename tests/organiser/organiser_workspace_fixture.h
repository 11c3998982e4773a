#pragma once

// The Organiser's program state over a fresh workspace, with its archive
// folder opened, for the check-in and CSV import flows; the message and
// file dialogs answer through the seams.

#include "foundation/error.h"
#include "model/archive.h"
#include "model/workspace.h"
#include "organiser_window_test.h"
#include "support/dialog_seams.h"

#include <string>

namespace kvtest {

class OrganiserWorkspaceTest : public OrganiserTest {
protected:
    void SetUpGtk() override
    {
        OrganiserTest::SetUpGtk();
        archive = kv_archive_open(archive_folder.c_str());
        ASSERT_NE(archive, nullptr) << kv_error_get();
    }
    void TearDownGtk() override
    {
        kv_archive_close(archive);
        kv_error_clear();
        OrganiserTest::TearDownGtk();
    }

    std::string workspace_path(const char* id) { return take(kv_workspace_create_object_file_path(workspace, id)); }
    std::string archive_path(const char* id) { return take(kv_archive_create_object_file_path(archive, id)); }
    std::string file(const char* name) const { return dir.file(name); }

    KvArchive* archive = nullptr;
    MessageSeam messages;
};

}  // namespace kvtest
