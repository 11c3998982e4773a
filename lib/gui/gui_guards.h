#pragma once

// Scope guards for GTK, GDK and Pango handles used inside function bodies of
// the GUI library and the programs. The GLib, GObject and cairo guards are in
// foundation/guards.h.

#include <gtk/gtk.h>

#include <memory>

namespace kv {

// Destroys the widget, then drops the reference the guard holds.
struct HeldWidgetDeleter {
    void operator()(GtkWidget* p) const
    {
        gtk_widget_destroy(p);
        g_object_unref(p);
    }
};
struct GdkRgbaDeleter {
    void operator()(GdkRGBA* p) const { gdk_rgba_free(p); }
};
struct PangoFontDescriptionDeleter {
    void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};

// A widget the scope destroys at its end. It holds a reference of its own,
// so that the widget may be destroyed meanwhile (a dialog closed with its
// parent) and still be read; make it with hold_widget.
using HeldWidget = std::unique_ptr<GtkWidget, HeldWidgetDeleter>;
using GdkRgbaPtr = std::unique_ptr<GdkRGBA, GdkRgbaDeleter>;
using PangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionDeleter>;

// Takes the reference: sinks a new child widget's floating one, adds one to
// a window (which GTK owns).
inline HeldWidget hold_widget(GtkWidget* widget)
{
    return HeldWidget(GTK_WIDGET(g_object_ref_sink(widget)));
}

}  // namespace kv
