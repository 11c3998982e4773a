// The main window's title, the notifications of the configuration windows,
// the settings and snapshot buttons, "Learn more" and closing.

#include "editor/main_window_gui.h"
#include "editor/main_window_private.h"
#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "gui/settings_gui.h"
#include "gui/window_stack.h"
#include "model/object_file.h"
#include "model/report_type.h"

#include <cstring>

namespace {

// Answer codes passed to the save question and matched in try_to_close_object_file.
enum CloseAnswer {
    CLOSE_ANSWER_SAVE = 1,
    CLOSE_ANSWER_DISCARD = 2,
};

// The section mask passed to the settings window.
constexpr int settings_sections = 0x7A;

constexpr const char* learn_more_text =
    "Some things are editable even before you start working on the first report.\nThis allows you to prepare "
    "the file for an object ahead of time.\n\nThe things you can edit include:\n\n- The basic data for the "
    "object\n- The structure and headings in the text sheet\n- Images and views\n- Included remark "
    "codesets\n- Additional report types";

}  // namespace

void update_main_window_title(EditorSession* session, GtkWindow* window)
{
    // With no object file open, the title is generated with a NULL ID.
    kv::GStr id(session->object_file ? kv_convert_latin1_to_utf8(session->object_file->id) : nullptr);
    kv::GStr title(kv_gui_generate_main_window_title("Kavelstrom Editor", id.get()));
    gtk_window_set_title(window, title.get());
}

void change_object_id(EditorSession* session, const char* new_id)
{
    const char* old_id = session->object_file->id;
    // Only two equal, non-NULL IDs return early; when either is NULL, the change always goes
    // ahead.
    if (old_id && new_id && strcmp(old_id, new_id) == 0)
        return;
    // The ID is set before the title is rebuilt, because the title reads the new ID. The stored
    // file path is then dropped and the file is marked modified before the window and canvas are
    // told.
    kv_object_file_set_id(session->object_file, new_id);
    g_clear_pointer(&session->file_path, g_free);
    session->is_modified = 1;
    MainWindowGui* gui = session->main_window;
    update_main_window_title(session, GTK_WINDOW(gui->window));
    view_canvas_notify_object_id_changed(VIEW_CANVAS(gui->canvas));
}

// The pages may still show the views of a type that is gone, so they are
// built anew for what the canvas shows now.
void report_types_have_changed(EditorSession* session)
{
    ViewCanvas* canvas = main_window_canvas(session);
    KvReportType* type = view_canvas_get_report_type(canvas);
    KvReport* report = view_canvas_get_report(canvas);
    // A report the canvas already shows is kept. Otherwise the latest report of the shown type, or
    // of the first type, is used, and that can still be NULL.
    if (!report) {
        // A file that had no report type shows the first one it now has.
        if (!type)
            type = kv_object_file_get_report_type(session->object_file, 0);
        report = type ? kv_report_type_get_latest_report(type) : nullptr;
    }
    update_notebook_pages_and_layout_gui(session, type, report);
}

void mark_id_style_has_changed(EditorSession* session)
{
    view_canvas_notify_mark_id_style_changed(main_window_canvas(session));
}

void view_font_size_method_has_changed(EditorSession* session)
{
    view_canvas_notify_font_size_method_changed(main_window_canvas(session));
}

void try_to_close_object_file(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    ViewCanvas* canvas = main_window_canvas(session);
    // Closing is refused while a close-up or a mark is being edited, and these checks come before
    // the save question.
    if (view_canvas_is_editing_closeup(canvas)) {
        kv_message_show_error(session->window_stack, "Please finish the close-up before closing the object file.");
        return;
    }
    if (view_canvas_is_editing_mark(canvas)) {
        kv_message_show_error(session->window_stack, "Please finish the mark before closing the object file.");
        return;
    }
    // Read-only or unmodified files skip the question and close at once. The wording depends on
    // whether the file is new.
    if (!session->read_only && session->is_modified) {
        const char* text = session->is_new ? "Do you want to save your new object file before closing it?"
                                           : "Do you want to save your changes before closing the object file?";
        switch (kv_message_ask_question(session->window_stack, "Save before closing?", text,
                                        {{session->is_new ? "Save" : "Save changes", CLOSE_ANSWER_SAVE},
                                         {"Close without saving", CLOSE_ANSWER_DISCARD}})) {
        case CLOSE_ANSWER_SAVE:
            // A failed save keeps the file open.
            if (!save_object_file(session))
                return;
            break;
        case CLOSE_ANSWER_DISCARD:
            break;
        // Any other answer, such as closing the dialog, cancels the close.
        default:
            return;
        }
    }
    // Closing means quitting the main window's loop.
    g_main_loop_quit(gui->loop);
}

void on_settings_clicked(GtkButton*, MainWindowGui* gui)
{
    EditorSession* session = gui->session;
    // The result is a bitmask of the settings that changed, and each bit rebuilds only what
    // depends on it.
    int changed = kv_settings_gui_run(session->window_stack, session->workspace, settings_sections);
    if (changed & KV_SETTINGS_LEFT_HANDED)
        apply_handedness(gui);
    if (changed & KV_SETTINGS_PREFERRED_LANGUAGES) {
        ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
        // The pages are rebuilt for the shown type and report before the canvas is told about the
        // new languages.
        update_notebook_pages_and_layout_gui(session, view_canvas_get_report_type(canvas),
                                             view_canvas_get_report(canvas));
        view_canvas_notify_preferred_languages_changed(canvas);
    }
}

void on_snapshot_clicked(GtkButton*, MainWindowGui* gui)
{
    KvWindowStack* stack = gui->session->window_stack;
    kv::GStr path(kv_file_dialog_get_file_path_for_writing(stack, nullptr, KV_FILE_TYPE_JPEG));
    // A NULL path means the dialog was cancelled.
    if (!path)
        return;
    // The window stack is marked busy only for the export itself, and this is ended before any
    // message is shown.
    kv_window_stack_busy_begin(stack, 1);
    int written = view_canvas_export_to_jpeg(VIEW_CANVAS(gui->canvas), path.get());
    kv_window_stack_busy_end(stack);
    if (written) {
        kv_message_show(stack, "The JPEG file was successfully created.");
        return;
    }
    // The failure text is appended to the error chain, the whole chain is shown, and the chain is
    // then cleared so that later errors do not carry it.
    kv_error_append("The JPEG file was not written correctly.");
    kv_message_show_error(stack, kv_error_get());
    kv_error_clear();
}

void on_learn_more_clicked(GtkButton*, MainWindowGui* gui)
{
    kv_message_show(gui->session->window_stack, learn_more_text);
}
