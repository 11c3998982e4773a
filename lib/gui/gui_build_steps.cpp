#include "gui/gui_build_steps.h"

namespace kv::gui {

GtkWidget* shown(GtkWidget* widget)
{
    gtk_widget_show(widget);
    return widget;
}

GtkWidget* added(GtkWidget* container, GtkWidget* widget)
{
    gtk_container_add(GTK_CONTAINER(container), widget);
    return widget;
}

GtkWidget* packed(GtkWidget* box, GtkWidget* widget, int expand)
{
    gtk_box_pack_start(GTK_BOX(box), widget, expand != 0, expand != 0, 0);
    return widget;
}

}  // namespace kv::gui
