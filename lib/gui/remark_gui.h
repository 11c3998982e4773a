#pragma once

// The window that edits one remark: its code and short description.

#include "gui/window_stack.h"

struct KvCodeset;
struct KvRemark;
struct KvSettings;

// Edits the remark in place. With a codeset, a code that another of its
// remarks has is refused. `title` is UTF-8. 1 when OK stored new values.
int kv_remark_gui_edit_remark(KvWindowStack* stack, KvSettings* settings, KvRemark* remark,
                              const KvCodeset* codeset, const char* title);
