/*
 * A GtkEntry whose own insert-text handler replaces any typed or pasted text that breaks the
 * spacify rules with its fixed form and beeps. Set and get convert between ISO-8859-1 and the
 * shown UTF-8, in the mode chosen by the compact flag. Set blocks the handler because its text is
 * already normalised.
 */
#include "gui/spacifying_entry.h"

#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/spacify_text.h"

struct _KvSpacifyingEntry {
    GtkEntry parent_instance;
    // Nonzero selects the compact mode. kv_spacifying_entry_new stores it as 0 or 1; an entry made
    // by g_object_new alone keeps GObject's zeroed 0.
    int compact;
};

G_DEFINE_TYPE(KvSpacifyingEntry, kv_spacifying_entry, GTK_TYPE_ENTRY)

namespace {

KvSpacifyMode mode_of(KvSpacifyingEntry* entry)
{
    return entry->compact ? KV_SPACIFY_ENTRY_COMPACT : KV_SPACIFY_ENTRY;
}

// Typed or pasted text that needs fixing is replaced by its fixed form.
void on_insert_text(GtkEditable* editable, const char* text, int length, int* position, gpointer)
{
    // Text that already meets the rules reaches the default handler untouched.
    if (!kv_spacify_text_needs_fixing(text, length, 0))
        return;
    kv::GStr fixed(kv_spacify_fix_text(text, length, 0));
    // If the fix fails (invalid UTF-8) or leaves nothing, for example text made only of characters
    // outside ISO-8859-1, nothing is inserted, but the original insertion is still stopped.
    if (fixed && *fixed) {
        // Blocked so that inserting the fixed text does not re-enter this handler.
        g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(on_insert_text), nullptr);
        gtk_editable_insert_text(editable, fixed.get(), -1, position);
        g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(on_insert_text), nullptr);
    }
    // Keeps the default handler from inserting the original text as well.
    g_signal_stop_emission_by_name(editable, "insert-text");
    gdk_beep();
}

}  // namespace

static void kv_spacifying_entry_class_init(KvSpacifyingEntryClass*) {}

static void kv_spacifying_entry_init(KvSpacifyingEntry* entry)
{
    g_signal_connect(entry, "insert-text", G_CALLBACK(on_insert_text), nullptr);
}

GtkWidget* kv_spacifying_entry_new(int compact)
{
    auto* entry = KV_SPACIFYING_ENTRY(g_object_new(KV_TYPE_SPACIFYING_ENTRY, nullptr));
    entry->compact = compact != 0;
    kv_gui_disable_emojis_in_entry(GTK_WIDGET(entry));
    return GTK_WIDGET(entry);
}

void kv_spacifying_entry_set_text(KvSpacifyingEntry* entry, const char* text)
{
    kv::GStr shown(kv_spacify_text_from_latin1(text, mode_of(entry)));
    // Already normalised: nothing for the insertion check to change.
    g_signal_handlers_block_by_func(entry, reinterpret_cast<gpointer>(on_insert_text), nullptr);
    gtk_entry_set_text(GTK_ENTRY(entry), shown.get());
    g_signal_handlers_unblock_by_func(entry, reinterpret_cast<gpointer>(on_insert_text), nullptr);
}

char* kv_spacifying_entry_get_text(KvSpacifyingEntry* entry)
{
    return kv_spacify_text_to_latin1(gtk_entry_get_text(GTK_ENTRY(entry)), mode_of(entry));
}
