/*
 * Runs a window that edits one multi-language text, keeping all its state in a LangstrWindowGui on
 * the run function's stack and passing that struct to every signal handler as user data.
 * kv_langstr_window_run packs the field label, the editor, the optional note and an OK/Cancel row,
 * then hands the window to kv_window_stack_run_window and returns result once that call has
 * returned. The OK handler checks the edited text and swaps it into the caller's slot before
 * destroying the window; Cancel only destroys it. The handlers may therefore fire only while that
 * run call is in progress.
 */
#include "gui/langstr_window_gui.h"

#include "foundation/error.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/langstr_editor.h"
#include "gui/langstr_editor_rules.h"
#include "gui/message.h"

namespace {

// State shared by the handlers. result stays 0 unless OK succeeds, so Cancel or any other way of
// closing the window returns 0.
struct LangstrWindowGui {
    KvWindowStack* stack;
    // The caller's slot; only on_ok_clicked writes it, and only when read_only is 0.
    KvLangstr** langstr;
    int read_only;
    int optional;
    GtkWidget* window;
    GtkWidget* editor;
    int result;
};

// When the editor drops rows, the window shrinks back to its minimum size, except while it is
// maximized.
void on_shrunk(KvLangstrEditor*, gpointer data)
{
    kv_gui_resize_window_to_minimum_unless_maximized(static_cast<LangstrWindowGui*>(data)->window);
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<LangstrWindowGui*>(data);
    // In read-only mode OK accepts at once and never touches the caller's text.
    if (!gui->read_only) {
        KvLangstr* text = nullptr;
        // If the editor cannot produce the text, the error chain's message is shown and the window
        // stays open.
        if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(gui->editor), &text)) {
            kv_message_show_error(gui->stack, kv_error_get());
            return;
        }
        // A non-NULL message means the text breaks the window's rules for this optional flag; it
        // is shown and the window stays open for correction.
        if (const char* message = kv_langstr_window_check_result(text, gui->optional)) {
            kv_message_show(gui->stack, message);
            return;
        }
        // The old text is freed only after the new one has passed every check, so a refused OK
        // leaves the caller's value as it was.
        kv_langstr_free(*gui->langstr);
        *gui->langstr = text;
    }
    // Set before the destroy so the value is already in place when kv_langstr_window_run returns
    // it.
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<LangstrWindowGui*>(data)->window);
}

}  // namespace

int kv_langstr_window_run(KvWindowStack* stack, KvSettings* settings, int multi_line, KvLangstr** langstr,
                          const KvLangstr* locked_langstr, int read_only, int optional, const char* title,
                          const char* field_label, const char* note, const char* ok_label)
{
    // Zero-initialised so that result starts at 0, the Cancel value.
    LangstrWindowGui gui = {};
    gui.stack = stack;
    gui.langstr = langstr;
    gui.read_only = read_only;
    gui.optional = optional;
    gui.window = kv_gui_create_window(title ? title : "Enter multilingual text");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    kv_gui_pack_label_for_input_field(vbox, field_label ? field_label : "Text", !optional, 0.0f, 0.5f);

    // The editor starts from the caller's current text, which may be NULL, with the rows of
    // locked_langstr locked.
    gui.editor = kv_gui_pack_langstr_editor(vbox, stack, settings, multi_line, *langstr, locked_langstr, 1);
    if (read_only)
        gtk_widget_set_sensitive(gui.editor, FALSE);
    g_signal_connect(gui.editor, "shrunk", G_CALLBACK(on_shrunk), &gui);
    // The note appears only when some of the text cannot be changed: all of it in read-only mode,
    // or the locked rows otherwise.
    if (note && (read_only || kv_langstr_editor_has_locked_texts(KV_LANGSTR_EDITOR(gui.editor))))
        kv_gui_pack_label(vbox, note, 0.0f, 0.0f);

    kv::gui::pack_ok_cancel_row(vbox, ok_label ? ok_label : "OK", G_CALLBACK(on_ok_clicked),
                                G_CALLBACK(on_cancel_clicked), &gui);

    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.editor, nullptr, nullptr);
    return gui.result;
}
