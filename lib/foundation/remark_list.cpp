/*
 * Manages remarks, each a code and a language-string description, held in a doubly linked list
 * through kv::dlist. A list owns its remarks: destroying or clearing it destroys each one, and
 * destroying a remark unlinks it first. Lookup is by exact code. Sorted insertion orders codes
 * naturally and keeps uncoded remarks last. Merging either merges a description into the remark
 * with the same code or inserts a clone in sorted place, and the mergeable checks let a caller
 * test a merge before doing it.
 */
#include "foundation/remark_list.h"

#include "foundation/dlist.h"
#include "foundation/strnatcmp.h"

#include <glib.h>
#include <string.h>

KvRemark* kv_remark_new(void)
{
    return g_new0(KvRemark, 1);
}

// The clone starts unlinked and owns its own copies of the code and description.
KvRemark* kv_remark_clone(const KvRemark* remark)
{
    KvRemark* copy = kv_remark_new();
    copy->code = g_strdup(remark->code);
    copy->description = kv_langstr_clone(remark->description);
    return copy;
}

// Only unlinks; the caller then owns the remark and must destroy it.
void kv_remark_remove(KvRemark* remark)
{
    kv::dlist::unlink(remark);
}

void kv_remark_destroy(KvRemark* remark)
{
    if (!remark)
        return;
    kv::dlist::unlink(remark);
    g_free(remark->code);
    kv_langstr_free(remark->description);
    g_free(remark);
}

int kv_remark_get_index(const KvRemark* remark)
{
    return kv::dlist::index_of(remark);
}

KvRemarkList* kv_remark_list_new(void)
{
    KvRemarkList* list = g_new0(KvRemarkList, 1);
    kv::dlist::init(list->head, list->tail);
    return list;
}

void kv_remark_list_destroy(KvRemarkList* list)
{
    if (!list)
        return;
    kv::dlist::free_list(list->head, list->tail, kv_remark_destroy);
    g_free(list);
}

void kv_remark_list_add_remark_first(KvRemarkList* list, KvRemark* remark)
{
    kv::dlist::prepend(list->head, remark);
}

void kv_remark_list_add_remark_last(KvRemarkList* list, KvRemark* remark)
{
    kv::dlist::append(list->tail, remark);
}

void kv_remark_list_add_remark_sorted(KvRemarkList* list, KvRemark* remark)
{
    // Uncoded remarks skip the search. With codes "A2" and "A10", a new "A3" stops the search at
    // "A10" and is linked before it.
    KvRemark* position = list->tail;
    if (remark->code) {
        // Remarks without a code stay behind every coded one.
        KV_DLIST_FOR(p, list->head) {
            // Stops at the first remark that sorts after the new one, or at the first uncoded one.
            // Equal codes are passed over, so a new remark goes after existing remarks with the
            // same code.
            if (!p->code || kv_util_natural_compare(p->code, remark->code) > 0) {
                position = p;
                break;
            }
        }
    }
    kv::dlist::link_before(position, remark);
}

void kv_remark_list_destroy_remarks(KvRemarkList* list)
{
    kv::dlist::clear(list->head, kv_remark_destroy);
}

void kv_remark_list_copy_remarks(KvRemarkList* destination, const KvRemarkList* source)
{
    kv::dlist::append_clones(destination->tail, source->head, kv_remark_clone);
}

KvRemark* kv_remark_list_get_remark_for_code(const KvRemarkList* list, const char* code)
{
    // A NULL code never matches, not even an uncoded remark.
    if (!code)
        return nullptr;
    KV_DLIST_FOR(p, list->head) {
        if (p->code && strcmp(p->code, code) == 0)
            return p;
    }
    return nullptr;
}

int kv_remark_list_has_remark(const KvRemarkList* list, const char* code, const KvLangstr* description)
{
    const KvRemark* remark = kv_remark_list_get_remark_for_code(list, code);
    return remark && kv_langstr_is_identical(remark->description, description);
}

// Every remark of a needs a same-coded remark in b whose description contains its own. An uncoded
// remark in a finds no match and makes the result 0, while an empty a gives 1.
int kv_remark_list_is_subset(const KvRemarkList* a, const KvRemarkList* b)
{
    KV_DLIST_FOR(p, a->head) {
        const KvRemark* other = kv_remark_list_get_remark_for_code(b, p->code);
        if (!other || !kv_langstr_is_subset(p->description, other->description))
            return 0;
    }
    return 1;
}

int kv_remark_list_remark_is_mergeable(const KvRemarkList* list, const KvRemark* remark)
{
    const KvRemark* existing = kv_remark_list_get_remark_for_code(list, remark->code);
    // With no remark of that code yet, the remark can simply be added.
    return !existing || kv_langstr_is_mergeable(existing->description, remark->description);
}

int kv_remark_list_remarks_are_mergeable(const KvRemarkList* list, const KvRemarkList* other)
{
    KV_DLIST_FOR(p, other->head) {
        if (!kv_remark_list_remark_is_mergeable(list, p))
            return 0;
    }
    return 1;
}

// When the code is already present, the result is kv_langstr_merge's; otherwise a clone is
// inserted in sorted place and 1 is returned. An uncoded remark never finds a match, so it is
// always added.
int kv_remark_list_merge_remark(KvRemarkList* list, const KvRemark* remark)
{
    if (KvRemark* existing = kv_remark_list_get_remark_for_code(list, remark->code))
        return kv_langstr_merge(&existing->description, remark->description);
    kv_remark_list_add_remark_sorted(list, kv_remark_clone(remark));
    return 1;
}
