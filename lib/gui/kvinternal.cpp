#include "gui/kvinternal.h"

int kv_internal_run_dialog_on_stack(KvWindowStack* stack, GtkWidget* dialog)
{
    if (stack)
        kv_window_stack_push_window(stack, GTK_WINDOW(dialog));
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (stack)
        kv_window_stack_pop_window(stack);
    return response;
}
