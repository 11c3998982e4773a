/*
 * Keeps process-wide CSS providers in a table indexed by KvGuiStyleProvider. The fixed styles are
 * made from literal CSS by fixed_provider on first use, and the two button padding providers are
 * made together from the theme's padding of a plain button. Each style call attaches its provider
 * to the widget through kv_css_style_widget_with_provider. kv_gui_style_clean_up empties every
 * slot so later calls make them again, and kv_gui_style_peek_provider reads a slot without making
 * it.
 */
#include "gui/gui_style.h"

#include "foundation/guards.h"
#include "gui/css.h"
#include "gui/gui_guards.h"

namespace {

// A namespace-scope array starts zeroed, so every slot begins NULL, which means not made yet.
GtkCssProvider* providers[KV_GUI_STYLE_PROVIDER_COUNT];

constexpr char image_and_label_button_class[] = "kavelstrom-image-and-label-button";
constexpr char image_only_button_class[] = "kavelstrom-image-only-button";

// which indexes the table directly and must be below KV_GUI_STYLE_PROVIDER_COUNT; the css argument
// is used only when the slot is empty.
GtkCssProvider* fixed_provider(KvGuiStyleProvider which, const char* css)
{
    if (!providers[which])
        providers[which] = kv_css_create_provider(css);
    return providers[which];
}

// The button providers copy the theme's padding of a plain text button, read
// from a throwaway one.
void make_button_padding_providers()
{
    kv::HeldWidget dummy = kv::hold_widget(gtk_button_new_with_label("Dummy"));
    GtkStyleContext* context = gtk_widget_get_style_context(dummy.get());
    // Save, set state, read and restore leave the throwaway context as found; the HeldWidget
    // destroys the button when the function returns.
    gtk_style_context_save(context);
    gtk_style_context_set_state(context, GTK_STATE_FLAG_NORMAL);
    GtkBorder padding;
    gtk_style_context_get_padding(context, GTK_STATE_FLAG_NORMAL, &padding);
    gtk_style_context_restore(context);

    // Bottom and left reuse top; with a theme padding of 4 top and 6 right the class gets padding
    // 4px 6px 4px 4px and image spacing 6 - 3 = 3px.
    kv::GStr with_label(g_strdup_printf(
        ".kavelstrom-image-and-label-button { padding: %dpx %dpx %dpx %dpx; "
        "-GtkButton-image-spacing: %dpx; }",
        padding.top, padding.right, padding.top, padding.top, padding.right - 3));
    kv::GStr image_only(g_strdup_printf(".kavelstrom-image-only-button { padding: %dpx; }", padding.top));
    providers[KV_GUI_STYLE_PROVIDER_IMAGE_AND_LABEL_BUTTON_PADDING] = kv_css_create_provider(with_label.get());
    providers[KV_GUI_STYLE_PROVIDER_IMAGE_ONLY_BUTTON_PADDING] = kv_css_create_provider(image_only.get());
}

}  // namespace

void kv_gui_style_hscale(GtkWidget* scale)
{
    kv_css_style_widget_with_provider(
        scale, fixed_provider(KV_GUI_STYLE_PROVIDER_HSCALE,
                              "scale { padding: 0px 8px 0px 5px; } contents { padding: 0px 0px 0px 10px; }"));
}

void kv_gui_style_selected_menu_item(GtkWidget* menu_item)
{
    kv_css_style_widget_with_provider(
        menu_item, fixed_provider(KV_GUI_STYLE_PROVIDER_SELECTED_MENU_ITEM,
                                  "menuitem { background-color: #808080; color: #ffffff; }"));
}

void kv_gui_style_transparent_image(GtkWidget* widget)
{
    kv_css_style_widget_with_provider(
        widget, fixed_provider(KV_GUI_STYLE_PROVIDER_TRANSPARENT_IMAGE, "image { opacity: 0.5; }"));
}

void kv_gui_style_normalize_button_padding(GtkWidget* button)
{
    if (!gtk_button_get_image(GTK_BUTTON(button)))
        return;
    // The two are made together and released together.
    if (!providers[KV_GUI_STYLE_PROVIDER_IMAGE_AND_LABEL_BUTTON_PADDING])
        make_button_padding_providers();
    const char* label = gtk_button_get_label(GTK_BUTTON(button));
    // A NULL or empty label chooses the image-only provider and class.
    bool has_label = label && *label;
    kv_css_style_widget_with_provider(
        button, providers[has_label ? KV_GUI_STYLE_PROVIDER_IMAGE_AND_LABEL_BUTTON_PADDING
                                    : KV_GUI_STYLE_PROVIDER_IMAGE_ONLY_BUTTON_PADDING]);
    gtk_style_context_add_class(gtk_widget_get_style_context(button),
                                has_label ? image_and_label_button_class : image_only_button_class);
}

void kv_gui_style_clean_up(void)
{
    // g_clear_object drops each made provider and sets its slot back to NULL, skipping empty
    // slots.
    for (GtkCssProvider*& provider : providers)
        g_clear_object(&provider);
}

GtkCssProvider* kv_gui_style_peek_provider(KvGuiStyleProvider which)
{
    // Out-of-range values give NULL rather than reading outside the table.
    if (which < 0 || which >= KV_GUI_STYLE_PROVIDER_COUNT)
        return nullptr;
    return providers[which];
}
