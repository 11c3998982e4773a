#pragma once

// Scripts the answer of the next "Enter multilingual text" window that code
// under test opens on the window stack.

#include "foundation/dlist.h"
#include "gui/langstr_editor.h"
#include "gui/spacifying_entry.h"
#include "gui/window_stack.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace kvtest {

struct LangstrWindowSeen {
    std::string title;
    bool shown = false;
};

// The langstr editor of the stack's topmost window, or NULL.
inline GtkWidget* topmost_langstr_editor(KvWindowStack* stack)
{
    KvWindowStackNode* node = stack->entries_tail->prev;
    if (node == stack->entries_head || !node->window)
        return nullptr;
    auto editors = find_all(GTK_WIDGET(node->window), [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
    return editors.size() == 1 ? editors[0] : nullptr;
}

// Once the window runs: types `text` into its first row and presses OK, or
// presses Cancel when `text` is NULL. `seen` (which must outlive the
// window) records its title.
inline void answer_langstr_window(KvWindowStack* stack, const char* text, LangstrWindowSeen* seen)
{
    call_when_idle([stack, text, seen] {
        GtkWidget* editor = topmost_langstr_editor(stack);
        if (!editor) {
            answer_langstr_window(stack, text, seen);
            return;
        }
        GtkWidget* window = gtk_widget_get_toplevel(editor);
        seen->shown = true;
        seen->title = gtk_window_get_title(GTK_WINDOW(window));
        if (text) {
            LangstrEditorRow* first = kv::dlist::get(KV_LANGSTR_EDITOR(editor)->rows_head, 0);
            kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(first->text_widget), text);
        }
        gtk_button_clicked(GTK_BUTTON(button_labelled(window, text ? "OK" : "Cancel")));
    });
}

}  // namespace kvtest
