/*
 * Draws image thumbnails in a grid on a drawing area inside a frame, with a vertical scroll bar
 * beside it and at most one selected image. The picker keeps borrowed image pointers in display
 * order. The cached area size and the scroll offset tie drawing, hit testing and the scroll bar
 * together, and the grid geometry comes from the image_picker_* helpers. Adding or removing an
 * image zeroes the cached size, so the next draw rebuilds the scroll bar. Clicks select through
 * the same slot geometry and emit selection-changed.
 */
#include "editor/image_gui_image_picker.h"

#include "editor/image_picker_geometry.h"
#include "foundation/image.h"
#include "gui/gui.h"

#include <math.h>

struct _ImageGuiImagePicker {
    GtkFrame parent_instance;
    GPtrArray* images;  // borrowed KvImage pointers, in order
    // Points into images or is NULL; it is cleared when that image is removed.
    KvImage* selection;
    GtkWidget* scrollbar;
    GtkWidget* area;
    // Pixels of content scrolled above the area's top, taken as the floor of the adjustment value.
    int offset;
    // The area's size at the last drawing; 0 rebuilds the scroll bar.
    int width;
    int height;
    gulong draw_handler;
    gulong press_handler;
    gulong scroll_handler;
    gulong value_handler;
};

G_DEFINE_TYPE(ImageGuiImagePicker, image_gui_image_picker, GTK_TYPE_FRAME)

namespace {

guint selection_changed_signal;

// Floors the scroll value and redraws only when the whole-pixel offset changes.
void set_offset(ImageGuiImagePicker* picker, double value)
{
    const int offset = int(floor(value));
    if (offset != picker->offset) {
        picker->offset = offset;
        gtk_widget_queue_draw(picker->area);
    }
}

// Sizes the scroll bar from the grid's content height at the current width and from the area
// height. The value handler is blocked so that configuring does not call set_offset; offset is
// then taken directly from the resulting value.
void rebuild_adjustment(ImageGuiImagePicker* picker)
{
    const int content = image_picker_get_content_height(picker->width, int(picker->images->len));
    const ImagePickerAdjustment a = image_picker_get_adjustment(content, picker->height, picker->offset);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(picker->scrollbar));
    g_signal_handler_block(adjustment, picker->value_handler);
    gtk_adjustment_configure(adjustment, a.value, a.lower, a.upper, a.step_increment, a.page_increment,
                             a.page_size);
    g_signal_handler_unblock(adjustment, picker->value_handler);
    // Content that fits the area shows from the top.
    picker->offset = int(floor(a.value));
}

// The selection frame is a 5-pixel stroke centred on a rectangle 4.5 pixels outside the thumbnail,
// so it covers 2 to 7 pixels outside it. The source is set after translating, so the thumbnail's
// origin lands at (x, y). An image without a thumbnail fills its thumbnail rectangle black. save
// and restore keep the translation from carrying over to the next image.
void draw_image(cairo_t* cr, KvImage* image, int x, int y, bool selected)
{
    const int width = image->thumbnail_width;
    const int height = image->thumbnail_height;
    if (selected) {
        cairo_set_source_rgb(cr, 0xE0 / 255.0, 0xE0 / 255.0, 0xE0 / 255.0);
        cairo_set_line_width(cr, 5);
        cairo_rectangle(cr, x - 4.5, y - 4.5, width + 9, height + 9);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (image->thumbnail)
        cairo_set_source(cr, image->thumbnail);
    else
        cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Rebuilds the adjustment when the allocated size differs from the cached one, which includes the
// case where changed() zeroed it. Drawing is shifted up by offset so that every slot can be placed
// in content coordinates. Returning FALSE lets other draw handlers run.
gboolean on_draw(GtkWidget* area, cairo_t* cr, gpointer data)
{
    auto* picker = static_cast<ImageGuiImagePicker*>(data);
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    if (width != picker->width || height != picker->height) {
        picker->width = width;
        picker->height = height;
        rebuild_adjustment(picker);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, 0, -picker->offset);
    for (guint i = 0; i < picker->images->len; ++i) {
        auto* image = static_cast<KvImage*>(g_ptr_array_index(picker->images, i));
        int slot_x = 0, slot_y = 0, x = 0, y = 0;
        image_picker_get_slot_position(width, int(i), &slot_x, &slot_y);
        image_picker_get_thumbnail_position(slot_x, slot_y, image->thumbnail_width, image->thumbnail_height, &x, &y);
        draw_image(cr, image, x, y, image == picker->selection);
    }
    return FALSE;
}

// Emits selection-changed only when the selection actually changes.
void select(ImageGuiImagePicker* picker, KvImage* image)
{
    if (image == picker->selection)
        return;
    picker->selection = image;
    gtk_widget_queue_draw(picker->area);
    g_signal_emit(picker, selection_changed_signal, 0);
}

// Adds the offset to turn the click position into content coordinates; a click outside every slot
// clears the selection. Returning TRUE stops further handling of the press.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data)
{
    auto* picker = static_cast<ImageGuiImagePicker*>(data);
    const int slot = image_picker_find_slot(picker->width, int(picker->images->len), event->x,
                                            event->y + picker->offset);
    select(picker, slot < 0 ? nullptr : static_cast<KvImage*>(g_ptr_array_index(picker->images, slot)));
    return TRUE;
}

// A wheel step up or down moves a tenth of the page increment. GTK clamps the value to the
// adjustment's range, and value-changed then moves the offset. Other scroll directions are left to
// other handlers.
gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data)
{
    auto* picker = static_cast<ImageGuiImagePicker*>(data);
    if (event->direction != GDK_SCROLL_UP && event->direction != GDK_SCROLL_DOWN)
        return FALSE;
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(picker->scrollbar));
    const double step = gtk_adjustment_get_page_increment(adjustment) / 10;
    const double value = gtk_adjustment_get_value(adjustment);
    gtk_adjustment_set_value(adjustment, event->direction == GDK_SCROLL_UP ? value - step : value + step);
    return FALSE;
}

void on_value_changed(GtkAdjustment* adjustment, gpointer data)
{
    set_offset(static_cast<ImageGuiImagePicker*>(data), gtk_adjustment_get_value(adjustment));
}

// Zeroing the cached size makes on_draw rebuild the scroll bar for the new image count.
void changed(ImageGuiImagePicker* picker)
{
    picker->width = 0;
    picker->height = 0;
    gtk_widget_queue_draw(picker->area);
}

}  // namespace

// Frees only the pointer array; the images are borrowed.
static void image_gui_image_picker_finalize(GObject* object)
{
    g_ptr_array_free(IMAGE_GUI_IMAGE_PICKER(object)->images, TRUE);
    G_OBJECT_CLASS(image_gui_image_picker_parent_class)->finalize(object);
}

static void image_gui_image_picker_class_init(ImageGuiImagePickerClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = image_gui_image_picker_finalize;
    selection_changed_signal = g_signal_new("selection-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST, 0,
                                            nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void image_gui_image_picker_init(ImageGuiImagePicker* picker)
{
    picker->images = g_ptr_array_new();
}

GtkWidget* image_gui_image_picker_new(int columns, int rows)
{
    auto* picker = IMAGE_GUI_IMAGE_PICKER(g_object_new(IMAGE_GUI_TYPE_IMAGE_PICKER, nullptr));
    gtk_frame_set_shadow_type(GTK_FRAME(picker), GTK_SHADOW_IN);
    GtkWidget* hbox = kv_gui_add_hbox(GTK_WIDGET(picker), 0);
    picker->area = kv_gui_pack_drawing_area(hbox);
    // Room for the requested number of whole slots plus one margin in each direction.
    gtk_widget_set_size_request(picker->area, columns * IMAGE_PICKER_SLOT_STEP + IMAGE_PICKER_MARGIN,
                                rows * IMAGE_PICKER_SLOT_STEP + IMAGE_PICKER_MARGIN);
    // A drawing area receives button presses and scroll events only with these masks.
    gtk_widget_add_events(picker->area, GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK);
    picker->scrollbar = kv_gui_pack_vscrollbar(hbox);
    picker->draw_handler = g_signal_connect(picker->area, "draw", G_CALLBACK(on_draw), picker);
    picker->press_handler = g_signal_connect(picker->area, "button-press-event", G_CALLBACK(on_button_press), picker);
    picker->scroll_handler = g_signal_connect(picker->area, "scroll-event", G_CALLBACK(on_scroll), picker);
    picker->value_handler = g_signal_connect(gtk_range_get_adjustment(GTK_RANGE(picker->scrollbar)),
                                             "value-changed", G_CALLBACK(on_value_changed), picker);
    gtk_widget_show(GTK_WIDGET(picker));
    return GTK_WIDGET(picker);
}

// Duplicates are not checked. With select_it, the signal is emitted at once, before the redraw
// that changed() queues.
void image_gui_image_picker_add_image(ImageGuiImagePicker* picker, KvImage* image, int select_it)
{
    g_ptr_array_add(picker->images, image);
    if (select_it && picker->selection != image) {
        picker->selection = image;
        g_signal_emit(picker, selection_changed_signal, 0);
    }
    changed(picker);
}

// The selection is cleared and announced before the removal, and only the image's first occurrence
// is removed.
void image_gui_image_picker_remove_image(ImageGuiImagePicker* picker, KvImage* image)
{
    if (picker->selection == image) {
        picker->selection = nullptr;
        g_signal_emit(picker, selection_changed_signal, 0);
    }
    g_ptr_array_remove(picker->images, image);
    changed(picker);
}

KvImage* image_gui_image_picker_get_selection(ImageGuiImagePicker* picker)
{
    return picker->selection;
}

int image_gui_image_picker_get_image_count(ImageGuiImagePicker* picker)
{
    return int(picker->images->len);
}

// An out-of-range index gives NULL.
KvImage* image_gui_image_picker_get_image(ImageGuiImagePicker* picker, int index)
{
    if (index < 0 || guint(index) >= picker->images->len)
        return nullptr;
    return static_cast<KvImage*>(g_ptr_array_index(picker->images, index));
}
