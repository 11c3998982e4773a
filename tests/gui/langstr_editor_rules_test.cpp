/*
 * Tests the display-free rules behind the multilingual text editor: which tags fill a row's
 * language box, which rows a locked langstr locks, how rows become a langstr, which rows clearing
 * removes, when a row may be removed, where keyboard focus moves, and whether the dialog may
 * accept its result. Each rule is a plain function over vectors of tags, row texts or flags, so
 * the tests are tables of cases, with SCOPED_TRACE naming the failing one. Langstr and Nodes from
 * the test helpers build the input langstrs and read results back.
 */
#include "gui/langstr_editor_rules.h"

#include "foundation/error.h"
#include "foundation/langstr_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tags = std::vector<std::string>;
using kvtest::Langstr;
using kvtest::Nodes;

// Shared preferred list; the tests below expect indices into it, with en-uk at 0, sv at 1 and
// de-de at 2.
const Tags preferred = {"en-uk", "sv", "de-de"};

TEST(LangstrEditorRulesTest, PreferredTagsFollowTheSettingsInOrder)
{
    // A null settings object and one with no tags both give an empty list; otherwise the tags come
    // back in the order the settings hold them.
    EXPECT_EQ(kv_langstr_editor_preferred_tags(nullptr), Tags{});
    auto settings = kvtest::settings_with({"sv", "en-uk"});
    EXPECT_EQ(kv_langstr_editor_preferred_tags(settings.get()), (Tags{"sv", "en-uk"}));
    auto none = kvtest::settings_with({});
    EXPECT_EQ(kv_langstr_editor_preferred_tags(none.get()), Tags{});
}

TEST(LangstrEditorRulesTest, LanguageBoxChoice)
{
    struct Case {
        const char* name;
        Tags preferred;
        const char* translation_tag;
        Tags taken;
        Tags expected_tags;
        int expected_active;
    };
    // With a translation tag, the list is the preferred tags plus that tag appended when absent,
    // and the active index points at it; "fr-fr" becomes index 3. With a null tag (a new row), the
    // active index is the first preferred tag not taken: taken {"fr-fr", "en-uk"} blocks only
    // index 0, so sv at 1 wins, and when all are taken it falls back to 0. An empty preferred list
    // starts with a single "" entry, which an untagged translation reuses rather than duplicates.
    const Case cases[] = {
        {"translation among the preferred", preferred, "sv", {}, preferred, 1},
        {"translation in another language is appended", preferred, "fr-fr", {}, {"en-uk", "sv", "de-de", "fr-fr"}, 3},
        {"untagged translation is appended", preferred, "", {}, {"en-uk", "sv", "de-de", ""}, 3},
        {"first new row", preferred, nullptr, {}, preferred, 0},
        {"new row takes the first free language", preferred, nullptr, {"en-uk", "sv"}, preferred, 2},
        {"new row skips taken languages in any order", preferred, nullptr, {"fr-fr", "en-uk"}, preferred, 1},
        {"new row when every language is taken", preferred, nullptr, {"sv", "de-de", "en-uk"}, preferred, 0},
        {"no preferred languages, new row", {}, nullptr, {"sv"}, {""}, 0},
        {"no preferred languages, untagged translation", {}, "", {}, {""}, 0},
        {"no preferred languages, tagged translation", {}, "sv", {}, {"", "sv"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KvLangstrEditorLanguageChoice choice = kv_langstr_editor_choose_language(c.preferred, c.translation_tag, c.taken);
        EXPECT_EQ(choice.tags, c.expected_tags);
        EXPECT_EQ(choice.active, c.expected_active);
    }
}

struct LockCase {
    const char* name;
    // Each row is its language tag and its current text.
    std::vector<std::pair<std::string, const char*>> rows;  // tag, text
    Nodes locked;
    int expected_ok;
    // For each row, whether it is locked and whether its language box is locked.
    std::vector<std::pair<int, int>> expected;  // locked, language locked
};

TEST(LangstrEditorRulesTest, LockedTranslationsLockTheirRows)
{
    // A tagged locked node locks the row with its tag, language included, whatever that row's text
    // now is. An untagged node locks, language free, a row whose text matches it, skipping rows
    // locked already. With two untagged nodes A then B, only the row holding B ends up locked. A
    // tagged node with no row of its tag, or an untagged text matching no row, makes the call
    // return 0.
    const LockCase cases[] = {
        {"tagged translation locks its language's row", {{"en-uk", "A"}, {"sv", "B"}}, {{"sv", "B"}}, 1,
         {{0, 0}, {1, 1}}},
        {"locked texts are matched by language, not text", {{"en-uk", "A"}, {"sv", "B"}}, {{"en-uk", "old"}}, 1,
         {{1, 1}, {0, 0}}},
        {"untagged translation locks its row, language free", {{"", "A"}, {"sv", "B"}}, {{"", "A"}}, 1,
         {{1, 0}, {0, 0}}},
        {"untagged translation given a language since", {{"en-uk", "A"}, {"sv", "B"}}, {{"", "B"}}, 1,
         {{0, 0}, {1, 0}}},
        {"only the last unmatched untagged translation counts", {{"en-uk", "A"}, {"sv", "B"}},
         {{"", "A"}, {"", "B"}}, 1, {{0, 0}, {1, 0}}},
        {"untagged text skips rows locked already", {{"en-uk", "A"}, {"sv", "A"}}, {{"en-uk", "A"}, {"", "A"}}, 1,
         {{1, 1}, {1, 0}}},
        {"tagged translation without row", {{"en-uk", "A"}}, {{"de-de", "C"}}, 0, {{0, 0}}},
        {"untagged translation without matching text", {{"en-uk", "A"}}, {{"", "X"}}, 0, {{0, 0}}},
        {"no locked texts", {{"en-uk", "A"}}, {}, 1, {{0, 0}}},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KvLangstrEditorRowText> rows;
        for (const auto& [tag, text] : c.rows)
            rows.push_back({tag, text});
        Langstr locked(c.locked);
        std::vector<KvLangstrEditorLock> locks;
        EXPECT_EQ(kv_langstr_editor_match_locked_rows(rows, locked.get(), &locks), c.expected_ok);
        // When matching fails, the contents of locks are not checked.
        if (!c.expected_ok)
            continue;
        ASSERT_EQ(locks.size(), c.expected.size());
        for (size_t i = 0; i < locks.size(); i++) {
            EXPECT_EQ(locks[i].locked, c.expected[i].first) << "row " << i;
            EXPECT_EQ(locks[i].language_locked, c.expected[i].second) << "row " << i;
        }
    }
}

TEST(LangstrEditorRulesTest, BuildingTheLangstrRefusesADuplicateLanguage)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, const char*>> rows;
        int expected_ok;
        Nodes expected;       // when ok
        const char* message;  // when not
    };
    // Rows are taken in order and empty texts are skipped before the duplicate check, so an empty
    // row may share a language with a filled one. The empty tag counts as a language, so two
    // untagged texts clash. On failure the output stays null and the error text is set; a null row
    // text gives the generic error.
    const Case cases[] = {
        {"texts in row order", {{"en-uk", "Crack"}, {"sv", "Spricka"}}, 1, {{"en-uk", "Crack"}, {"sv", "Spricka"}},
         nullptr},
        {"empty rows are skipped", {{"sv", ""}, {"en-uk", "Crack"}}, 1, {{"en-uk", "Crack"}}, nullptr},
        {"an empty row may repeat a language", {{"en-uk", "Crack"}, {"en-uk", ""}}, 1, {{"en-uk", "Crack"}}, nullptr},
        {"untagged text", {{"", "Crack"}}, 1, {{"", "Crack"}}, nullptr},
        {"every row empty", {{"en-uk", ""}, {"sv", ""}}, 1, {}, nullptr},
        {"two texts in one language", {{"en-uk", "Crack"}, {"sv", "Spricka"}, {"en-uk", "Dent"}}, 0, {},
         "Each language may only appear once. Language \"en-uk\" appears several times."},
        {"two untagged texts", {{"", "Crack"}, {"", "Dent"}}, 0, {},
         "Each language may only appear once. Language \"\" appears several times."},
        {"a text that could not be read", {{"en-uk", "Crack"}, {"sv", nullptr}}, 0, {},
         "An unknown program error has occured."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KvLangstrEditorRowText> rows;
        for (const auto& [tag, text] : c.rows)
            rows.push_back({tag, text});
        // Clearing first ensures the message compared below was set by this call.
        kv_error_clear();
        Langstr result;
        EXPECT_EQ(kv_langstr_editor_build_langstr(rows, result.out()), c.expected_ok);
        if (c.expected_ok) {
            EXPECT_EQ(result.nodes(), c.expected);
        } else {
            EXPECT_EQ(result.get(), nullptr);
            EXPECT_STREQ(kv_error_get(), c.message);
        }
    }
}

TEST(LangstrEditorRulesTest, ClearingAndRemovingRows)
{
    struct Case {
        std::vector<int> locked;
        std::vector<int> removed;
    };
    // The cases fit this rule: every unlocked row is removed, except that when no row is locked
    // the first row stays. So {0, 0, 0} removes rows 1 and 2, while {0, 1, 0} removes rows 0 and 2
    // and keeps the locked row.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2}}, {{0, 1, 0}, {0, 2}}, {{1, 1}, {}}, {{0}, {}}, {{1, 0}, {1}}, {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv_langstr_editor_rows_to_clear(c.locked), c.removed) << testing::PrintToString(c.locked);

    // Of these pairs, only a zero first argument together with a second argument above one allows
    // removal.
    EXPECT_EQ(kv_langstr_editor_can_remove_row(0, 1), 0);
    EXPECT_EQ(kv_langstr_editor_can_remove_row(0, 2), 1);
    EXPECT_EQ(kv_langstr_editor_can_remove_row(1, 2), 0);
    EXPECT_EQ(kv_langstr_editor_can_remove_row(1, 1), 0);
}

TEST(LangstrEditorRulesTest, FocusMovesBetweenTheRowsTexts)
{
    using Place = KvLangstrEditorFocusPlace;
    using Move = KvLangstrEditorFocusMove;
    constexpr auto to = Move::to_row;
    constexpr auto leave = Move::leave;
    constexpr auto gtk = Move::default_handling;
    struct Case {
        Place place;
        int row;
        int count;
        GtkDirectionType direction;
        Move::Kind kind;
        int target;  // for to_row
    };
    // From a text, Tab and the arrow keys step between rows and leave the editor past either end,
    // while Left and Right are left to GTK. From a row's controls, moves wrap around: down from
    // the last row goes to row 0, and up from row 0 goes to row 2. From the add button, backward
    // and Left go to the last row and Up to the row before it; with a single row Up leaves.
    // Entering from outside picks row 0, or the last row when moving backward or up; with no rows
    // focus leaves. Places without a row pass -1.
    const Case cases[] = {
        // From a row's text.
        {Place::text, 0, 3, GTK_DIR_TAB_FORWARD, to, 1},
        {Place::text, 1, 3, GTK_DIR_DOWN, to, 2},
        {Place::text, 2, 3, GTK_DIR_TAB_FORWARD, leave, 0},
        {Place::text, 2, 3, GTK_DIR_DOWN, leave, 0},
        {Place::text, 2, 3, GTK_DIR_TAB_BACKWARD, to, 1},
        {Place::text, 1, 3, GTK_DIR_UP, to, 0},
        {Place::text, 0, 3, GTK_DIR_TAB_BACKWARD, leave, 0},
        {Place::text, 0, 3, GTK_DIR_UP, leave, 0},
        {Place::text, 1, 3, GTK_DIR_LEFT, gtk, 0},
        {Place::text, 1, 3, GTK_DIR_RIGHT, gtk, 0},
        // From a row's language box or remove button.
        {Place::row_control, 0, 3, GTK_DIR_TAB_FORWARD, to, 1},
        {Place::row_control, 1, 3, GTK_DIR_DOWN, to, 2},
        {Place::row_control, 2, 3, GTK_DIR_TAB_FORWARD, to, 0},
        {Place::row_control, 2, 3, GTK_DIR_DOWN, to, 0},
        {Place::row_control, 1, 3, GTK_DIR_TAB_BACKWARD, to, 1},
        {Place::row_control, 2, 3, GTK_DIR_LEFT, to, 2},
        {Place::row_control, 2, 3, GTK_DIR_UP, to, 1},
        {Place::row_control, 0, 3, GTK_DIR_UP, to, 2},
        {Place::row_control, 1, 3, GTK_DIR_RIGHT, to, 0},
        // From the add button.
        {Place::add_button, -1, 3, GTK_DIR_TAB_BACKWARD, to, 2},
        {Place::add_button, -1, 3, GTK_DIR_LEFT, to, 2},
        {Place::add_button, -1, 3, GTK_DIR_UP, to, 1},
        {Place::add_button, -1, 1, GTK_DIR_UP, leave, 0},
        {Place::add_button, -1, 3, GTK_DIR_TAB_FORWARD, leave, 0},
        {Place::add_button, -1, 3, GTK_DIR_DOWN, leave, 0},
        {Place::add_button, -1, 3, GTK_DIR_RIGHT, leave, 0},
        // Entering the editor.
        {Place::outside, -1, 3, GTK_DIR_TAB_FORWARD, to, 0},
        {Place::outside, -1, 3, GTK_DIR_DOWN, to, 0},
        {Place::outside, -1, 3, GTK_DIR_LEFT, to, 0},
        {Place::outside, -1, 3, GTK_DIR_RIGHT, to, 0},
        {Place::outside, -1, 3, GTK_DIR_TAB_BACKWARD, to, 2},
        {Place::outside, -1, 3, GTK_DIR_UP, to, 2},
        {Place::outside, -1, 0, GTK_DIR_TAB_FORWARD, leave, 0},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        // The cases have no names, so the index identifies a failing one.
        SCOPED_TRACE(i);
        Move move = kv_langstr_editor_focus_move(c.place, c.row, c.count, c.direction);
        EXPECT_EQ(move.kind, c.kind);
        // The target matters only for to_row, so the leave and default-handling cases fill it with
        // 0.
        if (c.kind == to) {
            EXPECT_EQ(move.row, c.target);
        }
    }
}

TEST(LangstrEditorRulesTest, WindowRequiresTextUnlessOptional)
{
    Langstr text(Nodes{{"en-uk", "Crack"}});
    // A null result is refused with a message unless the second argument is nonzero; a non-null
    // langstr is accepted in both cases.
    EXPECT_STREQ(kv_langstr_window_check_result(nullptr, 0), "You haven't entered anything.");
    EXPECT_EQ(kv_langstr_window_check_result(nullptr, 1), nullptr);
    EXPECT_EQ(kv_langstr_window_check_result(text.get(), 0), nullptr);
    EXPECT_EQ(kv_langstr_window_check_result(text.get(), 1), nullptr);
}

}  // namespace
