#pragma once

// File names made from object IDs.

#include "foundation/formats.h"

// The NTFS-safe form of a Latin-1 object ID followed by the file type's
// extension with its period, as new UTF-8 text: the name the save dialogs
// propose. NULL for a NULL ID.
char* kv_object_file_create_ntfs_safe_file_name(const char* object_id, KvFileType file_type);
