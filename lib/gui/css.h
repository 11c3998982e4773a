#pragma once

#include <gtk/gtk.h>

// CSS providers added to single widgets at application priority (600).

// A new provider loaded from the whole text; parse errors are ignored.
GtkCssProvider* kv_css_create_provider(const char* css);
// Adds the provider to the widget's style context; the widget keeps its own
// reference.
void kv_css_style_widget_with_provider(GtkWidget* widget, GtkCssProvider* provider);
// Makes a provider from the text and adds it to the widget alone.
void kv_css_style_widget(GtkWidget* widget, const char* css);
