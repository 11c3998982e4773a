#pragma once

// The object-file reader: a whole file into the model, or the little a
// folder listing shows. The public functions of object_file_io.h give the
// messages; these do the work.

#include "model/object_file.h"

namespace kv::objfile {

// For kv_object_file_io_read.
KvObjectFile* read_object_file(const char* path);
// For kv_object_file_io_read_summary.
KvObjectFileSummary* read_summary(const char* path);

}  // namespace kv::objfile
