#pragma once

// The editor of a multi-language text: one row per translation, each a
// text field (an entry, or a text view in multi-line mode) with a language
// box and a remove button, and an add button for a new row. Rows whose
// text the caller locks cannot be changed or removed. Each row's text is
// spell-checked inline in the row's language when a dictionary exists.
// Tab and the arrow keys move between the rows' text fields.
//
// Signal "shrunk" (no arguments): the user has removed a row.

#include "foundation/langstr.h"
#include "gui/window_stack.h"

#include <gtk/gtk.h>

struct KvSettings;

G_BEGIN_DECLS

#define KV_TYPE_LANGSTR_EDITOR (kv_langstr_editor_get_type())
G_DECLARE_FINAL_TYPE(KvLangstrEditor, kv_langstr_editor, KV, LANGSTR_EDITOR, GtkBox)

G_END_DECLS

struct LangstrEditorRow {
    KvLangstrEditor* editor;
    int locked;           // the text can be neither changed nor removed
    int language_locked;  // the language cannot be changed
    // The widgets below are held with a reference of the row's own, so that
    // they outlive the tables they are laid out in.
    GtkWidget* scrolled_window;  // multi-line mode, else NULL
    GtkWidget* text_widget;      // KvSpacifyingTextView or KvSpacifyingEntry
    GtkWidget* language_box;     // GtkComboBoxText of language strings
    GtkWidget* remove_alignment;  // multi-line mode, else NULL
    GtkWidget* remove_button;
    gulong remove_handler_id;
    gulong language_handler_id;
    LangstrEditorRow* prev;
    LangstrEditorRow* next;
};

struct _KvLangstrEditor {
    GtkBox parent_instance;
    KvWindowStack* window_stack;  // not owned
    KvSettings* settings;         // not owned
    int multi_line;
    int activates_default;
    // Between two sentinels, in order.
    LangstrEditorRow* rows_head;
    LangstrEditorRow* rows_tail;
    int broken;
    GtkWidget* table;                 // the current layout, or NULL
    GtkWidget* add_button_alignment;  // multi-line mode, else NULL; own reference
    GtkWidget* add_button;            // own reference
    gulong add_button_handler_id;
};

// An editor with one row per translation of `langstr` (copied), or one
// empty row; the rows holding the translations of `locked_langstr` are
// locked. Failures are shown on the stack and leave the editor broken.
GtkWidget* kv_langstr_editor_new(KvWindowStack* stack, KvSettings* settings, int multi_line,
                                 const KvLangstr* langstr, const KvLangstr* locked_langstr, int activates_default);
// Sets `*langstr` to a new langstr of the non-empty rows (NULL when every
// row is empty) and returns 1; returns 0 after setting the error chain.
int kv_langstr_editor_get_text(KvLangstrEditor* editor, KvLangstr** langstr);
int kv_langstr_editor_has_locked_texts(KvLangstrEditor* editor);
// Removes every unlocked row, or when none is locked all rows but the
// first, which is emptied and set to its box's first language.
void kv_langstr_editor_clear(KvLangstrEditor* editor);
