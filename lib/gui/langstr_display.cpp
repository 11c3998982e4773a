/*
 * KvLangstrDisplay is a scrolled window around a word-wrapping read-only text view.
 * kv_langstr_display_new builds it, keeps its own reference to the view's buffer and adds the
 * "bold" tag. kv_langstr_display_set_text refills that buffer from a langstr list. destroy drops
 * the reference, after which set_text returns 0.
 */
#include "gui/langstr_display.h"

#include "foundation/convert.h"
#include "foundation/languages.h"
#include "gui/gui.h"

struct _KvLangstrDisplay {
    GtkScrolledWindow parent_instance;
    GtkTextBuffer* buffer;  // own reference
};

G_DEFINE_TYPE(KvLangstrDisplay, kv_langstr_display, GTK_TYPE_SCROLLED_WINDOW)

namespace {

void kv_langstr_display_destroy(GtkWidget* widget)
{
    KvLangstrDisplay* self = KV_LANGSTR_DISPLAY(widget);
    // Clears the pointer, so set_text sees NULL after destroy.
    g_clear_object(&self->buffer);
    GTK_WIDGET_CLASS(kv_langstr_display_parent_class)->destroy(widget);
}

void insert_text(GtkTextBuffer* buffer, const char* text)
{
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, text, -1);
}

}  // namespace

static void kv_langstr_display_class_init(KvLangstrDisplayClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = kv_langstr_display_destroy;
}

static void kv_langstr_display_init(KvLangstrDisplay*) {}

GtkWidget* kv_langstr_display_new(int width, int height)
{
    auto* self = static_cast<KvLangstrDisplay*>(g_object_new(KV_TYPE_LANGSTR_DISPLAY, nullptr));
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(self);
    gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
    gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(scrolled, GTK_SHADOW_IN);
    gtk_widget_set_size_request(GTK_WIDGET(self), width, height);

    GtkWidget* text_view = kv_gui_add_text_view(GTK_WIDGET(self), 0);
    self->buffer = GTK_TEXT_BUFFER(g_object_ref(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_view))));
    // Created once per buffer, here in new; set_text uses it by name.
    gtk_text_buffer_create_tag(self->buffer, "bold", "weight", PANGO_WEIGHT_BOLD, nullptr);
    return GTK_WIDGET(self);
}

int kv_langstr_display_set_text(KvLangstrDisplay* display, const KvLangstr* langstr)
{
    GtkTextBuffer* buffer = display->buffer;
    if (!buffer)
        return 0;
    // Empties the buffer first, so a NULL langstr leaves nothing shown.
    gtk_text_buffer_set_text(buffer, "", 0);
    for (const KvLangstr* node = langstr; node; node = node->next) {
        char* language = kv_supported_languages_format_language_string(node->language);
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_insert_with_tags_by_name(buffer, &end, language, -1, "bold", nullptr);
        g_free(language);
        insert_text(buffer, "\n\n");
        // A NULL text counts as empty. When conversion fails, the text is left out but the
        // separators stay.
        char* text = kv_convert_latin1_to_utf8(node->text ? node->text : "");
        if (text)
            insert_text(buffer, text);
        g_free(text);
        // Separators go only between translations: language A, blank line, text A, blank line,
        // language B, blank line, text B, with nothing after the last.
        if (node->next)
            insert_text(buffer, "\n\n");
    }
    return 1;
}
