/*
 * Checks freehand tracing: a trace is started with a new figure at the press point, fed pointer
 * moves, then finished with a scale and scroll, and the figure's point list is compared as text.
 * The table shows which moves become points: short steps along a straight run collapse, steps of
 * twelve pixels are each kept, shallow bends drop while sharp bends and turning back stay,
 * fractions are truncated, and a gesture that stays under two pixels gives no figure. Finishing
 * hands the figure to the caller and empties the trace.
 */
#include "editor/freehand_tool.h"

#include "model/figure.h"
#include "model/model_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::dump_list;

// One gesture: the press point, the moves in order, and the expected dump.
struct TraceCase {
    const char* name;
    std::pair<double, double> down;
    std::vector<std::pair<double, double>> moves;
    const char* points;  // after the release at scale 1, "" for nothing
};

// Runs a gesture and returns the finished figure's points, "" for none.
std::string traced(const TraceCase& c, double scale = 1, int scroll_x = 0, int scroll_y = 0)
{
    FreehandTrace trace{};
    freehand_trace_start(&trace, kv_figure_new(), c.down.first, c.down.second);
    for (auto [x, y] : c.moves)
        freehand_trace_move(&trace, x, y);
    // The pointer owns the finished figure, which is null when too few points were kept;
    // afterwards the trace must no longer refer to it.
    kvtest::FigurePtr figure(freehand_trace_finish(&trace, scale, scroll_x, scroll_y));
    EXPECT_EQ(trace.figure, nullptr);
    return figure ? dump_list(figure->points_head) : "";
}

TEST(FreehandTrace, KeepsOnlyTheTurningPoints)
{
    const TraceCase cases[] = {
        {"right angle", {0, 0}, {{3, 0}, {6, 0}, {6, 3}, {6, 6}}, "{(0,0); (6,0); (6,6)}"},
        {"click", {5, 5}, {}, ""},
        {"moves under two pixels", {5, 5}, {{6, 6}, {5, 6}, {6, 5}}, ""},
        {"fractions truncated", {0.9, 0.9}, {{3.7, 0.2}}, "{(0,0); (3,0)}"},
        {"straight run of short steps", {0, 0}, {{3, 0}, {6, 0}, {9, 0}, {12, 0}}, "{(0,0); (12,0)}"},
        {"long steps all kept", {0, 0}, {{12, 0}, {24, 0}, {36, 0}}, "{(0,0); (12,0); (24,0); (36,0)}"},
        {"turning back is kept", {0, 0}, {{12, 0}, {12, 3}, {12, 3.5}, {12, 0}},
         "{(0,0); (12,0); (12,3); (12,0)}"},
        {"shallow bend dropped", {0, 0}, {{4, 0}, {8, 1}}, "{(0,0); (8,1)}"},
        {"sharp bend kept", {0, 0}, {{4, 0}, {2, 3}}, "{(0,0); (4,0); (2,3)}"},
    };
    for (const TraceCase& c : cases)
        EXPECT_EQ(traced(c), c.points) << c.name;
}

TEST(FreehandTrace, MovesBeforeTheFirstPointOnlyFollowThePointer)
{
    FreehandTrace trace{};
    // A move with no trace started adds nothing and only records the pointer position.
    EXPECT_EQ(freehand_trace_move(&trace, 10, 10), 0);
    EXPECT_EQ(trace.last_mouse_x, 10);
    EXPECT_EQ(trace.last_mouse_y, 10);
    EXPECT_EQ(freehand_trace_finish(&trace, 1, 0, 0), nullptr);
}

TEST(FreehandTrace, FinishConvertsDevicePixelsToViewPixels)
{
    const TraceCase c{"", {10, 20}, {{30, 20}, {30, 40}}, ""};
    // Finish maps each point as (device + scroll) / scale: (10, 20) at scale 2 with scroll (6, 4)
    // gives (16 / 2, 24 / 2) = (8, 12), and at scale 0.5 with no scroll gives (20, 40).
    EXPECT_EQ(traced(c, 2, 6, 4), "{(8,12); (18,12); (18,22)}");
    EXPECT_EQ(traced(c, 0.5, 0, 0), "{(20,40); (60,40); (60,80)}");
}

TEST(FreehandTrace, DiscardFreesTheFigureAndAStartReplacesIt)
{
    FreehandTrace trace{};
    freehand_trace_start(&trace, kv_figure_new(), 0, 0);
    freehand_trace_move(&trace, 5, 0);
    // Starting again drops the earlier figure's points and the last added point, leaving only the
    // new press point.
    freehand_trace_start(&trace, kv_figure_new(), 50, 50);
    EXPECT_EQ(trace.last_added, nullptr);
    EXPECT_EQ(dump_list(trace.figure->points_head), "{(50,50)}");
    freehand_trace_discard(&trace);
    EXPECT_EQ(trace.figure, nullptr);
    // A second discard on a trace that holds no figure must do nothing.
    freehand_trace_discard(&trace);
}

}  // namespace
