#pragma once

// The ordered child lists of the document model: doubly linked lists of
// records bracketed by a head and a tail sentinel of the element type.
// A record type T takes part by having `T* prev` and `T* next` fields; the
// head sentinel has no prev, the tail sentinel no next. An element's index
// is its 0-based position; the tail sentinel's index is the element count.

#include <glib.h>

namespace kv::dlist {

// Allocates the two zero-filled sentinels of an empty list.
template <class T>
void init(T*& head, T*& tail)
{
    head = g_new0(T, 1);
    tail = g_new0(T, 1);
    head->next = tail;
    tail->prev = head;
}

// Links `item` (unlinked) in front of `position` (an element or the tail).
template <class T>
void link_before(T* position, T* item)
{
    item->prev = position->prev;
    item->next = position;
    position->prev->next = item;
    position->prev = item;
}

// Links `item` (unlinked) after `position` (an element or the head).
template <class T>
void link_after(T* position, T* item)
{
    link_before(position->next, item);
}

template <class T>
void append(T* tail, T* item)
{
    link_before(tail, item);
}

template <class T>
void prepend(T* head, T* item)
{
    link_after(head, item);
}

// Unlinks an element from its list; an unlinked record is left alone.
template <class T>
void unlink(T* item)
{
    if (!item)
        return;
    if (item->prev)
        item->prev->next = item->next;
    if (item->next)
        item->next->prev = item->prev;
    item->prev = nullptr;
    item->next = nullptr;
}

// 0-based position; the tail sentinel gives the count; -1 for an unlinked
// record or the head sentinel.
template <class T>
int index_of(const T* item)
{
    int index = -1;
    for (const T* p = item->prev; p; p = p->prev)
        ++index;
    return index;
}

// The n-th element, or NULL when n is negative or past the end.
template <class T>
T* get(T* head, int n)
{
    if (n < 0)
        return nullptr;
    T* p = head->next;
    for (; p && p->next; p = p->next) {
        if (n-- == 0)
            return p;
    }
    return nullptr;
}

template <class T>
int count(const T* head)
{
    int n = 0;
    for (const T* p = head->next; p && p->next; p = p->next)
        ++n;
    return n;
}

template <class T>
bool is_empty(const T* head)
{
    return !head->next || !head->next->next;
}

// The element before `item`, or NULL when `item` is the first.
template <class T>
T* previous(const T* item)
{
    return item->prev && item->prev->prev ? item->prev : nullptr;
}

// Destroys every element with `destroy` (which must unlink it) and leaves
// the list empty.
template <class T, class Destroy>
void clear(T* head, Destroy destroy)
{
    while (head->next && head->next->next)
        destroy(head->next);
}

// Clears the list and frees both sentinels.
template <class T, class Destroy>
void free_list(T*& head, T*& tail, Destroy destroy)
{
    if (head)
        clear(head, destroy);
    g_free(head);
    g_free(tail);
    head = nullptr;
    tail = nullptr;
}

// Appends clones of the elements of the source list to the destination.
template <class T, class Clone>
void append_clones(T* dest_tail, const T* source_head, Clone clone)
{
    for (const T* p = source_head->next; p && p->next; p = p->next)
        append(dest_tail, clone(p));
}

// Makes a new list holding clones of the source's elements, in order.
template <class T, class Clone>
void init_with_clones(T*& head, T*& tail, const T* source_head, Clone clone)
{
    init(head, tail);
    append_clones(tail, source_head, clone);
}

// True when the lists differ in length or `differ` finds a pair of elements
// at the same position different.
template <class T, class Differ>
bool lists_differ(const T* a_head, const T* b_head, Differ differ)
{
    const T* a = a_head->next;
    const T* b = b_head->next;
    for (; a && a->next && b && b->next; a = a->next, b = b->next) {
        if (differ(a, b))
            return true;
    }
    // Equal lengths leave both at their tail sentinels.
    return (a && a->next) || (b && b->next);
}

// Swaps the element with its predecessor; false, and nothing changes, when
// it is first or unlinked.
template <class T>
bool move_up(T* item)
{
    T* before = item->prev;
    if (!before || !before->prev)
        return false;
    unlink(item);
    link_before(before, item);
    return true;
}

// Swaps the element with its successor; false when it is last or unlinked.
template <class T>
bool move_down(T* item)
{
    T* after = item->next;
    if (!after || !after->next)
        return false;
    unlink(item);
    link_after(after, item);
    return true;
}

}  // namespace kv::dlist

// Iterates the elements between the sentinels: KV_DLIST_FOR(p, head) { ... }.
// The loop body must not unlink `p`.
#define KV_DLIST_FOR(var, head) for (auto* var = (head)->next; var && var->next; var = var->next)
