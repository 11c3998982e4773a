/*
 * Tests the summary sheet that view_painter_draw_view_summary draws for a view, and the page drawn
 * by view_painter_draw_text_sheet. The Summary fixture builds a working report whose view
 * appearance holds marks with item IDs 1 and 2 and close-up 3, and points a ViewPainterState at
 * it. Each draw paints a fresh canvas of kSheetWidth and returns the content height. With
 * store_hit_rects set, drawing writes each row's rectangle back into its mark or close-up, which
 * picking and the pixel checks then read.
 */
#include "editor/view_painter.h"
#include "view_painter_test_helpers.h"

#include "gfx/gfx_test_helpers.h"
#include "gfx/gfx_text_sheet.h"
#include "model/model_test_helpers.h"
#include "model/text_sheet.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSheetWidth = 600;
// Read back as 0xRRGGBB by canvas.pixel, next to the white 0xFFFFFF of a row that is not selected.
constexpr guint32 kHighlight = 0xE0E0E0;

// A view in the working report with two marks and a close-up.
class Summary : public ::testing::Test {
public:
    Summary()
    {
        KvView* view = s.add_view(400, 300, 0);
        view_appearance = s.add_report_showing(view);
        s.report_type->ongoing = 1;
        for (int i = 0; i < 2; i++) {
            KvMark* mark = kv_mark_new();
            mark->item_id = i + 1;
            kv_view_add_mark(view, mark);
            marks[i] = kv_mark_appearance_new(mark);
            kv_mark_appearance_add_remarktag(marks[i], kvtest::remarktag_of(1, 1, {"B", "A"}));
            kv_mark_appearance_add_remarktag(marks[i], kvtest::remarktag_of(1, 1, {"A"}));
            kv_view_appearance_add_mark_appearance(view_appearance, marks[i]);
        }
        closeup = kv_closeup_new();
        closeup->item_id = 3;
        closeup->width = closeup->height = 10;
        kv_view_appearance_add_closeup(view_appearance, closeup);
        state.report_type = s.report_type;
        // The latest report is the one add_report_showing just made, so report and view_appearance
        // describe the same report.
        state.report = kv_report_type_get_latest_report(s.report_type);
        state.view_appearance = view_appearance;
        state.store_hit_rects = 1;
    }
    ~Summary() override { kv_gfx_text_sheet_clean_up(); }

    int draw(int scroll_y = 0)
    {
        canvas = kvtest::Canvas(kSheetWidth, 800);
        return view_painter_draw_view_summary(&s.session, nullptr, canvas.cr(), &state, scroll_y, kSheetWidth);
    }

    kvtest::StandInGui gui;
    kvtest::PainterSession s;
    KvViewAppearance* view_appearance;
    KvMarkAppearance* marks[2];
    KvCloseup* closeup;
    ViewPainterState state = {};
    kvtest::Canvas canvas{1, 1};
};

TEST_F(Summary, MarkRowsBecomeLabelsThatPickTheirMarks)
{
    draw();
    const KvRectangle first = marks[0]->mark->id_label_rectangle;
    const KvRectangle second = marks[1]->mark->id_label_rectangle;
    // Rows are inset 25 on each side of the 600-wide sheet, giving x = 25 and width = 550. Each
    // row starts one pixel below the one before, and picking at y + 2 inside a row returns that
    // row's mark. The close-up row comes above the mark rows.
    EXPECT_EQ(first.x, 25);
    EXPECT_EQ(first.width, kSheetWidth - 50);
    EXPECT_GT(first.height, 20);
    EXPECT_EQ(second.y, first.y + first.height + 1);
    EXPECT_EQ(view_painter_pick_mark(&state, 1, 1, 300, second.y + 2, 0, 0), marks[1]);
    EXPECT_EQ(view_painter_pick_mark(&state, 1, 1, 300, first.y + 2, 0, 0), marks[0]);
    EXPECT_GT(closeup->rectangle.height, 20);
    EXPECT_LT(closeup->rectangle.y, first.y);
}

TEST_F(Summary, SelectedRowsAreHighlighted)
{
    state.selected_mark_id = 2;
    state.selected_closeup_id = 3;
    draw();
    const KvRectangle first = marks[0]->mark->id_label_rectangle;
    const KvRectangle second = marks[1]->mark->id_label_rectangle;
    // x = 570 lies inside rows that end at 575. Selected mark 2 and close-up 3 are highlighted,
    // while mark 1 stays white.
    EXPECT_EQ(canvas.pixel(kSheetWidth - 30, second.y + 2), kHighlight);
    EXPECT_EQ(canvas.pixel(kSheetWidth - 30, first.y + 2), 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(kSheetWidth - 30, closeup->rectangle.y + 2), kHighlight);
}

TEST_F(Summary, NameAndCommentRowsOnlyWhenThereIsText)
{
    // Nonzero values here show that a draw with no name or comment text sets both rectangles to
    // width 0.
    state.view_name_rect = {1, 1, 1, 1};
    state.view_comment_rect = {1, 1, 1, 1};
    const int without = draw();
    EXPECT_EQ(state.view_name_rect.width, 0);
    EXPECT_EQ(state.view_comment_rect.width, 0);

    kvtest::LangstrPtr name(kvtest::langstr("en-uk", "Front"));
    kv_view_appearance_set_name(view_appearance, name.get());
    state.view_name_selected = 1;
    const int with_name = draw();
    EXPECT_GT(with_name, without);
    EXPECT_GT(state.view_name_rect.width, 30);
    // The name row ends at 574, 26 in from the sheet's right edge.
    EXPECT_EQ(state.view_name_rect.x + state.view_name_rect.width, kSheetWidth - 26);
    EXPECT_EQ(state.view_comment_rect.width, 0);
    EXPECT_EQ(canvas.pixel(kSheetWidth - 30, state.view_name_rect.y + 2), kHighlight);
}

TEST_F(Summary, ContentHeightDoesNotDependOnTheScroll)
{
    const int height = draw();
    // The returned height covers the whole content, so a scroll of 120 leaves it unchanged, while
    // hiding close-ups or marks shortens it.
    EXPECT_EQ(draw(120), height);
    state.hide_closeups = 1;
    EXPECT_LT(draw(), height);
    state.hide_all_marks = 1;
    state.hide_closeups = 0;
    EXPECT_LT(draw(), height);
}

TEST_F(Summary, NoHitRectanglesUnlessAsked)
{
    state.store_hit_rects = 0;
    draw();
    EXPECT_EQ(marks[0]->mark->id_label_rectangle.width, 0);
    EXPECT_EQ(closeup->rectangle.width, 0);
}

TEST_F(Summary, ErasedMarksGetRowsOnlyWhenShown)
{
    // A later report that no longer carries the first mark.
    KvViewAppearance* later = s.add_report_showing(view_appearance->view);
    // The later report carries only a clone of the second mark, so the first counts as erased
    // there.
    kv_view_appearance_add_mark_appearance(later, kv_mark_appearance_clone(marks[1]));
    state.report = kv_report_type_get_latest_report(s.report_type);
    state.view_appearance = later;

    draw();
    // Width 0 means no row was drawn for the erased mark.
    EXPECT_EQ(marks[0]->mark->id_label_rectangle.width, 0);
    state.show_erased_marks = 1;
    const int height = draw();
    EXPECT_GT(marks[0]->mark->id_label_rectangle.width, 0);
    // Sorted by item ID: the erased first mark comes first.
    EXPECT_LT(marks[0]->mark->id_label_rectangle.y, marks[1]->mark->id_label_rectangle.y);
    state.show_erased_marks = 0;
    EXPECT_LT(draw(), height);
}

class TextSheetPage : public Summary {
public:
    int draw_page(int scroll_y = 0)
    {
        canvas = kvtest::Canvas(kSheetWidth, 800);
        return view_painter_draw_text_sheet(&s.session, nullptr, canvas.cr(), &state, scroll_y, kSheetWidth);
    }
};

// The add-segments control appears only on a working report (ongoing 1) that is not read-only. In
// every case the height ignores a scroll of 40.
TEST_F(TextSheetPage, EditModeOffersAddSegmentsOnTheWorkingReport)
{
    state.view_appearance = nullptr;
    struct Case {
        int ongoing;
        int read_only;
        bool edit_mode;
    };
    for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}}) {
        s.report_type->ongoing = c.ongoing;
        s.session.read_only = c.read_only;
        // Reset so a rectangle left by the previous case cannot satisfy the check.
        state.add_segments_rect = {};
        const int height = draw_page();
        EXPECT_EQ(state.add_segments_rect.width > 0, c.edit_mode) << c.ongoing << c.read_only;
        EXPECT_EQ(draw_page(40), height);
    }
}

// Adding a segment to the report's text sheet makes the page taller and gives the segment a
// rectangle below the top.
TEST_F(TextSheetPage, SegmentsFollowTheBasicData)
{
    state.view_appearance = nullptr;
    s.report_type->ongoing = 0;
    const int without = draw_page();
    KvReport* report = state.report;
    kvtest::LangstrPtr title(kvtest::langstr("en-uk", "Condition"));
    KvTextSheetSegment* segment = kv_text_sheet_segment_new(title.get());
    kv_text_sheet_add_segment(report->text_sheet, segment);
    const int with = draw_page();
    EXPECT_GT(with, without);
    EXPECT_GT(segment->rectangle.y, 0);
}

}  // namespace
