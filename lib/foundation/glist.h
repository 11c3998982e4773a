#pragma once

// Freeing GLib lists together with what they hold.

#include <glib.h>

// Frees each element's data with g_free, then the list.
void kv_util_free_glist_with_data(GList* list);
