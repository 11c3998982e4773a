/*
 * Makes a GtkButton whose image is an empty alignment used only for its size request; draw paints
 * the real image over the button after the parent has drawn. Two size-allocate handlers each
 * adjust the size once, by the rules in icon_button_geometry: the button becomes square when
 * allocated narrower than high, and the placeholder grows when allocated higher than requested.
 * destroy disconnects both handlers and frees what new made.
 */
#include "gui/icon_button.h"

#include "foundation/gfx_image.h"
#include "foundation/resources.h"
#include "gui/gui_style.h"
#include "gui/icon_button_geometry.h"

struct _KvIconButton {
    GtkButton parent_instance;
    int has_label;
    // Owned. NULL when no name was given or loading failed.
    KvGfxImage* image;
    int image_area_width;
    int image_area_height;
    // An own reference taken by new and dropped in destroy.
    GtkWidget* image_placeholder;
    gulong placeholder_size_allocate_handler;
    gulong button_size_allocate_handler;
    // Set by the first allocation, so each handler adjusts only once even though its new size
    // request brings another allocation.
    int placeholder_adjusted;
    int button_adjusted;
};

G_DEFINE_TYPE(KvIconButton, kv_icon_button, GTK_TYPE_BUTTON)

namespace {

void on_button_size_allocate(GtkWidget* widget, GdkRectangle* allocation, gpointer)
{
    auto* button = KV_ICON_BUTTON(widget);
    if (button->button_adjusted)
        return;
    button->button_adjusted = 1;
    KvIconButtonSize request;
    // E.g. an allocation of 20 by 28 makes the request 28 by 28.
    if (kv_icon_button_square_request(allocation->width, allocation->height, &request))
        gtk_widget_set_size_request(widget, request.width, request.height);
}

void on_placeholder_size_allocate(GtkWidget* placeholder, GdkRectangle* allocation, gpointer data)
{
    auto* button = static_cast<KvIconButton*>(data);
    if (button->placeholder_adjusted)
        return;
    button->placeholder_adjusted = 1;
    KvIconButtonSize requested;
    gtk_widget_get_size_request(placeholder, &requested.width, &requested.height);
    KvIconButtonSize request;
    // E.g. requested 20 by 24 and allocated 20 by 30 beside a label: the 6 extra pixels give a
    // request of 23 by 30, or 26 by 30 without a label.
    if (kv_icon_button_placeholder_request(requested, allocation->width, allocation->height, button->has_label,
                                           &request))
        gtk_widget_set_size_request(placeholder, request.width, request.height);
}

}  // namespace

static gboolean kv_icon_button_draw(GtkWidget* widget, cairo_t* cr)
{
    GTK_WIDGET_CLASS(kv_icon_button_parent_class)->draw(widget, cr);
    auto* button = KV_ICON_BUTTON(widget);
    if (!button->image)
        return FALSE;
    // One offset serves both axes and is taken from the height: an allocated height of 30 with a
    // 16-pixel image gives 7.
    int d = kv_icon_button_image_offset(gtk_widget_get_allocated_height(widget), button->image->height);
    bool faded = !gtk_widget_is_sensitive(widget) || (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_BACKDROP);
    // Returning FALSE lets further draw handlers run.
    kv_gfx_image_draw_with_alpha(button->image, cr, d, d, faded ? 0.25 : 1.0);
    return FALSE;
}

static void kv_icon_button_destroy(GtkWidget* widget)
{
    auto* button = KV_ICON_BUTTON(widget);
    g_clear_signal_handler(&button->button_size_allocate_handler, button);
    g_clear_signal_handler(&button->placeholder_size_allocate_handler, button->image_placeholder);
    // The ids and pointers are cleared, so a repeated destroy does nothing more here.
    g_clear_object(&button->image_placeholder);
    kv_gfx_image_destroy(button->image);
    button->image = nullptr;
    GTK_WIDGET_CLASS(kv_icon_button_parent_class)->destroy(widget);
}

static void kv_icon_button_class_init(KvIconButtonClass* klass)
{
    GTK_WIDGET_CLASS(klass)->draw = kv_icon_button_draw;
    GTK_WIDGET_CLASS(klass)->destroy = kv_icon_button_destroy;
}

static void kv_icon_button_init(KvIconButton*) {}

GtkWidget* kv_icon_button_new(const char* label, const char* image_name)
{
    // The instance starts zero-filled: no label flag, no image, no handlers.
    auto* button = KV_ICON_BUTTON(g_object_new(KV_TYPE_ICON_BUTTON, nullptr));
    if (label) {
        gtk_button_set_label(GTK_BUTTON(button), label);
        button->has_label = 1;
    }
    if (image_name)
        button->image = kv_resources_load_image(image_name, KV_FILE_TYPE_PNG, 0);
    if (button->image) {
        // The reserved area stays visible even where GTK would hide button images.
        gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
        KvIconButtonSize area =
            kv_icon_button_image_area(button->image->width, button->image->height, button->has_label);
        button->image_area_width = area.width;
        button->image_area_height = area.height;
        GtkWidget* placeholder = gtk_alignment_new(0.0f, 0.0f, 0.0f, 0.0f);
        gtk_widget_set_size_request(placeholder, area.width, area.height);
        // The sink gives the placeholder a reference of its own, apart from the button's.
        button->image_placeholder = GTK_WIDGET(g_object_ref_sink(placeholder));
        gtk_button_set_image(GTK_BUTTON(button), placeholder);
        button->placeholder_size_allocate_handler = g_signal_connect(
            placeholder, "size-allocate", G_CALLBACK(on_placeholder_size_allocate), button);
    }
    kv_gui_style_normalize_button_padding(GTK_WIDGET(button));
    // Connected for every button, with or without an image, since squaring depends only on the
    // allocation.
    button->button_size_allocate_handler =
        g_signal_connect(button, "size-allocate", G_CALLBACK(on_button_size_allocate), nullptr);
    return GTK_WIDGET(button);
}
