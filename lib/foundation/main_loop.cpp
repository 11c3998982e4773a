/*
 * Runs every pending event of the default GLib main context without blocking.
 */
#include "foundation/main_loop.h"

#include <glib.h>

void kv_util_let_through_gtk_events(void)
{
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
}
