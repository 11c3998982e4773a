/*
 * Hands the application's configuration to the codesets manager.
 */
#include "codesets_manager/codesets_manager.h"
#include "gui/main.h"

void kv_init_application_configuration(KvApplicationConfiguration* config)
{
    codesets_manager_configure(config);
}
