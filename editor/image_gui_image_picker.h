#pragma once

// The image picker: a scrolling grid of the images' thumbnails inside an
// inset frame, with at most one image selected. The images are borrowed.
//
// Signal "selection-changed" (run first, no arguments).

#include <gtk/gtk.h>

struct KvImage;

#define IMAGE_GUI_TYPE_IMAGE_PICKER (image_gui_image_picker_get_type())
G_DECLARE_FINAL_TYPE(ImageGuiImagePicker, image_gui_image_picker, IMAGE_GUI, IMAGE_PICKER, GtkFrame)

// The drawing area asks for room for columns x rows thumbnails.
GtkWidget* image_gui_image_picker_new(int columns, int rows);
// Appends the image; with `select` it becomes the selection.
void image_gui_image_picker_add_image(ImageGuiImagePicker* picker, KvImage* image, int select);
void image_gui_image_picker_remove_image(ImageGuiImagePicker* picker, KvImage* image);
// The selected image, or NULL.
KvImage* image_gui_image_picker_get_selection(ImageGuiImagePicker* picker);
// The images shown, in order.
int image_gui_image_picker_get_image_count(ImageGuiImagePicker* picker);
KvImage* image_gui_image_picker_get_image(ImageGuiImagePicker* picker, int index);
