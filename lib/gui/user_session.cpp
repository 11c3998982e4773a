/*
 * Starts the session by opening the existing workspace. When none opens, it runs the new-workspace
 * assistant and tries once more. A settings load failure only warns, so the session still starts.
 * The end just closes the workspace.
 */
#include "gui/user_session.h"

#include "foundation/settings.h"
#include "gui/message.h"
#include "gui/workspace_gui.h"
#include "model/workspace.h"

int kv_user_session_start(KvWindowStack* stack, KvWorkspace** workspace)
{
    KvWorkspace* opened = kv_workspace_open();
    if (!opened) {
        if (!kv_workspace_gui_create_workspace(stack))
            return 0;
        opened = kv_workspace_open();
        if (!opened) {
            kv_message_show_error(stack, "Something went wrong when opening your new workspace.");
            return 0;
        }
    }
    // `*workspace` is written only on success, so on a 0 return the caller's pointer is left as it
    // was.
    if (!kv_settings_load(opened->settings, KV_SETTINGS_ALL))
        kv_message_show_warning(stack, "Something went wrong when reading your personal settings.");
    *workspace = opened;
    return 1;
}

void kv_user_session_end(KvWorkspace* workspace)
{
    kv_workspace_close(workspace);
}
