// Templates: the records, the ".template" file in both vocabularies, the
// display text, the folder list and applying a template to an object file.

#include "foundation/error.h"
#include "foundation/langstr_test_helpers.h"
#include "foundation/settings.h"
#include "model/codeset_io.h"
#include "model/template.h"
#include "model/template_io.h"
#include "model/workspace.h"
#include "model_test_helpers.h"
#include "template_builders.h"
#include "object_file_test_helpers.h"
#include "record_file_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::dump;
using kvtest::folder_entries;
using kvtest::dump_list;
using kvtest::langstr;
using kvtest::langstr_of;
using kvtest::LangstrPtr;
using kvtest::ObjectFilePtr;
using kvtest::TemplateListPtr;
using kvtest::TemplatePtr;
using kvtest::TemplateReportTypePtr;
using kvtest::english;
using kvtest::text_field;
using kvtest::checkbox;
using kvtest::row_of;
using kvtest::block_of;
using kvtest::segment_of;
using kvtest::report_type_of;
using kvtest::template_of;

// The smallest readable template.
KvTemplate* minimal_template(const char* name = "Minimal")
{
    // The reader refuses a template without report types, so one empty "Condition" report type is
    // the least that can be written and then read back.
    return template_of(english(name), {}, {report_type_of(english("Condition"), {})});
}

// Records.

TEST(Template, NewIsEmptyWithAHeaderlessBasicDataSegment)
{
    TemplatePtr templ(kv_template_new());
    // A new template has no name, author or codesets, a version dumped as <NULL>, no report types,
    // and a basic data segment that exists but has no header.
    EXPECT_EQ(dump(templ.get()), "template [] [] <NULL> {} basic segment []{} types {}");
    // Destroying a null template must return without doing anything.
    kv_template_destroy(nullptr);
}

TEST(Template, CodesetEntriesCopyTheirNameAndUnlink)
{
    // The name is a writable array so that changing its first byte after kv_template_codeset_new
    // can show that the entry kept its own copy: the dump still reads 'damage.codeset'.
    char name[] = "damage.codeset";
    TemplatePtr templ(kv_template_new());
    KvTemplateCodeset* first = kv_template_codeset_new(name);
    name[0] = 'X';
    kv_template_add_codeset(templ.get(), first);
    kv_template_add_codeset(templ.get(), kv_template_codeset_new("paint.codeset"));
    EXPECT_EQ(dump_list(templ->codesets_head), "{codeset file 'damage.codeset'; codeset file 'paint.codeset'}");

    // Removing the entry only unlinks it. Adding the same entry again puts it at the tail, so the
    // order becomes paint, then damage.
    kv_template_codeset_remove(first);
    EXPECT_EQ(dump_list(templ->codesets_head), "{codeset file 'paint.codeset'}");
    kv_template_add_codeset(templ.get(), first);
    EXPECT_EQ(dump_list(templ->codesets_head), "{codeset file 'paint.codeset'; codeset file 'damage.codeset'}");
    // The head is a sentinel, so head->next is the first real entry, 'paint.codeset' after the
    // re-add. The next dump shows that destroying it also unlinks it.
    kv_template_codeset_destroy(templ->codesets_head->next);
    EXPECT_EQ(dump_list(templ->codesets_head), "{codeset file 'damage.codeset'}");
    kv_template_codeset_destroy(nullptr);
}

TEST(Template, ReportTypeNewClonesTheName)
{
    LangstrPtr name(langstr("en", "Condition"));
    TemplateReportTypePtr report_type(kv_template_report_type_new(name.get()));
    // The pointers differ, so the report type holds a clone and the LangstrPtr still owns the
    // original.
    EXPECT_NE(report_type->name, name.get());
    EXPECT_EQ(dump(report_type.get()), "template type [en:Condition]{}");
}

TEST(TemplateList, EntriesCopyTheirTextsAndAreFoundByIndex)
{
    TemplateListPtr list(kv_template_list_new());
    // An empty list answers null for index 0 instead of failing.
    EXPECT_EQ(kv_template_list_get_entry(list.get(), 0), nullptr);
    std::string path = "/w/templates/a.template";
    KvTemplateListEntry* a = kv_template_list_entry_new(path.c_str(), "A (Museum)");
    path[0] = 'X';
    kv_template_list_add_entry(list.get(), a);
    KvTemplateListEntry* b = kv_template_list_entry_new("/w/templates/b.template", "B");
    kv_template_list_add_entry(list.get(), b);

    // A negative index and an index at or past the count both give null.
    EXPECT_EQ(kv_template_list_get_entry(list.get(), -1), nullptr);
    EXPECT_EQ(kv_template_list_get_entry(list.get(), 0), a);
    EXPECT_EQ(kv_template_list_get_entry(list.get(), 1), b);
    EXPECT_EQ(kv_template_list_get_entry(list.get(), 2), nullptr);
    EXPECT_STREQ(a->path, "/w/templates/a.template");
    EXPECT_STREQ(a->ui_text, "A (Museum)");

    // After the unlink, b moves to index 0. The unlinked a is then destroyed by hand.
    kv_template_list_entry_remove(a);
    EXPECT_EQ(kv_template_list_get_entry(list.get(), 0), b);
    kv_template_list_entry_destroy(a);
    kv_template_list_entry_destroy(nullptr);
    kv_template_list_destroy(nullptr);
}

TEST(TemplateSegments, AreAppendedAsClonesAfterTheSheetsOwn)
{
    // The report type has one filled segment and one headerless empty one, so both shapes get
    // cloned.
    TemplateReportTypePtr report_type(report_type_of(
        english("Condition"), {segment_of("General", {block_of("Surface", {row_of("State", {text_field()})})}),
                               segment_of(nullptr, {})}));
    const std::string before = dump(report_type.get());
    kvtest::TextSheetPtr sheet(kv_text_sheet_new());
    kv_text_sheet_add_segment(sheet.get(), segment_of("Own", {}));

    // The sheet already holds its own segment, and the template's segments must come after it.
    kv_util_add_segments_from_template(sheet.get(), report_type.get());
    // The expected text is the sheet's own segment followed by the template's list dump without
    // its opening brace. For example, "{segment [en:Own]{}; " followed by "segment
    // [en:General]{...}; segment []{}}".
    EXPECT_EQ(dump_list(sheet->segments_head), "{segment [en:Own]{}; " +
                                                   dump_list(report_type->segments_head).substr(1));
    // head->next is the sheet's own segment, so head->next->next is the first appended one. It
    // must be a different node from the template's first segment.
    EXPECT_NE(sheet->segments_head->next->next, report_type->segments_head->next);

    // Renaming the appended copy's header must leave the template's dump unchanged, which proves
    // the headers are not shared.
    kv_langstr_set_translation(&sheet->segments_head->next->next->header, "en", "changed");
    EXPECT_EQ(dump(report_type.get()), before);
}

// The template file.

class TemplateFile : public kvtest::RecordFileTest<KvTemplate, kv_template_io_read_from_file,
                                                    kv_template_io_write_to_file, kv_template_destroy> {
protected:
    // Binds the shared file-test fixture to reading, writing and destroying KvTemplate records,
    // with painting.template as its file name.
    TemplateFile() : RecordFileTest("painting.template") {}
};

// The declared encoding is Latin-1, which matches the single-byte texts the tests write and read.
constexpr char declaration[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
constexpr char name_line[] = "<name lang=\"en\">Painting</name>\n";
constexpr char report_type_xml[] = "<report-type><name lang=\"en\">Condition</name></report-type>\n";

// A template file with the given body inside the root.
std::string template_file(const std::string& body)
{
    // template_file adds only the declaration and the <template> root; it adds no name and no
    // report type, so callers choose what is present.
    return std::string(declaration) + "<template>\n" + body + "</template>\n";
}

// A readable template with the body in its basic data / its one segment.
std::string with_details(const std::string& blocks)
{
    // with_details adds the name and one report type, so the only fault a case can trip is in the
    // basic data blocks.
    return template_file(std::string(name_line) + "<details>" + blocks + "</details>\n" + report_type_xml);
}

std::string with_segment(const std::string& blocks)
{
    // with_segment puts the blocks inside a report type's segment, where field values are not
    // read.
    return template_file(std::string(name_line) + "<report-type><name lang=\"en\">Condition</name><segment>" +
                         blocks + "</segment></report-type>\n");
}

TEST_F(TemplateFile, WriterPrintsTheExactLayout)
{
    KvLangstr* name = langstr("en", "Painting");
    // The Swedish translation carries a Latin-1 byte that must appear unchanged in the output.
    kv_langstr_set_translation(&name, "sv", "M\xe5lning");
    // The report-type field's value "not written" and its ticked checkbox are set on purpose: the
    // expected output shows both dropped, as <textfield/> and a checkbox without a selected
    // attribute.
    TemplatePtr templ(template_of(
        name, {"damage.codeset", "paint.codeset"},
        {report_type_of(english("Condition"),
                        {segment_of("General", {block_of("Surface", {row_of("State", {text_field("not written"),
                                                                                      checkbox("Stable", 1)})})})})}));
    templ->author = langstr("en", "Museum");
    templ->version = g_strdup("2.1");
    // The basic data block covers a text with a line break, a ticked and an unticked checkbox, and
    // a text field with no value.
    kv_text_sheet_segment_add_block(
        templ->basic_data_segment,
        block_of("Object", {row_of("Title", {text_field("Sunset\nat sea")}),
                            row_of("Framed", {checkbox("Yes", 1), checkbox("No", 0)}), row_of("Notes", {text_field()})}));

    ASSERT_TRUE(kv_template_io_write_to_file(templ.get(), path().c_str())) << kv_error_get();
    // The layout puts a blank line between top-level parts and one tab per depth, writes the line
    // break in a value as &#xA;, writes selected="true" only for the ticked basic-data checkbox,
    // and writes the basic segment's blocks inside <details> with no segment header of their own.
    EXPECT_EQ(kvtest::read_file(path()),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
              "\n"
              "<template>\n"
              "\n"
              "\t<name lang=\"en\">Painting</name>\n"
              "\t<name lang=\"sv\">M\xe5lning</name>\n"
              "\t<author lang=\"en\">Museum</author>\n"
              "\t<version>2.1</version>\n"
              "\n"
              "\t<codesets>\n"
              "\t\t<codeset filename=\"damage.codeset\"/>\n"
              "\t\t<codeset filename=\"paint.codeset\"/>\n"
              "\t</codesets>\n"
              "\n"
              "\t<details>\n"
              "\t\t<block>\n"
              "\t\t\t<header lang=\"en\">Object</header>\n"
              "\t\t\t<row>\n"
              "\t\t\t\t<header lang=\"en\">Title</header>\n"
              "\t\t\t\t<textfield>\n"
              "\t\t\t\t\t<contents lang=\"en\">Sunset&#xA;at sea</contents>\n"
              "\t\t\t\t</textfield>\n"
              "\t\t\t</row>\n"
              "\t\t\t<row>\n"
              "\t\t\t\t<header lang=\"en\">Framed</header>\n"
              "\t\t\t\t<checkbox selected=\"true\">\n"
              "\t\t\t\t\t<label lang=\"en\">Yes</label>\n"
              "\t\t\t\t</checkbox>\n"
              "\t\t\t\t<checkbox>\n"
              "\t\t\t\t\t<label lang=\"en\">No</label>\n"
              "\t\t\t\t</checkbox>\n"
              "\t\t\t</row>\n"
              "\t\t\t<row>\n"
              "\t\t\t\t<header lang=\"en\">Notes</header>\n"
              "\t\t\t\t<textfield/>\n"
              "\t\t\t</row>\n"
              "\t\t</block>\n"
              "\t</details>\n"
              "\n"
              "\t<report-type>\n"
              "\t\t<name lang=\"en\">Condition</name>\n"
              "\t\t<segment>\n"
              "\t\t\t<header lang=\"en\">General</header>\n"
              "\t\t\t<block>\n"
              "\t\t\t\t<header lang=\"en\">Surface</header>\n"
              "\t\t\t\t<row>\n"
              "\t\t\t\t\t<header lang=\"en\">State</header>\n"
              "\t\t\t\t\t<textfield/>\n"
              "\t\t\t\t\t<checkbox>\n"
              "\t\t\t\t\t\t<label lang=\"en\">Stable</label>\n"
              "\t\t\t\t\t</checkbox>\n"
              "\t\t\t\t</row>\n"
              "\t\t\t</block>\n"
              "\t\t</segment>\n"
              "\t</report-type>\n"
              "\n"
              "</template>\n");
}

TEST_F(TemplateFile, EmptyPartsAreLeftOut)
{
    // No author, version, codesets or basic data; a segment without header
    // and a report type without segments.
    TemplatePtr templ(template_of(english("Plain"), {},
                                  {report_type_of(english("A"), {segment_of(nullptr, {})}),
                                   report_type_of(english("B"), {})}));
    TemplatePtr read = write_and_read(templ.get());
    // Author, version, codesets and details are absent from the file. The headerless segment is an
    // empty open and close pair, and report type B has only its name.
    EXPECT_EQ(kvtest::read_file(path()),
              std::string(declaration) +
                  "\n<template>\n\n\t<name lang=\"en\">Plain</name>\n"
                  "\n\t<report-type>\n\t\t<name lang=\"en\">A</name>\n\t\t<segment>\n\t\t</segment>\n\t</report-type>\n"
                  "\n\t<report-type>\n\t\t<name lang=\"en\">B</name>\n\t</report-type>\n"
                  "\n</template>\n");
    ASSERT_NE(read, nullptr);
    // The dumps of the written record and the record read back must be equal.
    EXPECT_EQ(dump(read.get()), dump(templ.get()));
}

TEST_F(TemplateFile, LatinOneAndReservedCharactersRoundTrip)
{
    KvLangstr* name = langstr("fr", "D\xe9g\xe2ts & <co> \"q\" 'a'");
    // Reserved characters appear in a language code as well as in the text, so attribute values
    // get escaped too.
    kv_langstr_set_translation(&name, "x&<y\"'>", "Tag");
    KvLangstr* header = langstr("sv", "\xc5ldrad <ytan>");
    // An empty language code must survive the round trip.
    kv_langstr_set_translation(&header, "", "Aged & worn");
    TemplatePtr templ(template_of(
        name, {"a&b <\"c\">'.codeset", "Sk\xe5""da.codeset"},
        {report_type_of(langstr("de", "Zustand \xfc>"), {segment_of("Seg & <1>", {block_of("B\xe4", {})})})}));
    templ->author = langstr("", "Mus\xe9""e > all");
    templ->version = g_strdup("1 & <2>");
    KvTextSheetRow* row = row_of("Title", {text_field("First line & <more>\n  second \xe9t\xe9"), checkbox("Ja\xdf", 1)});
    // row_of only makes English headers, so its header is swapped for the Swedish and
    // empty-language langstr built above.
    kv_langstr_free(row->header);
    row->header = header;
    kv_text_sheet_segment_add_block(templ->basic_data_segment, block_of("Obj\xe9t \"1\"", {row}));

    TemplatePtr read = write_and_read(templ.get());
    ASSERT_NE(read, nullptr);
    // Equal dumps show that every escaped and Latin-1 text read back to the same bytes.
    EXPECT_EQ(dump(read.get()), dump(templ.get()));
    const std::string bytes = kvtest::read_file(path());
    // In an attribute, each of & < " ' > is written as its entity. For example, a&b becomes
    // a&amp;b and <"c"> becomes &lt;&quot;c&quot;&gt;.
    EXPECT_NE(bytes.find("<codeset filename=\"a&amp;b &lt;&quot;c&quot;&gt;&apos;.codeset\"/>"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("<name lang=\"x&amp;&lt;y&quot;&apos;&gt;\">Tag</name>"), std::string::npos) << bytes;
    // Element text is escaped the same way, so "1 & <2>" becomes 1 &amp; &lt;2&gt;.
    EXPECT_NE(bytes.find("\t<version>1 &amp; &lt;2&gt;</version>\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("D\xe9g\xe2ts"), std::string::npos) << "Latin-1 bytes go out unchanged";
}

TEST_F(TemplateFile, FormFieldsComeBackEmptyAndUnticked)
{
    TemplatePtr templ(template_of(
        english("Painting"), {},
        {report_type_of(english("Condition"),
                        {segment_of("General", {block_of("Surface", {row_of("State", {text_field("typed"),
                                                                                      checkbox("Stable", 1)})})})})}));
    TemplatePtr read = write_and_read(templ.get());
    ASSERT_NE(read, nullptr);
    // The field written as "typed" comes back with no value, and the ticked checkbox comes back
    // with flag 0. Text fields dump as type 0 and checkboxes as type 1.
    EXPECT_EQ(dump_list(read->report_types_head),
              "{template type [en:Condition]{segment [en:General]{block [en:Surface]{row [en:State]{field 0 [] 0; "
              "field 1 [en:Stable] 0}}}}}");
}

TEST_F(TemplateFile, ReaderTakesBothVocabulariesToTheSameRecords)
{
    // The older form holds details-group and details-item for the basic data and condition-group
    // and condition-item for the report. It has no report-type element, yet the dump shows one
    // made from <condition>, with an en-uk name and a Swedish name, and a single headerless
    // segment.
    TemplatePtr older = read(template_file(
        std::string(name_line) +
        "<details>\n"
        " <details-group>\n"
        "  <details-group-header lang='en'>Object</details-group-header>\n"
        "  <details-item>\n"
        "   <details-item-header lang='en'>Title</details-item-header>\n"
        "   <details-item-text lang='en'>Sunset\n at sea</details-item-text>\n"
        "  </details-item>\n"
        "  <details-item><details-item-header lang='en'>Maker</details-item-header></details-item>\n"
        " </details-group>\n"
        "</details>\n"
        "<condition>\n"
        " <condition-group>\n"
        "  <condition-group-header lang='en'>Surface</condition-group-header>\n"
        "  <condition-item><condition-item-header lang='en'>Cracks</condition-item-header></condition-item>\n"
        "  <condition-item><condition-item-header lang='en'>Stains</condition-item-header></condition-item>\n"
        " </condition-group>\n"
        " <condition-group><condition-item><condition-item-header lang='en'>Other</condition-item-header>"
        "</condition-item></condition-group>\n"
        "</condition>\n"));
    // The newer form spells out the same records. A <group> inside a segment is read like a
    // <block>, and "Maker" gets an explicit empty <textfield/> to match an older item that has no
    // text.
    TemplatePtr newer = read(template_file(
        std::string(name_line) +
        "<details><block><header lang='en'>Object</header>"
        "<row><header lang='en'>Title</header><textfield><contents lang='en'>Sunset\n at sea</contents></textfield>"
        "</row><row><header lang='en'>Maker</header><textfield/></row></block></details>\n"
        "<report-type><name lang='en-uk'>Condition Report</name><name lang='sv'>Tillst\xe5ndsrapport</name>"
        "<segment><group><header lang='en'>Surface</header>"
        "<row><header lang='en'>Cracks</header><textfield/></row>"
        "<row><header lang='en'>Stains</header><textfield/></row></group>"
        "<block><row><header lang='en'>Other</header><textfield/></row></block></segment></report-type>\n"));
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    // In the older form, an item without text still gives an empty text field (field 0 [] 0), and
    // a condition-group without a header gives a block with an empty header.
    EXPECT_EQ(dump(older.get()),
              "template [en:Painting] [] <NULL> {} basic segment []{block [en:Object]{row [en:Title]{field 0 "
              "[en:Sunset\n at sea] 0}; row [en:Maker]{field 0 [] 0}}} types {template type [en-uk:Condition "
              "Report,sv:Tillst\xe5ndsrapport]{segment []{block [en:Surface]{row [en:Cracks]{field 0 [] 0}; row "
              "[en:Stains]{field 0 [] 0}}; block []{row [en:Other]{field 0 [] 0}}}}}");
    EXPECT_EQ(dump(newer.get()), dump(older.get()));
}

TEST_F(TemplateFile, EachModeTakesItsOwnOlderNames)
{
    // The "details" names serve the basic data, the "condition" names the
    // report types; the other mode's names are ignored.
    const std::string blocks =
        "<block><details-group-header lang='en'>D</details-group-header>"
        "<condition-group-header lang='en'>C</condition-group-header>"
        "<details-item><details-item-header lang='en'>DI</details-item-header>"
        "<details-item-text lang='en'>value</details-item-text></details-item>"
        "<condition-item><condition-item-header lang='en'>CI</condition-item-header></condition-item></block>"
        "<details-group><header lang='en'>DG</header></details-group>"
        "<condition-group><header lang='en'>CG</header></condition-group>";
    // The same blocks text goes into both the basic data and the report type's segment, so each
    // mode reads the same markup.
    TemplatePtr templ = read(template_file(std::string(name_line) + "<details>" + blocks +
                                           "</details><report-type><name lang='en'>T</name><segment>" + blocks +
                                           "</segment></report-type>"));
    ASSERT_NE(templ, nullptr);
    // The basic data took D, DI and its value, skipped all condition names, and read a
    // <details-group> as a block with a plain <header>.
    EXPECT_EQ(dump(templ->basic_data_segment),
              "segment []{block [en:D]{row [en:DI]{field 0 [en:value] 0}}; block [en:DG]{}}");
    // The report type took C, CI and CG. Its item has no value, because form fields are not read
    // for values.
    EXPECT_EQ(dump_list(templ->report_types_head->next->segments_head),
              "{segment []{block [en:C]{row [en:CI]{field 0 [] 0}}; block [en:CG]{}}}");
}

TEST_F(TemplateFile, ReaderKeepsLineBreaksOfValuesAndCompactsTheRest)
{
    // This input mixes padded language codes, inner whitespace, unknown elements (comment, note,
    // other), a padded codeset file name, and checkboxes marked true, false and not at all.
    TemplatePtr templ = read(template_file(
        "<name lang=' en '>  Oil \n\t painting </name><author lang='sv'> Mus\xe9""et </author>"
        "<version>\n 2.1 \t beta </version><comment>ignored</comment>"
        "<codesets><codeset filename=' a b '/><note/></codesets>"
        "<details><block><header lang='en'> Top \n block </header><note>ignored</note>"
        "<row><header lang='en'> A \n row </header><textfield><contents lang='en'>  one\ttwo\n  three  "
        "</contents></textfield><other/>"
        "<checkbox selected='true'><label lang='en'> Tick \n me </label></checkbox>"
        "<checkbox selected='false'><label lang='en'>No</label></checkbox>"
        "<checkbox><label lang='en'>Default</label></checkbox></row></block></details>" +
        std::string(report_type_xml)));
    ASSERT_NE(templ, nullptr);
    // The language ' en ' becomes en, and " Oil \n\t painting " compacts to "Oil painting". The
    // codeset name ' a b ' stays as written. The value "  one\ttwo\n  three  " becomes "one two\n
    // three": the ends are trimmed and the tab becomes a space, but the line break and the indent
    // after it are kept. The checkboxes read as 1, 0 and 0.
    EXPECT_EQ(dump(templ.get()),
              "template [en:Oil painting] [sv:Mus\xe9""et] '2.1 beta' {codeset file ' a b '} basic segment []{block "
              "[en:Top block]{row [en:A row]{field 0 [en:one two\n  three] 0; field 1 [en:Tick me] 1; field 1 "
              "[en:No] 0; field 1 [en:Default] 0}}} types {template type [en:Condition]{}}");
}

TEST_F(TemplateFile, ReaderRefusesBrokenTemplatesWithTheirMessages)
{
    // Most messages are the "Error parsing template file." line, a blank line, and the detail,
    // joined as exact strings.
    const std::string parsing = "Error parsing template file.\n\n";
    const std::string empty_version = parsing + "Missing text content in XML.\n\nText content is empty.";
    const std::string missing_node = parsing + "Missing XML node: ";
    // Each pair is a whole file text and the exact message it must produce. A wrong root gives
    // "Not a template file." without the parsing prefix. A name of only blanks counts as empty.
    // Missing, empty and invalid attributes and missing child nodes each have their own detail.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(declaration) + "<codeset>" + name_line + report_type_xml + "</codeset>", "Not a template file."},
        {template_file(report_type_xml), missing_node + "name"},
        {template_file("<name lang='en'> </name>" + std::string(report_type_xml)),
         parsing + "Empty text content in XML where not allowed."},
        {template_file(std::string(name_line) + "<author lang='en'/>" + report_type_xml),
         parsing + "Empty text content in XML where not allowed."},
        {template_file(std::string(name_line) + "<version>1</version><version>2</version>" + report_type_xml),
         parsing + "Duplicate XML nodes found where not allowed."},
        // A version may be absent, but not empty.
        {template_file(std::string(name_line) + "<version> \n </version>" + report_type_xml), empty_version},
        {template_file(std::string(name_line) + "<version/>" + report_type_xml), empty_version},
        {template_file(name_line), parsing + "Missing report types."},
        {template_file(std::string(name_line) + "<details/><codesets/>"), parsing + "Missing report types."},
        {template_file(std::string(name_line) + "<codesets><codeset/></codesets>" + report_type_xml),
         parsing + "Missing XML attribute: filename"},
        {template_file(std::string(name_line) + "<codesets><codeset filename=''/></codesets>" + report_type_xml),
         parsing + "Empty XML attribute: filename"},
        {template_file(std::string(name_line) + "<report-type><segment/></report-type>"), missing_node + "name"},
        {with_details("<block><row><textfield/></row></block>"), missing_node + "header"},
        {with_segment("<block><row><header lang='en'>R</header><checkbox/></row></block>"), missing_node + "label"},
        {with_details("<block><row><header lang='en'>R</header><textfield><contents lang='en'/></textfield>"
                      "</row></block>"),
         parsing + "Empty text content in XML where not allowed."},
        {with_details("<details-group><details-item/></details-group>"), missing_node + "details-item-header"},
        {template_file(std::string(name_line) + "<condition><condition-group><condition-item/></condition-group>"
                                                "</condition>"),
         missing_node + "condition-item-header"},
        {with_details("<block><row><header lang='en'>R</header><checkbox selected='yes'><label lang='en'>L</label>"
                      "</checkbox></row></block>"),
         parsing + "Invalid boolean value in XML attribute: selected"},
        {with_segment("<block><header>no language</header></block>"), parsing + "Missing XML attribute: lang"},
    };
    for (const auto& [text, expected] : cases) {
        // The trace prints the offending file text with any failure.
        SCOPED_TRACE(text);
        // read_error's message must match in full, not only at the start.
        EXPECT_EQ(read_error(text), expected);
    }
}

TEST_F(TemplateFile, FormModeNeverLooksAtValues)
{
    // A value that the basic data would refuse is not even read in a form.
    TemplatePtr templ = read(with_segment(
        "<block><row><header lang='en'>R</header><checkbox selected='yes'><label lang='en'>L</label></checkbox>"
        "<textfield><contents lang='en'/></textfield></row></block>"));
    ASSERT_NE(templ, nullptr);
    // A checkbox selected='yes' and empty contents pass in a report segment, although the
    // basic-data cases above refuse both. The fields come back empty and unticked, in file order:
    // checkbox first, then text field.
    EXPECT_EQ(dump_list(templ->report_types_head->next->segments_head),
              "{segment []{block []{row [en:R]{field 1 [en:L] 0; field 0 [] 0}}}}");
}

TEST_F(TemplateFile, ReaderRefusesFilesThatDoNotParse)
{
    // The <details> element is never closed, so parsing fails. rfind(prefix, 0) == 0 checks only
    // that the message starts with the loading and parse lines.
    const std::string broken = read_error(template_file(std::string(name_line) + "<details>"));
    EXPECT_EQ(broken.rfind("Error loading template file.\n\nCould not parse XML data.\n\n", 0), 0u) << broken;

    kv_error_clear();
    // A missing file gives null, and its message starts with the loading line and contains "Cannot
    // open file.".
    EXPECT_EQ(kv_template_io_read_from_file(dir_.file("missing.template").c_str()), nullptr);
    const std::string missing = kv_error_get();
    EXPECT_EQ(missing.rfind("Error loading template file.\n\n", 0), 0u) << missing;
    EXPECT_NE(missing.find("Cannot open file."), std::string::npos) << missing;
}

TEST_F(TemplateFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string old = template_file(std::string(name_line) + report_type_xml);
    // The old file is on disk first, so each failed write below can be checked to leave it byte
    // for byte.
    kvtest::write_file(path(), old);

    TemplatePtr odd(minimal_template());
    KvTextSheetField* field = text_field("x");
    // A field type that the writer does not know makes it fail partway through the output.
    field->type = 7;
    kv_text_sheet_segment_add_block(odd->basic_data_segment, block_of("B", {row_of("R", {field})}));
    kv_error_clear();
    EXPECT_EQ(kv_template_io_write_to_file(odd.get(), path().c_str()), 0);
    EXPECT_STREQ(kv_error_get(), "Unknown text sheet field type.");
    EXPECT_EQ(kvtest::read_file(path()), old);
    // The folder must still hold only painting.template, so no partly written file is left beside
    // it.
    EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"painting.template"});

    TemplatePtr large(minimal_template());
    // Two hundred blocks with long headers push the output well past the 1 KiB limit below.
    for (int i = 0; i < 200; ++i)
        kv_text_sheet_segment_add_block(large->basic_data_segment,
                                        block_of("A block with a long enough header", {}));
    int written;
    {
        // Files may not grow past 1 KiB while the writer runs.
        kvtest::FileSizeLimit limit(1024);
        kv_error_clear();
        written = kv_template_io_write_to_file(large.get(), path().c_str());
    }
    EXPECT_EQ(written, 0);
    // The write fails with the EFBIG errno text appended to the I/O message, and the old file is
    // again unchanged.
    EXPECT_EQ(kv_error_get(), kvtest::errno_message("File I/O error when writing to file.", EFBIG));
    EXPECT_EQ(kvtest::read_file(path()), old);
    EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"painting.template"});

    kv_error_clear();
    TemplatePtr templ(minimal_template());
    // A path inside a folder that does not exist fails at create, with the open error nested under
    // it.
    EXPECT_EQ(kv_template_io_write_to_file(templ.get(), dir_.file("no-such-folder/a.template").c_str()), 0);
    const std::string error = kv_error_get();
    EXPECT_EQ(error.rfind("Cannot create file.\n\nCannot open file.\n\n", 0), 0u) << error;

    // A folder stands at the path: the written file cannot take its place.
    const std::string folder = dir_.file("folder.template");
    std::filesystem::create_directory(folder);
    kvtest::write_file(folder + "/inside", "kept");
    kv_error_clear();
    EXPECT_EQ(kv_template_io_write_to_file(templ.get(), folder.c_str()), 0);
    const std::string in_place = kv_error_get();
    // The message shows that the writer's last step is a rename onto the path, which fails when a
    // folder is there.
    EXPECT_EQ(in_place.rfind("Cannot access file.\n\nCannot rename file/folder.\n\n", 0), 0u) << in_place;
    EXPECT_EQ(kvtest::read_file(folder + "/inside"), "kept");
    // The folder's contents are kept, and no stray file is left in the test folder.
    EXPECT_EQ(folder_entries(dir_.path()), (std::vector<std::string>{"folder.template", "painting.template"}));
}

// Display text and the folder list.

struct UiTextCase {
    const char* what;
    // Language and text pairs from which the case's name langstr is built; author uses the same
    // form.
    std::vector<std::pair<const char*, const char*>> name;
    std::vector<std::pair<const char*, const char*>> author;
    // Null leaves the version absent, since g_strdup of null gives null.
    const char* version;
    // The preferred languages that go into the case's settings.
    std::vector<const char*> preferred;
    const char* expected;  // UTF-8
};

TEST_F(TemplateFile, DisplayTextShowsThePresentPartsInThePreferredLanguage)
{
    // The display text is "name (author) version", with absent parts and their separators left
    // out. A translation in a preferred language wins when one is set, and Latin-1 input comes out
    // as UTF-8 with < and > left as they are.
    const std::vector<UiTextCase> cases = {
        {"every part", {{"en", "Painting"}}, {{"en", "Museum"}}, "2.1", {}, "Painting (Museum) 2.1"},
        {"name only", {{"en", "Painting"}}, {}, nullptr, {}, "Painting"},
        {"version without author", {{"en", "Painting"}}, {}, "3", {}, "Painting 3"},
        {"preferred language",
         {{"en", "Painting"}, {"sv", "M\xe5lning"}},
         {{"en", "Museum"}, {"sv", "Museet"}},
         nullptr,
         {"sv"},
         "Målning (Museet)"},
        {"Latin-1 to UTF-8", {{"", "\xd6l <p\xe5> bild"}}, {{"de", "J\xf6rn"}}, "\xe9t\xe9", {}, "Öl <på> bild (Jörn) été"},
    };
    for (const UiTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own settings, so one case's preferred languages cannot leak into the
        // next.
        kvtest::SettingsPtr settings = kvtest::settings_with(c.preferred);
        TemplatePtr templ(minimal_template());
        // The minimal template's name is freed before it is replaced, so it is not leaked.
        kv_langstr_free(templ->name);
        templ->name = langstr_of(c.name);
        templ->author = langstr_of(c.author);
        templ->version = g_strdup(c.version);
        ASSERT_TRUE(kv_template_io_write_to_file(templ.get(), path().c_str())) << kv_error_get();
        // The display text comes from reading the written file again, not from the record in
        // memory.
        EXPECT_EQ(kvtest::take(kv_template_io_get_ui_text(settings.get(), path().c_str())), c.expected);
    }

    kvtest::write_file(path(), template_file(name_line));
    kv_error_clear();
    // A file the reader refuses gives null and leaves the reader's own message; null settings are
    // accepted on this path.
    EXPECT_EQ(kv_template_io_get_ui_text(nullptr, path().c_str()), nullptr);
    EXPECT_EQ(std::string(kv_error_get()), "Error parsing template file.\n\nMissing report types.");
}

TEST_F(TemplateFile, FolderListHoldsTheReadableTemplatesInNameOrder)
{
    const std::string folder = dir_.file("templates");
    std::filesystem::create_directory(folder);
    // Each saved file holds a readable template, so only the file name decides whether it is
    // listed.
    auto save = [&](const char* file_name, const char* name) {
        TemplatePtr templ(minimal_template(name));
        ASSERT_TRUE(kv_template_io_write_to_file(templ.get(), (folder + "/" + file_name).c_str())) << kv_error_get();
    };
    save("b.template", "Bravo");
    save("C.Template", "Charlie");
    save("A.TEMPLATE", "Alpha");
    // These two files are readable templates, but their names do not end in the suffix, so they
    // stay out of the list.
    save("notes.txt", "Not listed");
    save("d.template.bak", "Not listed either");
    // The file name is UTF-8 while the template name inside is Latin-1; the list shows that name
    // converted to UTF-8.
    save("\xc3\xa5ngstr\xc3\xb6m.template", "\xe5ngstr\xf6m");
    // An unparsable file, a file the reader refuses, and a folder named like a template are all
    // skipped.
    kvtest::write_file(folder + "/broken.template", "<template>");
    kvtest::write_file(folder + "/refused.template", template_file(name_line));
    std::filesystem::create_directory(folder + "/folder.template");

    kvtest::SettingsPtr settings = kvtest::settings_with({});
    TemplateListPtr list(kv_template_list_read_from_folder(settings.get(), folder.c_str()));
    std::vector<std::pair<std::string, std::string>> entries;
    KV_DLIST_FOR(entry, list->entries_head)
        entries.emplace_back(entry->path, entry->ui_text);
    // The suffix is matched whatever its case. Entries follow the byte order of the file names:
    // "A" and "C" sort before lowercase "b", and the UTF-8 name comes last, which is not the order
    // of the display texts.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {folder + "/A.TEMPLATE", "Alpha"},
        {folder + "/C.Template", "Charlie"},
        {folder + "/b.template", "Bravo"},
        {folder + "/\xc3\xa5ngstr\xc3\xb6m.template", "\xc3\xa5ngstr\xc3\xb6m"},
    };
    EXPECT_EQ(entries, expected);
}

TEST_F(TemplateFile, FolderListOfAMissingFolderIsEmpty)
{
    // A folder that does not exist gives an empty list, not null, even with null settings.
    TemplateListPtr list(kv_template_list_read_from_folder(nullptr, dir_.file("missing").c_str()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(kv_template_list_get_entry(list.get(), 0), nullptr);
}

// Applying a template.

class TemplateApply : public testing::Test {
protected:
    // The object file starts with an id, its own codeset and remark, an ongoing report type with
    // one report, and its own basic data block. The tests check that all of these stay and that
    // the template's parts are appended after them.
    TemplateApply()
    {
        std::filesystem::create_directory(codesets_);
        kv_object_file_set_id(object_file_.get(), "OBJ-1");
        KvCodeset* own = kv_codeset_new();
        own->name = langstr("en", "Own");
        kv_remark_list_add_remark_last(own->remarks, kvtest::remark_of("Z1", {{"en", "Own remark"}}));
        kv_object_file_add_codeset(object_file_.get(), own);
        KvReportType* type = kv_report_type_new(nullptr);
        type->name = langstr("en", "Old type");
        type->ongoing = 1;
        kv_report_type_add_report(type, kv_report_new());
        kv_object_file_add_report_type(object_file_.get(), type);
        kv_text_sheet_segment_add_block(object_file_->basic_data_segment,
                                        block_of("Own block", {row_of("Own row", {text_field("own value")})}));
    }

    // Writes a codeset file with one remark into the codesets folder.
    void save_codeset(const std::string& file_name, const char* name, const char* code)
    {
        kvtest::CodesetPtr codeset(kv_codeset_new());
        codeset->name = langstr("en", name);
        kv_remark_list_add_remark_last(codeset->remarks, kvtest::remark_of(code, {{"en", "Remark"}}));
        ASSERT_TRUE(kv_codeset_io_write_to_file(codeset.get(), (codesets_ + "/" + file_name).c_str()))
            << kv_error_get();
    }

    // Applies and expects failure with the message in front of the chain
    // and the object file untouched.
    std::string apply_fails(const KvTemplate* templ)
    {
        // The dump taken before the call lets the check after it prove that a failed apply left
        // the object file unchanged.
        const std::string before = kvtest::dump_object_file(object_file_.get());
        kv_error_clear();
        EXPECT_EQ(kv_util_apply_template_to_object_file_with_codesets_folder(object_file_.get(), templ,
                                                                              codesets_.c_str()),
                  0);
        EXPECT_EQ(kvtest::dump_object_file(object_file_.get()), before);
        // The message is returned so each caller can check its start or its whole text.
        return kv_error_get();
    }

    // dir_ must be declared before codesets_, because codesets_ is initialised from dir_.file().
    kvtest::TempDir dir_;
    std::string codesets_ = dir_.file("codesets");
    ObjectFilePtr object_file_{kv_object_file_new()};
};

TEST_F(TemplateApply, AppendsCodesetsBasicDataAndReportTypes)
{
    save_codeset("z.codeset", "Zulu", "A1");
    // The file on disk has a UTF-8 name, while the template lists it in Latin-1 below, so apply
    // must convert the name to find the file.
    save_codeset("\xc3\xa5.codeset", "Aring", "B2");
    TemplatePtr templ(template_of(
        english("Painting"), {"z.codeset", "\xe5.codeset"},
        {report_type_of(english("Condition"),
                        {segment_of("General", {block_of("Surface", {row_of("State", {text_field(), checkbox("Ok", 0)})})}),
                         segment_of("Frame", {})}),
         report_type_of(english("Loan"), {})}));
    kv_text_sheet_segment_add_block(templ->basic_data_segment,
                                    block_of("Object", {row_of("Title", {text_field("Sunset")})}));
    const std::string template_before = dump(templ.get());
    // Snapshots of the template and of the old report type show that apply changes neither.
    const std::string old_type =
        kvtest::dump_report_type(kv_object_file_get_report_type(object_file_.get(), 0), object_file_.get());

    ASSERT_TRUE(kv_util_apply_template_to_object_file_with_codesets_folder(object_file_.get(), templ.get(),
                                                                           codesets_.c_str()))
        << kv_error_get();
    EXPECT_EQ(dump(templ.get()), template_before);

    const KvObjectFile* f = object_file_.get();
    // The template's codesets are appended in template order after the object's own codeset, each
    // read from its file.
    EXPECT_EQ(dump_list(f->codesets_head),
              "{codeset [en:Own] [] <NULL> {'Z1' [en:Own remark]}; codeset [en:Zulu] [] <NULL> {'A1' [en:Remark]}; "
              "codeset [en:Aring] [] <NULL> {'B2' [en:Remark]}}");
    EXPECT_EQ(dump(f->basic_data_segment),
              "segment []{block [en:Own block]{row [en:Own row]{field 0 [en:own value] 0}}; block [en:Object]{row "
              "[en:Title]{field 0 [en:Sunset] 0}}}");
    // The tail's index equals the number of report types: 3, the old one plus the two from the
    // template.
    ASSERT_EQ(kv_report_type_get_index(f->report_types_tail), 3);
    EXPECT_EQ(kvtest::dump_report_type(kv_object_file_get_report_type(f, 0), f), old_type);

    // head->next is the template's first report type, and the loop steps through it alongside
    // object indexes 1 and 2.
    const KvTemplateReportType* source = templ->report_types_head->next;
    for (int i = 1; i <= 2; ++i, source = source->next) {
        SCOPED_TRACE(i);
        const KvReportType* added = kv_object_file_get_report_type(f, i);
        EXPECT_EQ(dump(added->name), dump(source->name));
        // Each new type is embryonic and not ongoing, has no view, and holds exactly one report.
        // That report's sheet must match a fresh report filled from the same template type.
        EXPECT_EQ(added->embryonic, 1);
        EXPECT_EQ(added->ongoing, 0);
        EXPECT_EQ(kv_report_type_get_view(added, 0), nullptr);
        ASSERT_EQ(kv_report_get_index(added->reports_tail), 1);
        const KvReport* report = kv_report_type_get_report(added, 0);
        kvtest::ReportPtr fresh(kv_report_new());
        kv_util_add_segments_from_template(fresh->text_sheet, source);
        EXPECT_EQ(kvtest::dump_report(report, added), kvtest::dump_report(fresh.get(), added));
        // Loan has no segments, so its head is followed only by the tail, and the pointer check
        // runs only for Condition.
        if (source->segments_head->next->next) {
            EXPECT_NE(report->text_sheet->segments_head->next, source->segments_head->next);
        }
    }
}

TEST_F(TemplateApply, AMissingOrBrokenCodesetChangesNothing)
{
    save_codeset("good.codeset", "Good", "A1");
    // This codeset file parses but has no remarks, so reading it fails with "Missing remarks.".
    kvtest::write_file(codesets_ + "/broken.codeset",
                       "<?xml version=\"1.0\"?><codeset><name lang='en'>Broken</name></codeset>");
    struct Case {
        std::vector<const char*> codesets;
        std::string expected_start;
    };
    // A missing codeset fails whether it comes before or after a good one. The last case shows a
    // Latin-1 file name converted to UTF-8 in the message.
    const std::vector<Case> cases = {
        {{"good.codeset", "missing.codeset"}, "Error for codeset file: missing.codeset\n\nError loading codeset file."},
        {{"missing.codeset", "good.codeset"}, "Error for codeset file: missing.codeset\n\nError loading codeset file."},
        {{"good.codeset", "broken.codeset"},
         "Error for codeset file: broken.codeset\n\nError parsing codeset file.\n\nMissing remarks."},
        {{"Sk\xe5""da.codeset"}, "Error for codeset file: Sk\xc3\xa5""da.codeset\n\nError loading codeset file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_start);
        TemplatePtr templ(minimal_template());
        for (const char* name : c.codesets)
            kv_template_add_codeset(templ.get(), kv_template_codeset_new(name));
        // The added block means a failed apply must also leave the basic data unchanged, which
        // apply_fails checks through the whole dump.
        kv_text_sheet_segment_add_block(templ->basic_data_segment, block_of("Object", {}));
        const std::string error = apply_fails(templ.get());
        EXPECT_EQ(error.rfind(c.expected_start, 0), 0u) << error;
    }
}

TEST_F(TemplateApply, CodesetFileNamesMustBeBareNames)
{
    // Every one of these names a readable codeset file outside the folder
    // or in a folder below it.
    save_codeset("good.codeset", "Good", "A1");
    std::filesystem::create_directory(codesets_ + "/sub");
    save_codeset("sub/inner.codeset", "Inner", "B1");
    // save_codeset asserts inside a helper, so ASSERT_NO_FATAL_FAILURE stops the test here if this
    // setup write fails.
    ASSERT_NO_FATAL_FAILURE(save_codeset("../outside.codeset", "Outside", "C1"));
    const std::string absolute = dir_.file("outside.codeset");
    // Each name reaches an existing file or folder, or names none at all, and each must still be
    // refused with exactly "Error for codeset file: " and the name.
    for (const std::string& name :
         {std::string("../outside.codeset"), std::string("sub/inner.codeset"), absolute, std::string("."),
          std::string(".."), std::string(""), std::string("./good.codeset"), std::string("good.codeset/")}) {
        SCOPED_TRACE(name);
        TemplatePtr templ(minimal_template());
        // A good codeset comes first, so refusing the second must also undo the first.
        kv_template_add_codeset(templ.get(), kv_template_codeset_new("good.codeset"));
        kv_template_add_codeset(templ.get(), kv_template_codeset_new(name.c_str()));
        EXPECT_EQ(apply_fails(templ.get()), "Error for codeset file: " + name);
    }

    // Dots inside a bare name are fine.
    save_codeset("..good..codeset", "Dots", "D1");
    TemplatePtr templ(minimal_template());
    kv_template_add_codeset(templ.get(), kv_template_codeset_new("..good..codeset"));
    ASSERT_TRUE(kv_util_apply_template_to_object_file_with_codesets_folder(object_file_.get(), templ.get(),
                                                                           codesets_.c_str()))
        << kv_error_get();
    // codesets_tail->prev is the last codeset, the one just added from "..good..codeset".
    EXPECT_EQ(dump(object_file_->codesets_tail->prev->name), "[en:Dots]");
}


// The workspace forms read the workspace's own folders.
TEST_F(TemplateApply, WorkspaceFormsUseTheWorkspaceFolders)
{
    save_codeset("w.codeset", "Workspace", "W1");
    // The templates folder sits beside the codesets folder, inside the same temp folder.
    const std::string templates = codesets_ + "/../templates";
    std::filesystem::create_directory(templates);
    TemplatePtr templ(template_of(english("From workspace"), {"w.codeset"}, {report_type_of(english("Condition"), {})}));
    ASSERT_TRUE(kv_template_io_write_to_file(templ.get(), (templates + "/w.template").c_str())) << kv_error_get();

    kvtest::SettingsPtr settings = kvtest::settings_with({});
    // The workspace only borrows these strings and the settings, so it must not outlive the locals
    // they belong to.
    KvWorkspace workspace{};
    workspace.codesets_folder_path = const_cast<char*>(codesets_.c_str());
    workspace.templates_folder_path = const_cast<char*>(templates.c_str());
    workspace.settings = settings.get();

    // kv_template_list_load reads the workspace's templates folder, which holds exactly one
    // template.
    TemplateListPtr list(kv_template_list_load(&workspace));
    ASSERT_NE(kv_template_list_get_entry(list.get(), 0), nullptr);
    EXPECT_STREQ(kv_template_list_get_entry(list.get(), 0)->ui_text, "From workspace");
    EXPECT_EQ(kv_template_list_get_entry(list.get(), 1), nullptr);

    // Apply finds w.codeset through the workspace's codesets folder path.
    ASSERT_TRUE(kv_util_apply_template_to_object_file(object_file_.get(), templ.get(), &workspace)) << kv_error_get();
    EXPECT_EQ(dump(object_file_->codesets_tail->prev->name), "[en:Workspace]");
}

}  // namespace
