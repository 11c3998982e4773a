/*
 * Paints the preview images as a horizontal strip of pages on a grey ground and acts as a
 * GtkScrollable. A scrolled window hands it two adjustments through the overridden properties;
 * set_adjustment keeps them referenced, and update_adjustments recomputes them from the allocation
 * and the page sizes when the size, the images or an adjustment change. Drawing and the adjustment
 * maths both go through page_sizes and preview_geometry, so the strip width the scrollbar uses
 * matches where pages are painted. Only the horizontal value moves pages: its value-changed signal
 * just queues a redraw, and draw reads the value again.
 */
#include "gui/preview_display.h"

#include "foundation/dlist.h"
#include "gui/gui_widget.h"
#include "gui/preview_geometry.h"
#include "printout/printout_preview_image.h"

#include <vector>

// images is the display's own clone, or NULL. Both adjustment slots are filled in init and each
// holds a reference until destroy clears it.
struct _KvPrintingGuiPreviewDisplay {
    GtkWidget parent_instance;
    GtkAdjustment* hadjustment;
    GtkAdjustment* vadjustment;
    // The policies are only stored and handed back by get_property; no sizing code here reads
    // them.
    guint hscroll_policy : 1;
    guint vscroll_policy : 1;
    KvPrintoutPreviewImageList* images;
};

enum {
    PROP_0,
    PROP_HADJUSTMENT,
    PROP_VADJUSTMENT,
    PROP_HSCROLL_POLICY,
    PROP_VSCROLL_POLICY,
};

G_DEFINE_TYPE_WITH_CODE(KvPrintingGuiPreviewDisplay, kv_printing_gui_preview_display, GTK_TYPE_WIDGET,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_SCROLLABLE, nullptr))

namespace {

// One size per image in list order, taken from each surface's width and height. With no images the
// vector is empty, and every caller then works on a zero-page strip.
std::vector<KvPreviewPageSize> page_sizes(const KvPrintingGuiPreviewDisplay* display)
{
    std::vector<KvPreviewPageSize> sizes;
    if (!display->images)
        return sizes;
    KV_DLIST_FOR(image, display->images->images_head)
        sizes.push_back({cairo_image_surface_get_width(image->surface), cairo_image_surface_get_height(image->surface)});
    return sizes;
}

// The horizontal range comes from the strip width at the current height, with the old value
// clamped into range. The vertical adjustment gets page_size equal to upper, so it never scrolls,
// because pages are scaled to fit the height. Example: a 300-pixel-high allocation gives vertical
// 0..300 with a page of 300 and steps of 30 and 270.
void update_adjustments(KvPrintingGuiPreviewDisplay* display)
{
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(display), &allocation);
    std::vector<KvPreviewPageSize> sizes = page_sizes(display);
    KvPreviewAdjustmentValues h;
    kv_printing_gui_preview_compute_hadjustment(kv_printing_gui_preview_measure_strip(sizes, allocation.height),
                                                allocation.width, gtk_adjustment_get_value(display->hadjustment),
                                                &h);
    gtk_adjustment_configure(display->hadjustment, h.value, h.lower, h.upper, h.step_increment, h.page_increment,
                             h.page_size);
    gtk_adjustment_configure(display->vadjustment, 0, 0, allocation.height, allocation.height * 0.1,
                             allocation.height * 0.9, allocation.height);
}

// Connected only to the horizontal adjustment. Draw reads its value, so a redraw is all that a
// scroll needs.
void on_hvalue_changed(GtkAdjustment*, gpointer data)
{
    gtk_widget_queue_draw(GTK_WIDGET(data));
}

// Makes an empty floating adjustment when given NULL, so a slot is never left empty. Passing the
// one already held does nothing, but NULL always replaces. The old one is disconnected and
// unreferenced first; ref_sink then takes over a floating adjustment or adds a reference to an
// owned one. Only the horizontal slot gets the redraw handler, and before realization no update
// runs.
void set_adjustment(KvPrintingGuiPreviewDisplay* display, GtkAdjustment** slot, GtkAdjustment* adjustment)
{
    if (adjustment && adjustment == *slot)
        return;
    if (*slot) {
        g_signal_handlers_disconnect_by_func(*slot, reinterpret_cast<gpointer>(on_hvalue_changed), display);
        g_object_unref(*slot);
    }
    if (!adjustment)
        adjustment = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
    *slot = GTK_ADJUSTMENT(g_object_ref_sink(adjustment));
    if (slot == &display->hadjustment)
        g_signal_connect(adjustment, "value-changed", G_CALLBACK(on_hvalue_changed), display);
    if (gtk_widget_get_realized(GTK_WIDGET(display)))
        update_adjustments(display);
}

}  // namespace

// Both scroll policies are stored and queue a resize.
static void kv_printing_gui_preview_display_set_property(GObject* object, guint id, const GValue* value,
                                                         GParamSpec* pspec)
{
    auto* display = KV_PRINTING_GUI_PREVIEW_DISPLAY(object);
    switch (id) {
    case PROP_HADJUSTMENT:
        set_adjustment(display, &display->hadjustment, GTK_ADJUSTMENT(g_value_get_object(value)));
        break;
    case PROP_VADJUSTMENT:
        set_adjustment(display, &display->vadjustment, GTK_ADJUSTMENT(g_value_get_object(value)));
        break;
    case PROP_HSCROLL_POLICY:
        display->hscroll_policy = g_value_get_enum(value);
        gtk_widget_queue_resize(GTK_WIDGET(display));
        break;
    case PROP_VSCROLL_POLICY:
        display->vscroll_policy = g_value_get_enum(value);
        gtk_widget_queue_resize(GTK_WIDGET(display));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void kv_printing_gui_preview_display_get_property(GObject* object, guint id, GValue* value,
                                                         GParamSpec* pspec)
{
    auto* display = KV_PRINTING_GUI_PREVIEW_DISPLAY(object);
    switch (id) {
    case PROP_HADJUSTMENT:
        g_value_set_object(value, display->hadjustment);
        break;
    case PROP_VADJUSTMENT:
        g_value_set_object(value, display->vadjustment);
        break;
    case PROP_HSCROLL_POLICY:
        g_value_set_enum(value, display->hscroll_policy);
        break;
    case PROP_VSCROLL_POLICY:
        g_value_set_enum(value, display->vscroll_policy);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// Drops both adjustments and the image clone, then chains up. Nulling images, like g_clear_object
// on the slots, keeps later calls such as has_images from seeing freed memory.
static void kv_printing_gui_preview_display_destroy(GtkWidget* widget)
{
    auto* display = KV_PRINTING_GUI_PREVIEW_DISPLAY(widget);
    for (GtkAdjustment** slot : {&display->hadjustment, &display->vadjustment}) {
        if (*slot) {
            g_signal_handlers_disconnect_by_func(*slot, reinterpret_cast<gpointer>(on_hvalue_changed), display);
            g_clear_object(slot);
        }
    }
    kv_printout_preview_image_list_destroy(display->images);
    display->images = nullptr;
    GTK_WIDGET_CLASS(kv_printing_gui_preview_display_parent_class)->destroy(widget);
}

// The window's own size allocation, which the display extends.
static void (*own_window_size_allocate)(GtkWidget*, GtkAllocation*);

// Runs the saved handler first so the allocation is current, then rebuilds the adjustments from
// it.
static void kv_printing_gui_preview_display_size_allocate(GtkWidget* widget, GtkAllocation* allocation)
{
    own_window_size_allocate(widget, allocation);
    update_adjustments(KV_PRINTING_GUI_PREVIEW_DISPLAY(widget));
}

// Fills the whole allocation grey, then paints each page's surface at its placement, scaled from
// page units to pixels. Pages with no scale, or outside the width, are skipped. Returns FALSE, so
// drawing is not marked as handled.
static gboolean kv_printing_gui_preview_display_draw(GtkWidget* widget, cairo_t* cr)
{
    auto* display = KV_PRINTING_GUI_PREVIEW_DISPLAY(widget);
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    std::vector<KvPreviewPageSize> sizes = page_sizes(display);
    // place_pages writes one placement per size, so the vector is sized to match.
    std::vector<KvPreviewPagePlacement> places(sizes.size());
    kv_printing_gui_preview_place_pages(sizes, width, height, gtk_adjustment_get_value(display->hadjustment),
                                        places.data());
    for (size_t n = 0; n < sizes.size(); n++) {
        const KvPreviewPagePlacement& place = places[n];
        KvPrintoutPreviewImage* image = kv_printout_preview_image_list_get_image(display->images, static_cast<int>(n));
        if (place.scale <= 0 || !place.visible)
            continue;
        cairo_save(cr);
        cairo_translate(cr, place.x, place.y);
        cairo_scale(cr, place.scale, place.scale);
        cairo_set_source_surface(cr, image->surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    return FALSE;
}

// Both directions ask for 100 pixels as minimum and natural size; the scrolled window gives the
// real size.
static void kv_printing_gui_preview_display_get_preferred_size(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = 100;
}

static void kv_printing_gui_preview_display_class_init(KvPrintingGuiPreviewDisplayClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = kv_printing_gui_preview_display_set_property;
    object_class->get_property = kv_printing_gui_preview_display_get_property;
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->destroy = kv_printing_gui_preview_display_destroy;
    kv_gui_widget_attach_window_callbacks(widget_class, GDK_SCROLL_MASK, 0);
    // This saves whatever size_allocate kv_gui_widget_attach_window_callbacks left in the class,
    // so it must stay after that call.
    own_window_size_allocate = widget_class->size_allocate;
    widget_class->size_allocate = kv_printing_gui_preview_display_size_allocate;
    widget_class->draw = kv_printing_gui_preview_display_draw;
    widget_class->get_preferred_width = kv_printing_gui_preview_display_get_preferred_size;
    widget_class->get_preferred_height = kv_printing_gui_preview_display_get_preferred_size;
    // Overriding the four GtkScrollable properties is what lets a scrolled window set the
    // adjustments through set_property.
    g_object_class_override_property(object_class, PROP_HADJUSTMENT, "hadjustment");
    g_object_class_override_property(object_class, PROP_VADJUSTMENT, "vadjustment");
    g_object_class_override_property(object_class, PROP_HSCROLL_POLICY, "hscroll-policy");
    g_object_class_override_property(object_class, PROP_VSCROLL_POLICY, "vscroll-policy");
}

static void kv_printing_gui_preview_display_init(KvPrintingGuiPreviewDisplay* display)
{
    // The widget has its own window, to match the window callbacks attached in class_init with the
    // scroll event mask.
    gtk_widget_set_has_window(GTK_WIDGET(display), TRUE);
    // Fills both slots with empty adjustments. The widget is not realized yet, so no update runs.
    set_adjustment(display, &display->hadjustment, nullptr);
    set_adjustment(display, &display->vadjustment, nullptr);
}

GtkWidget* kv_printing_gui_preview_display_new(void)
{
    return GTK_WIDGET(g_object_new(KV_TYPE_PRINTING_GUI_PREVIEW_DISPLAY, nullptr));
}

// The adjustments are refreshed here even before realization, from whatever allocation the widget
// has at that moment.
void kv_printing_gui_preview_display_set_images(KvPrintingGuiPreviewDisplay* display,
                                                const KvPrintoutPreviewImageList* list)
{
    kv_printout_preview_image_list_destroy(display->images);
    display->images = list ? kv_printout_preview_image_list_clone(list) : nullptr;
    if (display->hadjustment && display->vadjustment)
        update_adjustments(display);
    gtk_widget_queue_draw(GTK_WIDGET(display));
}

// Nonzero after a non-NULL list was set, until it is cleared or the widget is destroyed.
int kv_printing_gui_preview_display_has_images(KvPrintingGuiPreviewDisplay* display)
{
    return display->images != nullptr;
}

GtkWidget* kv_printing_gui_create_preview_display(void)
{
    GtkWidget* display = kv_printing_gui_preview_display_new();
    gtk_widget_show(display);
    return display;
}

GtkWidget* kv_printing_gui_add_preview_display(GtkWidget* container)
{
    GtkWidget* display = kv_printing_gui_create_preview_display();
    gtk_container_add(GTK_CONTAINER(container), display);
    return display;
}
