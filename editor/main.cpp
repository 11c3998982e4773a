/*
 * Registers the editor's application ID and runs it with the command-line arguments.
 */
#include "editor/editor_session.h"

#include "gui/main.h"

void kv_init_application_configuration(KvApplicationConfiguration* config)
{
    config->application_id = "org.kavelstrom.Editor";
    config->run = [](int argc, char** argv) { run(argc, argv); };
}
