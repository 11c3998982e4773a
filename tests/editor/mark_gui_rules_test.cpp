/*
 * Tests the rules behind the mark and close-up detail panels and the remark code text. A
 * DetailsState built by state_of goes into the details functions, and expect_actions compares each
 * label, with a hidden action as null. The Appearance fixture gives a mark appearance remark tags
 * carrying codes 1, 2a and 3, but gives the remark list entries for 1 and 2a only. A test either
 * adds 3 or sees the refusal.
 */
#include "editor/mark_gui_rules.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "model/mark.h"
#include "model/model_test_helpers.h"
#include "model/tag.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Erasure = DetailsErasure;

struct ActionCase {
    const char* name;
    DetailsState state;
    bool row_shown;
    const char* message;
    const char* erase;
    const char* edit;
    const char* comment;
    const char* removal_comment;
};

// The three trailing flags default to a view appearance present, no removal ID and no removal
// comment, so most table rows set only the first five.
DetailsState state_of(bool read_only, bool ongoing, bool type_ongoing, Erasure erasure, bool comment,
                      bool view_appearance = true, bool removal_id = false, bool removal_comment = false)
{
    DetailsState state;
    state.read_only = read_only;
    state.shown_is_ongoing = ongoing;
    state.type_has_ongoing = type_ongoing;
    state.erasure = erasure;
    state.has_comment = comment;
    state.has_view_appearance = view_appearance;
    state.removal_id_placed = removal_id;
    state.has_removal_comment = removal_comment;
    return state;
}

void expect_actions(const DetailsActions& actions, const ActionCase& c)
{
    // A null label means the action is hidden; mapping it to a fixed text lets null and non-null
    // labels compare as strings.
    auto text = [](const char* s) { return std::string(s ? s : "(hidden)"); };
    EXPECT_EQ(actions.row_shown, c.row_shown) << c.name;
    EXPECT_EQ(actions.message, c.message) << c.name;
    EXPECT_EQ(text(actions.erase), text(c.erase)) << c.name;
    EXPECT_EQ(text(actions.edit), text(c.edit)) << c.name;
    EXPECT_EQ(text(actions.comment), text(c.comment)) << c.name;
    EXPECT_EQ(text(actions.removal_comment), text(c.removal_comment)) << c.name;
}

const char select_marks[] = "To make changes to marks, first select the ongoing report.";
const char start_marks[] = "To make changes to marks, first start a new report.";

// Read-only hides the row with no message, and an earlier report shows the row with only the lock
// message. The ongoing report offers erase, edit, and an add or edit comment label chosen by
// has_comment. An erasure in this report leaves Place ID and hides the comment even when one
// exists. It offers the removal comment only once the removal ID is placed.
TEST(MarkGuiRules, MarkDetailsOfferWhatTheShownReportAllows)
{
    const ActionCase cases[] = {
        {"read-only", state_of(true, true, true, Erasure::none, false), false, "", nullptr, nullptr, nullptr,
         nullptr},
        {"earlier report, type ongoing", state_of(false, false, true, Erasure::none, true), true, select_marks,
         nullptr, nullptr, nullptr, nullptr},
        {"earlier report, type locked", state_of(false, false, false, Erasure::none, true), true, start_marks,
         nullptr, nullptr, nullptr, nullptr},
        {"ongoing without comment", state_of(false, true, true, Erasure::none, false), true, "", "Erase mark",
         "Edit mark", "Add comment", nullptr},
        {"ongoing with comment", state_of(false, true, true, Erasure::none, true), true, "", "Erase mark",
         "Edit mark", "Edit comment", nullptr},
        {"erased in an earlier report", state_of(false, true, true, Erasure::in_another_report, true), false, "",
         nullptr, nullptr, nullptr, nullptr},
        {"view not in the report", state_of(false, true, true, Erasure::none, true, false), false, "", nullptr,
         nullptr, nullptr, nullptr},
        {"erased here, ID not placed", state_of(false, true, true, Erasure::in_this_report, true), true, "",
         nullptr, "Place ID", nullptr, nullptr},
        {"erased here, ID placed", state_of(false, true, true, Erasure::in_this_report, false, true, true), true,
         "", nullptr, "Place ID", nullptr, "Add removal comment"},
        {"erased here with removal comment",
         state_of(false, true, true, Erasure::in_this_report, false, true, true, true), true, "", nullptr,
         "Place ID", nullptr, "Edit removal comment"},
    };
    for (const ActionCase& c : cases)
        expect_actions(mark_gui_details_actions(c.state), c);
}

// The close-up rules follow the mark's, with close-up wording and no removal cases; read-only wins
// over the lock message even for an earlier report.
TEST(MarkGuiRules, CloseupDetailsOfferWhatTheShownReportAllows)
{
    const ActionCase cases[] = {
        {"read-only", state_of(true, false, true, Erasure::none, false), false, "", nullptr, nullptr, nullptr,
         nullptr},
        {"earlier report", state_of(false, false, true, Erasure::none, false), true,
         "To make changes to close-ups, first select the ongoing report.", nullptr, nullptr, nullptr, nullptr},
        {"no ongoing report", state_of(false, false, false, Erasure::none, false), true,
         "To make changes to close-ups, first start a new report.", nullptr, nullptr, nullptr, nullptr},
        {"erased", state_of(false, true, true, Erasure::in_another_report, true), false, "", nullptr, nullptr,
         nullptr, nullptr},
        {"ongoing without comment", state_of(false, true, true, Erasure::none, false), true, "", "Erase close-up",
         "Edit close-up", "Add comment", nullptr},
        {"ongoing with comment", state_of(false, true, true, Erasure::none, true), true, "", "Erase close-up",
         "Edit close-up", "Edit comment", nullptr},
    };
    for (const ActionCase& c : cases)
        expect_actions(closeup_gui_details_actions(c.state), c);
}

struct Appearance {
    Appearance()
    {
        kv_mark_appearance_add_remarktag(appearance.get(), kvtest::remarktag_of(10, 10, {"1", "2a"}));
        kv_mark_appearance_add_remarktag(appearance.get(), kvtest::remarktag_of(20, 20, {"3"}));
        kv_remark_list_add_remark_last(remarks.get(), kvtest::remark_of("1", {{"en", "Crack"}}));
        kv_remark_list_add_remark_last(remarks.get(), kvtest::remark_of("2a", {{"en", "Loss"}}));
    }
    KvMark* mark = kv_mark_new();
    std::unique_ptr<KvMarkAppearance, decltype(&kv_mark_appearance_destroy)> appearance{
        kv_mark_appearance_new(mark), kv_mark_appearance_destroy};
    kv::RemarkListPtr remarks{kv_remark_list_new()};
    ~Appearance() { kv_mark_destroy(mark); }
};

// Codes appear in tag order, each as code, full stop and text on its own line; the byte \xe9 of
// the stored text comes out as the two UTF-8 bytes \xc3\xa9.
TEST(MarkGuiRules, RemarkCodesOfEveryTagGoOnLinesOfTheirOwn)
{
    Appearance a;
    kv_remark_list_add_remark_last(a.remarks.get(), kvtest::remark_of("3", {{"en", "Caf\xe9 stain"}}));
    kv::GPtr<char> text(mark_gui_remark_codes_text(nullptr, a.remarks.get(), a.appearance.get()));
    ASSERT_TRUE(text) << kv_error_get();
    EXPECT_STREQ(text.get(), "1. Crack\n2a. Loss\n3. Caf\xc3\xa9 stain");
}

// Code 3 has no remark here, so the text is refused with an error naming the code; clearing the
// error before and after keeps it out of other tests.
TEST(MarkGuiRules, RemarkCodeWithoutEntryIsRefused)
{
    Appearance a;
    kv_error_clear();
    EXPECT_EQ(mark_gui_remark_codes_text(nullptr, a.remarks.get(), a.appearance.get()), nullptr);
    EXPECT_STREQ(kv_error_get(),
                 "The remark code \"3\" of this mark has no entry in the object file's list of remarks.");
    kv_error_clear();
}

}  // namespace
