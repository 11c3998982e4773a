#include "gui/css.h"

#include "foundation/guards.h"

namespace {

// A handler of its own keeps GTK from warning about the parse errors that
// this module ignores.
void ignore_parsing_error(GtkCssProvider*, GtkCssSection*, GError*, gpointer)
{
}

}  // namespace

GtkCssProvider* kv_css_create_provider(const char* css)
{
    GtkCssProvider* provider = gtk_css_provider_new();
    g_signal_connect(provider, "parsing-error", G_CALLBACK(ignore_parsing_error), nullptr);
    // Without a GError the rules after a broken one still load; with one GTK
    // would drop the whole text at the first error.
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    return provider;
}

void kv_css_style_widget_with_provider(GtkWidget* widget, GtkCssProvider* provider)
{
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void kv_css_style_widget(GtkWidget* widget, const char* css)
{
    kv::GObjectPtr<GtkCssProvider> provider(kv_css_create_provider(css));
    kv_css_style_widget_with_provider(widget, provider.get());
}
