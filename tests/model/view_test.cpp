/*
 * Tests the view model and the appearances built on it. A view's width and height follow from its
 * image size plus three border bands, clamped to 32 bits. Views also support lookup of marks by
 * position and cloning. View appearances point at a view and at marks without owning them, and
 * they keep lists of mark appearances and close-ups. Lists have sentinel heads and tails, and a
 * tail's index equals the element count. Images are stack objects that the views only point at.
 */
#include "model_test_helpers.h"

#include "foundation/image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::dump;
using kvtest::langstr;

// An image record with only its size set: the view reads nothing else.
KvImage sized_image(gint32 width, gint32 height)
{
    // Value-initialised, so every field other than the size is zero.
    KvImage image{};
    image.width = width;
    image.height = height;
    return image;
}

// With no image each axis is twice the band sum: 2 * (1 + 2 + 3) = 12.
TEST(ViewSize, WithoutAnImageOnlyTheBandsCount)
{
    kvtest::ViewPtr view(kv_view_new());
    view->sides_size = 1;
    view->frame_size = 2;
    view->mount_size = 3;
    EXPECT_EQ(kv_view_get_width(view.get()), 12);
    EXPECT_EQ(kv_view_get_height(view.get()), 12);
}

// Width and height come from the image, with unset bands counting as zero: 800 + 2 * 4 = 808 and
// 600 + 2 * 4 = 608.
TEST(ViewSize, TakesWidthAndHeightFromTheImage)
{
    KvImage image = sized_image(800, 600);
    kvtest::ViewPtr view(kv_view_new());
    view->image = &image;
    view->mount_size = 4;
    EXPECT_EQ(kv_view_get_width(view.get()), 808);
    EXPECT_EQ(kv_view_get_height(view.get()), 608);
}

// Each row expects image + 2 * (sides + frame + mount), clamped to the gint32 range only at the
// end. MAX + 2 * (MIN + MAX) = MAX + 2 * (-1) = MAX - 2 shows that opposite bands cancel exactly
// rather than saturating. A negative result such as 100 - 120 = -20 comes back as it is.
TEST(ViewSize, IsTheImagePlusTwiceTheBandsWithin32Bits)
{
    struct Row {
        gint32 image;
        gint32 sides;
        gint32 frame;
        gint32 mount;
        gint32 expected;
    };
    const Row rows[] = {
        {800, 10, 5, 0, 830},
        {600, 10, 5, 0, 630},
        {1, 1, 2, 3, 13},
        // Damaged files
        {G_MAXINT32, 1, 0, 0, G_MAXINT32},
        {G_MAXINT32 - 2, 1, 0, 0, G_MAXINT32},
        {G_MAXINT32 - 3, 1, 0, 0, G_MAXINT32 - 1},
        {0, G_MAXINT32, G_MAXINT32, G_MAXINT32, G_MAXINT32},
        {G_MAXINT32, G_MAXINT32, G_MAXINT32, G_MAXINT32, G_MAXINT32},
        {0, G_MININT32, G_MININT32, G_MININT32, G_MININT32},
        {G_MININT32, -1, 0, 0, G_MININT32},
        {100, -60, 0, 0, -20},
        {G_MAXINT32, G_MININT32, G_MAXINT32, 0, G_MAXINT32 - 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.image) + " " + std::to_string(row.sides) + " " + std::to_string(row.frame)
                     + " " + std::to_string(row.mount));
        // The image is square, so one expected value checks both axes.
        KvImage image = sized_image(row.image, row.image);
        kvtest::ViewPtr view(kv_view_new());
        view->image = &image;
        view->sides_size = row.sides;
        view->frame_size = row.frame;
        view->mount_size = row.mount;
        EXPECT_EQ(kv_view_get_width(view.get()), row.expected);
        EXPECT_EQ(kv_view_get_height(view.get()), row.expected);
    }
}

// Positions are zero-based. An empty view, a position equal to the count and a negative position
// all give null.
TEST(View, GetMarkByPosition)
{
    kvtest::ViewPtr view(kv_view_new());
    EXPECT_EQ(kv_view_get_mark(view.get(), 0), nullptr);
    KvMark* marks[3];
    for (KvMark*& mark : marks) {
        mark = kv_mark_new();
        kv_view_add_mark(view.get(), mark);
    }
    EXPECT_EQ(kv_view_get_mark(view.get(), 0), marks[0]);
    EXPECT_EQ(kv_view_get_mark(view.get(), 2), marks[2]);
    EXPECT_EQ(kv_view_get_mark(view.get(), 3), nullptr);
    EXPECT_EQ(kv_view_get_mark(view.get(), -1), nullptr);
}

// The clone points at the same image but owns new marks whose dumps match the originals.
TEST(View, CloneSharesTheImageAndCopiesTheMarks)
{
    KvImage image = sized_image(1, 1);
    kvtest::ViewPtr view(kv_view_new());
    view->image = &image;
    kv_view_add_mark(view.get(), kv_mark_new());
    kvtest::ViewPtr copy(kv_view_clone(view.get()));
    EXPECT_EQ(copy->image, view->image);
    EXPECT_NE(kv_view_get_mark(copy.get(), 0), kv_view_get_mark(view.get(), 0));
    EXPECT_EQ(dump(copy.get()), dump(view.get()));
}

// A new appearance starts with the given view, no name or comment, all three flags 0 and two empty
// lists.
TEST(ViewAppearance, NewRefersToTheViewWithEverythingElseEmpty)
{
    kvtest::ViewPtr view(kv_view_new());
    kvtest::ViewAppearancePtr appearance(kv_view_appearance_new(view.get()));
    EXPECT_EQ(appearance->view, view.get());
    EXPECT_EQ(appearance->name, nullptr);
    EXPECT_EQ(appearance->comment, nullptr);
    EXPECT_EQ(appearance->omit_name | appearance->omit_legend | appearance->extra_copy_without_closeups, 0);
    EXPECT_EQ(kv_mark_appearance_get_index(appearance->mark_appearances_tail), 0);
    EXPECT_EQ(kv_closeup_get_index(appearance->closeups_tail), 0);
}

// Setters store clones, so the caller keeps its argument. Repeating a value, setting the name from
// the appearance's own name and clearing with null all keep a consistent value.
TEST(ViewAppearance, SettersStoreACloneOfTheText)
{
    kvtest::ViewAppearancePtr appearance(kv_view_appearance_new(nullptr));
    kvtest::LangstrPtr name(langstr("en", "Front"));
    kv_view_appearance_set_name(appearance.get(), name.get());
    EXPECT_NE(appearance->name, name.get());
    EXPECT_EQ(dump(appearance->name), "[en:Front]");

    kvtest::LangstrPtr comment(langstr("sv", "Framsida"));
    kv_view_appearance_set_comment(appearance.get(), comment.get());
    kv_view_appearance_set_comment(appearance.get(), comment.get());
    EXPECT_EQ(dump(appearance->comment), "[sv:Framsida]");

    // From its own text, and to the empty text.
    kv_view_appearance_set_name(appearance.get(), appearance->name);
    EXPECT_EQ(dump(appearance->name), "[en:Front]");
    kv_view_appearance_set_comment(appearance.get(), nullptr);
    EXPECT_EQ(appearance->comment, nullptr);
    EXPECT_EQ(dump(name.get()), "[en:Front]");
}

// Marks are matched by address, and when two appearances share a mark the first one wins.
TEST(ViewAppearance, FindsTheFirstMarkAppearanceOfAMark)
{
    KvMark a{};
    KvMark b{};
    KvMark c{};
    kvtest::ViewAppearancePtr appearance(kv_view_appearance_new(nullptr));
    KvMarkAppearance* of_a = kv_mark_appearance_new(&a);
    KvMarkAppearance* of_b = kv_mark_appearance_new(&b);
    KvMarkAppearance* of_b_again = kv_mark_appearance_new(&b);
    kv_view_appearance_add_mark_appearance(appearance.get(), of_a);
    kv_view_appearance_add_mark_appearance(appearance.get(), of_b);
    kv_view_appearance_add_mark_appearance(appearance.get(), of_b_again);

    EXPECT_EQ(kv_view_appearance_get_mark_appearance_for_mark(appearance.get(), &a), of_a);
    EXPECT_EQ(kv_view_appearance_get_mark_appearance_for_mark(appearance.get(), &b), of_b);
    EXPECT_EQ(kv_view_appearance_get_mark_appearance_for_mark(appearance.get(), &c), nullptr);
}

// With item ids 4, 9, 4 the first close-up with id 4 is returned. An absent id, or an empty list,
// gives null.
TEST(ViewAppearance, FindsTheFirstCloseupOfAnItemId)
{
    kvtest::ViewAppearancePtr appearance(kv_view_appearance_new(nullptr));
    EXPECT_EQ(kv_view_appearance_get_closeup(appearance.get(), 0), nullptr);
    KvCloseup* closeups[3];
    const gint32 ids[3] = {4, 9, 4};
    for (int i = 0; i < 3; ++i) {
        closeups[i] = kv_closeup_new();
        closeups[i]->item_id = ids[i];
        kv_view_appearance_add_closeup(appearance.get(), closeups[i]);
    }
    EXPECT_EQ(kv_view_appearance_get_closeup(appearance.get(), 4), closeups[0]);
    EXPECT_EQ(kv_view_appearance_get_closeup(appearance.get(), 9), closeups[1]);
    EXPECT_EQ(kv_view_appearance_get_closeup(appearance.get(), 5), nullptr);
}

// The view-level search covers the remark tags of every mark appearance, so A1, held only by the
// first, counts for the view but not for the second. A different case, a prefix, a trailing space
// or the empty string never match.
TEST(ViewAppearance, HasRemarkCodeLooksThroughEveryLevel)
{
    kvtest::ViewAppearancePtr appearance(kv_view_appearance_new(nullptr));
    KvMarkAppearance* first = kv_mark_appearance_new(nullptr);
    KvMarkAppearance* second = kv_mark_appearance_new(nullptr);
    kv_view_appearance_add_mark_appearance(appearance.get(), first);
    kv_view_appearance_add_mark_appearance(appearance.get(), second);
    kv_mark_appearance_add_remarktag(first, kvtest::remarktag_of(0, 0, {"A1"}));
    KvRemarktag* tag = kvtest::remarktag_of(0, 0, {"B2", "C\xe9"});
    kv_mark_appearance_add_remarktag(second, tag);

    struct Row {
        const char* code;
        int in_view;
        int in_second;
        int in_tag;
    };
    const Row rows[] = {
        {"A1", 1, 0, 0}, {"B2", 1, 1, 1}, {"C\xe9", 1, 1, 1}, {"b2", 0, 0, 0},
        {"B", 0, 0, 0},  {"B2 ", 0, 0, 0}, {"", 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(kv_view_appearance_has_remark_code(appearance.get(), row.code), row.in_view);
        EXPECT_EQ(kv_mark_appearance_has_remark_code(second, row.code), row.in_second);
        EXPECT_EQ(kv_remarktag_has_remark_code(tag, row.code), row.in_tag);
    }
}

// Destroying an appearance frees neither its view nor its marks, and a clone made earlier still
// refers to both.
TEST(ViewAppearance, DestroyLeavesTheViewAndTheMarks)
{
    kvtest::ViewPtr view(kv_view_new());
    KvMark* mark = kv_mark_new();
    mark->item_id = 3;
    kv_view_add_mark(view.get(), mark);
    const std::string before = dump(view.get());

    KvViewAppearance* appearance = kv_view_appearance_new(view.get());
    kv_view_appearance_add_mark_appearance(appearance, kv_mark_appearance_new(mark));
    kvtest::ViewAppearancePtr copy(kv_view_appearance_clone(appearance));
    kv_view_appearance_destroy(appearance);

    EXPECT_EQ(dump(view.get()), before);
    EXPECT_EQ(copy->view, view.get());
    // head is a sentinel, so head->next is the first mark appearance.
    EXPECT_EQ(copy->mark_appearances_head->next->mark, mark);
}

// The clone shares the mark, and the mark outlives both appearances, so reading its default
// item_id afterwards is valid.
TEST(MarkAppearance, NewRefersToTheMarkAndCloneSharesIt)
{
    kvtest::MarkPtr mark(kv_mark_new());
    kvtest::MarkAppearancePtr appearance(kv_mark_appearance_new(mark.get()));
    EXPECT_EQ(appearance->mark, mark.get());
    EXPECT_EQ(appearance->color, 0u);
    EXPECT_EQ(appearance->description, nullptr);
    kvtest::MarkAppearancePtr copy(kv_mark_appearance_clone(appearance.get()));
    EXPECT_EQ(copy->mark, mark.get());
    appearance.reset();
    EXPECT_EQ(mark->item_id, 0);  // still alive
}

// Each add appends only to its own list: two figures put the figures tail at index 2, one symbol
// tag puts its tail at 1, and the text and remark lists stay empty.
TEST(MarkAppearance, AddAppendsToEachList)
{
    kvtest::MarkAppearancePtr appearance(kv_mark_appearance_new(nullptr));
    KvFigure* figures[2] = {kv_figure_new(), kv_figure_new()};
    kv_mark_appearance_add_figure(appearance.get(), figures[0]);
    kv_mark_appearance_add_figure(appearance.get(), figures[1]);
    kv_mark_appearance_add_symboltag(appearance.get(), kv_symboltag_new(6, 1, 2));
    EXPECT_EQ(kv_figure_get_index(figures[1]), 1);
    EXPECT_EQ(kv_figure_get_index(appearance->figures_tail), 2);
    EXPECT_EQ(kv_symboltag_get_index(appearance->symboltags_tail), 1);
    EXPECT_EQ(kv_texttag_get_index(appearance->texttags_tail), 0);
    EXPECT_EQ(kv_remarktag_get_index(appearance->remarktags_tail), 0);
    EXPECT_EQ(dump(appearance->symboltags_head->next), "symboltag 6 1,2");
}

// A new point takes x and y as given and starts unlinked.
TEST(Point, NewTakesThePosition)
{
    kvtest::PointPtr point(kv_point_new(1.25, -3.5));
    EXPECT_EQ(point->x, 1.25);
    EXPECT_EQ(point->y, -3.5);
    EXPECT_EQ(point->prev, nullptr);
}

}  // namespace
