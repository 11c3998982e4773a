/*
 * Starts the Templates Manager. The configured body runs the components manager, whose main window
 * lists the workspace's templates folder and hands files back through two callbacks: one returns a
 * file's UI text and one opens the editing window. Both callbacks recover the start-up record from
 * `user_data`.
 */
#include "templates_manager/templates_manager.h"

#include "components/components_gui.h"
#include "model/template_io.h"
#include "model/workspace.h"
#include "templates_manager/template_editing_gui.h"

namespace {

void run(int, char**)
{
    kv_components_manager_run(run_main_window);
}

}  // namespace

void templates_manager_configure(KvApplicationConfiguration* config)
{
    config->application_id = "org.kavelstrom.TemplatesManager";
    config->run = run;
}

void run_main_window(KvComponentsManager* startup)
{
    // `startup` is passed as the callbacks' user data, which is why both callbacks cast it back to
    // the start-up record.
    kv_components_gui_main_window_run(startup->window_stack, startup->workspace, "Kavelstrom Templates Manager 3.2.3",
                                      "templates", KV_FILE_TYPE_TEMPLATE, 1, text_callback, edit_callback, nullptr,
                                      startup);
}

char* text_callback(const char* path, void* user_data)
{
    return kv_template_io_get_ui_text(static_cast<KvComponentsManager*>(user_data)->workspace->settings, path);
}

int edit_callback(const char* path, void* user_data)
{
    return run_editing_window(static_cast<KvComponentsManager*>(user_data), path);
}
