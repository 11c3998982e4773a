#pragma once

// Calls from the foundation into the window stack of the GUI layer, which
// fills them in at start-up. A NULL member means there is no window stack to
// ask: no Abort button is shown and Abort is never requested.

struct KvWindowStack;

struct KvGuiHooks {
    // Adds or shows the busy window's Abort button.
    void (*window_stack_show_abort_button)(KvWindowStack* stack);
    // 1 when the busy window's Abort button was clicked.
    int (*window_stack_is_abort_requested)(KvWindowStack* stack);
};

// Copies `hooks`; NULL clears every hook.
void kv_gui_hooks_set(const KvGuiHooks* hooks);
const KvGuiHooks* kv_gui_hooks_get(void);

// The calls themselves, safe with unset hooks.
void kv_gui_hooks_window_stack_show_abort_button(KvWindowStack* stack);
int kv_gui_hooks_window_stack_is_abort_requested(KvWindowStack* stack);
