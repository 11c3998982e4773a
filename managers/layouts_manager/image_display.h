#pragma once

// The Layouts Manager's logo view: a windowless widget that fills its
// allocation with light grey and draws its image (a clone of the one given)
// on white, scaled to fit with a 10-pixel border and centred. Minimum and
// natural size 100 x 100.

#include <gtk/gtk.h>

struct KvGfxImage;

#define LAYOUTS_TYPE_IMAGE_DISPLAY (image_display_get_type())
G_DECLARE_FINAL_TYPE(ImageDisplay, image_display, LAYOUTS, IMAGE_DISPLAY, GtkWidget)

GtkWidget* image_display_new(void);
// Shows a clone of the image (NULL: none) and redraws; the display's own
// image (image_display_get_image) changes nothing. A clone that cannot be
// made shows none.
void image_display_set_image(ImageDisplay* display, const KvGfxImage* image);
// The image shown (borrowed), or NULL.
const KvGfxImage* image_display_get_image(ImageDisplay* display);
