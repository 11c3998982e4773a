/*
 * Hands the application set-up to the Fonts Manager's configuration.
 */
#include "fonts_manager/fonts_manager.h"
#include "gui/main.h"

void kv_init_application_configuration(KvApplicationConfiguration* config)
{
    fonts_manager_configure(config);
}
