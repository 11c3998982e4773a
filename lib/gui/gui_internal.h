#pragma once

// The margin, attach options and attach, alignment and default-button steps the widget builders share.

#include "gui/gui.h"
#include "gui/gui_build_steps.h"

#include <gtk/gtk.h>

namespace kv::gui::internal {

inline constexpr int default_margin = 8;

// The widest a label of the user's texts asks to be, in characters: wider
// than the suite's own sentences, narrower than any screen.
inline constexpr int long_label_width_chars = 90;

inline constexpr auto expand_fill = static_cast<GtkAttachOptions>(GTK_EXPAND | GTK_FILL);
inline constexpr auto shrink = GTK_SHRINK;

inline GtkWidget* attached(GtkWidget* table, GtkWidget* widget, guint left, guint right, guint top, guint bottom,
                           GtkAttachOptions x_options, GtkAttachOptions y_options)
{
    gtk_table_attach(GTK_TABLE(table), widget, left, right, top, bottom, x_options, y_options, 0, 0);
    return widget;
}

inline GtkWidget* attached_with_defaults(GtkWidget* table, GtkWidget* widget, guint left, guint right, guint top,
                                         guint bottom)
{
    gtk_table_attach_defaults(GTK_TABLE(table), widget, left, right, top, bottom);
    return widget;
}

inline GtkWidget* in_alignment(GtkWidget* box, int expand, float x_align, float y_align, float x_scale,
                               float y_scale, GtkWidget* widget)
{
    return added(kv_gui_pack_alignment(box, expand, x_align, y_align, x_scale, y_scale), widget);
}

inline GtkWidget* with_default(GtkWidget* button, int is_default)
{
    if (is_default) {
        gtk_widget_set_can_default(button, TRUE);
        gtk_widget_grab_default(button);
    }
    return button;
}

}  // namespace kv::gui::internal
