/*
 * Tests the non-GUI side of field set-up: the type names, the shortened contents text shown in the
 * list, and the commit/discard pair. That pair takes an edited list of field pointers and either
 * hands it to the row or throws it away. Fields taken from a row count as linked. Fields made with
 * new_field are unlinked until a commit puts them into the row.
 */
#include "gui/text_sheet_fields.h"

#include "foundation/langstr_test_helpers.h"
#include "gui/text_sheet_gui_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::add_field;
using kvtest::dump_list;
using kvtest::new_field;

constexpr int kText = KV_TEXT_SHEET_FIELD_TEXT;
constexpr int kCheckbox = KV_TEXT_SHEET_FIELD_CHECKBOX;

TEST(TextSheetFields, TypeNames)
{
    EXPECT_STREQ(kv_text_sheet_fields_get_type_name(kText), "Text field");
    EXPECT_STREQ(kv_text_sheet_fields_get_type_name(kCheckbox), "Checkbox");
    // Any type number other than the two known ones gives an empty string, not NULL.
    EXPECT_STREQ(kv_text_sheet_fields_get_type_name(2), "");
    EXPECT_STREQ(kv_text_sheet_fields_get_type_name(-1), "");
}

// White space runs collapse to one space and the ends are trimmed. If more than 52 characters
// remain, the first 50 are kept and "..." is added. For example, 50 x plus "yzw" is 53 characters
// and becomes 50 x plus "...", while " " + 50 x + " \t y " compacts to exactly 52 characters and
// is kept whole.
TEST(TextSheetFields, ContentsTextIsCompactedAndCutAfter52Characters)
{
    const std::string fifty(50, 'x');
    struct Case {
        const char* name;
        kvtest::Nodes value;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"no value", {}, ""},
        {"short", {{"fi", "Crack"}}, "Crack"},
        {"white space", {{"fi", "  a \t\n b  "}}, "a b"},
        {"52 characters", {{"fi", fifty + "yz"}}, fifty + "yz"},
        {"53 characters", {{"fi", fifty + "yzw"}}, fifty + "..."},
        {"compacted to 52", {{"fi", " " + fifty + " \t y "}}, fifty + " y"},
        {"compacted, still 53", {{"fi", fifty + "   yz"}}, fifty + "..."},
        {"Latin-1 to UTF-8", {{"fi", "caf\xe9"}}, "caf\xc3\xa9"},
        {"cut Latin-1", {{"fi", std::string(49, 'x') + "\xe9" + "abc"}}, std::string(49, 'x') + "\xc3\xa9..."},
        {"preferred language", {{"sv", "Spricka"}, {"it", "Crepa"}}, "Crepa"},
    };
    kvtest::SettingsPtr settings = kvtest::settings_with({"fi", "it"});
    for (const Case& c : cases) {
        kvtest::Langstr value(c.value);
        // A zeroed field with only its type and value set. The value belongs to the
        // kvtest::Langstr, not to the field.
        KvTextSheetField field = {};
        field.type = kText;
        field.value = value.get();
        EXPECT_EQ(kvtest::take(kv_text_sheet_fields_get_contents_text(settings.get(), &field)), c.shown) << c.name;
    }
}

// A row with the fields "a" (text), "b" (checkbox) and "c" (text).
class FieldCommit : public testing::Test {
protected:
    void SetUp() override
    {
        // The field pointers are kept so that the tests can pass them to commit or discard in any
        // order.
        a = add_field(row.get(), kText, "a");
        b = add_field(row.get(), kCheckbox, "b");
        c = add_field(row.get(), kText, "c");
    }

    kvtest::RowPtr row = kvtest::new_row("Row");
    KvTextSheetField* a = nullptr;
    KvTextSheetField* b = nullptr;
    KvTextSheetField* c = nullptr;
};

TEST_F(FieldCommit, CommitGivesTheRowTheListInOrderAndDestroysTheDeletedFields)
{
    // added is made outside the row, so it starts unlinked. a was added to the row and is linked.
    KvTextSheetField* added = new_field(kCheckbox, "new");
    EXPECT_TRUE(kv_text_sheet_fields_is_linked(a));
    EXPECT_FALSE(kv_text_sheet_fields_is_linked(added));
    // "b" was deleted from the list: the commit frees it (the sanitizer
    // sees a leak or a double free otherwise).
    kv_text_sheet_fields_commit(row.get(), {c, added, a});
    EXPECT_EQ(dump_list(row->fields_head), "{field 0 [fi:c] 0; field 1 [fi:new] 0; field 0 [fi:a] 0}");
    EXPECT_TRUE(kv_text_sheet_fields_is_linked(added));
}

TEST_F(FieldCommit, CommittingAnEmptyListLeavesNoFields)
{
    // An empty list takes all three fields out of the row.
    kv_text_sheet_fields_commit(row.get(), {});
    EXPECT_EQ(dump_list(row->fields_head), "{}");
}

TEST_F(FieldCommit, DiscardFreesOnlyNewFieldsAndKeepsTheRow)
{
    KvTextSheetField* added = new_field(kText, nullptr);
    // a and c stay in the row untouched, and b, left out of the list, stays as well. Only the
    // unlinked added field is disposed of.
    kv_text_sheet_fields_discard({c, added, a});
    EXPECT_EQ(dump_list(row->fields_head), "{field 0 [fi:a] 0; field 1 [fi:b] 0; field 0 [fi:c] 0}");
}

}  // namespace
