#pragma once

// Memory hints for large pixel buffers. They change how the
// pages are backed, never what the buffers hold.

#include <glib.h>

// Asks for huge pages under a buffer that is about to be written whole: one
// fault per 2 MiB instead of one per page.
void kv_platform_prefer_huge_pages(void* buffer, gsize bytes);
// Gives a scratch buffer's memory back; its pages read as zero again.
void kv_platform_release_memory(void* buffer, gsize bytes);
