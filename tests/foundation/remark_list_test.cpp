/*
 * Checks remarks and remark lists: cloning, unlinking, insertion at either end or in natural
 * order, lookup by code, and the subset and merge rules that compare descriptions language by
 * language. Lists have head and tail sentinels. An empty list therefore has head->next equal to
 * tail, and the tail's index is the number of remarks. The helpers build remarks from a duplicated
 * code and a description released from a Langstr. unique_ptr deleters free the lists and remarks
 * the test still owns.
 */
#include "foundation/remark_list.h"
#include "foundation/dlist.h"

#include "foundation/langstr_test_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::Langstr;
using kvtest::Nodes;
using kvtest::nodes_of;

struct RemarkListDeleter {
    void operator()(KvRemarkList* list) const { kv_remark_list_destroy(list); }
};
using RemarkListPtr = std::unique_ptr<KvRemarkList, RemarkListDeleter>;

struct RemarkDeleter {
    void operator()(KvRemark* remark) const { kv_remark_destroy(remark); }
};
using RemarkPtr = std::unique_ptr<KvRemark, RemarkDeleter>;

// The remark owns its code copy and the released description, and it is linked into no list.
KvRemark* make_remark(const char* code, const Nodes& description = {})
{
    KvRemark* remark = kv_remark_new();
    remark->code = g_strdup(code);
    remark->description = Langstr(description).release();
    return remark;
}

struct Entry {
    const char* code;
    Nodes description;
};

// Remarks are appended in the given order, not sorted.
RemarkListPtr make_list(const std::vector<Entry>& entries)
{
    RemarkListPtr list(kv_remark_list_new());
    for (const auto& e : entries)
        kv_remark_list_add_remark_last(list.get(), make_remark(e.code, e.description));
    return list;
}

std::vector<std::string> codes_of(const KvRemarkList* list)
{
    std::vector<std::string> codes;
    // Walks the remarks in list order; a null code is shown as "(none)".
    KV_DLIST_FOR(p, list->head)
        codes.push_back(p->code ? p->code : "(none)");
    return codes;
}

using Codes = std::vector<std::string>;

TEST(Remark, CloneIsDeepAndUnlinked)
{
    RemarkListPtr list = make_list({{"A1", {{"en", "Crack"}, {"", "Riss"}}}, {"B2", {}}});
    // The first remark, just after the head sentinel.
    KvRemark* original = list->head->next;
    RemarkPtr copy(kv_remark_clone(original));
    EXPECT_EQ(copy->prev, nullptr);
    EXPECT_EQ(copy->next, nullptr);
    // An unlinked remark has index -1.
    EXPECT_EQ(kv_remark_get_index(copy.get()), -1);
    EXPECT_STREQ(copy->code, "A1");
    // Code and description are separate copies with equal content.
    EXPECT_NE(copy->code, original->code);
    EXPECT_NE(copy->description, original->description);
    EXPECT_EQ(nodes_of(copy->description), nodes_of(original->description));

    // The temporary empty remark lives until the end of the statement, after the clone has been
    // made; its null code and description stay null in the clone.
    RemarkPtr bare(kv_remark_clone(RemarkPtr(kv_remark_new()).get()));
    EXPECT_EQ(bare->code, nullptr);
    EXPECT_EQ(bare->description, nullptr);
}

TEST(Remark, IndexRemoveAndDestroy)
{
    RemarkListPtr list = make_list({{"a", {}}, {"b", {{"en", "B"}}}, {"c", {}}});
    // Indices count from 0 for the first remark, and the tail's index is the count, 3 here.
    EXPECT_EQ(kv_remark_get_index(list->head->next), 0);
    EXPECT_EQ(kv_remark_get_index(list->tail->prev), 2);
    EXPECT_EQ(kv_remark_get_index(list->tail), 3);

    // Remove unlinks only: the remark stays usable and is the caller's.
    RemarkPtr b(list->head->next->next);
    kv_remark_remove(b.get());
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_STREQ(b->code, "b");
    EXPECT_EQ(nodes_of(b->description), (Nodes{{"en", "B"}}));
    EXPECT_EQ(codes_of(list.get()), (Codes{"a", "c"}));
    EXPECT_EQ(kv_remark_get_index(list->tail), 2);
    kv_remark_remove(b.get());  // unlinked already: nothing happens

    // Destroy unlinks a linked remark before freeing it.
    kv_remark_destroy(list->head->next);
    EXPECT_EQ(codes_of(list.get()), (Codes{"c"}));
    EXPECT_EQ(kv_remark_get_index(list->head->next), 0);
    EXPECT_EQ(kv_remark_get_index(list->tail), 1);
    kv_remark_destroy(nullptr);
}

TEST(RemarkList, FirstLastAndDestroyRemarks)
{
    RemarkListPtr list(kv_remark_list_new());
    // A new list holds only its sentinels.
    EXPECT_EQ(list->head->next, list->tail);
    EXPECT_EQ(kv_remark_get_index(list->tail), 0);
    kv_remark_list_add_remark_last(list.get(), make_remark("b"));
    kv_remark_list_add_remark_first(list.get(), make_remark("a"));
    kv_remark_list_add_remark_last(list.get(), make_remark("c"));
    kv_remark_list_add_remark_first(list.get(), make_remark("z"));
    EXPECT_EQ(codes_of(list.get()), (Codes{"z", "a", "b", "c"}));

    // Frees every remark but leaves the list usable for further additions.
    kv_remark_list_destroy_remarks(list.get());
    EXPECT_EQ(list->head->next, list->tail);
    EXPECT_EQ(list->tail->prev, list->head);
    kv_remark_list_add_remark_last(list.get(), make_remark("d", {{"en", "D"}}));
    EXPECT_EQ(codes_of(list.get()), (Codes{"d"}));
    kv_remark_list_destroy(nullptr);
}

TEST(RemarkList, SortedInsertionFollowsNaturalOrder)
{
    RemarkListPtr list(kv_remark_list_new());
    for (const char* code : {"10", "9", "A2", "a2", "02"})
        kv_remark_list_add_remark_sorted(list.get(), make_remark(code));
    // Runs of digits compare by value, so 02 (2) comes before 9, which comes before 10; A2 goes
    // before a2.
    EXPECT_EQ(codes_of(list.get()), (Codes{"02", "9", "10", "A2", "a2"}));

    KvRemark* first_nine = list->head->next->next;
    KvRemark* second_nine = make_remark("9");
    // An equal code goes after the remark already there, at index 2 behind 02 and the first 9.
    kv_remark_list_add_remark_sorted(list.get(), second_nine);
    EXPECT_EQ(first_nine->next, second_nine);
    EXPECT_EQ(kv_remark_get_index(second_nine), 2);

    // No code goes last; later coded remarks go in front of it.
    KvRemark* no_code = make_remark(nullptr);
    kv_remark_list_add_remark_sorted(list.get(), no_code);
    EXPECT_EQ(list->tail->prev, no_code);
    kv_remark_list_add_remark_sorted(list.get(), make_remark("b"));
    kv_remark_list_add_remark_sorted(list.get(), make_remark("1"));
    // 1 goes before 02 because 1 is less than 2, and b follows a2.
    EXPECT_EQ(codes_of(list.get()), (Codes{"1", "02", "9", "9", "10", "A2", "a2", "b", "(none)"}));
}

TEST(RemarkList, CopyRemarksAppendsClones)
{
    RemarkListPtr source = make_list({{"b", {{"en", "B"}}}, {"a", {{"", "A"}}}});
    RemarkListPtr destination = make_list({{"c", {}}});
    // Clones are appended in source order after what the destination already holds, without
    // sorting, and the source is left as it was.
    kv_remark_list_copy_remarks(destination.get(), source.get());
    EXPECT_EQ(codes_of(destination.get()), (Codes{"c", "b", "a"}));
    EXPECT_EQ(codes_of(source.get()), (Codes{"b", "a"}));
    // The first clone, just after c.
    KvRemark* copy = destination->head->next->next;
    EXPECT_NE(copy, source->head->next);
    EXPECT_NE(copy->description, source->head->next->description);
    EXPECT_EQ(nodes_of(copy->description), (Nodes{{"en", "B"}}));

    RemarkListPtr empty(kv_remark_list_new());
    kv_remark_list_copy_remarks(destination.get(), empty.get());
    // An empty source adds nothing, so the count stays 3.
    EXPECT_EQ(kv_remark_get_index(destination->tail), 3);
}

TEST(RemarkList, GetRemarkForCodeComparesBytes)
{
    RemarkListPtr list = make_list({{"A2", {}}, {"2", {}}, {"x", {{"en", "first"}}}, {"x", {{"en", "second"}}}});
    KvRemarkList* l = list.get();
    // Lookup is an exact byte match, unlike the sort: a2 misses A2, and 02 misses 2.
    EXPECT_EQ(kv_remark_list_get_remark_for_code(l, "A2"), l->head->next);
    EXPECT_EQ(kv_remark_list_get_remark_for_code(l, "a2"), nullptr);
    EXPECT_EQ(kv_remark_list_get_remark_for_code(l, "02"), nullptr);
    // With duplicate codes, the first remark is returned.
    EXPECT_EQ(kv_remark_list_get_remark_for_code(l, "x"), l->head->next->next->next);
    EXPECT_EQ(kv_remark_list_get_remark_for_code(l, "y"), nullptr);
    EXPECT_EQ(kv_remark_list_get_remark_for_code(l, nullptr), nullptr);
}

// A match needs the same code and the same description, with the languages in the same order. A
// missing language, a swapped order or a code that differs in case each fail.
TEST(RemarkList, HasRemarkNeedsAnIdenticalDescription)
{
    RemarkListPtr list = make_list({{"C1", {{"en", "Crack"}, {"sv", "Spricka"}}}, {"E", {}}});
    struct Case {
        const char* code;
        Nodes description;
        int expected;
    } cases[] = {
        {"C1", {{"en", "Crack"}, {"sv", "Spricka"}}, 1},
        {"C1", {{"en", "Crack"}}, 0},
        {"C1", {{"sv", "Spricka"}, {"en", "Crack"}}, 0},
        {"c1", {{"en", "Crack"}, {"sv", "Spricka"}}, 0},
        {"E", {}, 1},
        {"E", {{"en", "E"}}, 0},
        {"Z", {}, 0},
    };
    for (const auto& c : cases) {
        Langstr description(c.description);
        EXPECT_EQ(kv_remark_list_has_remark(list.get(), c.code, description.get()), c.expected) << c.code;
    }
}

// a is a subset of b when each remark in a has a remark with the same code in b whose description
// covers it. A text with no language is covered by the same text in any language, but not the
// other way round, and a different text in the same language fails.
TEST(RemarkList, IsSubset)
{
    struct Case {
        const char* what;
        std::vector<Entry> a;
        std::vector<Entry> b;
        int expected;
    } cases[] = {
        {"empty in empty", {}, {}, 1},
        {"empty in anything", {}, {{"C", {{"en", "A"}}}}, 1},
        {"remark in empty", {{"C", {}}}, {}, 0},
        {"description covered", {{"C", {{"", "A"}}}}, {{"B", {}}, {"C", {{"sv", "A"}, {"en", "X"}}}}, 1},
        {"description not covered", {{"C", {{"sv", "A"}, {"en", "X"}}}}, {{"C", {{"", "A"}}}}, 0},
        {"code missing", {{"C", {}}, {"D", {}}}, {{"C", {}}}, 0},
        {"code differs in case", {{"c", {}}}, {{"C", {}}}, 0},
        {"conflicting description", {{"C", {{"en", "A"}}}}, {{"C", {{"en", "B"}}}}, 0},
    };
    for (const auto& c : cases) {
        RemarkListPtr a = make_list(c.a), b = make_list(c.b);
        EXPECT_EQ(kv_remark_list_is_subset(a.get(), b.get()), c.expected) << c.what;
    }
}

// A remark is mergeable when its code is new, or when it shares at least one text with the listed
// remark and conflicts in no language. A text with no language matches the same text under a
// language.
TEST(RemarkList, Mergeability)
{
    RemarkListPtr list = make_list({{"C1", {{"en", "Crack"}}}, {"C2", {{"sv", "Spricka"}}}});
    struct Case {
        const char* what;
        Entry remark;
        int expected;
    } cases[] = {
        {"new code", {"C3", {{"en", "Anything"}}}, 1},
        {"adds a language", {"C1", {{"en", "Crack"}, {"sv", "Spricka"}}}, 1},
        {"unassigned match", {"C2", {{"", "Spricka"}}}, 1},
        {"conflict", {"C1", {{"en", "Fissure"}}}, 0},
        {"nothing in common", {"C1", {{"sv", "Spricka"}}}, 0},
    };
    for (const auto& c : cases) {
        RemarkPtr remark(make_remark(c.remark.code, c.remark.description));
        EXPECT_EQ(kv_remark_list_remark_is_mergeable(list.get(), remark.get()), c.expected) << c.what;
        // C3 is new to the list, so the whole list's result follows the case's remark alone.
        RemarkListPtr other = make_list({{"C3", {}}, c.remark});
        EXPECT_EQ(kv_remark_list_remarks_are_mergeable(list.get(), other.get()), c.expected) << c.what;
    }
    RemarkListPtr empty(kv_remark_list_new());
    // A list with no remarks is mergeable.
    EXPECT_EQ(kv_remark_list_remarks_are_mergeable(list.get(), empty.get()), 1);
}

TEST(RemarkList, MergeRemark)
{
    RemarkListPtr list = make_list({{"2", {{"en", "Crack"}}}, {"10", {{"sv", "Spricka"}}}});

    // A new code is inserted in natural order as a clone.
    RemarkPtr new_code(make_remark("9", {{"en", "Stain"}}));
    // Returns non-zero when the list changed.
    EXPECT_NE(kv_remark_list_merge_remark(list.get(), new_code.get()), 0);
    EXPECT_EQ(codes_of(list.get()), (Codes{"2", "9", "10"}));
    KvRemark* inserted = kv_remark_list_get_remark_for_code(list.get(), "9");
    EXPECT_NE(inserted, new_code.get());
    EXPECT_NE(inserted->description, new_code->description);
    EXPECT_EQ(nodes_of(inserted->description), (Nodes{{"en", "Stain"}}));
    // The caller's remark stays unlinked and remains the caller's.
    EXPECT_EQ(new_code->prev, nullptr);

    // An existing code takes the new translations.
    RemarkPtr more(make_remark("2", {{"", "Crack"}, {"sv", "Spricka"}}));
    EXPECT_NE(kv_remark_list_merge_remark(list.get(), more.get()), 0);
    // The unassigned Crack matched en, so only sv Spricka is added.
    EXPECT_EQ(nodes_of(list->head->next->description), (Nodes{{"en", "Crack"}, {"sv", "Spricka"}}));
    // Merging the same remark again changes nothing and returns 0.
    EXPECT_EQ(kv_remark_list_merge_remark(list.get(), more.get()), 0);

    // A conflicting description changes nothing.
    RemarkPtr conflict(make_remark("10", {{"sv", "Riss"}, {"en", "Crack"}}));
    EXPECT_EQ(kv_remark_list_merge_remark(list.get(), conflict.get()), 0);
    EXPECT_EQ(codes_of(list.get()), (Codes{"2", "9", "10"}));
    // The stored description still holds only sv Spricka.
    EXPECT_EQ(nodes_of(list->tail->prev->description), (Nodes{{"sv", "Spricka"}}));
}

}  // namespace
