/*
 * Checks the mark edit history: each kind of change is made as a tool makes it, then recorded with
 * its did_ or move_..._to_history call, and must undo and redo to exactly the dumped state around
 * it. The MarkHistory fixture builds an appearance and only then starts the history, so the built
 * items are not steps. Tests drive undo, redo, can_undo and can_redo directly. They also cover the
 * order of steps, the dropping of redo steps on a new change, what stopping and restarting leave
 * in the model, and calls made with no history running.
 */
#include "editor/undo.h"

#include "model/model_test_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kvtest::dump;

// A mark appearance with five figures, three tags of each kind and a placed ID,
// whose history runs for the length of the test.
class MarkHistory : public ::testing::Test {
public:
    void SetUp() override
    {
        // The starting state has five line figures from (i, 0) to (i, 10) for i = 0 to 4, three
        // each of text tags ("a", "b", "b"), remark tags ("A", "B", "B") and symbol tags, and an
        // ID placed at (30, 40).
        appearance->color = 0xFF0000;
        appearance->id_placed = 1;
        appearance->x = 30;
        appearance->y = 40;
        for (int i = 0; i < 5; i++)
            kv_mark_appearance_add_figure(appearance.get(),
                                          kvtest::figure_of(KV_FIGURE_KIND_LINE, {{i, 0.0}, {i, 10.0}}));
        for (int i = 0; i < 3; i++) {
            kv_mark_appearance_add_texttag(appearance.get(), kvtest::texttag_of(i ? "b" : "a", i, 1));
            kv_mark_appearance_add_remarktag(appearance.get(), kvtest::remarktag_of(i, 2, {i ? "B" : "A"}));
            kv_mark_appearance_add_symboltag(appearance.get(), kv_symboltag_new(i, i, 3));
        }
        // The history is started last, so none of the building above can be undone.
        start_mark_history(appearance.get());
    }
    // The history is stopped while the mark and the appearance still exist.
    void TearDown() override { stop_mark_history(); }

    KvFigure* figure(int n) { return kv::dlist::get(appearance->figures_head, n); }
    KvTexttag* texttag(int n) { return kv::dlist::get(appearance->texttags_head, n); }
    KvRemarktag* remarktag(int n) { return kv::dlist::get(appearance->remarktags_head, n); }
    KvSymboltag* symboltag(int n) { return kv::dlist::get(appearance->symboltags_head, n); }

    // Dumps the whole appearance; comparing these strings proves that a step restores every field.
    std::string state() { return dump(appearance.get()); }

    // mark is declared first because appearance is created from it; members are destroyed in
    // reverse, appearance first.
    kvtest::MarkPtr mark{kv_mark_new()};
    kvtest::MarkAppearancePtr appearance{kv_mark_appearance_new(mark.get())};
};

struct Change {
    const char* name;
    std::function<void(MarkHistory*)> make;
};

template <class T>
void moved(T* item, double x, double y, void (*record)(T*, double, double))
{
    // The item is moved first and its old position is passed afterwards, which is the order every
    // did_move_ call here is made in.
    const double old_x = item->x;
    const double old_y = item->y;
    item->x = x;
    item->y = y;
    record(item, old_x, old_y);
}

// Each change made and recorded as a tool makes it.
const Change changes[] = {
    {"add figure",
     [](MarkHistory* h) {
         KvFigure* figure = kvtest::figure_of(KV_FIGURE_KIND_ELLIPSE, {{1, 1}, {5, 5}});
         kv_mark_appearance_add_figure(h->appearance.get(), figure);
         did_add_figure(figure);
     }},
    {"add text tag",
     [](MarkHistory* h) {
         KvTexttag* tag = kvtest::texttag_of("new", 7, 7);
         kv_mark_appearance_add_texttag(h->appearance.get(), tag);
         did_add_texttag(tag);
     }},
    {"add remark tag",
     [](MarkHistory* h) {
         KvRemarktag* tag = kvtest::remarktag_of(8, 8, {"N"});
         kv_mark_appearance_add_remarktag(h->appearance.get(), tag);
         did_add_remarktag(tag);
     }},
    {"add symbol tag",
     [](MarkHistory* h) {
         KvSymboltag* tag = kv_symboltag_new(5, 9, 9);
         kv_mark_appearance_add_symboltag(h->appearance.get(), tag);
         did_add_symboltag(tag);
     }},
    // The ID is added after its removal, as the ID tool does it.
    {"remove ID", [](MarkHistory*) { move_id_to_history(); }},
    {"add ID",
     [](MarkHistory* h) {
         h->appearance->id_placed = 1;
         h->appearance->x = 11;
         h->appearance->y = 12;
         did_add_id();
     }},
    {"move figure",
     [](MarkHistory* h) {
         h->figure(1)->offset_x = 4;
         h->figure(1)->offset_y = -2;
         did_move_figure(h->figure(1), 0, 0);
     }},
    {"move point", [](MarkHistory* h) { moved(h->figure(2)->points_head->next, 50.0, 60.0, did_move_point); }},
    {"move text tag", [](MarkHistory* h) { moved(h->texttag(0), 21.0, 22.0, did_move_texttag); }},
    {"move remark tag", [](MarkHistory* h) { moved(h->remarktag(1), 23.0, 24.0, did_move_remarktag); }},
    {"move symbol tag", [](MarkHistory* h) { moved(h->symboltag(2), 25.0, 26.0, did_move_symboltag); }},
    {"move ID",
     [](MarkHistory* h) {
         const double old_x = h->appearance->x;
         const double old_y = h->appearance->y;
         h->appearance->x = 70;
         h->appearance->y = 80;
         did_move_id(old_x, old_y);
     }},
    {"change colour",
     [](MarkHistory* h) {
         // The colour set in SetUp, 0xFF0000, is passed as the colour before the change.
         h->appearance->color = 0x00FF00;
         did_change_color(0xFF0000);
     }},
    {"remove first figure", [](MarkHistory* h) { move_figure_to_history(h->figure(0)); }},
    {"remove middle figure", [](MarkHistory* h) { move_figure_to_history(h->figure(1)); }},
    {"remove last figure", [](MarkHistory* h) { move_figure_to_history(h->appearance->figures_tail->prev); }},
    {"remove text tag", [](MarkHistory* h) { move_texttag_to_history(h->texttag(1)); }},
    {"remove remark tag", [](MarkHistory* h) { move_remarktag_to_history(h->remarktag(0)); }},
    {"remove symbol tag", [](MarkHistory* h) { move_symboltag_to_history(h->symboltag(2)); }},
};

TEST_F(MarkHistory, EveryChangeUndoesAndRedoesExactly)
{
    // Changes run in array order on one appearance, each from the state the previous one left. So
    // "add ID" finds the ID that "remove ID" unplaced, and the removals index a list grown by "add
    // figure".
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const std::string before = state();
        change.make(this);
        const std::string after = state();
        // If a change left the dump unchanged, the undo checks would prove nothing, so ASSERT_NE
        // ends the test at once.
        ASSERT_NE(after, before);
        ASSERT_TRUE(can_undo());
        EXPECT_FALSE(can_redo());

        undo();
        EXPECT_EQ(state(), before);
        // One change is one step: once it is undone, nothing is left to undo.
        EXPECT_FALSE(can_undo());
        EXPECT_TRUE(can_redo());
        redo();
        EXPECT_EQ(state(), after);
        undo();
        EXPECT_EQ(state(), before);
        redo();
        EXPECT_EQ(state(), after);
        // Start each change afresh from the state it left.
        stop_mark_history();
        // Restarting empties both lists, so the next change is again the only step.
        start_mark_history(appearance.get());
    }
}

TEST_F(MarkHistory, RemovalUnplacesTheIdAtTheOrigin)
{
    move_id_to_history();
    EXPECT_EQ(appearance->id_placed, 0);
    EXPECT_EQ(appearance->x, 0);
    EXPECT_EQ(appearance->y, 0);
    undo();
    EXPECT_EQ(appearance->id_placed, 1);
    EXPECT_EQ(appearance->x, 30);
    EXPECT_EQ(appearance->y, 40);
}

TEST_F(MarkHistory, StepsUndoNewestFirstAndRedoInOrder)
{
    const std::string s0 = state();
    move_figure_to_history(figure(1));
    const std::string s1 = state();
    moved(texttag(0), 5.0, 6.0, did_move_texttag);
    const std::string s2 = state();
    move_texttag_to_history(texttag(0));
    const std::string s3 = state();

    undo();
    EXPECT_EQ(state(), s2);
    undo();
    EXPECT_EQ(state(), s1);
    undo();
    EXPECT_EQ(state(), s0);
    EXPECT_FALSE(can_undo());
    undo();  // nothing left: no change
    EXPECT_EQ(state(), s0);
    // Two redos bring back s2; the tag removal is still waiting to be redone.
    redo();
    redo();
    EXPECT_EQ(state(), s2);
    EXPECT_TRUE(can_redo());
    redo();
    EXPECT_EQ(state(), s3);
    EXPECT_FALSE(can_redo());
}

// The sanitizer's leak check and double-free check judge these: every
// record out of the model is freed once, by the entry or by the appearance.
TEST_F(MarkHistory, ANewChangeDropsTheRedoStepsWithTheirAddedItems)
{
    KvFigure* added = kvtest::figure_of(KV_FIGURE_KIND_LINE, {{0, 0}, {1, 1}});
    kv_mark_appearance_add_figure(appearance.get(), added);
    did_add_figure(added);
    KvTexttag* tag = kvtest::texttag_of("t", 1, 1);
    kv_mark_appearance_add_texttag(appearance.get(), tag);
    did_add_texttag(tag);
    // After both undos, the figure and the tag are out of the model and held by the redo steps;
    // the figure count is back to the five from SetUp.
    undo();
    undo();
    EXPECT_EQ(kv::dlist::count(appearance->figures_head), 5);
    EXPECT_TRUE(can_redo());
    // Recording any new step, here a colour step, discards the redo steps and the two items they
    // hold.
    did_change_color(0);
    EXPECT_FALSE(can_redo());
    EXPECT_TRUE(can_undo());
}

TEST_F(MarkHistory, StoppingFreesRemovedItemsAndKeepsAddedOnes)
{
    move_figure_to_history(figure(0));
    move_symboltag_to_history(symboltag(0));
    move_remarktag_to_history(remarktag(0));
    move_texttag_to_history(texttag(0));
    KvFigure* added = kvtest::figure_of(KV_FIGURE_KIND_LINE, {{0, 0}, {1, 1}});
    kv_mark_appearance_add_figure(appearance.get(), added);
    did_add_figure(added);
    // Stopping keeps every change made. Five figures, less the removed first and plus the added
    // one, still make 5, with the addition last; three symbol tags less one leave 2.
    stop_mark_history();
    EXPECT_FALSE(can_undo());
    EXPECT_FALSE(can_redo());
    EXPECT_EQ(kv::dlist::count(appearance->figures_head), 5);
    EXPECT_EQ(kv::dlist::get(appearance->figures_head, 4), added);
    EXPECT_EQ(kv::dlist::count(appearance->symboltags_head), 2);
}

TEST_F(MarkHistory, StoppingFreesUndoneAdditionsAndKeepsRedoneRemovals)
{
    KvRemarktag* added = kvtest::remarktag_of(1, 1, {"X"});
    kv_mark_appearance_add_remarktag(appearance.get(), added);
    did_add_remarktag(added);
    // The first undo brings back the symbol tag, and the second takes the added remark tag out.
    // Redo puts the remark tag back and the last undo removes it again, leaving 3 of each with
    // both steps waiting to be redone.
    move_symboltag_to_history(symboltag(1));
    undo();
    undo();
    redo();
    undo();
    EXPECT_EQ(kv::dlist::count(appearance->remarktags_head), 3);
    EXPECT_EQ(kv::dlist::count(appearance->symboltags_head), 3);
    // Stopping drops the waiting steps without applying them, so the undone remark tag stays out.
    stop_mark_history();
    EXPECT_EQ(kv::dlist::count(appearance->remarktags_head), 3);
}

TEST_F(MarkHistory, StartingAgainReleasesAnUnfinishedHistory)
{
    move_figure_to_history(figure(0));
    KvSymboltag* added = kv_symboltag_new(1, 2, 3);
    kv_mark_appearance_add_symboltag(appearance.get(), added);
    did_add_symboltag(added);
    undo();
    // Starting again without stopping discards both steps: the removed figure stays out, leaving 4
    // of 5, and nothing can be undone or redone.
    start_mark_history(appearance.get());
    EXPECT_FALSE(can_undo());
    EXPECT_FALSE(can_redo());
    EXPECT_EQ(kv::dlist::count(appearance->figures_head), 4);
}

TEST(MarkHistoryWithoutMark, StepsAndRemovalOfTheIdDoNothing)
{
    // This test has no fixture; stopping first makes sure no history is running before the calls
    // that follow.
    stop_mark_history();
    move_id_to_history();
    EXPECT_FALSE(can_undo());
    undo();
    redo();
    EXPECT_FALSE(can_redo());
}

}  // namespace
