/*
 * Builds the inside of a picker button: a box holding an ellipsizing label, with a drop-down arrow
 * packed after it.
 */
#include "gui/picker_button.h"

#include "gui/gui.h"

GtkWidget* kv_picker_button_add_label(GtkWidget* button, GtkWidget** box)
{
    *box = kv_gui_add_hbox(button, 1);
    GtkWidget* label = kv_gui_pack_label(*box, "", 0.0f, 0.5f);
    gtk_widget_set_margin_start(label, 3);
    // The choices may be the user's IDs and names.
    kv_gui_set_label_ellipsizing(label);
    return label;
}

void kv_picker_button_pack_arrow(GtkWidget* box)
{
    kv_gui_pack_image_from_icon_name_in_alignment(box, 1, 1.0f, 0.5f, 0.0f, 0.0f, "pan-down-symbolic",
                                                  GTK_ICON_SIZE_BUTTON);
}
