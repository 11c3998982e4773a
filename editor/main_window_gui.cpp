#include "editor/main_window_gui.h"

#include "editor/editor_question.h"
#include "editor/editor_session.h"
#include "foundation/convert.h"
#include "foundation/guards.h"
#include "gui/gui.h"
#include "model/object_file.h"

namespace {

enum CloseAnswer {
    CLOSE_ANSWER_SAVE = 1,
    CLOSE_ANSWER_DISCARD = 2,
};

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
{
    try_to_close_object_file(static_cast<MainWindowGui*>(data)->session);
    // The window outlives the file: start-up destroys it.
    return TRUE;
}

// The object ID in large type, in the middle of the window.
GtkWidget* create_content(const EditorSession* session)
{
    GtkWidget* box = kv_gui_create_vbox(0);
    kv::GStr id(kv_convert_latin1_to_utf8(session->object_file->id));
    kv::GStr markup(g_markup_printf_escaped("<span size=\"xx-large\">%s</span>", id ? id.get() : ""));
    GtkWidget* label = kv_gui_create_label_with_markup(markup.get(), 0.5f, 0.5f);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    return box;
}

}  // namespace

void update_main_window_title(EditorSession* session, GtkWindow* window)
{
    kv::GStr id(session->object_file ? kv_convert_latin1_to_utf8(session->object_file->id) : nullptr);
    kv::GStr title(kv_gui_generate_main_window_title("Kavelstrom Editor", id.get()));
    gtk_window_set_title(window, title.get());
}

void try_to_close_object_file(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    if (!session->read_only && session->is_modified) {
        const char* text = session->is_new ? "Do you want to save your new object file before closing it?"
                                           : "Do you want to save your changes before closing the object file?";
        switch (ask_editor_question(session->window_stack, "Save before closing?", text,
                                    {{session->is_new ? "Save" : "Save changes", CLOSE_ANSWER_SAVE},
                                     {"Close without saving", CLOSE_ANSWER_DISCARD}})) {
        case CLOSE_ANSWER_SAVE:
            if (!save_object_file(session)) {
                return;
            }
            break;
        case CLOSE_ANSWER_DISCARD:
            break;
        default:
            return;
        }
    }
    g_main_loop_quit(gui->loop);
}

void run_main_window_gui(EditorSession* session, GtkWindow* window)
{
    MainWindowGui gui = {};
    gui.session = session;
    gui.window = GTK_WIDGET(window);
    gui.loop = g_main_loop_new(nullptr, FALSE);
    session->main_window = &gui;

    gui.content = create_content(session);
    gtk_container_add(GTK_CONTAINER(window), gui.content);
    gtk_widget_show_all(gui.content);
    gulong delete_handler = g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &gui);
    update_main_window_title(session, window);

    g_main_loop_run(gui.loop);

    g_signal_handler_disconnect(window, delete_handler);
    gtk_widget_destroy(gui.content);
    g_main_loop_unref(gui.loop);
    session->main_window = nullptr;
}
