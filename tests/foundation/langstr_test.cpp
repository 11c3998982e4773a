/*
 * Tests the language-string list: KvLangstr nodes linked by next, each holding a language code and
 * a text, where the empty code marks text with no language yet. Most cases build a list from Nodes
 * through kvtest::Langstr and call one operation, passing out() when the head may change and get()
 * otherwise. They then compare nodes() with the expected pairs in order. Covered are setting a
 * translation, lookup with and without fallback, picking display text from the preferred languages
 * in settings, removal, cloning, equality, subset, merge, and kv::LangstrBuilder, which is checked
 * against the setter over every short sequence.
 */
#include "foundation/langstr.h"
#include "foundation/settings.h"

#include "foundation/langstr_test_helpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kvtest::Langstr;
using kvtest::Nodes;

TEST(LangstrSetTranslation, Rules)
{
    // Each case lists the list before the call, the code and text to set, whether the call reports
    // a change, and the list after it.
    struct Case {
        const char* what;
        Nodes before;
        const char* language;
        const char* text;
        int changed;
        Nodes after;
    } cases[] = {
        {"empty string gets one node", {}, "en", "Crack", 1, {{"en", "Crack"}}},
        {"same text again", {{"en", "Crack"}}, "en", "Crack", 0, {{"en", "Crack"}}},
        {"language text replaced in place", {{"en", "Crack"}, {"sv", "Spricka"}}, "en", "Fissure", 1,
         {{"en", "Fissure"}, {"sv", "Spricka"}}},
        {"language may repeat another's text", {{"en", "Crack"}, {"sv", "Spricka"}}, "en", "Spricka", 1,
         {{"en", "Spricka"}, {"sv", "Spricka"}}},
        {"unassigned text is given the language", {{"", "Crack"}}, "sv", "Crack", 1, {{"sv", "Crack"}}},
        {"only the unassigned node with that text is assigned", {{"", "Spricka"}, {"", "Crack"}, {"", "Crack2"}},
         "sv", "Crack", 1, {{"", "Spricka"}, {"sv", "Crack"}, {"", "Crack2"}}},
        {"a language's own node wins over an unassigned one", {{"", "Crack"}, {"sv", "Riss"}}, "sv", "Crack", 1,
         {{"", "Crack"}, {"sv", "Crack"}}},
        {"new language appended", {{"en", "Crack"}, {"", "Spricka"}}, "sv", "Riss", 1,
         {{"en", "Crack"}, {"", "Spricka"}, {"sv", "Riss"}}},
        {"unassigned on empty string", {}, "", "Crack", 1, {{"", "Crack"}}},
        {"unassigned text already held by a language", {{"sv", "Crack"}}, "", "Crack", 0, {{"sv", "Crack"}}},
        {"unassigned text already unassigned", {{"", "Spricka"}, {"", "Crack"}}, "", "Crack", 0,
         {{"", "Spricka"}, {"", "Crack"}}},
        {"unassigned text never overwrites another", {{"", "Crack"}}, "", "Spricka", 1,
         {{"", "Crack"}, {"", "Spricka"}}},
        {"unassigned text appended after languages", {{"sv", "Crack"}}, "", "Spricka", 1,
         {{"sv", "Crack"}, {"", "Spricka"}}},
        {"NULL language is the empty code", {{"", "Crack"}}, nullptr, "Crack", 0, {{"", "Crack"}}},
    };
    // A fresh list per case, so no case depends on another's result.
    for (const auto& c : cases) {
        Langstr langstr(c.before);
        // The setter returns 1 when the list changed and 0 when it already held that pairing.
        EXPECT_EQ(kv_langstr_set_translation(langstr.out(), c.language, c.text), c.changed) << c.what;
        EXPECT_EQ(langstr.nodes(), c.after) << c.what;
    }
}

TEST(LangstrSetTranslation, UnassignedTextsAccumulate)
{
    Langstr langstr(Nodes{{"", "Crack"}});
    EXPECT_EQ(kv_langstr_set_translation(langstr.out(), "sv", "Crack"), 1);
    EXPECT_EQ(langstr.nodes(), (Nodes{{"sv", "Crack"}}));
    EXPECT_EQ(kv_langstr_set_translation(langstr.out(), "", "Spricka"), 1);
    EXPECT_EQ(kv_langstr_set_translation(langstr.out(), "", "Riss"), 1);
    // Returns 0 even though no unassigned node holds "Crack", because the sv node already holds
    // that text.
    EXPECT_EQ(kv_langstr_set_translation(langstr.out(), "", "Crack"), 0);
    EXPECT_EQ(langstr.nodes(), (Nodes{{"sv", "Crack"}, {"", "Spricka"}, {"", "Riss"}}));
    // A later language takes the first matching unassigned text.
    EXPECT_EQ(kv_langstr_set_translation(langstr.out(), "de", "Riss"), 1);
    EXPECT_EQ(langstr.nodes(), (Nodes{{"sv", "Crack"}, {"", "Spricka"}, {"de", "Riss"}}));
}

TEST(LangstrSetTranslation, CopiesTheGivenTexts)
{
    Langstr langstr;
    char language[] = "en";
    char text[] = "Crack";
    kv_langstr_set_translation(langstr.out(), language, text);
    ASSERT_NE(langstr.get(), nullptr);
    // The node's pointers differ from the arrays passed in, so the list owns copies, and the later
    // change to text does not show in it.
    EXPECT_NE(langstr.get()->language, language);
    EXPECT_NE(langstr.get()->text, text);
    text[0] = 'X';
    EXPECT_EQ(langstr.nodes(), (Nodes{{"en", "Crack"}}));
}

TEST(LangstrGetString, ExactAndFallback)
{
    // fallback lets a code match a node whose code is that code followed by "-". An exact match
    // anywhere in the list wins over a fallback, and among fallbacks the first in list order is
    // used.
    struct Case {
        Nodes langstr;
        const char* language;
        int fallback;
        const char* expected;
    } cases[] = {
        {{{"en-uk", "Colour"}}, "en", 0, nullptr},
        {{{"en-uk", "Colour"}}, "en", 1, "Colour"},
        {{{"en-uk", "Colour"}}, "e", 1, nullptr},
        {{{"en-uk", "Colour"}}, "en-uk", 0, "Colour"},
        {{{"en-uk", "Colour"}}, "en-us", 1, nullptr},
        {{{"en", "Color"}}, "en-uk", 1, nullptr},           // no fallback towards shorter codes
        {{{"eng-x", "Colour"}}, "en", 1, nullptr},          // "-" must follow the code
        {{{"e-x", "Colour"}}, "e", 1, nullptr},             // codes under two characters never fall back
        {{{"en-us", "Color"}, {"en-uk", "Colour"}}, "en", 1, "Color"},
        {{{"en-uk", "Colour"}, {"en", "Color"}}, "en", 1, "Color"},  // exact match first
        {{{"sv", "Spricka"}, {"", "Crack"}}, "", 0, "Crack"},
        {{{"sv", "Spricka"}}, "", 1, nullptr},
        {{}, "en", 1, nullptr},
    };
    for (const auto& c : cases) {
        Langstr langstr(c.langstr);
        // A null result marks no match, so null and expected strings are checked differently.
        const char* text = kv_langstr_get_string(langstr.get(), c.language, c.fallback);
        if (c.expected)
            EXPECT_STREQ(text, c.expected) << c.language << " fallback " << c.fallback;
        else
            EXPECT_EQ(text, nullptr) << c.language << " fallback " << c.fallback;
    }
}

TEST(LangstrGetString, TextIsBorrowed)
{
    Langstr langstr(Nodes{{"sv", "Spricka"}, {"en", "Crack"}});
    // The returned pointer is the node's own text, so it stays valid only while that node lives.
    EXPECT_EQ(kv_langstr_get_string(langstr.get(), "en", 0), langstr.get()->next->text);
}

using kvtest::settings_with;
using kvtest::SettingsPtr;

TEST(LangstrDisplayText, FollowsPreferredLanguages)
{
    // Each preference is tried with fallback before the next one. When none matches, including
    // with no preferences or no settings, the first node's text is used.
    SettingsPtr sv_en = settings_with({"sv", "en"});
    SettingsPtr none = settings_with({});
    struct Case {
        const KvSettings* settings;
        Nodes langstr;
        const char* expected;
    } cases[] = {
        {sv_en.get(), {{"de", "Riss"}, {"en-us", "Crack"}}, "Crack"},
        {sv_en.get(), {{"de", "Riss"}}, "Riss"},
        {sv_en.get(), {{"en", "Crack"}, {"sv", "Spricka"}}, "Spricka"},
        {sv_en.get(), {{"en", "Crack"}, {"sv-fi", "Spricka"}}, "Spricka"},  // fallback of the first preference wins
        {sv_en.get(), {{"", "Rift"}, {"en", "Crack"}}, "Crack"},
        {none.get(), {{"de", "Riss"}, {"en", "Crack"}}, "Riss"},
        {nullptr, {{"de", "Riss"}, {"en", "Crack"}}, "Riss"},
    };
    for (const auto& c : cases) {
        Langstr langstr(c.langstr);
        EXPECT_STREQ(kv_util_get_langstr_string(c.settings, langstr.get()), c.expected) << c.expected;
    }
    // An empty list gives null with or without settings.
    EXPECT_EQ(kv_util_get_langstr_string(sv_en.get(), nullptr), nullptr);
    EXPECT_EQ(kv_util_get_langstr_string(nullptr, nullptr), nullptr);
}

TEST(LangstrRemoveLang, UnlinksTheFirstNodeWithTheCode)
{
    // Four nodes, two of them unassigned, to check which of two equal codes is removed.
    const Nodes three = {{"en", "A"}, {"", "B"}, {"sv", "C"}, {"", "D"}};
    struct Case {
        const char* language;
        int removed;
        Nodes after;
    } cases[] = {
        {"en", 1, {{"", "B"}, {"sv", "C"}, {"", "D"}}},
        {"sv", 1, {{"en", "A"}, {"", "B"}, {"", "D"}}},
        {"", 1, {{"en", "A"}, {"sv", "C"}, {"", "D"}}},
        {"de", 0, three},
        {"e", 0, three},
    };
    for (const auto& c : cases) {
        Langstr langstr(three);
        EXPECT_EQ(kv_langstr_remove_lang(langstr.out(), c.language), c.removed) << c.language;
        EXPECT_EQ(langstr.nodes(), c.after) << c.language;
    }

    // Removing the only node leaves the head null, and removing from an empty list returns 0.
    Langstr single(Nodes{{"en", "A"}});
    EXPECT_EQ(kv_langstr_remove_lang(single.out(), "en"), 1);
    EXPECT_EQ(single.get(), nullptr);
    EXPECT_EQ(kv_langstr_remove_lang(single.out(), "en"), 0);
}

TEST(LangstrClone, DeepCopyInOrder)
{
    // Cloning an empty list gives an empty list.
    EXPECT_EQ(kv_langstr_clone(nullptr), nullptr);
    Langstr original(Nodes{{"en", "Crack"}, {"", "Riss"}, {"sv", "Spricka"}});
    Langstr copy;
    *copy.out() = kv_langstr_clone(original.get());
    EXPECT_EQ(copy.nodes(), original.nodes());
    EXPECT_TRUE(kv_langstr_is_identical(copy.get(), original.get()));
    // Every node, code and text has a new address in the copy, so the clone is deep.
    for (const KvLangstr *a = original.get(), *b = copy.get(); a && b; a = a->next, b = b->next) {
        EXPECT_NE(a, b);
        EXPECT_NE(a->language, b->language);
        EXPECT_NE(a->text, b->text);
    }
    // Changing the copy leaves the original's text as it was.
    kv_langstr_set_translation(copy.out(), "en", "Fissure");
    EXPECT_STREQ(kv_langstr_get_string(original.get(), "en", 0), "Crack");
}

TEST(LangstrIsIdentical, SameNodesSameOrder)
{
    struct Case {
        Nodes a;
        Nodes b;
        int expected;
    } cases[] = {
        {{}, {}, 1},
        {{{"en", "A"}, {"", "B"}}, {{"en", "A"}, {"", "B"}}, 1},
        {{{"en", "A"}, {"sv", "B"}}, {{"sv", "B"}, {"en", "A"}}, 0},
        {{{"en", "A"}}, {{"en", "a"}}, 0},
        {{{"en", "A"}}, {{"sv", "A"}}, 0},
        {{{"en", "A"}}, {{"", "A"}}, 0},
        {{{"en", "A"}}, {{"en", "A"}, {"sv", "B"}}, 0},
        {{{"en", "A"}}, {}, 0},
    };
    for (const auto& c : cases) {
        Langstr a(c.a), b(c.b);
        // Both argument orders are checked, so equality must be symmetric. The comparison is
        // case-sensitive, and two empty lists are identical.
        EXPECT_EQ(kv_langstr_is_identical(a.get(), b.get()), c.expected);
        EXPECT_EQ(kv_langstr_is_identical(b.get(), a.get()), c.expected);
    }
}

TEST(LangstrIsSubset, Covering)
{
    // a is covered by b when every node of a is found in b: with the same code and text, or, for
    // an unassigned node, as the same text under any code in b.
    struct Case {
        const char* what;
        Nodes a;
        Nodes b;
        int expected;
    } cases[] = {
        {"empty in empty", {}, {}, 1},
        {"empty in anything", {}, {{"en", "A"}}, 1},
        {"non-empty in empty", {{"en", "A"}}, {}, 0},
        {"unassigned covered by a language", {{"", "A"}}, {{"sv", "A"}}, 1},
        {"language not covered by unassigned", {{"sv", "A"}}, {{"", "A"}}, 0},
        {"unassigned by unassigned", {{"", "A"}}, {{"", "B"}, {"", "A"}}, 1},
        {"same language same text", {{"en", "A"}}, {{"sv", "B"}, {"en", "A"}}, 1},
        {"larger is no subset of smaller", {{"en", "A"}, {"sv", "B"}}, {{"en", "A"}}, 0},
        {"conflicting text", {{"en", "A"}}, {{"en", "B"}}, 0},
        {"same text other language", {{"en", "A"}}, {{"sv", "A"}}, 0},
        {"conflict after a covered node", {{"en", "A"}, {"sv", "B"}}, {{"en", "A"}, {"sv", "C"}}, 0},
        {"order does not matter", {{"sv", "B"}, {"", "A"}, {"en", "A"}}, {{"en", "A"}, {"sv", "B"}}, 1},
    };
    for (const auto& c : cases) {
        Langstr a(c.a), b(c.b);
        EXPECT_EQ(kv_langstr_is_subset(a.get(), b.get()), c.expected) << c.what;
    }
}

TEST(LangstrMerge, MergeabilityAndResult)
{
    struct Case {
        const char* what;
        Nodes a;
        Nodes b;
        int mergeable;
        int changed;
        Nodes after;
    } cases[] = {
        {"same language, different texts", {{"en", "A"}}, {{"en", "B"}}, 0, 0, {{"en", "A"}}},
        {"nothing shared", {{"en", "A"}}, {{"sv", "B"}}, 0, 0, {{"en", "A"}}},
        {"same text, different languages", {{"en", "A"}}, {{"sv", "A"}}, 0, 0, {{"en", "A"}}},
        {"adds a language", {{"en", "A"}}, {{"en", "A"}, {"sv", "B"}}, 1, 1, {{"en", "A"}, {"sv", "B"}}},
        {"already holds all", {{"en", "A"}, {"sv", "B"}}, {{"en", "A"}}, 1, 0, {{"en", "A"}, {"sv", "B"}}},
        {"match, then conflict", {{"en", "A"}, {"sv", "B"}}, {{"en", "A"}, {"sv", "C"}}, 0, 0,
         {{"en", "A"}, {"sv", "B"}}},
        {"unassigned text gets a language", {{"", "A"}}, {{"sv", "A"}}, 1, 1, {{"sv", "A"}}},
        {"unassigned text already held", {{"sv", "A"}}, {{"", "A"}}, 1, 0, {{"sv", "A"}}},
        {"unassigned texts kept side by side", {{"", "A"}}, {{"", "A"}, {"", "B"}}, 1, 1, {{"", "A"}, {"", "B"}}},
        {"match through an unassigned text", {{"en", "A"}}, {{"de", "X"}, {"", "A"}}, 1, 1,
         {{"en", "A"}, {"de", "X"}}},
        {"empty into empty", {}, {}, 0, 0, {}},
        {"empty into text", {{"en", "A"}}, {}, 0, 0, {{"en", "A"}}},
        {"text into empty", {}, {{"en", "A"}}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        Langstr a(c.a), b(c.b);
        // Mergeability is checked in both orders and must agree. Lists merge only when they share
        // a text, either under one code or through an unassigned node, and no code holds two
        // texts; empty lists never merge.
        EXPECT_EQ(kv_langstr_is_mergeable(a.get(), b.get()), c.mergeable) << c.what;
        EXPECT_EQ(kv_langstr_is_mergeable(b.get(), a.get()), c.mergeable) << c.what << " (reversed)";
        // Merging changes only a and returns 0 when a already held everything, or when the lists
        // cannot merge.
        EXPECT_EQ(kv_langstr_merge(a.out(), b.get()), c.changed) << c.what;
        EXPECT_EQ(a.nodes(), c.after) << c.what;
        // b must come through unchanged.
        EXPECT_EQ(b.nodes(), c.b) << c.what;
    }
}

TEST(LangstrMerge, IntoItself)
{
    Langstr a(Nodes{{"en", "A"}, {"", "B"}});
    // Passing the same list as target and source returns 0 and leaves it as it was.
    EXPECT_EQ(kv_langstr_merge(a.out(), a.get()), 0);
    EXPECT_EQ(a.nodes(), (Nodes{{"en", "A"}, {"", "B"}}));
}

}  // namespace

// The builder that readers use gives exactly the list that setting the same
// translations one by one gives: every sequence of a few codes and texts,
// including the empty code and texts that move between languages.
TEST(LangstrBuilder, BuildsWhatTheSetterBuilds)
{
    // Four codes times three texts give 12 choices per step, and four steps give 12⁴ = 20736
    // sequences.
    const char* const languages[] = {"", "en", "sv", "en-uk"};
    const char* const texts[] = {"a", "b", "c"};
    constexpr int choices = 4 * 3;
    constexpr int steps = 4;
    int sequences = 1;
    for (int i = 0; i < steps; ++i)
        sequences *= choices;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        KvLangstr* expected = nullptr;
        kv::LangstrBuilder builder;
        std::string trace;
        for (int step = 0, rest = sequence; step < steps; ++step, rest /= choices) {
            // sequence is read in base 12, one digit per step. The digit divided by 3 picks the
            // code and the digit mod 3 picks the text. Sequence 5 gives "en":"c" at the first step
            // and "":"a" at the other three.
            const char* language = languages[rest % choices / 3];
            const char* text = texts[rest % 3];
            // The trace names each step's code and text so that a failing sequence can be read
            // from the message.
            trace += std::string(" ") + language + ":" + text;
            kv_langstr_set_translation(&expected, language, text);
            builder.set(language, text);
        }
        KvLangstr* built = builder.take();
        // ASSERT stops at the first sequence whose lists differ, after which both lists are left
        // unfreed.
        ASSERT_EQ(kvtest::nodes_of(built), kvtest::nodes_of(expected)) << trace;
        kv_langstr_free(built);
        kv_langstr_free(expected);
    }
}

TEST(LangstrBuilder, StartsOverAfterTakeAndFreesWhatItHolds)
{
    kv::LangstrBuilder builder;
    // A null code behaves as the empty code, so "x" is unassigned and then assigned to "en",
    // leaving one node.
    builder.set(nullptr, "x");
    builder.set("en", "x");
    KvLangstr* first = builder.take();
    EXPECT_EQ(kvtest::nodes_of(first), (kvtest::Nodes{{"en", "x"}}));
    // After take the builder starts empty, so the second list holds none of the first list's
    // nodes.
    builder.set("", "x");
    builder.set("sv", "y");
    KvLangstr* second = builder.take();
    EXPECT_EQ(kvtest::nodes_of(second), (kvtest::Nodes{{"", "x"}, {"sv", "y"}}));
    kv_langstr_free(first);
    kv_langstr_free(second);
    // Left in the builder: freed with it.
    builder.set("de", "z");
}
