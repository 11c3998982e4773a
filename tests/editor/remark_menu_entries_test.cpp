/*
 * Unit tests for the non-GUI helpers behind the remark menu and the report details check. They
 * cover which file remarks go under "Other remark codes", whether a remark may be chosen, how
 * entry labels and joined codes read, and the date rule for reports. Each test builds its remarks
 * with remark_of, or an object file holding remarks and codesets, and checks only the returned
 * values. The OtherRemarks fixture gives each test a fresh object file, destroyed in TearDown;
 * remarks and codesets handed to it are never freed by the tests themselves.
 */
#include "editor/remark_menu_entries.h"
#include "editor/report_details_check.h"

#include "model/codeset.h"
#include "model/model_test_helpers.h"
#include "model/object_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::remark_of;
using RemarkPtr = kvtest::Owner<KvRemark, kv_remark_destroy>;

// Keeps the order given, so a comparison checks both which remarks came back and the order they
// came in.
std::vector<std::string> codes_of(const std::vector<const KvRemark*>& remarks)
{
    std::vector<std::string> codes;
    for (const KvRemark* remark : remarks)
        codes.emplace_back(remark->code);
    return codes;
}

// Every remark and codeset added through the helpers is handed to the fixture's object file, which
// the tests never free separately.
class OtherRemarks : public testing::Test {
protected:
    void SetUp() override { object_file = kv_object_file_new(); }
    void TearDown() override { kv_object_file_destroy(object_file); }

    // Appends without sorting, so tests can add remarks out of order and check that
    // remark_menu_other_remarks sorts them itself.
    void add_file_remark(KvRemark* remark) { kv_remark_list_add_remark_last(object_file->remarks, remark); }
    // Each call makes one codeset, and calls add the codesets to the file in that order.
    void add_codeset(std::initializer_list<KvRemark*> remarks)
    {
        KvCodeset* codeset = kv_codeset_new();
        for (KvRemark* remark : remarks)
            kv_remark_list_add_remark_last(codeset->remarks, remark);
        kv_object_file_add_codeset(object_file, codeset);
    }

    KvObjectFile* object_file = nullptr;
};

TEST_F(OtherRemarks, CodesetsCoverCodesWhoseDescriptionTheyContain)
{
    add_file_remark(remark_of("A1", {{"en", "Crack"}}));
    add_file_remark(remark_of("B2", {{"en", "Dent"}}));
    add_file_remark(remark_of("C3", {{"en", "Hole"}, {"sv", "Hal"}}));
    add_file_remark(remark_of("D4", {{"en", "Stain"}}));
    // A1 is covered with more translations; B2's description differs; C3
    // has a translation the codeset lacks; D4 sits in the second codeset.
    add_codeset({remark_of("A1", {{"en", "Crack"}, {"sv", "Spricka"}}), remark_of("B2", {{"en", "Scratch"}}),
                 remark_of("C3", {{"en", "Hole"}})});
    add_codeset({remark_of("D4", {{"en", "Stain"}})});
    // So only B2 and C3 come back. A codeset holding extra translations still covers a remark, and
    // a second codeset covers remarks just as the first does.
    EXPECT_EQ(codes_of(remark_menu_other_remarks(object_file)), (std::vector<std::string>{"B2", "C3"}));
}

// The codes differ in text order and natural order, and A9 appears twice. Natural order puts A9
// before A10. Of the duplicate codes the first one added is kept, which the "Nine" description at
// index 1 shows.
TEST_F(OtherRemarks, OneRemarkPerCodeInNaturalOrder)
{
    add_file_remark(remark_of("A10", {{"en", "Ten"}}));
    add_file_remark(remark_of("A9", {{"en", "Nine"}}));
    add_file_remark(remark_of("A9", {{"en", "Again"}}));
    add_file_remark(remark_of("A1", {{"en", "One"}}));
    std::vector<const KvRemark*> others = remark_menu_other_remarks(object_file);
    EXPECT_EQ(codes_of(others), (std::vector<std::string>{"A1", "A9", "A10"}));
    EXPECT_STREQ(kv_langstr_get_string(others[1]->description, "en", 0), "Nine");
}

// A codeset alone yields nothing: the list is built from the file's own remarks, and codesets can
// only remove entries from it.
TEST_F(OtherRemarks, NoneWithoutRemarks)
{
    add_codeset({remark_of("A1", {{"en", "Crack"}})});
    EXPECT_TRUE(remark_menu_other_remarks(object_file).empty());
}

// Each case is checked against the file list (A1 Crack) and, when with_mark is set, the mark list
// (B2 Dent). A code found in a given list with another description is refused, and a code in
// neither list is accepted. B2 Hole without the mark list is selectable because B2 is then
// unknown.
TEST(RemarkMenuEntries, SelectableWhenItMergesIntoBothLists)
{
    kvtest::RemarkListPtr file(kv_remark_list_new());
    kv_remark_list_add_remark_last(file.get(), remark_of("A1", {{"en", "Crack"}}));
    kvtest::RemarkListPtr mark(kv_remark_list_new());
    kv_remark_list_add_remark_last(mark.get(), remark_of("B2", {{"en", "Dent"}}));
    struct Case {
        const char* code;
        const char* text;
        bool with_mark;
        int selectable;
    } cases[] = {
        {"A1", "Crack", true, 1},  {"A1", "Hole", true, 0},  {"A1", "Hole", false, 0},
        {"B2", "Dent", true, 1},   {"B2", "Hole", true, 0},  {"B2", "Hole", false, 1},
        {"C3", "Anything", true, 1},
    };
    for (const Case& c : cases) {
        RemarkPtr remark(remark_of(c.code, {{"en", c.text}}));
        // The failure message names the case, so a failing row can be found among the seven.
        EXPECT_EQ(remark_menu_remark_is_selectable(file.get(), c.with_mark ? mark.get() : nullptr, remark.get()),
                  c.selectable)
            << c.code << " " << c.text << " " << c.with_mark;
    }
}

// A remark without any description still gets its code, a dot and a space. The first argument is
// nullptr in both checks.
TEST(RemarkMenuEntries, LabelShowsCodeAndDescription)
{
    RemarkPtr remark(remark_of("A1", {{"en", "Crack"}}));
    RemarkPtr bare(remark_of("B2", {}));
    EXPECT_EQ(kvtest::take(remark_menu_entry_label(nullptr, remark.get())), "A1. Crack");
    EXPECT_EQ(kvtest::take(remark_menu_entry_label(nullptr, bare.get())), "B2. ");
}

// An empty list joins to "X" rather than to an empty string; otherwise codes are separated by
// commas without spaces.
TEST(RemarkMenuEntries, CodesAreJoinedWithCommas)
{
    kvtest::RemarkListPtr list(kv_remark_list_new());
    EXPECT_EQ(kvtest::take(remark_list_join_codes(list.get())), "X");
    kv_remark_list_add_remark_last(list.get(), remark_of("A1", {}));
    EXPECT_EQ(kvtest::take(remark_list_join_codes(list.get())), "A1");
    kv_remark_list_add_remark_last(list.get(), remark_of("B2", {}));
    EXPECT_EQ(kvtest::take(remark_list_join_codes(list.get())), "A1,B2");
}

// An empty date passes only when there is no previous report. With one, any earlier date is
// refused, whether one day earlier or in the year before, and the same day or a later one passes.
TEST(ReportDetailsCheck, DateRule)
{
    const KvDate empty = {0, 0, 0};
    const KvDate previous = {2020, 5, 10};
    struct Case {
        KvDate date;
        const KvDate* previous;
        bool refused;
    } cases[] = {
        {empty, nullptr, false},           {{2001, 1, 1}, nullptr, false}, {empty, &previous, true},
        {{2020, 5, 9}, &previous, true},   {{2019, 12, 31}, &previous, true},
        {{2020, 5, 10}, &previous, false}, {{2020, 6, 1}, &previous, false},
    };
    for (const Case& c : cases) {
        // Returns nullptr when the date is accepted and a fixed message otherwise.
        const char* message = report_details_check_date(&c.date, c.previous);
        if (c.refused)
            EXPECT_STREQ(message, "Date cannot be before the previous report.") << c.date.year << "-" << c.date.day;
        else
            EXPECT_EQ(message, nullptr) << c.date.year << "-" << c.date.day;
    }
}

}  // namespace
