#pragma once

// The preview of the image import: the result at 1:1 from the scroll
// offsets, or zoomed out to fit, on dark grey. It borrows the import
// state's fields and reads them at each drawing.

#include <glib.h>
#include <gtk/gtk.h>

struct EditorSession;

#define EDITOR_TYPE_IMAGE_IMPORT_DISPLAY (image_import_display_get_type())
G_DECLARE_FINAL_TYPE(ImageImportDisplay, image_import_display, EDITOR, IMAGE_IMPORT_DISPLAY, GtkWidget)

GtkWidget* image_import_display_new(EditorSession* session, guint32** pixels, gint32* width, gint32* height,
                                    gint32* scroll_x, gint32* scroll_y, int* zoom_out);
// The allocation in device pixels and the widget's scale factor.
void image_import_display_get_size(ImageImportDisplay* display, gint32* width, gint32* height, int* scale);
void image_import_display_update(ImageImportDisplay* display);
