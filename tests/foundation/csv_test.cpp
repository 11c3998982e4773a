/*
 * Checks the CSV reader on strings, explicit-length UTF-8 and UTF-16 buffers, and files in UTF-8
 * or UTF-16, each with or without a byte-order mark. It also covers the error chains left by
 * failures, the 1000-byte field limit, the validation flags, and the helpers that keep the record
 * and field lists. rows_of flattens a table into nested vectors by walking table->head and each
 * record's head with KV_DLIST_FOR, so a parsed table can be compared whole. The CsvFile fixture
 * writes the bytes to a temporary file and then parses that file.
 */
#include "foundation/csv.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "support/test_support.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// With this deleter, unique_ptr frees a table on every way out of a test, including an ASSERT that
// returns early.
struct TableDestroyer {
    void operator()(KvCsvTable* table) const { kv_csv_table_destroy(table); }
};
using TablePtr = std::unique_ptr<KvCsvTable, TableDestroyer>;

// head is where KV_DLIST_FOR starts in both loops. Each record becomes one row, and each field's
// text becomes one string.
Rows rows_of(const KvCsvTable* table)
{
    Rows rows;
    KV_DLIST_FOR(record, table->head) {
        rows.emplace_back();
        KV_DLIST_FOR(field, record->head)
            rows.back().emplace_back(field->text);
    }
    return rows;
}

enum class Encoding { utf8, utf8_bom, utf16le, utf16le_bom, utf16be, utf16be_bom };

// Produces the bytes of a file in the chosen encoding. The UTF-8 mark is three bytes placed before
// the text. For UTF-16, GLib converts the text to units, and each unit is written in the chosen
// order, with 0xFEFF first when a mark is wanted.
std::string encode(const std::string& utf8, Encoding encoding)
{
    if (encoding == Encoding::utf8)
        return utf8;
    if (encoding == Encoding::utf8_bom)
        return "\xEF\xBB\xBF" + utf8;
    const bool little = encoding == Encoding::utf16le || encoding == Encoding::utf16le_bom;
    const bool bom = encoding == Encoding::utf16le_bom || encoding == Encoding::utf16be_bom;
    glong count = 0;
    // count receives the number of UTF-16 units, and the loop below uses it because the terminator
    // is not written.
    gunichar2* units = g_utf8_to_utf16(utf8.c_str(), -1, nullptr, &count, nullptr);
    kvtest::ByteWriter out;
    auto put = [&](gunichar2 unit) {
        // The little-endian branch uses ByteWriter::u16, while the big-endian branch writes the
        // high byte first and then the low byte.
        if (little)
            out.u16(unit);
        else
            out.u8(unit >> 8).u8(unit & 0xFF);
    };
    if (bom)
        put(0xFEFF);
    for (glong i = 0; i < count; ++i)
        put(units[i]);
    g_free(units);
    return out.data();
}

class CsvFile : public testing::Test {
protected:
    // Parses the bytes as a file.
    TablePtr parse(const std::string& bytes)
    {
        // Every call reuses the same file name, so each parse overwrites the bytes of the previous
        // one.
        kvtest::write_file(dir.file("data.csv"), bytes);
        return TablePtr(kv_csv_parse_file(dir.file("data.csv").c_str()));
    }

    kvtest::TempDir dir;
};

TEST(CsvParse, SplitsFieldsAndRecords)
{
    struct Case {
        std::string text;
        Rows rows;
    };
    // Quoted fields may hold commas, doubled quotes and line feeds. Lines that are blank or hold
    // only CRLF give no record. A trailing comma gives a final empty field, and empty text gives
    // an empty table.
    const Case cases[] = {
        {"a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
        {"\"two\nlines\",z\n", {{"two\nlines", "z"}}},
        {"a\n\n\r\n\nb\n", {{"a"}, {"b"}}},
        {"a,,c\n,\n", {{"a", "", "c"}, {"", ""}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TablePtr table(kv_csv_parse_string(c.text.c_str()));
        ASSERT_TRUE(table) << kv_error_get();
        EXPECT_EQ(rows_of(table.get()), c.rows);
    }
}

TEST_F(CsvFile, EveryEncodingGivesTheSameTable)
{
    // One text of odd and one of even length in UTF-8, so both ways of
    // telling plain UTF-8 are taken.
    const std::string texts[] = {
        "Name,Ort\n\xC3\x85sa,\"G\xC3\xB6teborg, Sverige\"\n\xE2\x82\xAC,x\n",
        "Name,Ort\n\xC3\x85sa,\"G\xC3\xB6teborg, Sverige\"\n\xE2\x82\xAC,xy\n",
    };
    // This guards the premise stated above: the two texts must differ in the parity of their byte
    // length.
    ASSERT_NE(texts[0].size() % 2, texts[1].size() % 2);
    const Rows first_rows = {{"Name", "Ort"}, {"\xC3\x85sa", "G\xC3\xB6teborg, Sverige"}, {"\xE2\x82\xAC", "x"}};
    // Pinning the first table keeps the comparison below from checking only that the string and
    // file readers agree with each other.
    EXPECT_EQ(rows_of(TablePtr(kv_csv_parse_string(texts[0].c_str())).get()), first_rows);

    for (const std::string& text : texts) {
        // The string reader gives the reference table, and the file reader must match it under all
        // six encodings.
        const Rows expected = rows_of(TablePtr(kv_csv_parse_string(text.c_str())).get());
        for (Encoding encoding : {Encoding::utf8, Encoding::utf8_bom, Encoding::utf16le, Encoding::utf16le_bom,
                                  Encoding::utf16be, Encoding::utf16be_bom}) {
            SCOPED_TRACE(static_cast<int>(encoding));
            TablePtr table = parse(encode(text, encoding));
            ASSERT_TRUE(table) << kv_error_get();
            EXPECT_EQ(rows_of(table.get()), expected);
        }
    }
}

TEST_F(CsvFile, ShortUtf16FilesWithoutByteOrderMarkKeepTheirOrder)
{
    // Without a mark, these short texts of 8, 4 and 4 bytes in UTF-16 must still be read in the
    // byte order they were written.
    for (const std::string text : {"a,b\n", "1\n", "ab"}) {
        const Rows expected = rows_of(TablePtr(kv_csv_parse_string(text.c_str())).get());
        for (Encoding encoding : {Encoding::utf16le, Encoding::utf16be}) {
            SCOPED_TRACE(text + (encoding == Encoding::utf16le ? " LE" : " BE"));
            TablePtr table = parse(encode(text, encoding));
            ASSERT_TRUE(table) << kv_error_get();
            EXPECT_EQ(rows_of(table.get()), expected);
        }
    }
}

// A hundred rows of little-endian UTF-16 must not be read as big-endian. tail->prev is the last
// record, and it must still hold two fields.
TEST_F(CsvFile, ALongLittleEndianTextIsNotTakenForBigEndian)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "row " + std::to_string(i) + ",value\n";
    TablePtr table = parse(encode(text, Encoding::utf16le));
    ASSERT_TRUE(table) << kv_error_get();
    EXPECT_EQ(kv_csv_table_get_max_field_count(table.get()), 2);
    EXPECT_EQ(kv_csv_record_get_field_count(table->tail->prev), 2);
}

TEST(CsvParse, FieldsMayHoldAThousandBytes)
{
    // The limit counts UTF-8 bytes, not characters. 500 two-byte characters make exactly 1000
    // bytes and pass, while 334 three-byte characters make 1002 and fail. In the quoted case, 999
    // x plus a comma give 1000 bytes, because the quotes are not counted.
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string field;
        bool accepted;
    };
    std::string euros;
    for (int i = 0; i < 334; ++i)
        euros += euro;
    std::string e_acutes;
    for (int i = 0; i < 500; ++i)
        e_acutes += "\xC3\xA9";
    const Case cases[] = {
        {std::string(1000, 'x'), true},
        {std::string(1001, 'x'), false},
        {e_acutes, true},
        {euros, false},  // 1002 bytes
        {"\"" + std::string(999, 'x') + ",\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.size());
        const std::string text = "first," + c.field + ",last\n";
        TablePtr table(kv_csv_parse_string(text.c_str()));
        if (!c.accepted) {
            EXPECT_FALSE(table);
            EXPECT_STREQ(kv_error_get(), "Field length exceeds 1000 bytes.");
            continue;
        }
        ASSERT_TRUE(table) << kv_error_get();
        // head->next is the only record, and field 1 is the long middle field, so it always holds
        // 1000 bytes.
        EXPECT_EQ(strlen(kv_csv_record_get_field(table->head->next, 1)->text), 1000u);
    }
}

TEST(CsvParse, RefusesTextThatIsNotUnicode)
{
    // A Latin-1 byte inside a string is not valid UTF-8, so the whole parse is refused.
    EXPECT_FALSE(kv_csv_parse_string("a,caf\xE9\nb\n"));
    EXPECT_STREQ(kv_error_get(), "Invalid unicode character data.");

    const char with_nul[] = "a,b\0c\n";
    // The explicit length lets the buffer carry an embedded NUL, which is refused.
    EXPECT_FALSE(kv_csv_parse_utf8_buf(with_nul, sizeof with_nul - 1));
    EXPECT_STREQ(kv_error_get(), "Invalid unicode character data.");

    const gunichar2 nul_unit[] = {'a', ',', 0, 'b'};
    EXPECT_FALSE(kv_csv_parse_utf16_buf(nul_unit, 4));
    EXPECT_STREQ(kv_error_get(), "Invalid unicode character data.");

    const gunichar2 lone_surrogate[] = {'a', 0xD800, 'b'};
    // A lone surrogate puts the reader's own line first, with the GLib message after a blank line.
    EXPECT_FALSE(kv_csv_parse_utf16_buf(lone_surrogate, 3));
    EXPECT_EQ(std::string(kv_error_get()).rfind("Not valid UTF-16.\n\nGError ", 0), 0u) << kv_error_get();

    const gunichar2 fine[] = {'a', ',', 0x20AC, '\n'};
    TablePtr table(kv_csv_parse_utf16_buf(fine, 4));
    ASSERT_TRUE(table);
    EXPECT_EQ(rows_of(table.get()), (Rows{{"a", "\xE2\x82\xAC"}}));
}

TEST_F(CsvFile, FailuresCarryTheirMessages)
{
    struct Case {
        std::string bytes;
        const char* message;
    };
    const std::string long_field(1001, 'x');
    // Each case is checked only against the first line of the error chain. Without a mark, bytes
    // that fail as UTF-8 and as UTF-16 in both byte orders give the combined "File parsing failed"
    // text. Behind a mark, the message from the chosen reader is kept.
    const Case cases[] = {
        {"", "Invalid file."},
        {"a\n", "Invalid file."},
        {"a,b", "Invalid file."},
        {"caf\xE9\n", "File parsing failed. Perhaps it is not in UTF-8 or UTF-16 encoding?"},
        // Not UTF-8, and a lone surrogate in either byte order.
        {std::string("\xD8\x00\x00\xD8", 4), "File parsing failed. Perhaps it is not in UTF-8 or UTF-16 encoding?"},
        // A UTF-32 mark is no UTF-16 mark; as UTF-16 it holds a NUL.
        {std::string("\xFF\xFE\x00\x00", 4), "File parsing failed. Perhaps it is not in UTF-8 or UTF-16 encoding?"},
        // Behind a byte-order mark the reader's own error is kept.
        {"\xEF\xBB\xBF" "caf\xE9\n", "Invalid unicode character data."},
        {encode(long_field, Encoding::utf8_bom), "Field length exceeds 1000 bytes."},
        {encode(long_field, Encoding::utf16le_bom), "Field length exceeds 1000 bytes."},
        {encode(long_field, Encoding::utf16be_bom), "Field length exceeds 1000 bytes."},
        {std::string("\xFF\xFE\x00\xD8\x41\x00", 6), "Not valid UTF-16."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 12)));
        EXPECT_FALSE(parse(c.bytes));
        const std::string chain = kv_error_get();
        // Only the outermost message is compared, because deeper lines may carry text from other
        // layers.
        EXPECT_EQ(chain.substr(0, chain.find('\n')), c.message) << chain;
    }

    EXPECT_FALSE(kv_csv_parse_file(dir.file("missing.csv").c_str()));
    // For a missing file the chain runs from the reader's message, through the open failures, down
    // to the system error text.
    EXPECT_STREQ(kv_error_get(), "Cannot read file.\n\nOpening input file failed.\n\nCannot open file.\n\n"
                                 "Error 2: No such file or directory");
}

TEST_F(CsvFile, AByteOrderMarkAloneIsAnEmptyTable)
{
    TablePtr table = parse("\xEF\xBB\xBF");
    ASSERT_TRUE(table) << kv_error_get();
    EXPECT_EQ(rows_of(table.get()), Rows{});
    kv_csv_validate(table.get());
    // A table with no records gets only the no-records flag after validation.
    EXPECT_EQ(table->validation_flags, KV_CSV_FLAG_NO_RECORDS);
}

TEST(CsvValidate, FlagsFieldsRecordsAndTheTable)
{
    struct Case {
        const char* text;
        std::vector<std::vector<int>> field_flags;
        int table_flags;
    };
    // In these cases a field outside Latin-1 gets 1, and a field beyond the first record's count
    // gets 4, so a field with both gets 5. A table with no records gets 2. The loop checks that
    // each record's flags are the OR of its fields' flags, and that the table's flags are as
    // listed.
    const Case cases[] = {
        {"a,b,c\n1,2\n", {{0, 0, 0}, {0, 0}}, 0},
        {"\xC3\x85sa,\xC3\xBF\n", {{0, 0}}, 0},
        {"a,b,c\n1,2,3,4\n", {{0, 0, 0}, {0, 0, 0, 4}}, 4},
        {"a,\xE2\x82\xAC\n", {{0, 1}}, 1},
        {"a,b,c\n1,2,3,\xE2\x82\xAC\n", {{0, 0, 0}, {0, 0, 0, 5}}, 5},
        {"a\n\xE2\x82\xAC,2\n", {{0}, {1, 4}}, 5},
        {"", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TablePtr table(kv_csv_parse_string(c.text));
        ASSERT_TRUE(table);
        kv_csv_validate(table.get());
        std::vector<std::vector<int>> flags;
        KV_DLIST_FOR(record, table->head) {
            flags.emplace_back();
            int record_flags = 0;
            KV_DLIST_FOR(field, record->head) {
                flags.back().push_back(field->validation_flags);
                record_flags |= field->validation_flags;
            }
            EXPECT_EQ(record->validation_flags, record_flags);
        }
        EXPECT_EQ(flags, c.field_flags);
        EXPECT_EQ(table->validation_flags, c.table_flags);
    }
}

TEST(CsvValidate, ValidatingAgainStartsAfresh)
{
    // Validation must not only OR new flags into old ones. After the extra field is destroyed and
    // the euro text is replaced, every flag must return to 0.
    TablePtr table(kv_csv_parse_string("a,\xE2\x82\xAC\n1,2,3\n"));
    ASSERT_TRUE(table);
    kv_csv_validate(table.get());
    EXPECT_EQ(table->validation_flags, 5);

    // get counts from 0 after the head, so index 1 is the second record.
    KvCsvRecord* second = kv::dlist::get(table->head, 1);
    kv_csv_field_destroy(kv_csv_record_get_field(second, 2));
    KvCsvField* euro = kv_csv_record_get_field(table->head->next, 1);
    g_free(euro->text);
    euro->text = g_strdup("b");
    kv_csv_validate(table.get());
    EXPECT_EQ(table->validation_flags, 0);
    EXPECT_EQ(euro->validation_flags, 0);
    EXPECT_EQ(second->validation_flags, 0);
}

TEST(CsvRecords, FamilyFunctionsKeepTheLists)
{
    // A new table has a maximum field count of 0. A field made from nullptr reads as "". get_field
    // gives nullptr outside 0 up to count - 1, and the index of a record's tail equals its field
    // count.
    TablePtr table(kv_csv_table_new());
    EXPECT_EQ(kv_csv_table_get_max_field_count(table.get()), 0);
    KvCsvRecord* first = kv_csv_record_new();
    KvCsvRecord* second = kv_csv_record_new();
    kv_csv_table_add_record(table.get(), first);
    kv_csv_table_add_record(table.get(), second);
    for (const char* text : {"x", "y", "z"})
        kv_csv_record_add_field(second, kv_csv_field_new(text));
    kv_csv_record_add_field(first, kv_csv_field_new(nullptr));

    EXPECT_EQ(kv_csv_table_get_max_field_count(table.get()), 3);
    EXPECT_EQ(kv_csv_record_get_field_count(first), 1);
    EXPECT_STREQ(kv_csv_record_get_field(first, 0)->text, "");
    EXPECT_EQ(kv_csv_record_get_field(second, -1), nullptr);
    EXPECT_EQ(kv_csv_record_get_field(second, 3), nullptr);
    KvCsvField* y = kv_csv_record_get_field(second, 1);
    EXPECT_STREQ(y->text, "y");
    EXPECT_EQ(kv_csv_field_get_index(y), 1);
    EXPECT_EQ(kv_csv_field_get_index(second->tail), 3);

    // Removing y unlinks it so the count drops to 2 and "z" moves to index 1. y is then destroyed
    // on its own.
    kv_csv_field_remove(y);
    EXPECT_EQ(kv_csv_record_get_field_count(second), 2);
    EXPECT_STREQ(kv_csv_record_get_field(second, 1)->text, "z");
    kv_csv_field_destroy(y);

    // The removed first record leaves one row. Each destroy function must also accept nullptr.
    kv_csv_record_remove(first);
    EXPECT_EQ(rows_of(table.get()), (Rows{{"x", "z"}}));
    kv_csv_record_destroy(first);
    kv_csv_record_destroy(nullptr);
    kv_csv_field_destroy(nullptr);
    kv_csv_table_destroy(nullptr);
}

}  // namespace
