#include "gui/spacifying_text_view.h"

#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/spacify_text.h"

struct _KvSpacifyingTextView {
    GtkTextView parent_instance;
};

G_DEFINE_TYPE(KvSpacifyingTextView, kv_spacifying_text_view, GTK_TYPE_TEXT_VIEW)

namespace {

// Typed or pasted text that needs fixing is replaced by its fixed form;
// `location` ends up after the insertion either way.
void on_insert_text(GtkTextBuffer* buffer, GtkTextIter* location, const char* text, int length, gpointer)
{
    if (!kv_spacify_text_needs_fixing(text, length, 1))
        return;
    kv::GStr fixed(kv_spacify_fix_text(text, length, 1));
    if (fixed && *fixed) {
        g_signal_handlers_block_by_func(buffer, reinterpret_cast<gpointer>(on_insert_text), nullptr);
        gtk_text_buffer_insert(buffer, location, fixed.get(), -1);
        g_signal_handlers_unblock_by_func(buffer, reinterpret_cast<gpointer>(on_insert_text), nullptr);
    }
    g_signal_stop_emission_by_name(buffer, "insert-text");
    gdk_beep();
}

bool is_tab(guint keyval)
{
    // Shift+Tab arrives as ISO_Left_Tab and would type a tab as well.
    return keyval == GDK_KEY_Tab || keyval == GDK_KEY_KP_Tab || keyval == GDK_KEY_ISO_Left_Tab;
}

}  // namespace

// Tab skips the text view's own handling (which would type a tab) for the
// generic one, so that the key moves the focus.
static gboolean kv_spacifying_text_view_key_press_event(GtkWidget* widget, GdkEventKey* event)
{
    auto* parent_class = GTK_WIDGET_CLASS(kv_spacifying_text_view_parent_class);
    if (!parent_class->key_press_event)
        return FALSE;
    if (is_tab(event->keyval)) {
        auto* generic_class = GTK_WIDGET_CLASS(g_type_class_peek_parent(parent_class));
        return generic_class->key_press_event ? generic_class->key_press_event(widget, event) : TRUE;
    }
    return parent_class->key_press_event(widget, event);
}

static void kv_spacifying_text_view_class_init(KvSpacifyingTextViewClass* klass)
{
    GTK_WIDGET_CLASS(klass)->key_press_event = kv_spacifying_text_view_key_press_event;
}

static void kv_spacifying_text_view_init(KvSpacifyingTextView* view)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    g_signal_connect(buffer, "insert-text", G_CALLBACK(on_insert_text), nullptr);
}

GtkWidget* kv_spacifying_text_view_new(void)
{
    GtkWidget* view = GTK_WIDGET(g_object_new(KV_TYPE_SPACIFYING_TEXT_VIEW, nullptr));
    kv_gui_disable_emojis_in_text_view(view);
    return view;
}

void kv_spacifying_text_view_set_text(KvSpacifyingTextView* view, const char* text)
{
    kv::GStr shown(kv_spacify_text_from_latin1(text, KV_SPACIFY_TEXT_VIEW));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    // Already normalised: nothing for the insertion check to change.
    g_signal_handlers_block_by_func(buffer, reinterpret_cast<gpointer>(on_insert_text), nullptr);
    gtk_text_buffer_set_text(buffer, shown.get(), -1);
    g_signal_handlers_unblock_by_func(buffer, reinterpret_cast<gpointer>(on_insert_text), nullptr);
}

char* kv_spacifying_text_view_get_text(KvSpacifyingTextView* view)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    kv::GStr text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return kv_spacify_text_to_latin1(text.get(), KV_SPACIFY_TEXT_VIEW);
}
