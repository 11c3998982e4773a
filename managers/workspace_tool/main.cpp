/*
 * Entry hook: fills the application configuration with the Workspace Tool's.
 */
#include "gui/main.h"
#include "workspace_tool/workspace_tool.h"

void kv_init_application_configuration(KvApplicationConfiguration* config)
{
    workspace_tool_configure(config);
}
