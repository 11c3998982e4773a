/*
 * Fills in the shared start-up's application configuration by passing it to the test program's
 * configure step.
 */
#include "startup_test_program.h"

#include "gui/main.h"

void kv_init_application_configuration(KvApplicationConfiguration* config)
{
    startup_test_program_configure(config);
}
