// is_different of figures, tags, close-ups and mark appearances: each case
// changes one thing in a clone of a base record.

#include "model_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using kvtest::langstr;

// A quiet NaN. Rows put it in a coordinate or offset to check that a NaN in either record makes
// the records compare as different.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of a table-driven comparison: a label for SCOPED_TRACE, a change applied to a fresh
// clone of the base, and the result is_different must return for the pair.
template <class T>
struct Case {
    std::string name;
    // Receives the clone that check_cases owns. It may edit fields, or add, remove or reorder list
    // nodes, but it must leave the object fit for the destroy function.
    std::function<void(T*)> change;
    // Compared with EXPECT_EQ against the int result, so the comparison must return exactly 0 or
    // 1, not just any nonzero value.
    int different;
};

// Runs every case on a fresh clone of the base and checks the answer both
// ways round.
template <class T, class Clone, class Destroy, class IsDifferent>
void check_cases(const T* base, const std::vector<Case<T>>& cases, Clone clone, Destroy destroy,
                 IsDifferent is_different)
{
    // Each case starts from its own clone, so changes never pile up and the base stays as built
    // for every row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases expect a clone to compare equal to the base and to change without touching it.
        // If the two shared points or codes, "point x" would alter the base as well and report 0.
        T* other = clone(base);
        c.change(other);
        // Both argument orders are checked. "one point more" must give 1 whether the longer point
        // list is passed first or second.
        EXPECT_EQ(is_different(base, other), c.different);
        EXPECT_EQ(is_different(other, base), c.different);
        // EXPECT failures do not return early, so the clone is freed even when a row fails.
        destroy(other);
    }
}

// Steps past the list's head node to the first real point. Callers use it only on figures built
// with at least one point.
KvPoint* first_point(KvFigure* figure)
{
    return figure->points_head->next;
}

TEST(FigureIsDifferent, ComparesAttributesAndDisplacedPoints)
{
    // The base sets a nonzero line type, pattern and offset, so that changing any one of them away
    // from the base value can be detected.
    kvtest::FigurePtr base(kvtest::figure_of(KV_FIGURE_KIND_LINE, {{10, 20}, {30, 40}}));
    base->line_type = 1;
    base->pattern_number = 4;
    base->pattern_level = 1;
    base->offset_x = 2;
    base->offset_y = -3;

    // Every attribute and every point counts. "one point more" appends a copy of the existing last
    // point (30,40), so a repeated coordinate still changes the count. "points in other order"
    // shows that points are compared in list order, not as a set.
    const std::vector<Case<KvFigure>> cases = {
        {"clone", [](KvFigure*) {}, 0},
        {"kind", [](KvFigure* f) { f->kind = KV_FIGURE_KIND_POLYGON; }, 1},
        {"line type", [](KvFigure* f) { f->line_type = 2; }, 1},
        {"arrow", [](KvFigure* f) { f->arrow = 1; }, 1},
        {"closed", [](KvFigure* f) { f->closed = 1; }, 1},
        {"pattern number", [](KvFigure* f) { f->pattern_number = 5; }, 1},
        {"pattern level", [](KvFigure* f) { f->pattern_level = 2; }, 1},
        {"point x", [](KvFigure* f) { first_point(f)->x += 0.5; }, 1},
        {"point y", [](KvFigure* f) { first_point(f)->y -= 0.5; }, 1},
        {"offset x alone", [](KvFigure* f) { f->offset_x = 0; }, 1},
        {"offset y alone", [](KvFigure* f) { f->offset_y = 0; }, 1},
        {"points moved by the offset difference",
         [](KvFigure* f) {
             // The offset moves by (+7, -4) while every point moves by (-7, +4), so offset plus
             // point stays fixed. The first point (10,20) with offset (2,-3) sits at (12,17);
             // afterwards it is (3,24) with offset (9,-7), still at (12,17). This row therefore
             // expects 0, while changing an offset alone expects 1.
             f->offset_x += 7;
             f->offset_y -= 4;
             // KV_DLIST_FOR visits every point node, so the shift is applied to all of them, not
             // only to the first.
             KV_DLIST_FOR(p, f->points_head) {
                 p->x -= 7;
                 p->y += 4;
             }
         },
         0},
        {"one point more", [](KvFigure* f) { kv_figure_add_point(f, kv_point_new(30, 40)); }, 1},
        {"one point less", [](KvFigure* f) { kv_point_destroy(first_point(f)); }, 1},
        {"points in other order", [](KvFigure* f) { kv::dlist::move_down(first_point(f)); }, 1},
        {"NaN offset", [](KvFigure* f) { f->offset_x = kNaN; }, 1},
    };
    // The library's own clone, destroy and comparison functions are passed straight in.
    // check_cases only needs them callable with the pointer types shown.
    check_cases(base.get(), cases, kv_figure_clone, kv_figure_destroy, kv_figure_is_different);
}

TEST(FigureIsDifferent, EmptyPointLists)
{
    // Two fresh figures with no points compare equal. An empty list against a one-point list
    // differs in both orders.
    kvtest::FigurePtr none(kv_figure_new());
    kvtest::FigurePtr also_none(kv_figure_new());
    kvtest::FigurePtr one(kvtest::figure_of(KV_FIGURE_KIND_LINE, {{1, 1}}));
    EXPECT_EQ(kv_figure_is_different(none.get(), also_none.get()), 0);
    EXPECT_EQ(kv_figure_is_different(none.get(), one.get()), 1);
    EXPECT_EQ(kv_figure_is_different(one.get(), none.get()), 1);
}

TEST(FigureIsDifferent, ANaNPointDiffersEvenFromItself)
{
    // The same pointer is passed on both sides and the expected result is still 1. The comparison
    // does not treat identity as equality when a coordinate is NaN.
    kvtest::FigurePtr figure(kvtest::figure_of(KV_FIGURE_KIND_LINE, {{kNaN, 1}}));
    EXPECT_EQ(kv_figure_is_different(figure.get(), figure.get()), 1);
}

TEST(RemarktagCodeIsDifferent, ComparesBytes)
{
    struct Row {
        const char* a;
        const char* b;
        int different;
    };
    // Codes are compared byte by byte. A change of case, a trailing space or a longer string with
    // the same prefix all differ. Two empty strings, and two nulls, compare equal, but null
    // against "" differs.
    const Row rows[] = {
        {"A1", "A1", 0}, {"A1", "a1", 1}, {"A1", "A1 ", 1}, {"A1", "A10", 1},
        {"\xe9", "\xe9", 0}, {"", "", 0}, {nullptr, "", 1}, {nullptr, nullptr, 0},
    };
    for (const Row& row : rows) {
        // dump_text gives a readable form of each side, null included, so a failing row can be
        // identified.
        SCOPED_TRACE(kvtest::dump_text(row.a) + " / " + kvtest::dump_text(row.b));
        kvtest::RemarktagCodePtr a(kvtest::code_of(row.a));
        kvtest::RemarktagCodePtr b(kvtest::code_of(row.b));
        // Only one argument order is checked per row here. The null-against-"" row covers only the
        // null-first direction.
        EXPECT_EQ(kv_remarktag_code_is_different(a.get(), b.get()), row.different);
    }
}

TEST(RemarktagIsDifferent, ComparesPositionAndCodesInOrder)
{
    // The base has two codes, A1 then B2, so the rows can alter the first code, swap the two,
    // append one or drop the last.
    kvtest::RemarktagPtr base(kvtest::remarktag_of(5, 6, {"A1", "B2"}));
    // A change to the hit rectangle gives 0, so it is left out of the comparison. "codes swapped"
    // moves B2 ahead of A1 and gives 1, because codes are compared in order. "one code more"
    // appends a second B2, so a duplicate still counts.
    const std::vector<Case<KvRemarktag>> cases = {
        {"clone", [](KvRemarktag*) {}, 0},
        {"hit rectangle", [](KvRemarktag* t) { t->rectangle = KvRectangle{1, 1, 9, 9}; }, 0},
        {"x", [](KvRemarktag* t) { t->x = 5.001; }, 1},
        {"y", [](KvRemarktag* t) { t->y = -6; }, 1},
        {"NaN x", [](KvRemarktag* t) { t->x = kNaN; }, 1},
        {"code text", [](KvRemarktag* t) { t->codes_head->next->code[0] = 'C'; }, 1},
        {"codes swapped", [](KvRemarktag* t) { kv::dlist::move_up(t->codes_tail->prev); }, 1},
        {"one code more", [](KvRemarktag* t) { kv_remarktag_add_code(t, kvtest::code_of("B2")); }, 1},
        {"one code less", [](KvRemarktag* t) { kv_remarktag_code_destroy(t->codes_tail->prev); }, 1},
    };
    // The codes list is walked through codes_head->next and codes_tail->prev, so those end nodes
    // are not codes themselves.
    check_cases(base.get(), cases, kv_remarktag_clone, kv_remarktag_destroy, kv_remarktag_is_different);
}

TEST(SymboltagIsDifferent, ComparesSymbolAndPosition)
{
    kvtest::SymboltagPtr base(kv_symboltag_new(3, 1.5, 2.5));
    // As with remark tags, the hit rectangle is ignored, while the symbol number and each
    // coordinate count, down to a change of 0.25.
    const std::vector<Case<KvSymboltag>> cases = {
        {"clone", [](KvSymboltag*) {}, 0},
        {"hit rectangle", [](KvSymboltag* t) { t->rectangle = KvRectangle{1, 1, 9, 9}; }, 0},
        {"symbol", [](KvSymboltag* t) { t->symbol = 4; }, 1},
        {"x", [](KvSymboltag* t) { t->x = 1.25; }, 1},
        {"y", [](KvSymboltag* t) { t->y = 2.75; }, 1},
        {"NaN y", [](KvSymboltag* t) { t->y = kNaN; }, 1},
    };
    check_cases(base.get(), cases, kv_symboltag_clone, kv_symboltag_destroy, kv_symboltag_is_different);
}

TEST(TexttagIsDifferent, ComparesTextAndPosition)
{
    kvtest::TexttagPtr base(kvtest::texttag_of("Crack", 10, 20));
    // Text is compared exactly: a change of case, one extra letter, or no text at all against
    // "Crack" each differ.
    const std::vector<Case<KvTexttag>> cases = {
        {"clone", [](KvTexttag*) {}, 0},
        {"hit rectangle", [](KvTexttag* t) { t->rectangle = KvRectangle{1, 1, 9, 9}; }, 0},
        {"text case", [](KvTexttag* t) { t->text[0] = 'c'; }, 1},
        {"text longer",
         [](KvTexttag* t) {
             // The text is heap-owned by the tag, so it is freed before being replaced. The
             // destroy function then frees the new string or the null.
             g_free(t->text);
             t->text = g_strdup("Cracks");
         },
         1},
        {"no text",
         [](KvTexttag* t) {
             g_free(t->text);
             t->text = nullptr;
         },
         1},
        {"x", [](KvTexttag* t) { t->x = 11; }, 1},
        {"y", [](KvTexttag* t) { t->y = 21; }, 1},
        {"NaN x", [](KvTexttag* t) { t->x = kNaN; }, 1},
    };
    check_cases(base.get(), cases, kv_texttag_clone, kv_texttag_destroy, kv_texttag_is_different);
}

TEST(CloseupIsDifferent, ComparesFrameAndCommentButNotTheItemId)
{
    kvtest::CloseupPtr base(kv_closeup_new());
    base->item_id = 7;
    base->x = 10;
    base->y = 20;
    base->width = 300;
    base->height = 200;
    base->comment = langstr("en", "Detail");

    // item_id and the hit rectangle are left out of the comparison. The frame and every
    // translation of the comment count. Adding a second language differs from the base, and a null
    // comment differs from a one-translation comment.
    const std::vector<Case<KvCloseup>> cases = {
        {"clone", [](KvCloseup*) {}, 0},
        {"item ID", [](KvCloseup* c) { c->item_id = 8; }, 0},
        {"hit rectangle", [](KvCloseup* c) { c->rectangle = KvRectangle{1, 1, 9, 9}; }, 0},
        {"x", [](KvCloseup* c) { c->x = 11; }, 1},
        {"y", [](KvCloseup* c) { c->y = 21; }, 1},
        {"width", [](KvCloseup* c) { c->width = 301; }, 1},
        {"height", [](KvCloseup* c) { c->height = 199; }, 1},
        {"comment text", [](KvCloseup* c) { kv_langstr_set_translation(&c->comment, "en", "Other"); }, 1},
        {"comment translation added", [](KvCloseup* c) { kv_langstr_set_translation(&c->comment, "sv", "Detalj"); },
         1},
        {"comment emptied",
         [](KvCloseup* c) {
             // The comment is freed and set to null, leaving the closeup with no comment at all
             // for its destroy function.
             kv_langstr_free(c->comment);
             c->comment = nullptr;
         },
         1},
    };
    check_cases(base.get(), cases, kv_closeup_clone, kv_closeup_destroy, kv_closeup_is_different);
}

TEST(CloseupIsDifferent, CommentsCompareInNodeOrder)
{
    // Both closeups hold the same two translations, added in opposite orders. The expected 1 shows
    // that comments are compared node by node in insertion order, not matched up by language.
    kvtest::CloseupPtr a(kv_closeup_new());
    kvtest::CloseupPtr b(kv_closeup_new());
    kv_langstr_set_translation(&a->comment, "en", "Detail");
    kv_langstr_set_translation(&a->comment, "sv", "Detalj");
    kv_langstr_set_translation(&b->comment, "sv", "Detalj");
    kv_langstr_set_translation(&b->comment, "en", "Detail");
    EXPECT_EQ(kv_closeup_is_different(a.get(), b.get()), 1);
}

// A mark appearance with one of each drawn item.
KvMarkAppearance* make_appearance(KvMark* mark)
{
    // The appearance has one node in each drawn list, so rows can reach each item through
    // head->next without checking for an empty list.
    KvMarkAppearance* a = kv_mark_appearance_new(mark);
    a->color = 0x00FF00;
    a->id_placed = 1;
    a->x = 40;
    a->y = 50;
    a->description = langstr("en", "Flaking paint");
    kv_mark_appearance_add_remarktag(a, kvtest::remarktag_of(1, 2, {"A1"}));
    kv_mark_appearance_add_figure(a, kvtest::figure_of(KV_FIGURE_KIND_ELLIPSE, {{0, 0}, {10, 10}}));
    kv_mark_appearance_add_symboltag(a, kv_symboltag_new(2, 3, 4));
    kv_mark_appearance_add_texttag(a, kvtest::texttag_of("Note", 5, 6));
    return a;
}

TEST(MarkAppearanceIsDifferent, WholeAndDrawingOnly)
{
    // Both marks are zeroed stack objects declared before base. Locals are destroyed in reverse
    // order, so they outlive every appearance that points at them.
    KvMark mark{};
    KvMark other_mark{};
    kvtest::MarkAppearancePtr base(make_appearance(&mark));

    // Each row carries two expected results: one for the whole appearance and one for the
    // drawing-only comparison.
    struct Row {
        std::string name;
        std::function<void(KvMarkAppearance*)> change;
        int different;
        int drawing_different;
    };
    // Colour and description count only for the whole appearance. The mark pointer counts for
    // neither. ID placement, the ID position and every drawn item count for both. "colour and
    // figure" checks that a drawing change still shows when a non-drawing change is made alongside
    // it.
    const std::vector<Row> rows = {
        {"clone", [](KvMarkAppearance*) {}, 0, 0},
        {"colour", [](KvMarkAppearance* a) { a->color = 0x0000FF; }, 1, 0},
        {"description",
         [](KvMarkAppearance* a) { kv_langstr_set_translation(&a->description, "sv", "Flagnande"); }, 1, 0},
        {"another mark", [&](KvMarkAppearance* a) { a->mark = &other_mark; }, 0, 0},
        {"ID placed", [](KvMarkAppearance* a) { a->id_placed = 0; }, 1, 1},
        {"ID x", [](KvMarkAppearance* a) { a->x = 41; }, 1, 1},
        {"ID y", [](KvMarkAppearance* a) { a->y = kNaN; }, 1, 1},
        {"remark tag code", [](KvMarkAppearance* a) { a->remarktags_head->next->codes_head->next->code[1] = '2'; },
         1, 1},
        {"remark tag added",
         [](KvMarkAppearance* a) { kv_mark_appearance_add_remarktag(a, kvtest::remarktag_of(1, 2, {"A1"})); }, 1, 1},
        {"figure point", [](KvMarkAppearance* a) { a->figures_head->next->points_tail->prev->x = 11; }, 1, 1},
        {"figure removed", [](KvMarkAppearance* a) { kv_figure_destroy(a->figures_head->next); }, 1, 1},
        {"symbol", [](KvMarkAppearance* a) { a->symboltags_head->next->symbol = 6; }, 1, 1},
        {"text", [](KvMarkAppearance* a) { a->texttags_head->next->text[0] = 'n'; }, 1, 1},
        {"text tag added",
         [](KvMarkAppearance* a) { kv_mark_appearance_add_texttag(a, kvtest::texttag_of("Note", 5, 6)); }, 1, 1},
        {"colour and figure", [](KvMarkAppearance* a) {
             a->color = 0;
             a->figures_head->next->kind = KV_FIGURE_KIND_RECTANGLE;
         }, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh owned clone per row, freed at the end of each pass through the loop.
        kvtest::MarkAppearancePtr other(kv_mark_appearance_clone(base.get()));
        row.change(other.get());
        EXPECT_EQ(kv_mark_appearance_is_different(base.get(), other.get()), row.different);
        EXPECT_EQ(kv_mark_appearance_is_different(other.get(), base.get()), row.different);
        // The drawing-only result is checked in both orders as well, just like the whole
        // comparison above.
        EXPECT_EQ(kv_mark_appearance_drawing_is_different(base.get(), other.get()), row.drawing_different);
        EXPECT_EQ(kv_mark_appearance_drawing_is_different(other.get(), base.get()), row.drawing_different);
    }
}

}  // namespace
