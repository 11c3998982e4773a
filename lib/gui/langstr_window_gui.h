#pragma once

// The window "Enter multilingual text": a multi-language text editor with a
// field label, an optional note, OK and Cancel.

#include "foundation/langstr.h"
#include "gui/window_stack.h"

struct KvSettings;

// Edits `*langstr` (NULL: none) with the rows of `locked_langstr` locked.
// Returns 1 when OK was accepted: `*langstr` is then freed and replaced by
// the new text (NULL when nothing was entered and the text is optional),
// except in read-only mode, which leaves it alone. Returns 0 for Cancel.
// `title`, `field_label`, `note` and `ok_label` are UTF-8 or NULL.
int kv_langstr_window_run(KvWindowStack* stack, KvSettings* settings, int multi_line, KvLangstr** langstr,
                          const KvLangstr* locked_langstr, int read_only, int optional, const char* title,
                          const char* field_label, const char* note, const char* ok_label);
