/*
 * Builds the multi-language text display and editor: each create function makes the widget and
 * shows it, and each pack function creates one and packs it at the start of the box with no
 * padding, the display expanding and filling, the editor taking only the room it asks for.
 */
#include "gui/gui_langstr_widgets.h"

#include "gui/langstr_display.h"
#include "gui/langstr_editor.h"

GtkWidget* kv_gui_create_langstr_display(int width, int height)
{
    GtkWidget* display = kv_langstr_display_new(width, height);
    gtk_widget_show(display);
    return display;
}

GtkWidget* kv_gui_pack_langstr_display(GtkWidget* box, int width, int height)
{
    GtkWidget* display = kv_gui_create_langstr_display(width, height);
    // Expand and fill are both TRUE, so the display takes any spare room the box has.
    gtk_box_pack_start(GTK_BOX(box), display, TRUE, TRUE, 0);
    return display;
}

GtkWidget* kv_gui_create_langstr_editor(KvWindowStack* stack, KvSettings* settings, int multi_line,
                                        const KvLangstr* langstr, const KvLangstr* locked_langstr,
                                        int activates_default)
{
    GtkWidget* editor =
        kv_langstr_editor_new(stack, settings, multi_line, langstr, locked_langstr, activates_default);
    gtk_widget_show(editor);
    return editor;
}

GtkWidget* kv_gui_pack_langstr_editor(GtkWidget* box, KvWindowStack* stack, KvSettings* settings, int multi_line,
                                      const KvLangstr* langstr, const KvLangstr* locked_langstr,
                                      int activates_default)
{
    GtkWidget* editor =
        kv_gui_create_langstr_editor(stack, settings, multi_line, langstr, locked_langstr, activates_default);
    // Neither expands nor fills, so the editor keeps its requested size, whether single or
    // multi-line.
    gtk_box_pack_start(GTK_BOX(box), editor, FALSE, FALSE, 0);
    return editor;
}
