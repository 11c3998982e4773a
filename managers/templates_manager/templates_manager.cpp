#include "templates_manager/templates_manager.h"

#include "components/components_gui.h"
#include "gui/user_session.h"
#include "model/template_io.h"
#include "model/workspace.h"
#include "templates_manager/template_editing_gui.h"

namespace {

void run(int, char**)
{
    TemplatesManagerStartup startup = {};
    startup.window_stack = kv_window_stack_new();
    if (kv_user_session_start(startup.window_stack, &startup.workspace)) {
        run_main_window(&startup);
        kv_user_session_end(startup.workspace);
    }
    kv_window_stack_destroy(startup.window_stack);
}

}  // namespace

void templates_manager_configure(KvApplicationConfiguration* config)
{
    config->application_id = "org.kavelstrom.TemplatesManager";
    config->run = run;
}

void run_main_window(TemplatesManagerStartup* startup)
{
    kv_components_gui_main_window_run(startup->window_stack, startup->workspace, "Kavelstrom Templates Manager 3.2.3",
                                      "templates", KV_FILE_TYPE_TEMPLATE, 1, text_callback, edit_callback, nullptr,
                                      startup);
}

char* text_callback(const char* path, void* user_data)
{
    return kv_template_io_get_ui_text(static_cast<TemplatesManagerStartup*>(user_data)->workspace->settings, path);
}

int edit_callback(const char* path, void* user_data)
{
    return run_editing_window(static_cast<TemplatesManagerStartup*>(user_data), path);
}
