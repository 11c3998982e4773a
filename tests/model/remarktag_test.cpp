// Placing a remark tag merges its remarks into the mark's remark list.

#include "foundation/langstr_test_helpers.h"
#include "foundation/remark_list.h"
#include "model_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::dump;
using kvtest::Langstr;
using kvtest::Nodes;

// One remark to build: its code, and its description as language and text pairs.
struct Entry {
    const char* code;
    Nodes description;
};

// Builds a remark list with the entries appended in the given order. Each remark gets its own copy
// of the code and takes the description released from a temporary Langstr.
kvtest::RemarkListPtr make_list(const std::vector<Entry>& entries)
{
    kvtest::RemarkListPtr list(kv_remark_list_new());
    for (const auto& e : entries) {
        KvRemark* remark = kv_remark_new();
        remark->code = g_strdup(e.code);
        remark->description = Langstr(e.description).release();
        kv_remark_list_add_remark_last(list.get(), remark);
    }
    return list;
}

class AddRemarktag : public ::testing::Test {
protected:
    AddRemarktag()
    {
        // The appearance starts with one tag, so a tag added by a test gets index 1.
        kv_mark_appearance_add_remarktag(appearance.get(), kvtest::remarktag_of(1, 1, {"Z9"}));
    }

    kvtest::MarkPtr mark{kv_mark_new()};
    kvtest::MarkAppearancePtr appearance{kv_mark_appearance_new(mark.get())};
    // The list that the tags are merged into, holding A1 and C3.
    kvtest::RemarkListPtr list = make_list({
        {"A1", {{"en", "Crack"}}},
        {"C3", {{"en", "Stain"}}},
    });
};

TEST_F(AddRemarktag, MergesTheRemarksAndAppendsATagWithTheirCodes)
{
    auto remarks = make_list({
        {"B2", {{"en", "Flaking"}}},
        {"A1", {{"en", "Crack"}, {"sv", "Spricka"}}},
    });
    // B2 is new, and A1 matches the list's English text while adding Swedish, so both merge. The
    // list ends A1, B2, C3 with A1 gaining sv. The tag keeps the given order B2, A1 and sits last
    // among the appearance's tags.
    KvRemarktag* tag = kv_remark_list_add_remarktag(list.get(), appearance.get(), remarks.get(), 12.5, -3);

    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(dump(tag), "remarktag 12.5,-3{'B2'; 'A1'}");
    EXPECT_EQ(tag, appearance->remarktags_tail->prev);
    EXPECT_EQ(kv_remarktag_get_index(tag), 1);
    EXPECT_EQ(dump(list.get()), "{'A1' [en:Crack,sv:Spricka]; 'B2' [en:Flaking]; 'C3' [en:Stain]}");
    // The tag holds copies of the codes.
    EXPECT_NE(tag->codes_head->next->code, kv::dlist::get(remarks->head, 0)->code);
    EXPECT_EQ(dump(remarks.get()), "{'B2' [en:Flaking]; 'A1' [en:Crack,sv:Spricka]}");
}

TEST_F(AddRemarktag, AConflictingRemarkChangesNothing)
{
    const std::string list_before = dump(list.get());
    const std::string appearance_before = dump(appearance.get());

    struct Row {
        std::string name;
        std::vector<Entry> remarks;
    };
    // Each row fails in a different way. A1's English text differs from the list's, C3 shares no
    // language with the list's C3, and D4 is given twice with different texts. In every row
    // nothing merges, not even B2 in the first row, and no tag is added.
    const std::vector<Row> rows = {
        {"other text in the same language", {{"B2", {{"en", "Flaking"}}}, {"A1", {{"en", "Fissure"}}}}},
        {"nothing in common", {{"C3", {{"sv", "Flack"}}}}},
        {"two given remarks of one code disagree", {{"D4", {{"en", "Dent"}}}, {"D4", {{"en", "Hole"}}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto remarks = make_list(row.remarks);
        EXPECT_EQ(kv_remark_list_add_remarktag(list.get(), appearance.get(), remarks.get(), 1, 2), nullptr);
        EXPECT_EQ(dump(list.get()), list_before);
        EXPECT_EQ(dump(appearance.get()), appearance_before);
    }
}

TEST_F(AddRemarktag, RepeatedCodesThatAgreeAreMergedOnce)
{
    auto remarks = make_list({
        {"D4", {{"en", "Dent"}}},
        {"D4", {{"en", "Dent"}, {"sv", "Buckla"}}},
    });
    // Two D4 entries that agree on their English text merge into one list entry that has both
    // translations, while the tag still lists D4 twice.
    KvRemarktag* tag = kv_remark_list_add_remarktag(list.get(), appearance.get(), remarks.get(), 0, 0);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(dump(tag), "remarktag 0,0{'D4'; 'D4'}");
    EXPECT_EQ(dump(list.get()), "{'A1' [en:Crack]; 'C3' [en:Stain]; 'D4' [en:Dent,sv:Buckla]}");
}

}  // namespace
