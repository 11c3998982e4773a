#pragma once

// Object files on disk and the stored workspace path for the workspace and
// archive tests.

#include "foundation/error.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/workspace.h"
#include "support/test_support.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {

// Writes an object file of that ID (Latin-1) with the inventory IDs and
// returns its bytes.
inline std::string write_object_file(const std::string& path, const char* id,
                                     const std::vector<std::string>& inventory_ids = {})
{
    KvObjectFile* object_file = kv_util_create_object_file(id, nullptr);
    for (const std::string& inventory_id : inventory_ids)
        kv_object_file_add_inventory_id(object_file, inventory_id.c_str());
    EXPECT_EQ(kv_object_file_io_write(object_file, path.c_str()), 1) << kv_error_get();
    kv_object_file_destroy(object_file);
    return read_file(path);
}

inline std::string stored_workspace_path()
{
    char* path = nullptr;
    EXPECT_EQ(kv_workspace_get_saved_folder_path(&path), 1) << kv_error_get();
    return take(path);
}

// Keeps the stored workspace path out of other tests: none at the start of
// the scope, none at its end.
class StoredWorkspacePath {
public:
    StoredWorkspacePath() { kv_workspace_save_folder_path(nullptr); }
    ~StoredWorkspacePath() { kv_workspace_save_folder_path(nullptr); }
    StoredWorkspacePath(const StoredWorkspacePath&) = delete;
    StoredWorkspacePath& operator=(const StoredWorkspacePath&) = delete;
};

// Records the callbacks of a polled list as lines "added ...", "changed
// ..." and "removed ...", each with the entry's description.
template <class Entry>
class ListEvents {
public:
    using Describe = std::string (*)(const Entry*);
    explicit ListEvents(Describe describe) : describe_(describe) {}

    static void added(Entry* entry, gpointer self) { record(self, "added ", entry); }
    static void changed(Entry* entry, gpointer self) { record(self, "changed ", entry); }
    static void removed(Entry* entry, gpointer self) { record(self, "removed ", entry); }

    // The lines of one successful refresh of the owner.
    template <class Owner>
    std::vector<std::string> of_refresh(int (*refresh)(Owner*), Owner* owner)
    {
        take();
        EXPECT_EQ(refresh(owner), 1) << kv_error_get();
        return take();
    }

    // The lines since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> lines = std::move(lines_);
        lines_.clear();
        return lines;
    }

private:
    static void record(gpointer self, const char* what, const Entry* entry)
    {
        auto* events = static_cast<ListEvents*>(self);
        events->lines_.push_back(what + events->describe_(entry));
    }

    Describe describe_;
    std::vector<std::string> lines_;
};

}  // namespace kvtest
