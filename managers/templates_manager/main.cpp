/*
 * The startup's configuration hook, delegated to the Templates Manager.
 */
#include "gui/main.h"
#include "templates_manager/templates_manager.h"

void kv_init_application_configuration(KvApplicationConfiguration* config)
{
    templates_manager_configure(config);
}
