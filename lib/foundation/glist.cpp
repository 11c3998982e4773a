/*
 * Releases a GList whose elements each hold a g_malloc'd block, cells included.
 */
#include "foundation/glist.h"

void kv_util_free_glist_with_data(GList* list)
{
    g_list_free_full(list, g_free);
}
