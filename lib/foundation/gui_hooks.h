#pragma once

// Calls from the lower layers into the GUI layer, which fills them in at
// start-up. A NULL member means the GUI cannot be asked: no Abort button is
// shown and Abort is never requested, no message is shown, and there are no
// shared icons, no widget fonts and no view font.

struct KvWindowStack;
struct KvGfxImage;
typedef struct _GtkWidget GtkWidget;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _cairo_font_face cairo_font_face_t;

struct KvGuiHooks {
    // Adds or shows the busy window's Abort button.
    void (*window_stack_show_abort_button)(KvWindowStack* stack);
    // 1 when the busy window's Abort button was clicked.
    int (*window_stack_is_abort_requested)(KvWindowStack* stack);
    // Shows the UTF-8 text of an information message on the window stack.
    void (*show_message)(KvWindowStack* stack, const char* text);

    // The shared checkbox icon, ticked when `on` is non-zero; borrowed.
    KvGfxImage* (*get_checkbox_icon_image)(int on);
    // The shared text-tab menu icon; borrowed.
    KvGfxImage* (*get_text_tab_menu_icon_image)(void);
    // The widget's font in a text style (plain 0, bold 1, italic 2, large
    // header 3), else "Sans" at `fallback_size` pixels. New; the caller frees
    // it with pango_font_description_free.
    PangoFontDescription* (*get_font_description)(GtkWidget* widget, int style, double fallback_size);
    // The view font for labels drawn on views; borrowed.
    cairo_font_face_t* (*get_view_font_face)(void);
};

// Copies `hooks`; NULL clears every hook.
void kv_gui_hooks_set(const KvGuiHooks* hooks);
const KvGuiHooks* kv_gui_hooks_get(void);

// The calls themselves, safe with unset hooks.
void kv_gui_hooks_window_stack_show_abort_button(KvWindowStack* stack);
int kv_gui_hooks_window_stack_is_abort_requested(KvWindowStack* stack);
// Shows nothing when unset.
void kv_gui_hooks_show_message(KvWindowStack* stack, const char* text);
// NULL when unset.
KvGfxImage* kv_gui_hooks_get_checkbox_icon_image(int on);
KvGfxImage* kv_gui_hooks_get_text_tab_menu_icon_image(void);
PangoFontDescription* kv_gui_hooks_get_font_description(GtkWidget* widget, int style, double fallback_size);
cairo_font_face_t* kv_gui_hooks_get_view_font_face(void);
