#pragma once

// Test seams of the message and file dialogs. While a hook is set, no
// dialog is shown: the hook is told what would have been shown and returns
// the user's scripted answer, so that modal flows run unattended. Set a
// hook at a test's start and clear it (NULL) at its end; main thread only.
// tests/support/dialog_seams.h wraps both hooks in recorders.

#include "foundation/formats.h"
#include "gui/window_stack.h"

#include <glib.h>

// Messages: everything kv_message_run_and_destroy_dialog runs, which is
// every kv_message_ call.

enum KvMessageKind {
    KV_MESSAGE_KIND_INFO = 0,      // kv_message_show: title "Message", button "OK"
    KV_MESSAGE_KIND_WARNING = 1,   // kv_message_show_warning: "Warning", "Close"
    KV_MESSAGE_KIND_ERROR = 2,     // kv_message_show_error(_unknown): "Error", "Close"
    KV_MESSAGE_KIND_YES_NO = 3,    // kv_message_ask_yes_no_question: "Question", "No", "Yes"
    KV_MESSAGE_KIND_QUESTION = 4,  // kv_message_create_question_dialog with the caller's buttons
    KV_MESSAGE_KIND_OTHER = 5,     // any other dialog given to kv_message_run_and_destroy_dialog
};

struct KvMessageButton {
    const char* label;  // as given, mnemonics included ("_Cancel")
    int response;       // the GtkResponseType or the caller's own value
};

// Everything is borrowed for the duration of the hook call.
struct KvMessageTestRequest {
    int kind;               // KvMessageKind
    KvWindowStack* stack;   // as passed; NULL without one
    const char* title;
    const char* icon_name;  // "dialog-warning", "dialog-error", "dialog-question" or NULL
    const char* text;       // NULL for KV_MESSAGE_KIND_OTHER
    const KvMessageButton* buttons;  // in the order they were added
    int button_count;
    int default_answer;     // yes/no questions: the caller's default; else 0
};

// Returns the dialog's response, as a click would: GTK_RESPONSE_OK,
// GTK_RESPONSE_CLOSE, GTK_RESPONSE_YES, GTK_RESPONSE_NO, a question
// button's response, or GTK_RESPONSE_DELETE_EVENT for a closed window (a
// yes/no question then answers its default).
typedef int (*KvMessageTestHook)(const KvMessageTestRequest* request, gpointer data);
void kv_message_set_test_hook(KvMessageTestHook hook, gpointer data);

// File dialogs: every kv_file_dialog_ call.

enum KvFileDialogKind {
    KV_FILE_DIALOG_KIND_OPEN = 0,           // kv_file_dialog_get_file_path_for_reading_
    KV_FILE_DIALOG_KIND_OPEN_MULTIPLE = 1,  // kv_file_dialog_get_multiple_file_paths_for_reading_
    KV_FILE_DIALOG_KIND_SAVE = 2,           // kv_file_dialog_get_file_path_for_writing, ..._printout_...
    KV_FILE_DIALOG_KIND_FOLDER = 3,         // kv_file_dialog_get_folder_path
};

struct KvFileDialogFilter;  // file_dialog.h

struct KvFileDialogTestRequest {
    int kind;                           // KvFileDialogKind
    KvWindowStack* stack;               // as passed; NULL without one
    const char* title;                  // the title the dialog shows
    const KvFileDialogFilter* filters;  // in the dialog's order; none for folders
    int filter_count;
    const char* folder;                 // the folder it opens in, or NULL
    const char* name;                   // save: the proposed file name; else NULL
};

// Returns what the user chose as a new NULL-terminated vector of UTF-8
// paths (freed by the caller of the hook with g_strfreev; one path except
// for the multiple form), or NULL for Cancel. The save dialog's checks
// (existing folder, overwrite question, default extension) and the
// remembered folders work on the answer as on a real choice.
typedef char** (*KvFileDialogTestHook)(const KvFileDialogTestRequest* request, gpointer data);
void kv_file_dialog_set_test_hook(KvFileDialogTestHook hook, gpointer data);
