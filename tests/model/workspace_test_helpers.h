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

#include <algorithm>
#include <filesystem>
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

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> folder_names(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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

}  // namespace kvtest
