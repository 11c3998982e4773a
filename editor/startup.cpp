// The Editor's entry: the command line, the grey start-up window and its
// idle step, which decides what is opened (or creates a new object file),
// runs the main window in the same window and ends the program.

#include "editor/startup.h"

#include "editor/editor_session.h"
#include "editor/main_window_gui.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/formats.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "foundation/settings.h"
#include "gui/archive_gui.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "gui/object_file_gui.h"
#include "gui/template_gui.h"
#include "gui/user_session.h"
#include "gui/window_stack.h"
#include "gui/workspace_gui.h"
#include "model/archive.h"
#include "model/codeset.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/workspace.h"

#include <string.h>

#include <memory>

namespace {

// The start-up window's grey, 0x4010 of 0xFFFF in each channel.
constexpr guint32 startup_background = 0x404040;
// The start-up window's size request in pixels; the main window later runs inside this same
// window, so the request stays on it.
constexpr int startup_width = 750;
constexpr int startup_height = 500;

// Handed by address to the realize and idle handlers; mode starts as the command-line mode, and
// get_object_file replaces EDITOR_MODE_ASK with the mode decided for the path.
struct EditorStartupState {
    int mode;
    EditorSession* session;
    GtkWidget* window;
};

// The responses of the start-up questions' own buttons.
enum StartupAnswer {
    // Any other response, such as Cancel, falls to the callers' default branches, which treat it
    // as no choice.
    STARTUP_ANSWER_FIRST = 1,
    STARTUP_ANSWER_SECOND = 2,
};

// A question of two answers and Cancel.
int ask(EditorSession* session, const char* title, const char* text, const char* first, const char* second)
{
    // Returns the response of the button pressed: one of the two answers above, or whatever the
    // message box gives for Cancel.
    return kv_message_ask_question(session->window_stack, title, text,
                                   {{first, STARTUP_ANSWER_FIRST}, {second, STARTUP_ANSWER_SECOND}});
}

// Takes ownership of a GLib-allocated path and frees the old one; the session keeps owning it
// until startup frees it at the end.
void replace_path(EditorSession* session, char* path)
{
    g_free(session->file_path);
    session->file_path = path;
}

// A file of the archive folder: peek at it, or check it out into the
// workspace (the new path then goes to `checked_out_path`).
int decide_for_archive_file(EditorSession* session, const char* archive_folder, kv::GStr& checked_out_path)
{
    KvWindowStack* stack = session->window_stack;
    const char* path = session->file_path;
    // The extension is checked before the ID is extracted, so a wrongly named file ends with its
    // own message.
    if (!g_str_has_suffix(path, kv_file_type_get_default_file_name_extension_with_period(KV_FILE_TYPE_OBJECT_FILE))) {
        kv_message_show_error_utf8_printf(stack, "Wrong file name extension for an object file in the archive:\n\n%s",
                                          path);
        return EDITOR_MODE_END;
    }
    // NULL when the file name does not yield a legal object ID; the raw ID is used for archive
    // calls, and a UTF-8 copy only for messages and the title.
    kv::GStr id(kv_object_file_extract_object_id_from_fat_safe_file_path(path, KV_FILE_TYPE_OBJECT_FILE));
    if (!id) {
        kv_message_show_error_utf8_printf(stack, "Object file in archive has illegal file name:\n\n%s", path);
        return EDITOR_MODE_END;
    }
    // The archive is closed by the unique_ptr on every return below, including the check-out
    // branch.
    std::unique_ptr<KvArchive, decltype(&kv_archive_close)> archive(kv_archive_open(archive_folder),
                                                                    kv_archive_close);
    if (!archive) {
        kv_message_show_error(stack, "Accessing the archive failed.");
        return EDITOR_MODE_END;
    }
    kv::GStr id_utf8(kv_convert_latin1_to_utf8(id.get()));
    int status = kv_archive_get_object_file_status(archive.get(), id.get());
    // Both status bits are tested: PRESENT decides whether to go on, LOCKED only adds a warning
    // paragraph to the question.
    if (!(status & KV_ARCHIVE_OBJECT_FILE_PRESENT)) {
        kv_message_show_error_utf8_printf(stack, "Object file does not exist in the archive:\n\n%s", id_utf8.get());
        return EDITOR_MODE_END;
    }
    kv::GStr title(kv_gui_generate_main_window_title("Kavelstrom Editor", id_utf8.get()));
    kv::GStr text(g_strdup_printf(
        "File in archive: %s\n\n%sWhat would you like to do with this object file?", id_utf8.get(),
        status & KV_ARCHIVE_OBJECT_FILE_LOCKED ? "This file is locked in the archive. That means that someone has "
                                                 "checked it out and is working on it.\n\n"
                                               : ""));
    // Check out returns EDITOR_MODE_ASK even when it succeeds: decide_how_to_open_path then asks
    // whether to open the checked-out copy, and maps a refusal to EDITOR_MODE_END.
    switch (ask(session, title.get(), text.get(), "Peek", "Check out")) {
    case STARTUP_ANSWER_FIRST:
        return EDITOR_MODE_PEEK;
    case STARTUP_ANSWER_SECOND:
        if (kv_archive_gui_check_out_object_file(stack, session->workspace, archive.get(), id.get())) {
            // Set only when the check-out succeeded; an empty checked_out_path makes the caller
            // skip its follow-up question.
            checked_out_path.reset(kv_workspace_create_object_file_path(session->workspace, id.get()));
        }
        return EDITOR_MODE_ASK;
    default:
        return EDITOR_MODE_ASK;
    }
}

// The object file chosen, read or made as the mode says, or NULL to end.
KvObjectFile* get_object_file(EditorStartupState* state)
{
    EditorSession* session = state->session;
    // Without a path from the command line every mode but NEW asks for a file; cancelling the
    // dialog returns NULL, which ends the program.
    if (!session->file_path && state->mode != EDITOR_MODE_NEW) {
        char* path = kv_file_dialog_get_file_path_for_reading(session->window_stack, "Select an object file to open",
                                                              nullptr, KV_FILE_TYPE_OBJECT_FILE);
        if (!path) {
            return nullptr;
        }
        replace_path(session, path);
    }
    // The decision may give EDITOR_MODE_END, which the switch's default turns into NULL.
    if (state->mode == EDITOR_MODE_ASK) {
        state->mode = decide_how_to_open_path(session);
    }
    switch (state->mode) {
    case EDITOR_MODE_NEW: {
        KvObjectFile* object_file =
            kv_object_file_gui_create_object_file(session->window_stack, session->workspace->settings);
        if (object_file) {
            // A new object file counts as modified from the start, and is_new later makes
            // on_startup_idle offer a template.
            session->is_new = 1;
            session->is_modified = 1;
        }
        return object_file;
    }
    case EDITOR_MODE_OPEN:
    case EDITOR_MODE_PEEK: {
        KvObjectFile* object_file = open_object_file(session, session->file_path);
        // read_only is set only when peeking and the file could be read.
        if (object_file && state->mode == EDITOR_MODE_PEEK) {
            session->read_only = 1;
        }
        return object_file;
    }
    default:
        return nullptr;
    }
}

// Runs once, after the start-up window is realized. The order matters: the user session must exist
// before a path can be decided, a template is offered before the codesets are loaded and merged,
// and everything the main window used is freed before the user session ends and the window is
// destroyed.
gboolean on_startup_idle(gpointer data)
{
    auto* state = static_cast<EditorStartupState*>(data);
    EditorSession* session = state->session;
    GtkWindow* window = GTK_WINDOW(state->window);
    // Without a user session there is no workspace to decide against, so the window is destroyed
    // at once.
    if (!kv_user_session_start(session->window_stack, &session->workspace)) {
        gtk_widget_destroy(state->window);
        return G_SOURCE_REMOVE;
    }
    update_main_window_title(session, window);
    session->object_file = get_object_file(state);
    if (session->object_file) {
        if (session->is_new) {
            offer_template_for_new_object_file(session);
        }
        load_available_codesets(session);
        merge_codesets(session);
        // The grey box is removed so that the main window's interface can fill the same window.
        gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(window)));
        run_main_window_gui(session, window);
        free_available_codesets(session);
        // The pointer is cleared after the object file is destroyed, so nothing later sees a freed
        // file.
        kv_object_file_destroy(session->object_file);
        session->object_file = nullptr;
    }
    kv_user_session_end(session->workspace);
    session->workspace = nullptr;
    gtk_widget_destroy(state->window);
    return G_SOURCE_REMOVE;
}

void on_startup_window_realize(GtkWidget* window, gpointer data)
{
    // Disconnected first so that the idle step is added once, even if the window is realized
    // again.
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_startup_window_realize), data);
    g_idle_add(on_startup_idle, data);
}

}  // namespace

// Examples: "-e f" gives OPEN with f, "-p f" gives PEEK with f, "-n" gives NEW with no path, and
// "f" gives ASK with f. "-e" alone has argc 2, so it is not taken as a flag: the path becomes "-e"
// and the mode ASK. No argument gives ASK with a NULL path, which later opens the file dialog.
int editor_command_line_mode(int argc, char** argv, const char** path)
{
    *path = nullptr;
    if (argc <= 1) {
        return EDITOR_MODE_ASK;
    }
    const char* first = argv[1];
    if (argc > 2 && strcmp(first, "-e") == 0) {
        *path = argv[2];
        return EDITOR_MODE_OPEN;
    }
    if (argc > 2 && strcmp(first, "-p") == 0) {
        *path = argv[2];
        return EDITOR_MODE_PEEK;
    }
    if (strcmp(first, "-n") == 0) {
        return EDITOR_MODE_NEW;
    }
    *path = first;
    return EDITOR_MODE_ASK;
}

// Always returns 0; failures are shown to the user in messages, not reported through the exit
// status.
int run(int argc, char** argv)
{
    const char* path = nullptr;
    int mode = editor_command_line_mode(argc, argv, &path);
    startup(mode, path);
    return 0;
}

void startup(int mode, const char* path)
{
    // The session is zeroed, so the workspace, object file and flags start NULL or 0; g_strdup
    // keeps a NULL path NULL.
    EditorSession* session = g_new0(EditorSession, 1);
    session->file_path = g_strdup(path);
    session->window_stack = kv_window_stack_new();
    kv::dlist::init(session->available_codesets_head, session->available_codesets_tail);

    GtkWidget* window = kv_gui_create_window(nullptr);
    update_main_window_title(session, GTK_WINDOW(window));
    GtkWidget* grey = kv_gui_add_vbox(window, 0);
    kv_gui_set_widget_bg(grey, startup_background);
    gtk_widget_set_size_request(window, startup_width, startup_height);
    gtk_widget_show(grey);

    EditorStartupState state = {mode, session, window};
    // The state lives on this stack frame; it is used only by the handlers that the window stack's
    // run below can call.
    g_signal_connect(window, "realize", G_CALLBACK(on_startup_window_realize), &state);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(window), 1, nullptr, nullptr, nullptr);

    // The cleanup follows the window stack's run and undoes the setup above; the object file and
    // workspace were already released in on_startup_idle.
    g_free(session->available_codesets_head);
    g_free(session->available_codesets_tail);
    kv_window_stack_destroy(session->window_stack);
    g_free(session->file_path);
    kv_file_stamp_clear(&session->file_stamp);
    g_free(session);
}

int decide_how_to_open_path(EditorSession* session)
{
    KvWindowStack* stack = session->window_stack;
    const char* path = session->file_path;
    // A file already in the workspace opens without a question.
    if (kv_workspace_has_object_file_path(session->workspace, path)) {
        return EDITOR_MODE_OPEN;
    }
    int mode = EDITOR_MODE_ASK;
    kv::GStr new_workspace_path;
    const char* archive_folder = session->workspace->settings->archive_path;
    // An unset or empty archive folder makes every file count as outside the archive.
    if (archive_folder && *archive_folder && kv_util_is_file_path_in_folder(archive_folder, path)) {
        mode = decide_for_archive_file(session, archive_folder, new_workspace_path);
    } else {
        kv::GStr name(g_path_get_basename(path));
        switch (ask(session, name.get(), "What would you like to do with this file?", "Open", "Copy to workspace")) {
        case STARTUP_ANSWER_FIRST:
            mode = EDITOR_MODE_OPEN;
            break;
        case STARTUP_ANSWER_SECOND:
            new_workspace_path.reset(kv_workspace_gui_add_file(stack, session->workspace, path));
            break;
        default:
            break;
        }
    }
    // Filled either by a check-out or by a copy into the workspace; both lead to the same
    // one-button question, and answering it any other way leaves the mode EDITOR_MODE_ASK.
    if (new_workspace_path) {
        kv::GStr name(g_path_get_basename(new_workspace_path.get()));
        const char* text = "The file is now in your workspace.\n\nWould you like to open it now?";
        if (kv_message_ask_question(stack, name.get(), text, {{"Open from workspace", STARTUP_ANSWER_FIRST}}) ==
            STARTUP_ANSWER_FIRST) {
            // release hands the string to the session, which now owns it as file_path.
            replace_path(session, new_workspace_path.release());
            mode = EDITOR_MODE_OPEN;
        }
    }
    // EDITOR_MODE_ASK here means no question was answered with a way to open, so it is mapped to
    // EDITOR_MODE_END.
    return mode == EDITOR_MODE_ASK ? EDITOR_MODE_END : mode;
}

void offer_template_for_new_object_file(EditorSession* session)
{
    if (kv_template_gui_apply_template_to_object_file_with_custom_gui_text(
            session->window_stack, session->workspace, "You can select an object file template if you want:",
            "Use template", "No thanks", 0, session->object_file, nullptr, nullptr, nullptr)) {
        return;
    }
    // Reached only when the template call returns 0; the object file is then given the report type
    // with its report here.
    KvReportType* report_type = kv_report_type_new_legacy();
    report_type->embryonic = 1;
    kv_report_type_add_report(report_type, kv_report_new());
    kv_object_file_add_report_type(session->object_file, report_type);
}
