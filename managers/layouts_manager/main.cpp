/*
 * The startup's configuration hook, delegated to the Layouts Manager.
 */
#include "gui/main.h"
#include "layouts_manager/layouts_manager.h"

void kv_init_application_configuration(KvApplicationConfiguration* config)
{
    layouts_manager_configure(config);
}
