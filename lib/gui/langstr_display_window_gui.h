#pragma once

// The window "Display multilingual text": every translation of a langstr,
// read-only, with an optional note below.

#include "foundation/langstr.h"
#include "gui/window_stack.h"

// Runs the window on the stack until the user closes it; `note` (UTF-8) may
// be NULL.
void kv_langstr_display_window_run(KvWindowStack* stack, const KvLangstr* langstr, const char* note);
