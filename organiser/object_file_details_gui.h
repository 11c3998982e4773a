#pragma once

// The "Object file details" window: the object ID (or both IDs when the
// file name and the contents disagree), the latest report and the
// inventory IDs. No buttons; it runs until it is closed.

#include <glib.h>

struct KvObjectFileSummary;
struct KvSettings;
struct KvWindowStack;

// One label pair of the window: the left text and the right text (UTF-8).
struct ObjectFileDetailsLine {
    char* label;
    char* value;
};
// The window's lines in order; a new array of new lines, freed with
// g_ptr_array_unref. `id` is the Latin-1 ID from the file name; the
// settings give the report's language.
GPtrArray* object_file_details_lines(const KvSettings* settings, const char* id,
                                     const KvObjectFileSummary* summary);

void run_object_file_details_window(KvWindowStack* stack, const KvSettings* settings, const char* id,
                                    const KvObjectFileSummary* summary);
