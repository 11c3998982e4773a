/*
 * Tests two placement routines: move_point_inside_view_if_needed, which pulls a point into a view
 * and out of the corner squares left by its sides band, and automatic_mark_id_maybe, which
 * positions a mark's ID when the automatic setting is on. The AutomaticMarkId fixture turns that
 * setting on and starts mark history for one appearance before each test, then stops it
 * afterwards, so placements can be undone and redone.
 */
#include "editor/undo.h"
#include "editor/view_painter.h"
#include "view_painter_test_helpers.h"

#include "model/model_test_helpers.h"

#include <gtest/gtest.h>

namespace {

struct ClampCase {
    const char* name;
    double x, y;
    double expected_x, expected_y;
};

// A view of 100 x 80 with sides 20: the corner squares end at 20 and 80
// across, 20 and 60 down.
const ClampCase clamp_cases[] = {
    {"inside stays", 50, 40, 50, 40},
    {"top band stays", 50, 5, 50, 5},
    {"left band stays", 5, 40, 5, 40},
    {"left of the view", -5, 40, 0, 40},
    {"below the view", 50, 95, 50, 80},
    {"origin goes right", 0, 0, 20, 0},
    {"top-left, nearer the top", 10, 3, 20, 3},
    {"top-left, nearer the left", 3, 10, 3, 20},
    {"bottom-left, nearer the left", 3, 75, 3, 60},
    {"bottom-left, nearer the bottom", 10, 78, 20, 78},
    {"top-right, nearer the right", 97, 10, 97, 20},
    {"top-right, nearer the top", 95, 5, 80, 5},
    {"bottom-right, nearer the bottom", 90, 78, 80, 78},
    {"bottom-right, nearer the right", 98, 65, 98, 60},
    {"beyond the bottom-right corner", 120, 90, 80, 80},
};

TEST(MovePointInsideView, ClampsToTheViewAndOutOfTheCornerSquares)
{
    kvtest::PainterSession s;
    // An image of 60 x 40 with a band of 20 on each side gives the table's 100 x 80 view. A point
    // in a corner square slides out along the band of the nearer edge, and on a tie x moves: (0,
    // 0) becomes (20, 0), and (120, 90) is first clamped to (100, 80), ties at both edges and ends
    // at (80, 80).
    KvView* view = s.add_view(60, 40, 20);
    for (const ClampCase& c : clamp_cases) {
        double x = c.x;
        double y = c.y;
        move_point_inside_view_if_needed(view, &x, &y);
        EXPECT_EQ(x, c.expected_x) << c.name;
        EXPECT_EQ(y, c.expected_y) << c.name;
    }
}

TEST(MovePointInsideView, WithoutSidesOnlyTheEdgesCount)
{
    kvtest::PainterSession s;
    // With no band there are no corner squares, so only the view's edges clamp: (101, -1) becomes
    // (100, 0).
    KvView* view = s.add_view(100, 80, 0);
    double x = 0, y = 0;
    move_point_inside_view_if_needed(view, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = 101, y = -1;
    move_point_inside_view_if_needed(view, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
}

// Members are built in declaration order, so s must come before view and font_size, and mark
// before appearance.
class AutomaticMarkId : public ::testing::Test {
public:
    AutomaticMarkId()
    {
        kv_settings_set_automatically_place_id(s.settings(), 1);
        start_mark_history(appearance.get());
    }
    ~AutomaticMarkId() override { stop_mark_history(); }

    kvtest::PainterSession s;
    // 700 x 350: the view font is 700 / 70 x 1.1333 = 11.333 view pixels.
    KvView* view = s.add_view(700, 350, 0);
    double font_size = kv_object_file_get_view_font_size(s.session.object_file, 700, 350);
    kvtest::MarkPtr mark{kv_mark_new()};
    kvtest::MarkAppearancePtr appearance{kv_mark_appearance_new(mark.get())};
};

TEST_F(AutomaticMarkId, TagPositionsTheIdBelowOrAboveNearTheBottom)
{
    struct Case {
        double y;
        double expected_y;
    };
    // A tag goes 1.5 fonts (17.0) below its point when that still fits the 350-high view, and
    // otherwise above it. So 100 gives 117, while 340 would reach 357 and gives 323 instead. A
    // point 17 above the bottom lands exactly on 350.
    for (const Case& c : {Case{100, 100 + 1.5 * font_size}, Case{340, 340 - 1.5 * font_size},
                          Case{350 - 1.5 * font_size, 350}}) {
        // Cleared each round, since a call on an appearance whose ID is already placed leaves it
        // alone.
        appearance->id_placed = 0;
        automatic_mark_id_maybe(&s.session, view, appearance.get(), nullptr, 30, c.y);
        EXPECT_EQ(appearance->id_placed, 1);
        EXPECT_EQ(appearance->x, 30);
        EXPECT_NEAR(appearance->y, c.expected_y, 1e-9) << c.y;
    }
}

TEST_F(AutomaticMarkId, FigureCentresTheIdOnItsPointsWithItsOffset)
{
    // The points span 10 to 50 across and 20 to 60 down. Both their midpoint and their mean are
    // (30, 40), and adding the offset (5, -5) gives the expected (35, 35).
    kvtest::FigurePtr figure(kvtest::figure_of(KV_FIGURE_KIND_LINE, {{10, 40}, {50, 20}, {30, 60}}));
    figure->offset_x = 5;
    figure->offset_y = -5;
    automatic_mark_id_maybe(&s.session, view, appearance.get(), figure.get(), 0, 0);
    EXPECT_EQ(appearance->id_placed, 1);
    EXPECT_EQ(appearance->x, 35);
    EXPECT_EQ(appearance->y, 35);
}

TEST_F(AutomaticMarkId, PositionIsClampedIntoTheView)
{
    // The tag point lies left of and above this framed view. Clamping brings it to the top-left
    // edge, and the corner rule then moves x out to the band's 20, as for the origin in the clamp
    // table.
    KvView* framed = s.add_view(100, 100, 20);
    automatic_mark_id_maybe(&s.session, framed, appearance.get(), nullptr, -30, -2 * font_size);
    EXPECT_EQ(appearance->x, 20);
    EXPECT_EQ(appearance->y, 0);
}

TEST_F(AutomaticMarkId, UndoRemovesTheId)
{
    automatic_mark_id_maybe(&s.session, view, appearance.get(), nullptr, 30, 100);
    ASSERT_TRUE(can_undo());
    undo();
    EXPECT_EQ(appearance->id_placed, 0);
    redo();
    EXPECT_EQ(appearance->id_placed, 1);
    EXPECT_NEAR(appearance->y, 100 + 1.5 * font_size, 1e-9);
}

TEST_F(AutomaticMarkId, NothingWhenOffOrTheMarkHasContents)
{
    struct Case {
        const char* name;
        void (*prepare)(KvMarkAppearance*, KvSettings*);
    };
    const Case cases[] = {
        {"setting off", [](KvMarkAppearance*, KvSettings* settings) {
             kv_settings_set_automatically_place_id(settings, 0);
         }},
        {"a figure", [](KvMarkAppearance* a, KvSettings*) {
             kv_mark_appearance_add_figure(a, kvtest::figure_of(KV_FIGURE_KIND_LINE, {{1, 1}, {2, 2}}));
         }},
        {"a text tag", [](KvMarkAppearance* a, KvSettings*) {
             kv_mark_appearance_add_texttag(a, kvtest::texttag_of("t", 1, 1));
         }},
        {"a remark tag", [](KvMarkAppearance* a, KvSettings*) {
             kv_mark_appearance_add_remarktag(a, kvtest::remarktag_of(1, 1, {"A"}));
         }},
        {"a symbol tag", [](KvMarkAppearance* a, KvSettings*) {
             kv_mark_appearance_add_symboltag(a, kv_symboltag_new(1, 1, 1));
         }},
    };
    for (const Case& c : cases) {
        // A fresh appearance per case keeps content added by earlier cases from blocking later
        // ones. The setting goes back on each time because the first case turns it off.
        kvtest::MarkAppearancePtr fresh(kv_mark_appearance_new(mark.get()));
        kv_settings_set_automatically_place_id(s.settings(), 1);
        c.prepare(fresh.get(), s.settings());
        automatic_mark_id_maybe(&s.session, view, fresh.get(), nullptr, 30, 100);
        EXPECT_EQ(fresh->id_placed, 0) << c.name;
    }
    EXPECT_FALSE(can_undo());

    // An ID already placed stays where it is.
    appearance->id_placed = 1;
    // Any placement would overwrite x, so an unchanged 1 shows the already placed ID was not
    // moved.
    appearance->x = 1;
    automatic_mark_id_maybe(&s.session, view, appearance.get(), nullptr, 30, 100);
    EXPECT_EQ(appearance->x, 1);
    EXPECT_FALSE(can_undo());
}

}  // namespace
