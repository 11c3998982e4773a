/*
 * Keeps one process-wide copy of the GUI layer's hook table and forwards each call through it.
 * When a hook is unset, each wrapper returns a neutral result instead: nothing shown, 0 or NULL.
 */
#include "foundation/gui_hooks.h"

namespace {

// Zero-initialised, so every hook is NULL until kv_gui_hooks_set runs.
KvGuiHooks installed_hooks = {};

}  // namespace

void kv_gui_hooks_set(const KvGuiHooks* hooks)
{
    // Copies the table by value, so the caller's struct need not outlive the call, and later
    // changes to it have no effect.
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
    // An unset hook reads as no Abort request, so long operations keep running.
    if (!installed_hooks.window_stack_is_abort_requested)
        return 0;
    return installed_hooks.window_stack_is_abort_requested(stack);
}

void kv_gui_hooks_show_message(KvWindowStack* stack, const char* text)
{
    if (installed_hooks.show_message)
        installed_hooks.show_message(stack, text);
}

KvGfxImage* kv_gui_hooks_get_checkbox_icon_image(int on)
{
    return installed_hooks.get_checkbox_icon_image ? installed_hooks.get_checkbox_icon_image(on) : nullptr;
}

KvGfxImage* kv_gui_hooks_get_text_tab_menu_icon_image(void)
{
    return installed_hooks.get_text_tab_menu_icon_image ? installed_hooks.get_text_tab_menu_icon_image() : nullptr;
}

PangoFontDescription* kv_gui_hooks_get_font_description(GtkWidget* widget, int style, double fallback_size)
{
    // Without a hook the caller gets NULL, not a Sans fallback, and has to handle that itself.
    if (!installed_hooks.get_font_description)
        return nullptr;
    return installed_hooks.get_font_description(widget, style, fallback_size);
}

cairo_font_face_t* kv_gui_hooks_get_view_font_face(void)
{
    return installed_hooks.get_view_font_face ? installed_hooks.get_view_font_face() : nullptr;
}
