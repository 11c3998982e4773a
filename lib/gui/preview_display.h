#pragma once

#include <gtk/gtk.h>

struct KvPrintoutPreviewImageList;

// The pages of a printout side by side in a strip that scrolls
// horizontally (gui/preview_geometry.h), on a mid-grey ground. It is a
// GtkScrollable for a scrolled window and keeps its own copy of the preview
// images, sharing their surfaces.

#define KV_TYPE_PRINTING_GUI_PREVIEW_DISPLAY (kv_printing_gui_preview_display_get_type())
G_DECLARE_FINAL_TYPE(KvPrintingGuiPreviewDisplay, kv_printing_gui_preview_display, KV,
                     PRINTING_GUI_PREVIEW_DISPLAY, GtkWidget)

GtkWidget* kv_printing_gui_preview_display_new(void);
// Replaces the display's copy by a clone of the list (NULL clears it); the
// caller keeps its list.
void kv_printing_gui_preview_display_set_images(KvPrintingGuiPreviewDisplay* display,
                                                const KvPrintoutPreviewImageList* list);
int kv_printing_gui_preview_display_has_images(KvPrintingGuiPreviewDisplay* display);

// Builder wrappers: the display shown; added to a container.
GtkWidget* kv_printing_gui_create_preview_display(void);
GtkWidget* kv_printing_gui_add_preview_display(GtkWidget* container);
