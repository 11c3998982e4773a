#pragma once

// What the manager programs share around the components window: the
// start-up record handed to their callbacks, the body of their `run`, the
// question their editing windows ask before closing without saving, and
// the stamp by which their saves tell whether anything else has written
// the component file since the window read it.

#include <gtk/gtk.h>

struct KvFileStamp;
struct KvWindowStack;
struct KvWorkspace;

// Filled by the start-up; the user data of every callback of a manager.
struct KvComponentsManager {
    KvWindowStack* window_stack;
    KvWorkspace* workspace;
};

// A manager's `run`: makes the window stack, starts the user session and,
// when that succeeds, runs the main window, then ends the session and frees
// the stack.
void kv_components_manager_run(void (*run_main_window)(KvComponentsManager* manager));

// "Really close?" with `text` and the buttons Close and Cancel: 1 when the
// user chose Close.
int kv_components_ask_close_without_saving(KvWindowStack* stack, const char* text);
// Stamps the component file at `path` as an editing window reads it, or
// that there is none yet; a file that cannot be stamped is left unstamped,
// and the error chain as it was.
void kv_components_stamp_file(KvFileStamp* stamp, const char* path);
