#include "components/components_manager.h"

#include "gui/message.h"
#include "gui/user_session.h"
#include "gui/window_stack.h"

void kv_components_manager_run(void (*run_main_window)(KvComponentsManager* manager))
{
    KvComponentsManager manager = {};
    manager.window_stack = kv_window_stack_new();
    if (kv_user_session_start(manager.window_stack, &manager.workspace)) {
        run_main_window(&manager);
        kv_user_session_end(manager.workspace);
    }
    kv_window_stack_destroy(manager.window_stack);
}

int kv_components_ask_close_without_saving(KvWindowStack* stack, const char* text)
{
    GtkWidget* dialog = kv_message_create_question_dialog("Really close?", text);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Close", GTK_RESPONSE_CLOSE);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    return kv_message_run_and_destroy_dialog(stack, dialog) == GTK_RESPONSE_CLOSE;
}
