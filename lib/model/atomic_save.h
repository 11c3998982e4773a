#pragma once

// The document writers' atomic save: the file is written beside its target
// and put in its place only when everything succeeded, so a failed save
// leaves an old file as it was and nothing beside it.

#include <stdio.h>

#include <functional>

namespace kv::model {

// `write` fills the open temporary file and returns false after setting the
// error chain. 1 on success, else 0: "Cannot create file." in front of the
// opening error, "Cannot access file." in front of the failure to put the
// file in place, or the error `write` left.
int save_atomically(const char* path, const std::function<bool(FILE*)>& write);
// The same for writers that print the file themselves: the file is flushed
// after `write`, so that a failed write ("File I/O error when writing to
// file.") is told apart from a failure to put the file in place.
int save_printed_file_atomically(const char* path, const std::function<bool(FILE*)>& write);

}  // namespace kv::model
