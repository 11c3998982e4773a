/*
 * Moves each codeset, in span order, from whatever list holds it to just before the tail sentinel.
 */
#include "editor/codeset_lists.h"

#include "foundation/dlist.h"
#include "model/codeset.h"

void move_codesets_to_list(KvCodeset* tail, std::span<KvCodeset* const> codesets)
{
    for (KvCodeset* codeset : codesets) {
        kv::dlist::unlink(codeset);
        kv::dlist::append(tail, codeset);
    }
}
