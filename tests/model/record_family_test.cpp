// The record family (new, clone, remove, destroy, get_index, add) of every
// list record of the model, run through one set of typed tests.

#include "record_families.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::dump;
using namespace kvtest::families;

// The fixture is instantiated once per family type, so every TYPED_TEST below runs once for each
// type listed in Families.
template <class F>
class RecordFamily : public FamilyFixture<F> {};

using Families = ::testing::Types<FieldFamily, RowFamily, BlockFamily, SegmentFamily, PointFamily, FigureFamily,
                                  RemarktagCodeFamily, RemarktagFamily, SymboltagFamily, TexttagFamily,
                                  CloseupFamily, MarkFamily, MarkAppearanceFamily, ViewFamily, ViewAppearanceFamily,
                                  CodesetFamily, TemplateReportTypeFamily>;
TYPED_TEST_SUITE(RecordFamily, Families);

// Indexes count from zero in list order, and count() equals the tail's index, so three appends
// give indexes 0, 1 and 2 and a count of 3.
TYPED_TEST(RecordFamily, IndexIsThePositionAndTheTailGivesTheCount)
{
    EXPECT_EQ(this->count(), 0);
    auto* a = this->add(1);
    auto* b = this->add(2);
    auto* c = this->add(3);
    EXPECT_EQ(TypeParam::index(a), 0);
    EXPECT_EQ(TypeParam::index(b), 1);
    EXPECT_EQ(TypeParam::index(c), 2);
    EXPECT_EQ(this->count(), 3);
}

TYPED_TEST(RecordFamily, RemoveUnlinksOnlyAndTheRecordCanBeAddedAgain)
{
    auto* a = this->add(1);
    auto* b = this->add(2);
    auto* c = this->add(3);
    const std::string before = dump(b);

    // Removing the middle record relinks a and c around it and clears b's own links, but leaves
    // b's contents exactly as dump showed them.
    TypeParam::remove(b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    EXPECT_EQ(this->count(), 2);
    EXPECT_EQ(dump(b), before);

    // A second remove on an unlinked record must do nothing, and add then appends b after c, so b
    // ends at index 2.
    TypeParam::remove(b);  // already unlinked: nothing happens
    TypeParam::add(this->parent(), b);
    EXPECT_EQ(TypeParam::index(b), 2);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(this->count(), 3);
}

TYPED_TEST(RecordFamily, DestroyUnlinksAndFreesEverything)
{
    auto* a = this->add(1);
    auto* b = this->add(2);
    auto* c = this->add(3);
    // Destroy relinks the neighbours as remove does; b is freed, so only a and c are checked
    // afterwards.
    TypeParam::destroy(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    EXPECT_EQ(this->count(), 2);

    // Both a null record and a record that was made but never linked must be accepted.
    TypeParam::destroy(nullptr);
    TypeParam::destroy(TypeParam::make(4));  // never linked
    // The fixture destroys the parent with the rest; LeakSanitizer checks.
}

TYPED_TEST(RecordFamily, CloneIsDeepAndUnlinked)
{
    auto* original = this->add(1);
    this->add(2);
    // Only families with a rectangle return one. The clone must come back with a zeroed rectangle
    // even though the original's was set, so dump must not include the rectangle.
    if (KvRectangle* rectangle = TypeParam::rectangle(original))
        *rectangle = KvRectangle{1, 2, 3, 4};
    const std::string before = dump(original);

    auto* copy = TypeParam::clone(original);
    EXPECT_EQ(copy->prev, nullptr);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(dump(copy), before);
    if (KvRectangle* rectangle = TypeParam::rectangle(copy)) {
        EXPECT_EQ(rectangle->x, 0);
        EXPECT_EQ(rectangle->y, 0);
        EXPECT_EQ(rectangle->width, 0);
        EXPECT_EQ(rectangle->height, 0);
    }

    // Changing the copy must leave the original's dump intact. Destroying the copy then must not
    // free anything the original still uses.
    TypeParam::mutate(copy);
    EXPECT_NE(dump(copy), before);
    EXPECT_EQ(dump(original), before);

    TypeParam::destroy(copy);
    EXPECT_EQ(dump(original), before);
    EXPECT_EQ(this->count(), 2);
}

}  // namespace
