#include "gui/gui_shared_widgets.h"

#include "gui/spacifying_entry.h"
#include "gui/spacifying_text_view.h"

namespace {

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

}  // namespace

// Spacifying entry

GtkWidget* kv_gui_create_spacifying_entry(int compact, const char* text, int activates_default)
{
    GtkWidget* entry = kv_spacifying_entry_new(compact);
    if (text)
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(entry), text);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), activates_default != 0);
    return shown(entry);
}

GtkWidget* kv_gui_pack_spacifying_entry(GtkWidget* box, int expand, int compact, const char* text,
                                        int activates_default)
{
    return packed(box, kv_gui_create_spacifying_entry(compact, text, activates_default), expand);
}

// Spacifying text view

GtkWidget* kv_gui_create_spacifying_text_view(void)
{
    GtkWidget* view = kv_spacifying_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    return shown(view);
}

GtkWidget* kv_gui_add_spacifying_text_view(GtkWidget* container)
{
    return added(container, kv_gui_create_spacifying_text_view());
}
