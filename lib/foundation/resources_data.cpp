#include "foundation/resources_data.h"

#include <stdint.h>

// The build packs the archive and names it in KV_RESOURCE_ARCHIVE_PATH; the
// assembler copies its bytes into read-only data together with their count.
#ifndef KV_RESOURCE_ARCHIVE_PATH
#error "KV_RESOURCE_ARCHIVE_PATH must name the packed resource archive"
#endif

__asm__(
    ".pushsection .rodata.kv_resources,\"a\",@progbits\n"
    ".balign 16\n"
    ".hidden kv_resources_archive_begin\n"
    "kv_resources_archive_begin:\n"
    ".incbin \"" KV_RESOURCE_ARCHIVE_PATH "\"\n"
    "kv_resources_archive_end:\n"
    ".balign 8\n"
    ".hidden kv_resources_archive_length\n"
    "kv_resources_archive_length:\n"
    ".quad kv_resources_archive_end - kv_resources_archive_begin\n"
    ".popsection\n");

extern "C" {
__attribute__((visibility("hidden"))) extern const unsigned char kv_resources_archive_begin[];
__attribute__((visibility("hidden"))) extern const uint64_t kv_resources_archive_length;
}

const unsigned char* kv_resources_get_archive_data(void)
{
    return kv_resources_archive_begin;
}

size_t kv_resources_get_archive_size(void)
{
    return static_cast<size_t>(kv_resources_archive_length);
}
