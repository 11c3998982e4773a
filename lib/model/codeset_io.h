#pragma once

// The codeset file (".codeset"): ISO-8859-1 XML with a "codeset" root
// holding the name, author and version and one "remark" per code.

#include "model/codeset.h"

struct KvWorkspace;

// A new codeset with its remarks in natural order of their codes, or NULL.
// "Error loading codeset file.", "Invalid codeset file.", "Not a codeset
// file.", "Duplicate remark codes.", "Missing remarks.", "Error parsing
// codeset file."
KvCodeset* kv_codeset_io_read_from_file(const char* path);
// The same for the file of that name (UTF-8) in the folder; a name that is
// not a plain file name reads as a missing file.
KvCodeset* kv_codeset_io_read_from_file_in_folder(const char* file_name, const char* folder);
// The same in the workspace's codesets folder.
KvCodeset* kv_codeset_io_read_from_file_in_workspace(const char* file_name, const KvWorkspace* workspace);
// Writes the file atomically: a failed write leaves an old file at the path
// as it was. "Cannot create file.", "Cannot access file."
int kv_codeset_io_write_to_file(const KvCodeset* codeset, const char* path);
