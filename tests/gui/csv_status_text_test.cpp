// The CSV status line: no display needed.
#include "foundation/csv.h"
#include "foundation/error.h"
#include "gui/csv_status_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using TablePtr = std::unique_ptr<KvCsvTable, decltype(&kv_csv_table_destroy)>;

// Only records after the header row count; a header alone gives "No records", and any invalid
// record switches to a red markup span with the invalid count and the total of data records.
TEST(CsvStatusText, CountsRecordsAfterTheHeader)
{
    // In the second invalid example record 1 holds a character outside ISO-8859-1 and record 2 has
    // a third field, so both count: 2 invalid of 2 in total.
    const struct {
        const char* csv;
        const char* expected;
    } cases[] = {
        {"", "Empty data"},
        {"ID,Name\n", "No records"},
        {"ID,Name\n1,A\n2,B\n", "2 valid CSV records"},
        {"ID,Name\n1,A\n", "1 valid CSV records"},
        // One field too many, and a character ISO-8859-1 cannot hold.
        {"ID,Name\n1,A\n2,B,extra\n3,C\n", "<span color=\"red\">1 invalid CSV record(s)</span> [3 total]"},
        {"ID,Name\n1,\xe2\x82\xac\n2,B,x\n", "<span color=\"red\">2 invalid CSV record(s)</span> [2 total]"},
        // Shorter records are valid.
        {"ID,Name,Place\n1\n", "1 valid CSV records"},
    };
    for (const auto& c : cases) {
        // A parse that returns NULL fails the case and prints the error text from kv_error_get.
        TablePtr table(kv_csv_parse_string(c.csv), kv_csv_table_destroy);
        ASSERT_TRUE(table) << c.csv << ": " << kv_error_get();
        EXPECT_EQ(kvtest::take(kv_csv_status_text(table.get())), c.expected) << c.csv;
    }
}

// A hand-built table whose records hold no fields still reports "Empty data", the same as an empty
// string.
TEST(CsvStatusText, ATableWithoutFieldsIsEmpty)
{
    TablePtr table(kv_csv_table_new(), kv_csv_table_destroy);
    EXPECT_EQ(kvtest::take(kv_csv_status_text(table.get())), "Empty data");
    kv_csv_table_add_record(table.get(), kv_csv_record_new());
    kv_csv_table_add_record(table.get(), kv_csv_record_new());
    EXPECT_EQ(kvtest::take(kv_csv_status_text(table.get())), "Empty data");
}

}  // namespace
