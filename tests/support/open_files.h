#pragma once

// Where the files this process holds open lie, from their links in
// /proc/self/fd; an unnamed file shows as "<folder>/#<inode> (deleted)".

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kvtest {

// The folder of an open file, or the reason in angle brackets.
inline std::string folder_of_open_file(FILE* file)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fileno(file));
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return error ? "<" + error.message() + ">" : target.parent_path().string();
}

// The open files of this process that lie in `folder`.
inline std::vector<std::string> open_files_in(const std::string& folder)
{
    std::vector<std::string> targets;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.starts_with(folder + "/"))
            targets.push_back(target);
    }
    return targets;
}

}  // namespace kvtest
