/*
 * Drives the kv::dlist templates on a plain Node with prev and next links. List owns a list whose
 * head and tail are set up by init, with real nodes between them, and frees all of it through
 * free_list with destroy. The tests cover comparing lists, copying them with clones, and moving
 * single nodes up and down.
 */
#include "foundation/dlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Node {
    int value;
    Node* prev;
    Node* next;
};

Node* node(int value)
{
    Node* n = g_new0(Node, 1);
    n->value = value;
    return n;
}

void destroy(Node* n)
{
    // Unlinking first leaves the neighbours joined before the node's memory is freed.
    kv::dlist::unlink(n);
    g_free(n);
}

Node* clone(const Node* n)
{
    return node(n->value);
}

// An owned list of nodes.
class List {
public:
    List(std::initializer_list<int> values)
    {
        // init sets up the head and tail that append then adds nodes before.
        kv::dlist::init(head, tail);
        for (int v : values)
            kv::dlist::append(tail, node(v));
    }
    ~List() { kv::dlist::free_list(head, tail, destroy); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    std::vector<int> values() const
    {
        std::vector<int> out;
        KV_DLIST_FOR(p, head)
            out.push_back(p->value);
        return out;
    }
    // get counts from 0 at the first node after the head.
    Node* at(int n) const { return kv::dlist::get(head, n); }

    Node* head = nullptr;
    Node* tail = nullptr;
};

bool differ(const List& a, const List& b)
{
    // lists_differ is true when the lengths differ or the callback returns true for some pair at
    // the same position.
    return kv::dlist::lists_differ(a.head, b.head, [](const Node* x, const Node* y) { return x->value != y->value; });
}

TEST(Dlist, ListsDifferByLengthOrByAnElementPair)
{
    struct Row {
        std::initializer_list<int> a;
        std::initializer_list<int> b;
        bool different;
    };
    const Row rows[] = {
        {{}, {}, false},       {{1}, {1}, false},   {{1, 2}, {1, 2}, false}, {{}, {1}, true},
        {{1, 2}, {1}, true},   {{1}, {1, 2}, true}, {{1, 2}, {2, 1}, true},  {{1, 2, 3}, {1, 2, 4}, true},
    };
    for (const Row& row : rows) {
        List a(row.a);
        List b(row.b);
        EXPECT_EQ(differ(a, b), row.different);
    }
}

TEST(Dlist, InitWithClonesCopiesInOrder)
{
    List source{3, 1, 2};
    Node* head = nullptr;
    Node* tail = nullptr;
    // The copy gets its own head and tail, with one clone of each source node in the same order.
    kv::dlist::init_with_clones(head, tail, source.head, clone);
    // The tail's index equals the node count, 3.
    EXPECT_EQ(kv::dlist::index_of(tail), 3);
    // The first copy is a separate node, not shared with the source.
    EXPECT_NE(head->next, source.head->next);
    EXPECT_EQ(head->next->value, 3);
    EXPECT_EQ(tail->prev->value, 2);
    kv::dlist::free_list(head, tail, destroy);
}

TEST(Dlist, MoveUpAndDownStopAtTheEnds)
{
    List list{1, 2, 3};
    Node* first = list.at(0);
    Node* last = list.at(2);
    EXPECT_FALSE(kv::dlist::move_up(first));
    EXPECT_FALSE(kv::dlist::move_down(last));
    EXPECT_EQ(list.values(), (std::vector<int>{1, 2, 3}));

    EXPECT_TRUE(kv::dlist::move_down(first));
    EXPECT_EQ(list.values(), (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(kv::dlist::move_up(last));
    EXPECT_EQ(list.values(), (std::vector<int>{2, 3, 1}));
    // After both swaps, the links at each end still point back correctly.
    EXPECT_EQ(list.head->next->prev, list.head);
    EXPECT_EQ(list.tail->prev->next, list.tail);

    Node* loose = node(9);
    // A node with no neighbours cannot move either way, and both calls report false.
    EXPECT_FALSE(kv::dlist::move_up(loose));
    EXPECT_FALSE(kv::dlist::move_down(loose));
    destroy(loose);
}

}  // namespace
