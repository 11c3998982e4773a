/*
 * Routes the application configuration to the organiser's own setup routine.
 */
#include "organiser/organiser_program.h"

#include "gui/main.h"

void kv_init_application_configuration(KvApplicationConfiguration* config)
{
    organiser_configure(config);
}
