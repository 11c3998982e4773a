#pragma once

#include <stddef.h>

// The resource archive linked into every program: the bytes of a zip archive
// (icons, logos, splash image, built-in stylesheet), read-only and valid for
// the life of the process.
const unsigned char* kv_resources_get_archive_data(void);
size_t kv_resources_get_archive_size(void);
