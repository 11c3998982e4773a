/*
 * Tests the CSV import checks that need no workspace: splitting a header into language tag and
 * label, the wording of the create button, the parsing and naming rules for the JPEG column, and
 * the ordered problem list that csv_import_check builds. Each table is parsed with
 * kv_csv_parse_string and then validated with kv_csv_validate before it is checked. The check's
 * messages are flattened to strings, with '*' for headings and '-' for items, so a whole result
 * compares as one vector.
 */
#include "organiser/csv_import.h"

#include "foundation/csv.h"
#include "foundation/guards.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TablePtr = std::unique_ptr<KvCsvTable, decltype(&kv_csv_table_destroy)>;

// A failed parse is recorded as a test failure that shows the text, and the null pointer is
// returned. Validation runs only on a table that parsed.
TablePtr table_of(const char* text)
{
    // kv_csv_table_destroy is the deleter, so the table is freed wherever the returned pointer
    // goes out of scope.
    TablePtr table(kv_csv_parse_string(text), kv_csv_table_destroy);
    EXPECT_TRUE(table) << text;
    if (table)
        kv_csv_validate(table.get());
    return table;
}

// Headings as "*text", items as "-text".
std::vector<std::string> lines_of(const CsvImportCheck& check)
{
    std::vector<std::string> lines;
    for (const CsvImportMessage& m : check.messages)
        lines.push_back((m.heading ? "*" : "-") + m.text);
    return lines;
}

TEST(CsvHeader, SplitsAtTheFirstColonAndBlank)
{
    struct Case {
        const char* header;
        const char* tag;  // NULL: refused
        const char* label;
    };
    // A header is accepted only as tag, colon, blank and a non-empty label. The split happens at
    // the first colon, so "en-uk: A: B" keeps "A: B" as its label. A blank or tab before the
    // colon, no blank after it, no colon at all, a non-ASCII tag byte or an empty label are each
    // refused.
    const Case cases[] = {
        {"en-uk: A: B", "en-uk", "A: B"},
        {"en: Name", "en", "Name"},
        {"xx: Name", "xx", "Name"},    // an unknown tag still splits
        {"en : Name", nullptr, nullptr},
        {"en\t: Name", nullptr, nullptr},
        {": Name", nullptr, nullptr},
        {"en:Name", nullptr, nullptr},
        {"en-uk", nullptr, nullptr},
        {"\xe5n: Name", nullptr, nullptr},  // Latin-1, not ASCII
        {"en: ", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        char* tag = nullptr;
        char* label = nullptr;
        // The function returns 1 for an accepted header and 0 for a refused one. On refusal both
        // outputs must stay NULL, and kvtest::or_null turns the expected NULL into the same marker
        // that take gives for a null pointer.
        EXPECT_EQ(split_csv_header(c.header, &tag, &label), c.tag ? 1 : 0) << c.header;
        EXPECT_EQ(kvtest::take(tag), kvtest::or_null(c.tag)) << c.header;
        EXPECT_EQ(kvtest::take(label), kvtest::or_null(c.label)) << c.header;
    }
}

// Only a count of 1 takes the singular: 1 gives "object file", while 3 and 21 give "object files".
TEST(CsvHeader, CreateButtonCountsRecords)
{
    EXPECT_EQ(csv_import_create_button_label(1), "Create 1 object file");
    EXPECT_EQ(csv_import_create_button_label(3), "Create 3 object files");
    EXPECT_EQ(csv_import_create_button_label(21), "Create 21 object files");
}

TEST(CsvHeader, JpegFieldsAndNames)
{
    struct Case {
        const char* field;
        bool valid;
        std::vector<std::string> names;
    };
    // An empty or all-blank field is valid and has no names. Names split at commas and drop the
    // blanks around them but keep inner blanks, as in "b c.jpg". A quoted name may hold a comma. A
    // line break inside the field makes the whole field invalid.
    const Case cases[] = {
        {"", true, {}},
        {"  ", true, {}},
        {"a.jpg", true, {"a.jpg"}},
        {"a.jpg, b c.jpg", true, {"a.jpg", "b c.jpg"}},
        {"\"x,y.jpg\",z.jpg", true, {"x,y.jpg", "z.jpg"}},
        {"a.jpg\nb.jpg", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(csv_import_jpeg_names(c.field, &names), c.valid) << c.field;
        if (c.valid) {
            EXPECT_EQ(names, c.names) << c.field;
        }
    }
    // A name with either kind of slash, an absolute path, "." or "..", and the empty name are
    // refused. A name that merely starts with dots, or has an upper-case extension, passes.
    for (const char* name : {"a\\b.jpg", "a/b.jpg", "/etc/passwd", "..", ".", ""})
        EXPECT_FALSE(csv_import_is_legal_jpeg_name(name)) << name;
    for (const char* name : {"a.jpg", "..a.jpg", "b c.JPEG"})
        EXPECT_TRUE(csv_import_is_legal_jpeg_name(name)) << name;
}

// Tables with problems found before the workspace is asked.
TEST(CsvImportCheck, ProblemsInOrder)
{
    // Only x.jpg exists, so in the JPEG case y.jpg is the one name reported missing. The file's
    // bytes are not a JPEG, which the check never notices because it only looks for the file.
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("x.jpg"), "not looked at");
    struct Case {
        const char* csv;
        std::vector<std::string> lines;
    };
    // Invalid CSV and empty tables stop at a single problem. Header problems come in the order
    // empty, illegal, unsupported, duplicate. IDs are trimmed, so " a " and "a  " count as
    // duplicates. The one-field record has an empty template field. With no workspace passed,
    // template "t" is reported missing.
    const Case cases[] = {
        {"", {"*Invalid CSV data:", "-Empty CSV file."}},
        {"Object ID\n1,2\n", {"*Invalid CSV data:", "-Too many fields in record(s) / Too few headers."}},
        {"Object ID\n\xc4\x80\n",
         {"*Invalid CSV data:", "-Illegal character(s) (incompatible with Latin-1/ISO-8859-1)."}},
        {"Object ID\n", {"*No records."}},
        {"Object ID,Object ID, en : Name ,xx: Name,,en-uk: A: B,Object ID,zz\n1,2,3,4,5,6,7,8\n",
         {"*Empty header(s).", "*Illegal header(s):", "-en : Name", "-zz", "*Unsupported languages(s):", "-xx",
          "*Duplicate header(s):", "-Object ID"}},
        {"en: Name\nx\n", {"*Object ID column missing."}},
        {"Object ID,Template\n a ,t\n,t\na  ,t\n\xc3\xa5\n",
         {"*Empty object ID field(s).", "*Duplicate object ID(s):", "-a", "*Empty template field(s).",
          "*Missing/broken template file(s) in workspace:", "-t"}},
        {"Object ID,JPEG\n1,\"x.jpg, y.jpg\"\n2,\"p/q.jpg\"\n3,\"a\\b.jpg\"\n4,\"m.jpg\nn.jpg\"\n5,\n6\n",
         {"*Illegal JPEG field(s):", "-m.jpg\nn.jpg", "*Illegal JPEG file name(s):", "-a\\b.jpg", "-p/q.jpg",
          "*Missing JPEG file(s):", "-y.jpg"}},
    };
    for (const Case& c : cases) {
        TablePtr table = table_of(c.csv);
        kv::TemplateListPtr templates(kv_template_list_new());
        CsvTemplateCache cache;
        // The workspace and the chosen template are both null. Every case has problems, so
        // can_create stays false and the template box is never offered.
        const CsvImportCheck check = csv_import_check(table.get(), dir.path().c_str(), nullptr, templates.get(),
                                                      nullptr, cache);
        EXPECT_EQ(lines_of(check), c.lines) << c.csv;
        EXPECT_FALSE(check.can_create) << c.csv;
        EXPECT_FALSE(check.show_template_box) << c.csv;
    }
}

}  // namespace
