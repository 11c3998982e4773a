/*
 * Runs a manager program's user session around its main window, asks the close-without-saving
 * question, and stamps a component file while keeping the error chain as it was.
 */
#include "components/components_manager.h"

#include "foundation/error.h"
#include "foundation/file_stamp.h"
#include "gui/message.h"
#include "gui/user_session.h"
#include "gui/window_stack.h"

void kv_components_manager_run(void (*run_main_window)(KvComponentsManager* manager))
{
    KvComponentsManager manager = {};
    manager.window_stack = kv_window_stack_new();
    // The main window runs only when the session starts, but the window stack is destroyed either
    // way.
    if (kv_user_session_start(manager.window_stack, &manager.workspace)) {
        run_main_window(&manager);
        kv_user_session_end(manager.workspace);
    }
    kv_window_stack_destroy(manager.window_stack);
}

int kv_components_ask_close_without_saving(KvWindowStack* stack, const char* text)
{
    return kv_message_ask_question(stack, "Really close?", text, {{"_Close", GTK_RESPONSE_CLOSE}}) ==
           GTK_RESPONSE_CLOSE;
}

void kv_components_stamp_file(KvFileStamp* stamp, const char* path)
{
    kv::ErrorChainKeeper keeper;
    kv_file_stamp_take_allowing_absence(stamp, path);
}
