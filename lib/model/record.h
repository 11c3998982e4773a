#pragma once

// One implementation of the record family (new, clone, remove, destroy,
// get_index) for the list records of the document model. A record type T
// names what it owns in a specialisation of kv::record::Owned<T>; every
// other field is a plain value or a reference, which a clone shares. Hit
// rectangles are working data: a clone starts with them zero.
//
// Only the model's sources include this header.

#include "foundation/dlist.h"
#include "foundation/langstr.h"
#include "foundation/rectangle.h"
#include "foundation/remark_list.h"

#include <glib.h>

#include <tuple>

namespace kv::record {

// An owned child list and the family functions of its elements.
template <class Owner, class Element>
struct List {
    Element* Owner::*head;
    Element* Owner::*tail;
    Element* (*clone)(const Element*);
    void (*destroy)(Element*);
};

template <class T>
struct Owned;

// Specialisations derive from this and replace the members they have.
struct OwnsNothing {
    static constexpr std::tuple<> strings{};
    static constexpr std::tuple<> langstrs{};
    static constexpr std::tuple<> lists{};
    static constexpr std::tuple<> rectangles{};
    static constexpr std::tuple<> remark_lists{};
};

template <class Tuple, class F>
void each(const Tuple& members, F f)
{
    std::apply([&](const auto&... member) { (f(member), ...); }, members);
}

// Zero-filled, with empty lists.
template <class T>
T* create()
{
    T* record = g_new0(T, 1);
    each(Owned<T>::lists, [&](const auto& list) { kv::dlist::init(record->*list.head, record->*list.tail); });
    each(Owned<T>::remark_lists, [&](auto member) { record->*member = kv_remark_list_new(); });
    return record;
}

// Zero-filled with empty lists, referring to `target` through `member`.
template <class T, class Target>
T* create_referring(Target* T::*member, Target* target)
{
    T* record = create<T>();
    record->*member = target;
    return record;
}

// Deep and unlinked.
template <class T>
T* clone(const T* source)
{
    T* copy = g_new(T, 1);
    *copy = *source;
    copy->prev = nullptr;
    copy->next = nullptr;
    each(Owned<T>::strings, [&](auto member) { copy->*member = g_strdup(source->*member); });
    each(Owned<T>::langstrs, [&](auto member) { copy->*member = kv_langstr_clone(source->*member); });
    each(Owned<T>::rectangles, [&](auto member) { copy->*member = KvRectangle{}; });
    each(Owned<T>::lists, [&](const auto& list) {
        kv::dlist::init_with_clones(copy->*list.head, copy->*list.tail, source->*list.head, list.clone);
    });
    // Remarks keep their order: a clone is not sorted again.
    each(Owned<T>::remark_lists, [&](auto member) {
        copy->*member = kv_remark_list_new();
        kv_remark_list_copy_remarks(copy->*member, source->*member);
    });
    return copy;
}

// Unlinks and frees the record with everything it owns; NULL is allowed.
template <class T>
void destroy(T* record)
{
    if (!record)
        return;
    kv::dlist::unlink(record);
    each(Owned<T>::strings, [&](auto member) { g_free(record->*member); });
    each(Owned<T>::langstrs, [&](auto member) { kv_langstr_free(record->*member); });
    each(Owned<T>::lists, [&](const auto& list) {
        kv::dlist::free_list(record->*list.head, record->*list.tail, list.destroy);
    });
    each(Owned<T>::remark_lists, [&](auto member) { kv_remark_list_destroy(record->*member); });
    g_free(record);
}

// Links the element right after / before the reference element, first
// unlinking it from wherever it was.
template <class T>
void place_after(T* item, T* reference)
{
    if (item == reference)
        return;
    kv::dlist::unlink(item);
    kv::dlist::link_after(reference, item);
}

template <class T>
void place_before(T* item, T* reference)
{
    if (item == reference)
        return;
    kv::dlist::unlink(item);
    kv::dlist::link_before(reference, item);
}

}  // namespace kv::record

// Defines prefix_clone, prefix_remove, prefix_destroy and prefix_get_index
// for a record type that has its Owned specialisation.
#define KV_RECORD_FAMILY(prefix, Type)                                 \
    Type* prefix##_clone(const Type* record)                           \
    {                                                                  \
        return kv::record::clone(record);                              \
    }                                                                  \
    void prefix##_remove(Type* record)                                 \
    {                                                                  \
        kv::dlist::unlink(record);                                     \
    }                                                                  \
    void prefix##_destroy(Type* record)                                \
    {                                                                  \
        kv::record::destroy(record);                                   \
    }                                                                  \
    int prefix##_get_index(const Type* record)                         \
    {                                                                  \
        return kv::dlist::index_of(record);                            \
    }

// Defines prefix_move_up and prefix_move_down: 1 after swapping the element
// with its neighbour, 0 when there is none.
#define KV_RECORD_MOVES(prefix, Type)                                  \
    int prefix##_move_up(Type* record)                                 \
    {                                                                  \
        return kv::dlist::move_up(record);                             \
    }                                                                  \
    int prefix##_move_down(Type* record)                               \
    {                                                                  \
        return kv::dlist::move_down(record);                           \
    }

// Defines prefix_add_after and prefix_add_before (element, reference).
#define KV_RECORD_PLACEMENT(prefix, Type)                              \
    void prefix##_add_after(Type* record, Type* reference)             \
    {                                                                  \
        kv::record::place_after(record, reference);                    \
    }                                                                  \
    void prefix##_add_before(Type* record, Type* reference)            \
    {                                                                  \
        kv::record::place_before(record, reference);                   \
    }

// Defines function(owner, element): appends the element to the owner's list
// that ends at the tail sentinel `tail`; the owner takes it.
#define KV_RECORD_ADD(function, Owner, Element, tail)                  \
    void function(Owner* owner, Element* element)                      \
    {                                                                  \
        kv::dlist::append(owner->tail, element);                       \
    }
