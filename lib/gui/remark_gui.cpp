/*
 * Runs a window that edits a remark's code and multi-language description. A RemarkGui on the
 * caller's stack frame is shared by every handler through its address, so it must outlive the
 * window. OK checks the code and then the description, and writes into the remark only when both
 * pass, so a refused or cancelled edit leaves the remark as it was. result is set to 1 only on
 * that path.
 */
#include "gui/remark_gui.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/remark_list.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/gui_shared_widgets.h"
#include "gui/langstr_editor.h"
#include "gui/message.h"
#include "gui/remark_gui_rules.h"
#include "gui/spacifying_entry.h"

namespace {

struct RemarkGui {
    KvWindowStack* stack;
    KvRemark* remark;
    const KvCodeset* codeset;
    GtkWidget* window;
    GtkWidget* code_entry;
    GtkWidget* editor;
    // Stays 0 unless OK stores new values; it is the function's return value.
    int result;
};

void on_shrunk(KvLangstrEditor*, gpointer data)
{
    // The window is cut back to its minimum size when the description editor shrinks, unless the
    // window is maximized.
    kv_gui_resize_window_to_minimum_unless_maximized(static_cast<RemarkGui*>(data)->window);
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<RemarkGui*>(data);
    kv::GStr code(kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(gui->code_entry)));
    // A NULL text keeps the window open without a message.
    if (!code)
        return;
    // A non-NULL message means refusal: it is shown and the window stays open for another try.
    if (const char* message = kv_remark_gui_check_code(gui->remark, gui->codeset, code.get())) {
        kv_message_show(gui->stack, message);
        return;
    }
    KvLangstr* description = nullptr;
    // On failure the editor's reason is read from kv_error_get, and nothing is stored.
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(gui->editor), &description)) {
        kv_message_show_error(gui->stack, kv_error_get());
        return;
    }
    if (const char* message = kv_remark_gui_check_description(description)) {
        kv_message_show(gui->stack, message);
        return;
    }
    // The old strings are freed first; release() hands the new code to the remark so the GStr does
    // not free it too.
    g_free(gui->remark->code);
    gui->remark->code = code.release();
    kv_langstr_free(gui->remark->description);
    gui->remark->description = description;
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<RemarkGui*>(data)->window);
}

}  // namespace

int kv_remark_gui_edit_remark(KvWindowStack* stack, KvSettings* settings, KvRemark* remark,
                              const KvCodeset* codeset, const char* title)
{
    // Zero-initialised so result is 0 when the window closes without a successful OK.
    RemarkGui gui = {};
    gui.stack = stack;
    gui.remark = remark;
    gui.codeset = codeset;
    gui.window = kv_gui_create_window(title);
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    kv_gui_pack_label_for_input_field(vbox, "Remark code", 1, 0.0f, 0.5f);
    gui.code_entry = kv_gui_pack_spacifying_entry(vbox, 0, 1, remark->code, 1);
    kv_gui_pack_label_for_input_field(vbox, "Short description", 1, 0.0f, 0.5f);
    gui.editor = kv_gui_pack_langstr_editor(vbox, stack, settings, 0, remark->description, nullptr, 1);
    g_signal_connect(gui.editor, "shrunk", G_CALLBACK(on_shrunk), &gui);

    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked),
                                &gui);

    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.code_entry, nullptr, nullptr);
    return gui.result;
}
