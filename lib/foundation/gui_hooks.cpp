#include "foundation/gui_hooks.h"

namespace {

KvGuiHooks installed_hooks = {};

}  // namespace

void kv_gui_hooks_set(const KvGuiHooks* hooks)
{
    installed_hooks = hooks ? *hooks : KvGuiHooks{};
}

const KvGuiHooks* kv_gui_hooks_get(void)
{
    return &installed_hooks;
}

void kv_gui_hooks_window_stack_show_abort_button(KvWindowStack* stack)
{
    if (installed_hooks.window_stack_show_abort_button)
        installed_hooks.window_stack_show_abort_button(stack);
}

int kv_gui_hooks_window_stack_is_abort_requested(KvWindowStack* stack)
{
    if (!installed_hooks.window_stack_is_abort_requested)
        return 0;
    return installed_hooks.window_stack_is_abort_requested(stack);
}
