/*
 * Tests how mark and view display lists are built from a history of reports. History builds an
 * object file with one report type, its views and its reports. It draws marks into reports and
 * gives each appearance a short name, so a populated list can be turned into text and compared
 * with expected text. Most tests populate a KvMarkDisplayList for one report under different
 * combinations of hide_all, show_erased, hide_unchanged and a highlighted mark ID. Others add,
 * remove, index and sort items by hand. The last test checks the view display list and the items
 * it takes from earlier reports.
 */
#include "gfx/gfx_display_list.h"

#include "foundation/dlist.h"
#include "foundation/langstr.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file_test_helpers.h"
#include "model/view.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using MarkListPtr = kvtest::Owner<KvMarkDisplayList, kv_mark_display_list_destroy>;
using ViewListPtr = kvtest::Owner<KvViewDisplayList, kv_view_display_list_destroy>;

// One report type with views and reports; marks are drawn into reports by
// name, and listed items are written "r<report>m<mark>" with "e" for
// erased and "d" for dimmed.
class History {
public:
    // Views and reports are kept in creation order, so view(v) counts from 0 and report(r) from 1.
    // Marks are always drawn into view 0, the default of view().
    History(int reports, int views = 1) : file_(kv_object_file_new())
    {
        type_ = kv_report_type_new(nullptr);
        kv_object_file_add_report_type(file_.get(), type_);
        for (int v = 0; v < views; v++) {
            views_.push_back(kv_view_new());
            kv_report_type_add_view(type_, views_.back());
        }
        for (int r = 0; r < reports; r++) {
            reports_.push_back(kv_report_new());
            kv_report_type_add_report(type_, reports_.back());
        }
    }

    KvReportType* type() const { return type_; }
    KvView* view(int v = 0) const { return views_.at(size_t(v)); }
    // Reports count from 1.
    KvReport* report(int r) const { return reports_.at(size_t(r - 1)); }

    KvViewAppearance* show_view(int r, int v = 0)
    {
        // Reuses the report's appearance of the view if one exists. The name "r<r>v<v>" is
        // recorded only when the appearance is created, so repeated calls return the same
        // appearance under the same name.
        KvViewAppearance* appearance = kv_report_get_view_appearance_for_view(report(r), view(v));
        if (!appearance) {
            appearance = kv_view_appearance_new(view(v));
            kv_report_add_view_appearance(report(r), appearance);
            view_names_[appearance] = "r" + std::to_string(r) + "v" + std::to_string(v);
        }
        return appearance;
    }

    // Mark IDs count from 1 in the order of first use.
    KvMarkAppearance* draw(int r, int mark_id, guint32 color = 0xFF0000)
    {
        // operator[] inserts a null entry for an unseen ID, so the mark is created and added to
        // view 0 once, and later draws of the same ID share it.
        KvMark*& mark = marks_[mark_id];
        if (!mark) {
            mark = kv_mark_new();
            mark->item_id = mark_id;
            kv_view_add_mark(view(), mark);
        }
        KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
        appearance->color = color;
        // Each figure is a vertical line at x = mark_id from y 1 to 9, so marks with different IDs
        // have different drawings.
        KvFigure* figure = kv_figure_new();
        kv_figure_add_point(figure, kv_point_new(mark_id, 1));
        kv_figure_add_point(figure, kv_point_new(mark_id, 9));
        kv_mark_appearance_add_figure(appearance, figure);
        kv_view_appearance_add_mark_appearance(show_view(r), appearance);
        names_[appearance] = "r" + std::to_string(r) + "m" + std::to_string(mark_id);
        return appearance;
    }

    // Each mark carried from the report before, unchanged.
    void carry(int r, std::initializer_list<int> mark_ids)
    {
        for (int id : mark_ids) {
            // Takes the appearance of the same mark in report r − 1, so r must be at least 2.
            // marks_.at throws for an ID never drawn. The clone is what makes the carried mark
            // count as unchanged under hide_unchanged.
            KvMarkAppearance* before = kv_report_get_mark_appearance_for_mark(report(r - 1), marks_.at(id));
            KvMarkAppearance* copy = kv_mark_appearance_clone(before);
            kv_view_appearance_add_mark_appearance(show_view(r), copy);
            names_[copy] = "r" + std::to_string(r) + "m" + std::to_string(id);
        }
    }

    std::string listed(const KvMarkDisplayList* list) const
    {
        std::string out;
        // names_.at throws for an appearance not made by draw or carry. For example, an item for
        // report 1's mark 2 that is both erased and dimmed prints as "r1m2ed".
        KV_DLIST_FOR(item, list->items_head) {
            out += (out.empty() ? "" : " ") + names_.at(item->mark_appearance);
            out += item->erased ? "e" : "";
            out += item->dimmed ? "d" : "";
        }
        return out;
    }

    std::string listed(const KvViewDisplayList* list) const
    {
        std::string out;
        KV_DLIST_FOR(item, list->items_head)
            out += (out.empty() ? "" : " ") + view_names_.at(item->view_appearance) + (item->earlier ? "*" : "");
        return out;
    }

    // Each call builds a fresh list against view 0, so earlier calls leave no items behind.
    std::string populate(int r, int hide_all, int show_erased, int hide_unchanged, gint32 highlighted = 0) const
    {
        MarkListPtr list(kv_mark_display_list_new());
        kv_mark_display_list_populate(list.get(), type_, view(), report(r), hide_all, show_erased, hide_unchanged,
                                      highlighted);
        return listed(list.get());
    }

private:
    // The object file everything else hangs from; it is the only member History frees itself.
    kvtest::ObjectFilePtr file_;
    KvReportType* type_ = nullptr;
    std::vector<KvView*> views_;
    std::vector<KvReport*> reports_;
    std::map<int, KvMark*> marks_;
    // Keys are appearance pointers, so a name follows the exact appearance object, not the mark.
    std::map<const KvMarkAppearance*, std::string> names_;
    std::map<const KvViewAppearance*, std::string> view_names_;
};

// Mark 1 lives through all three reports, 2 is erased in report 2, 3 is
// missing from report 2 only, 4 is drawn in report 2 and erased in 3, 5 is
// new in report 3.
History three_reports()
{
    History h(3);
    // Mark 3 is drawn afresh in report 3 rather than carried, because report 2 has no appearance
    // of it to clone.
    h.draw(1, 1);
    h.draw(1, 2);
    h.draw(1, 3);
    h.carry(2, {1});
    h.draw(2, 4);
    h.carry(3, {1});
    h.draw(3, 3);
    h.draw(3, 5);
    return h;
}

TEST(MarkDisplayList, ChoicesSelectTheReportsAndMarks)
{
    const History h = three_reports();
    struct Case {
        int report, hide_all, show_erased, hide_unchanged;
        const char* listed;
    };
    // Rows that set hide_all list nothing, whatever the other two flags are.
    const Case cases[] = {
        {3, 0, 0, 0, "r3m1 r3m3 r3m5"},
        {3, 1, 1, 1, ""},
        {3, 1, 0, 0, ""},
        // Each erased mark at its last appearance, a mark gone for one report
        // both erased and current.
        {3, 0, 1, 0, "r1m2e r1m3e r2m4e r3m1 r3m3 r3m5"},
        // Only what report 3 erased, and what it changed.
        {3, 0, 1, 1, "r2m4e r3m3 r3m5"},
        {3, 0, 0, 1, "r3m3 r3m5"},
        {2, 0, 1, 0, "r1m2e r1m3e r2m1 r2m4"},
        {2, 0, 0, 1, "r2m4"},
        // The first report has nothing before it.
        {1, 0, 1, 1, "r1m1 r1m2 r1m3"},
        {1, 0, 1, 0, "r1m1 r1m2 r1m3"},
        {1, 0, 0, 1, "r1m1 r1m2 r1m3"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the report and the three flags, for example "3: 011".
        SCOPED_TRACE(std::to_string(c.report) + ": " + std::to_string(c.hide_all) + std::to_string(c.show_erased)
                     + std::to_string(c.hide_unchanged));
        EXPECT_EQ(h.populate(c.report, c.hide_all, c.show_erased, c.hide_unchanged), c.listed);
    }
}

TEST(MarkDisplayList, HighlightingDimsEveryOtherMark)
{
    const History h = three_reports();
    // With mark 3 highlighted, every other item gets "d", erased ones included. Highlighting an ID
    // that no mark has (99) dims every item.
    EXPECT_EQ(h.populate(3, 0, 1, 0, 3), "r1m2ed r1m3e r2m4ed r3m1d r3m3 r3m5d");
    EXPECT_EQ(h.populate(3, 0, 0, 0, 99), "r3m1d r3m3d r3m5d");
}

TEST(MarkDisplayList, HideUnchangedCountsColourCommentAndDrawingAsChanges)
{
    // Each edit is made to report 2's clone of mark 1. Only "nothing" expects an empty list under
    // hide_unchanged, so setting id_placed counts as a change too.
    const std::vector<std::pair<const char*, std::function<void(KvMarkAppearance*)>>> changes = {
        {"nothing", [](KvMarkAppearance*) {}},
        {"colour", [](KvMarkAppearance* a) { a->color = 0x00FF00; }},
        {"comment", [](KvMarkAppearance* a) { kv_langstr_set_translation(&a->description, "en-uk", "Flaking"); }},
        {"drawing", [](KvMarkAppearance* a) { a->figures_head->next->points_head->next->x += 1; }},
        {"label", [](KvMarkAppearance* a) { a->id_placed = 1; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        History h(2);
        h.draw(1, 1);
        h.carry(2, {1});
        // marks_head->next is the view's first mark, which is mark 1 here.
        change(kv_report_get_mark_appearance_for_mark(h.report(2), h.view()->marks_head->next));
        EXPECT_EQ(h.populate(2, 0, 0, 1), std::string(what) == "nothing" ? "" : "r2m1");
        // Without hide_unchanged, the mark is listed whether or not it changed.
        EXPECT_EQ(h.populate(2, 0, 0, 0), "r2m1");
    }
}

TEST(MarkDisplayList, ReportsWithoutTheViewAreSkipped)
{
    // Three reports and two views; draw puts marks only in view 0.
    History h(3, 2);
    h.draw(1, 1);
    h.show_view(2, 1);  // report 2 shows only the other view
    h.draw(3, 2);
    // Report 2 carries no mark of the view on.
    EXPECT_EQ(h.populate(3, 0, 1, 0), "r1m1e r3m2");
    // Report 2 has no appearance of view 0, so nothing is listed for it.
    EXPECT_EQ(h.populate(2, 0, 0, 0), "");
    // Mark 2 has no earlier appearance, so it counts as changed.
    EXPECT_EQ(h.populate(3, 0, 0, 1), "r3m2");
}

TEST(MarkDisplayList, SortingByIdKeepsTheOrderOfEqualIds)
{
    History h(2);
    for (int id : {4, 2, 7, 1})
        h.draw(1, id);
    // Report 2 redraws marks 7 and 2 in blue and adds mark 3, so only marks 4 and 1 of report 1
    // are erased.
    for (int id : {7, 3, 2})
        h.draw(2, id, 0x0000FF);
    MarkListPtr list(kv_mark_display_list_new());
    kv_mark_display_list_populate(list.get(), h.type(), h.view(), h.report(2), 0, 1, 0, 0);
    // Erased items come first in report 1's order, then report 2's items in report 2's order.
    EXPECT_EQ(h.listed(list.get()), "r1m4e r1m1e r2m7 r2m3 r2m2");
    // Marks 2 and 7 of report 1 were drawn again in report 2, so only 4 and
    // 1 are erased; add the others by hand to have equal IDs.
    KvViewAppearance* first = kv_report_get_view_appearance_for_view(h.report(1), h.view());
    // Appends new, unflagged items for report 1's marks 2 and 7 after everything populate listed.
    for (KvMarkAppearance* a = first->mark_appearances_head->next; a->next; a = a->next) {
        if (a->mark->item_id == 2 || a->mark->item_id == 7)
            kv_mark_display_list_add_item(list.get(), kv_mark_display_list_item_new(a));
    }
    EXPECT_EQ(h.listed(list.get()), "r1m4e r1m1e r2m7 r2m3 r2m2 r1m2 r1m7");
    kv_mark_display_list_sort_by_id(list.get());
    // Items are ordered by mark ID, and items with the same ID keep their list order, so r2m2
    // stays before r1m2. The second sort must leave the result unchanged.
    EXPECT_EQ(h.listed(list.get()), "r1m1e r2m2 r1m2 r2m3 r1m4e r2m7 r1m7");
    kv_mark_display_list_sort_by_id(list.get());
    EXPECT_EQ(h.listed(list.get()), "r1m1e r2m2 r1m2 r2m3 r1m4e r2m7 r1m7");
}

TEST(MarkDisplayList, ItemsAreAppendedRemovedAndCounted)
{
    History h(1);
    KvMarkAppearance* a = h.draw(1, 1);
    KvMarkAppearance* b = h.draw(1, 2);
    MarkListPtr list(kv_mark_display_list_new());
    KvMarkDisplayListItem* first = kv_mark_display_list_item_new(a);
    KvMarkDisplayListItem* second = kv_mark_display_list_item_new(b);
    // New items start neither erased nor dimmed.
    EXPECT_EQ(first->erased + first->dimmed, 0);
    kv_mark_display_list_add_item(list.get(), first);
    kv_mark_display_list_add_item(list.get(), second);
    EXPECT_EQ(kv_mark_display_list_item_get_index(first), 0);
    EXPECT_EQ(kv_mark_display_list_item_get_index(second), 1);
    // Removing an item returns the item before it; for the first item that is the list head, which
    // leaves the list empty.
    EXPECT_EQ(kv_mark_display_list_item_remove(second), first);
    EXPECT_EQ(kv_mark_display_list_item_remove(first), list->items_head);
    EXPECT_EQ(h.listed(list.get()), "");
    kv_mark_display_list_add_item(list.get(), second);
    EXPECT_EQ(kv_mark_display_list_item_get_index(second), 0);
    // first is no longer in the list, so destroying it touches only the item.
    kv_mark_display_list_item_destroy(first);
    // Both destroy functions are expected to return without effect when given null.
    kv_mark_display_list_item_destroy(nullptr);
    kv_mark_display_list_destroy(nullptr);
    // Destroying the list leaves the appearances to the report.
    list.reset();
    // b is still in place in its report's view appearance, at index 1 after mark 1's appearance.
    EXPECT_EQ(kv_mark_appearance_get_index(b), 1);
}

TEST(ViewDisplayList, EarlierReportsAddTheViewsNoLaterReportShows)
{
    // Report 1 shows all four views; report 2 shows views 0 and 2; reports 3 and 4 show only view
    // 1.
    History h(4, 4);
    for (int v : {0, 1, 2, 3})
        h.show_view(1, v);
    h.show_view(2, 0);
    h.show_view(2, 2);
    h.show_view(3, 1);
    h.show_view(4, 1);
    ViewListPtr list(kv_view_display_list_new());
    kv_view_display_list_populate(list.get(), h.report(3), 0);
    // With the flag at 0, only report 3's own view appearances are listed.
    EXPECT_EQ(h.listed(list.get()), "r3v1");
    list.reset(kv_view_display_list_new());
    kv_view_display_list_populate(list.get(), h.report(3), 1);
    // Earlier reports are taken newest first, and each adds, marked "*", only views not yet
    // listed: report 2 adds views 0 and 2, and report 1 adds only view 3. Report 4 comes after
    // report 3 and adds nothing.
    EXPECT_EQ(h.listed(list.get()), "r3v1 r2v0* r2v2* r1v3*");
    list.reset(kv_view_display_list_new());
    kv_view_display_list_populate(list.get(), h.report(1), 1);
    // Report 1 has no earlier report, so no item carries "*".
    EXPECT_EQ(h.listed(list.get()), "r1v0 r1v1 r1v2 r1v3");

    // Indices 0 to 3 are valid for four items; 4 and −1 give nullptr.
    EXPECT_EQ(kv_view_display_list_get_item(list.get(), 3)->view_appearance,
              kv_report_get_view_appearance(h.report(1), 3));
    EXPECT_EQ(kv_view_display_list_get_item(list.get(), 4), nullptr);
    EXPECT_EQ(kv_view_display_list_get_item(list.get(), -1), nullptr);
    KvViewDisplayListItem* second = kv_view_display_list_get_item(list.get(), 1);
    // Removing index 1 returns the item at index 0, the one before it.
    EXPECT_EQ(kv_view_display_list_item_remove(second), kv_view_display_list_get_item(list.get(), 0));
    kv_view_display_list_item_destroy(second);
    // This item is still in the list; the listing that follows expects destroying it to take it
    // out too.
    kv_view_display_list_item_destroy(kv_view_display_list_get_item(list.get(), 0));
    EXPECT_EQ(h.listed(list.get()), "r1v2 r1v3");
    kv_view_display_list_destroy(nullptr);
}

}  // namespace
