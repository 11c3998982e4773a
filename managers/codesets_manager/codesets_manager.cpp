/*
 * Connects the codesets manager to the application. The configuration's run hook starts the
 * components manager with run_main_window, which opens the components window on the "codesets"
 * sub-folder with bundled items offered and no is-editable check. Each callback gets the
 * components manager as user_data, reads codeset files for their list text and hands edits to the
 * codeset editing window.
 */
#include "codesets_manager/codesets_manager.h"

#include "codesets_manager/codeset_editing_gui.h"
#include "components/components_gui.h"
#include "model/codeset_io.h"
#include "model/workspace.h"

namespace {

void run(int, char**)
{
    kv_components_manager_run(run_main_window);
}

}  // namespace

void codesets_manager_configure(KvApplicationConfiguration* config)
{
    config->application_id = "org.kavelstrom.RemarkCodesetsManager";
    config->run = run;
}

void run_main_window(KvComponentsManager* manager)
{
    kv_components_gui_main_window_run(manager->window_stack, manager->workspace,
                                      "Kavelstrom Remark Codesets Manager 3.2.3", "codesets", KV_FILE_TYPE_CODESET,
                                      1, text_callback, edit_callback, nullptr, manager);
}

char* text_callback(const char* path, void* user_data)
{
    kv::CodesetPtr codeset(kv_codeset_io_read_from_file(path));
    // An unreadable file returns NULL, and the components window then lists it in red as
    // incompatible.
    if (!codeset)
        return nullptr;
    return kv_util_get_codeset_string(static_cast<KvComponentsManager*>(user_data)->workspace->settings,
                                      codeset.get());
}

int edit_callback(const char* path, void* user_data)
{
    return run_editing_window(static_cast<KvComponentsManager*>(user_data), path);
}
