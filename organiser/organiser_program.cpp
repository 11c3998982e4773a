/*
 * Hands the shared start-up the Organiser's application ID and two callbacks: run builds a window
 * stack, runs the main window inside a user session and tears both down again, while present
 * raises the window stack. The stack and workspace live in file-level pointers that the two
 * accessors return and that organiser_set_program_state replaces.
 */
#include "organiser/organiser_program.h"

#include "gui/kvinternal.h"
#include "gui/user_session.h"
#include "gui/window_stack.h"
#include "organiser/organiser_main_window.h"

namespace {

KvWindowStack* window_stack = nullptr;
KvWorkspace* workspace = nullptr;

void run(int, char**)
{
    window_stack = kv_window_stack_new();
    // The main window runs only when the session starts, but the stack is destroyed either way;
    // both pointers are reset so the accessors return null once run has finished.
    if (kv_user_session_start(window_stack, &workspace)) {
        run_main_window();
        kv_user_session_end(workspace);
        workspace = nullptr;
    }
    kv_window_stack_destroy(window_stack);
    window_stack = nullptr;
}

void present(void)
{
    kv_window_stack_present(window_stack);
}

}  // namespace

KvWindowStack* organiser_window_stack(void)
{
    return window_stack;
}

KvWorkspace* organiser_workspace(void)
{
    return workspace;
}

void organiser_set_program_state(KvWindowStack* stack, KvWorkspace* ws)
{
    window_stack = stack;
    workspace = ws;
}

void organiser_configure(KvApplicationConfiguration* config)
{
    config->application_id = ORGANISER_APPLICATION_ID;
    config->run = run;
    config->present = present;
}
