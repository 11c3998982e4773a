#pragma once

// The temporary files of atomic saves. Where the file system allows, a save
// writes to a file without a name, which vanishes with its writer; a name is
// given only when the file is complete. Elsewhere (network shares) the name
// tells the host, process and process start of its writer, so that a later
// save can remove what a killed writer left behind. All names start with the
// prefix that folder listings leave out.

#include <string>

namespace kv::atomic_temp {

inline constexpr char prefix[] = ".kvtmp-";

// A new file in `folder`, open for reading and writing, with `mode` for the
// umask to apply to; `named_path` gets its path, or stays empty when the
// file has no name. -1 with errno on failure.
int open(const std::string& folder, int mode, std::string& named_path);
// A file named in `folder` after this process, created exclusively.
int open_named(const std::string& folder, int mode, std::string& path);
// A path in `folder` named after this process that may be taken already.
std::string new_path(const std::string& folder);
// Gives the file without a name open at `fd` the name `path`, which must not
// exist. 0, else the errno.
int give_name(int fd, const char* path);
// Removes the temporary files in `folder` whose writers have ended on this
// host; failures are ignored.
void remove_left_overs(const std::string& folder);
// 1 by default; 0 makes saves use named files, as on file systems without
// files that have no name.
void set_unnamed_files_enabled(bool enabled);

}  // namespace kv::atomic_temp
