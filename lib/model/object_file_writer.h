#pragma once

// The object-file writer: the model into a file of the current version,
// saved atomically. The public function of object_file_io.h gives the
// messages; this does the work.

#include "model/object_file.h"

namespace kv::objfile {

// For kv_object_file_io_write.
int write_object_file(const KvObjectFile* object_file, const char* path);

}  // namespace kv::objfile
