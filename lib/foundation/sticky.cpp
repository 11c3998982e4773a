/*
 * Keeps the association table as 256 buckets, each a doubly linked list of entries that hold a key
 * address, a kind and a value pointer. The first call to bucket_of sets up all the buckets. Add
 * appends at the tail of the key's bucket, and lookups walk from the head, so the earliest
 * matching entry wins.
 */
#include "foundation/sticky.h"

#include "foundation/dlist.h"

#include <glib.h>
#include <stdint.h>

namespace {

struct StickyLink {
    const void* key;
    int kind;
    void* value;
    StickyLink* prev;
    StickyLink* next;
};

constexpr int bucket_count = 256;

StickyLink* sticky_link_heads[bucket_count];
StickyLink* sticky_link_tails[bucket_count];
bool init_done = false;

// The bucket of a key: bits 3 to 10 of its address (allocations are at
// least 8-byte aligned, so the low bits carry nothing).
int bucket_of(const void* key)
{
    if (!init_done) {
        for (int i = 0; i < bucket_count; ++i)
            kv::dlist::init(sticky_link_heads[i], sticky_link_tails[i]);
        init_done = true;
    }
    // Example: a key at address 0x1008 gives 0x1008 >> 3 = 0x201, and 0x201 & 0xFF = 1, so bucket
    // 1.
    return static_cast<int>((reinterpret_cast<uintptr_t>(key) >> 3) & 0xFF);
}

template <class Match>
StickyLink* find(const void* key, Match match)
{
    KV_DLIST_FOR(link, sticky_link_heads[bucket_of(key)])
    {
        // Keys are compared by address alone; the predicate then checks the kind or the value.
        if (link->key == key && match(link))
            return link;
    }
    return nullptr;
}

int remove_link(StickyLink* link)
{
    if (!link)
        return 0;
    kv::dlist::unlink(link);
    // Only the entry is freed; the value it points to is left alone.
    g_free(link);
    return 1;
}

}  // namespace

void kv_sticky_add(const void* key, int kind, void* value)
{
    StickyLink* link = g_new0(StickyLink, 1);
    link->key = key;
    link->kind = kind;
    link->value = value;
    // No check is made for an existing entry, so a second add for the same key and kind stays
    // hidden behind the first.
    kv::dlist::append(sticky_link_tails[bucket_of(key)], link);
}

void* kv_sticky_get(const void* key, int kind)
{
    StickyLink* link = find(key, [kind](const StickyLink* l) { return l->kind == kind; });
    return link ? link->value : nullptr;
}

int kv_sticky_remove(const void* key, const void* value)
{
    return remove_link(find(key, [value](const StickyLink* l) { return l->value == value; }));
}

int kv_sticky_remove_for_key(const void* key, int kind)
{
    return remove_link(find(key, [kind](const StickyLink* l) { return l->kind == kind; }));
}
