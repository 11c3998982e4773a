/*
 * These tests check how layout packages are read into summaries. Each test writes layout XML into
 * a zip archive, wraps it as an unsigned package or one signed with the shared test key, and
 * stores it in a temporary folder. The file is then read back, and either a one-line dump of the
 * summary or the error chain is compared as a string. Signing sets a public key path that TearDown
 * clears, and the suite frees the key pair once at the end. Other tests cover legacy layout
 * archives, the logo placement table, summary and list records, display strings, folder listings,
 * and memory use on members that inflate.
 */
#include "model/layout.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/package.h"
#include "foundation/package_test_helpers.h"
#include "foundation/settings.h"
#include "foundation/xml.h"
#include "foundation/zip_test_helpers.h"
#include "model_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using SummaryPtr = kvtest::Owner<KvLayoutSummary, kv_layout_summary_destroy>;
using LegacyPtr = kvtest::Owner<KvLegacyLayoutSummary, kv_legacy_layout_free_summary>;
using ListPtr = kvtest::Owner<KvLayoutSummaryList, kv_layout_summary_list_destroy>;
using SettingsPtr = kvtest::Owner<KvSettings, kv_settings_destroy>;

// Prints the languages inside braces. A comma follows a language only if the node after it has a
// successor, so the last language, just before the tail, gets none: three languages print as
// {en-uk,sv,en-uk}.
std::string dump_languages(const KvLayoutSummary* s)
{
    std::string out = "{";
    KV_DLIST_FOR(language, s->languages_head) out += std::string(language->tag) + (language->next->next ? "," : "");
    return out + "}";
}

// Everything a summary holds, in one line.
std::string dump(const KvLayoutSummary* s)
{
    using kvtest::dump_text;
    // The order is fixed: type number, name, author, version, languages, logo placement number,
    // width x height, image file name, image type number and footer. Text fields show as quoted
    // text or <NULL>, and multilingual fields as [lang:text,...].
    return std::to_string(s->type) + " " + kvtest::dump(s->name) + " " + kvtest::dump(s->author) + " " +
           dump_text(s->version) + " " + dump_languages(s) + " logo " + std::to_string(s->logo_placement) + " " +
           dump_text(s->logo_width) + "x" + dump_text(s->logo_height) + " " + dump_text(s->logo_image_file_name) +
           " " + std::to_string(s->logo_image_file_type) + " footer " + kvtest::dump(s->footer);
}

std::string dump(const KvLegacyLayoutSummary* s)
{
    using kvtest::dump_text;
    // The legacy summary keeps plain singly linked lists ending in null, so they are walked with
    // pointers instead of KV_DLIST_FOR.
    std::string out = kvtest::dump(s->name) + " " + kvtest::dump(s->author) + " " + dump_text(s->version) +
                      " from " + dump_text(s->start_commands_file) + " languages";
    for (const KvLegacyLayoutLanguage* language = s->languages; language; language = language->next)
        out += " " + std::string(language->tag);
    out += " papers";
    for (const KvLegacyLayoutPaper* paper = s->papers; paper; paper = paper->next)
        out += " " + std::string(paper->id) + "=" + kvtest::dump(paper->name);
    return out;
}

std::string layout_xml(const std::string& attributes, const std::string& children)
{
    // The attributes are pasted in as given, so callers can leave one out, empty it or reorder
    // them to test the header checks.
    return "<?xml version=\"1.0\"?>\n<layout " + attributes + ">" + children + "</layout>\n";
}

std::string simple_xml(const std::string& children)
{
    return layout_xml("type=\"simple\" generation=\"1\"", children);
}

std::string custom_xml(const std::string& children)
{
    return layout_xml("type=\"custom markup transform\" generation=\"1\"", children);
}

// The children test normalisation. A doubled space in the name and a newline plus space in the
// author each collapse to one space. The padding around 2.1 is trimmed. The unknown colour element
// is ignored. In the footer the newline is kept while the tab becomes a space.
const std::string simple_children =
    "<name lang=\"en\">Condition  report</name><name lang=\"sv\">Tillst\xc3\xa5ndsrapport</name>"
    "<author lang=\"\">Museum\n Studio</author>"
    "<version> 2.1 </version>"
    "<colour>ignored</colour>"
    "<logo placement=\"float left\" width=\"3.5cm\" height=\"1.5cm\">"
    "<image-file file-name=\"logo.png\" type=\"image/png\"/></logo>"
    "<footer><text lang=\"en\">Line one\n\tLine two</text><text lang=\"sv\">Rad ett</text></footer>";

// Type 1 is simple, and logo placement 3 matches "float left" in the placement table tested below.
// Where the file holds UTF-8, the dump shows the single-byte form that the summary keeps.
const std::string simple_dump =
    "1 [en:Condition report,sv:Tillst\xe5ndsrapport] [:Museum Studio] '2.1' {} logo 3 '3.5cm'x'1.5cm' "
    "'logo.png' 11 footer [en:Line one\n Line two,sv:Rad ett]";

// The elements come in no fixed order. The two name elements merge into one multilingual name.
// Languages and papers keep their document order. Comments and whitespace between the paper-name
// elements are skipped.
const std::string legacy_xml =
    "<?xml version=\"1.0\"?>\n"
    "<layout standard=\"Kavelstrom Layout Standard 1.3\">\n"
    "  <!-- made by hand -->\n"
    "  <language tag=\"en-uk\"/>\n"
    "  <name lang=\"en\">Old  style</name>\n"
    "  <paper id=\"a4\"><paper-name lang=\"en\">A4</paper-name> <!-- c --> <paper-name lang=\"sv\">A4 "
    "st\xc3\xa5" "ende</paper-name></paper>\n"
    "  <start-commands from=\"start.xml\"/>\n"
    "  <author lang=\"sv\">Atelj\xc3\xa9</author>\n"
    "  <name lang=\"sv\">Gammal stil</name>\n"
    "  <version>1.3</version>\n"
    "  <language tag=\"sv\"/>\n"
    "  <paper id=\"letter\"><paper-name lang=\"en\">Letter</paper-name></paper>\n"
    "</layout>\n";

const std::string legacy_dump =
    "[en:Old style,sv:Gammal stil] [sv:Atelj\xe9] '1.3' from 'start.xml' languages en-uk sv papers a4=[en:A4,sv:A4 "
    "st\xe5" "ende] letter=[en:Letter]";

class Layouts : public testing::Test {
protected:
    // The key pair is shared by every test in the suite, so it is freed once after the last of
    // them.
    static void TearDownTestSuite() { kvtest::free_test_key_pair(); }
    // Clearing the key path keeps a test that signed from leaving verification pointed at its key
    // for the tests that follow.
    void TearDown() override { kv_package_set_public_key_path(nullptr); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        // The returned path is the one the read calls and the summary's path field are compared
        // against.
        kvtest::write_file(dir.file(name), bytes);
        return dir.file(name);
    }

    // An unsigned package holding layout.xml and the extra members.
    std::string write_package(const std::string& name, const std::string& xml,
                              std::vector<kvtest::ZipMember> members = {})
    {
        // layout.xml is always the first member, placed ahead of any extra members the caller
        // supplies.
        members.insert(members.begin(), {"layout.xml", xml});
        return write(name, kvtest::unsigned_package(kvtest::make_zip(members), 0x0102030405060708ull));
    }

    // A package signed with the test key, which verification then uses.
    std::string write_signed_package(const std::string& name, const std::string& xml)
    {
        const kvtest::KeyPair& keys = kvtest::test_key_pair();
        // The public key file must be written and its path set before the read, because
        // verification uses that path.
        kv_package_set_public_key_path(write("public_key.sexp", keys.public_sexp).c_str());
        const std::string zip = kvtest::make_zip({{"layout.xml", xml}, {"markup.xsl", "<xsl:stylesheet/>"}});
        return write(name, kvtest::sign_package(zip, 0x1122334455667788ull, keys.private_key));
    }

    // The summary of the file; NULL is reported with the error chain.
    SummaryPtr read(const std::string& path)
    {
        // The chain is cleared first, so a failure reports only messages from this read and none
        // left over from an earlier call.
        kv_error_clear();
        SummaryPtr summary(kv_layout_summary_read_from_file(path.c_str()));
        // An EXPECT rather than an ASSERT, so the null summary still reaches the caller, which
        // asserts before using it.
        EXPECT_TRUE(summary) << kv_error_get();
        return summary;
    }

    // The error chain of a read that must fail.
    std::string read_error(const std::string& path)
    {
        kv_error_clear();
        SummaryPtr summary(kv_layout_summary_read_from_file(path.c_str()));
        // gtest evaluates the streamed message only on failure, so dump is called on a summary
        // only when one was read unexpectedly.
        EXPECT_FALSE(summary) << dump(summary.get());
        return kv_error_get();
    }

    kvtest::TempDir dir;
};

TEST_F(Layouts, ASimpleLayoutReadsItsLogoAndFooter)
{
    const std::string path =
        write_package("simple.layout", simple_xml(simple_children), {{"logo.png", "\x89PNG bytes"}});
    SummaryPtr summary = read(path);
    ASSERT_TRUE(summary);
    EXPECT_EQ(dump(summary.get()), simple_dump);
    // The summary keeps the path exactly as it was passed to the read.
    EXPECT_EQ(summary->path, path);

    // A clone holds copies of everything and outlives the original.
    SummaryPtr clone(kv_layout_summary_clone(summary.get()));
    // Different pointers show the clone made its own copies. Resetting the original before dumping
    // the clone shows that nothing is freed out from under it.
    EXPECT_NE(clone->logo_image_file_name, summary->logo_image_file_name);
    EXPECT_NE(clone->footer, summary->footer);
    summary.reset();
    EXPECT_EQ(dump(clone.get()), simple_dump);
    EXPECT_EQ(clone->path, path);
}

TEST_F(Layouts, ASimpleLayoutWithoutLogoOrFooterReadsWithNone)
{
    const struct {
        std::string attributes;
        const char* expected;
    } cases[] = {
        {"type=\"simple\" generation=\"1\"", "1 [:Basic] [] <NULL> {} logo 0 <NULL>x<NULL> <NULL> 0 footer []"},
        // Older generations read as well.
        {"generation=\"0\" type=\"simple\"", "1 [:Basic] [] <NULL> {} logo 0 <NULL>x<NULL> <NULL> 0 footer []"},
        {"type=\"simple\" generation=\"-4\"", "1 [:Basic] [] <NULL> {} logo 0 <NULL>x<NULL> <NULL> 0 footer []"},
    };
    // Generation 1, 0 and -4 all read, in either attribute order. Without an author the dump shows
    // [], without a version <NULL>, and without a logo placement 0 and file type 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        SummaryPtr summary =
            read(write_package("plain.layout", layout_xml(c.attributes, "<name lang=\"\">Basic</name>")));
        ASSERT_TRUE(summary);
        EXPECT_EQ(dump(summary.get()), c.expected);
    }

    // An empty footer element gives no footer text; a logo without sizes has none.
    SummaryPtr summary = read(write_package(
        "plain.layout", simple_xml("<name lang=\"\">Basic</name><footer/><logo placement=\"centered\">"
                                   "<image-file file-name=\"logo.svg\" type=\"image/svg+xml\"/></logo>")));
    ASSERT_TRUE(summary);
    EXPECT_EQ(dump(summary.get()), "1 [:Basic] [] <NULL> {} logo 2 <NULL>x<NULL> 'logo.svg' 12 footer []");
}

TEST_F(Layouts, CustomMarkupTransformsAreReadOnlyFromSignedPackages)
{
    const std::string xml = custom_xml(
        "<name lang=\"en\">Museum</name><language tag=\"en-uk\"/><version>4</version><language tag=\"sv\"/>"
        "<logo placement=\"nowhere\"/><footer><text/></footer>");
    // Custom layouts have type 0 and a required language list, kept in document order. Their logo
    // placement "nowhere" and empty footer text raise no error, because for this type those
    // children are not read.
    const std::string signed_path = write_signed_package("custom.layout", xml);
    SummaryPtr summary = read(signed_path);
    ASSERT_TRUE(summary);
    // The simple layout's children mean nothing here.
    EXPECT_EQ(dump(summary.get()), "0 [en:Museum] [] '4' {en-uk,sv} logo 0 <NULL>x<NULL> <NULL> 0 footer []");
    SummaryPtr clone(kv_layout_summary_clone(summary.get()));
    summary.reset();
    EXPECT_EQ(dump(clone.get()), "0 [en:Museum] [] '4' {en-uk,sv} logo 0 <NULL>x<NULL> <NULL> 0 footer []");

    // The same layout unsigned is refused; the same check comes before the
    // generation's.
    EXPECT_EQ(read_error(write_package("unsigned.layout", xml)), "Incompatible layout file.");
    EXPECT_EQ(read_error(write_package("unsigned.layout",
                                       layout_xml("type=\"custom markup transform\" generation=\"7\"", ""))),
              "Incompatible layout file.");

    // Signed, but without languages or with a broken one.
    const std::string name = "<name lang=\"\">Museum</name>";
    // Each reason is appended to the chain below "Invalid layout file.", separated by a blank
    // line. A language element without a tag, or with a non-ASCII tag, fails the whole read.
    EXPECT_EQ(read_error(write_signed_package("none.layout", custom_xml(name))),
              "Invalid layout file.\n\nMissing languages.");
    EXPECT_EQ(read_error(write_signed_package(
                  "broken.layout", custom_xml(name + "<language tag=\"en\"/><language lang=\"sv\"/>"))),
              "Invalid layout file.\n\nMissing XML attribute: tag");
    EXPECT_EQ(read_error(write_signed_package("broken.layout", custom_xml(name + "<language tag=\"sv\xc3\xa5\"/>"))),
              "Invalid layout file.\n\nInvalid XML attribute content.\n\nNon-ascii byte found where not allowed.");

    // A signed simple layout reads like an unsigned one.
    summary = read(write_signed_package("signed-simple.layout", simple_xml(simple_children)));
    ASSERT_TRUE(summary);
    EXPECT_EQ(dump(summary.get()), simple_dump);
}

TEST_F(Layouts, LayoutXmlFailuresCarryTheirMessages)
{
    const std::string name = "<name lang=\"\">Basic</name>";
    const std::string image = "<image-file file-name=\"logo.png\" type=\"image/png\"/>";
    const struct {
        std::string xml;
        const char* message;
    } cases[] = {
        // Root and header.
        {"<?xml version=\"1.0\"?><layouts type=\"simple\" generation=\"1\"/>", "Incompatible layout file."},
        {layout_xml("generation=\"1\"", name), "Incompatible layout file.\n\nMissing XML attribute: type"},
        {layout_xml("type=\"\" generation=\"1\"", name), "Incompatible layout file.\n\nEmpty XML attribute: type"},
        {layout_xml("type=\"Simple\" generation=\"1\"", name), "Incompatible layout file."},
        {layout_xml("type=\"custom\" generation=\"1\"", name), "Incompatible layout file."},
        {layout_xml("type=\"simple\"", name), "Incompatible layout file."},
        {layout_xml("type=\"simple\" generation=\"one\"", name), "Incompatible layout file."},
        {layout_xml("type=\"simple\" generation=\"\"", name), "Incompatible layout file."},
        {layout_xml("type=\"simple\" generation=\"2\"", name), "The layout file needs more recent software."},
        {layout_xml("type=\"simple\" generation=\"2\"", ""), "The layout file needs more recent software."},
        // Name, author and version.
        {simple_xml(""), "Invalid layout file.\n\nMissing XML node: name"},
        {simple_xml("<name lang=\"en\"> </name>"),
         "Invalid layout file.\n\nEmpty text content in XML where not allowed."},
        {simple_xml("<name lang=\"\">Basic</name><author/>"),
         "Invalid layout file.\n\nMissing XML attribute: lang"},
        {simple_xml(name + "<version>1</version><version>2</version>"),
         "Invalid layout file.\n\nDuplicate XML nodes found where not allowed."},
        {simple_xml(name + "<version> </version>"),
         "Invalid layout file.\n\nMissing text content in XML.\n\nText content is empty."},
        {simple_xml(name + "<version>\xe2\x82\xac</version>"),
         "Invalid layout file.\n\nInvalid XML node content.\n\n"
         "Character incompatible with ISO-8859-1 found where not allowed."},
        // Logo.
        {simple_xml(name + "<logo placement=\"centered\">" + image + "</logo><logo placement=\"centered\">" +
                    image + "</logo>"),
         "Invalid layout file.\n\nDuplicate XML nodes found where not allowed."},
        {simple_xml(name + "<logo placement=\"Centered\">" + image + "</logo>"),
         "Invalid layout file.\n\nInvalid logo placement."},
        {simple_xml(name + "<logo placement=\"\">" + image + "</logo>"),
         "Invalid layout file.\n\nInvalid logo placement."},
        {simple_xml(name + "<logo>" + image + "</logo>"), "Invalid layout file.\n\nMissing XML attribute: placement"},
        {simple_xml(name + "<logo placement=\"centered\"/>"), "Invalid layout file.\n\nMissing XML node: image-file"},
        {simple_xml(name + "<logo placement=\"centered\">" + image + image + "</logo>"),
         "Invalid layout file.\n\nDuplicate XML nodes found where not allowed."},
        {simple_xml(name + "<logo placement=\"centered\"><image-file type=\"image/png\"/></logo>"),
         "Invalid layout file.\n\nMissing XML attribute: file-name"},
        {simple_xml(name + "<logo placement=\"centered\"><image-file file-name=\"logo.png\"/></logo>"),
         "Invalid layout file.\n\nMissing XML attribute: type"},
        {simple_xml(name + "<logo placement=\"centered\"><image-file file-name=\"logo.gif\" type=\"image/gif\"/>"
                           "</logo>"),
         "Invalid layout file.\n\nUnknown media type."},
        // Footer.
        {simple_xml(name + "<footer/><footer/>"),
         "Invalid layout file.\n\nDuplicate XML nodes found where not allowed."},
        {simple_xml(name + "<footer><text lang=\"en\"/></footer>"),
         "Invalid layout file.\n\nEmpty text content in XML where not allowed."},
    };
    // Root name, type and generation faults all give "Incompatible layout file.". Type matching is
    // case-sensitive, and a missing or non-numeric generation counts the same as a wrong one.
    // Generation 2 gives the newer-software message even with no name element, so generation is
    // checked before content. Duplicate elements, text that is blank after trimming, and a version
    // character outside ISO-8859-1 are refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(read_error(write_package("case.layout", c.xml)), c.message);
    }
}

TEST_F(Layouts, BrokenPackagesCarryTheReadersMessages)
{
    const std::string good = simple_xml("<name lang=\"\">Basic</name>");
    // A bare zip without the package wrapper is not taken as a layout.
    EXPECT_EQ(read_error(write("plain-zip.layout", kvtest::make_zip({{"layout.xml", good}}))),
              "Could not read layout file.\n\nNot a layout file.");
    // The operating system's error number and text are appended to the chain.
    EXPECT_EQ(read_error(dir.file("missing.layout")),
              "Could not read layout file.\n\nCannot open file.\n\nError 2: No such file or directory");
    EXPECT_EQ(read_error(write("not-zip.layout", kvtest::unsigned_package("no archive", 3))),
              "Could not read layout file.\n\nCould not open data from source.\n\nNot a zip archive");
    EXPECT_EQ(read_error(write("no-layout-xml.layout",
                               kvtest::unsigned_package(kvtest::make_zip({{"logo.png", "png"}}), 3))),
              "Could not parse layout file.\n\nCould not open compressed file.\n\nNo such file");
    // The parser's own text follows.
    EXPECT_EQ(read_error(write_package("bad-xml.layout", "<layout type=\"simple\" generation=\"1\"><name>"))
                  .rfind("Could not parse layout file.\n\nCould not parse compressed XML data.\n\nlayout.xml:1: ", 0),
              0u)
        << kv_error_get();
}

// A layout.xml of 128 MiB of empty elements packs into some 128 KB. It is
// refused within a few megabytes of memory, also when the archive says it is
// small, and the folder listing leaves it out at the same cost.
TEST_F(Layouts, AnInflatingLayoutIsRefusedBeforeItGrowsInMemory)
{
    // 128 MiB once inflated. The limits below are set as fractions of it: 1/256 (512 KiB) for the
    // compressed size and 1/4 (32 MiB) for memory growth.
    const size_t inflated = 128u << 20;
    const kvtest::ZipMember bomb{"layout.xml", "<?xml version=\"1.0\"?>\n<layout type=\"simple\" generation=\"1\">",
                                 false, inflated, "<a/>"};
    const struct {
        const char* what;
        uint32_t declared;  // 0: the true size
        std::string message;
    } cases[] = {
        {"declared", 0,
         "Could not parse layout file.\n\nCould not parse compressed XML data.\n\n"
         "The data is too large to be read into memory."},
        {"declared at the limit", KV_XML_ZIP_MEMBER_LIMIT,
         "Could not parse layout file.\n\nCould not parse compressed XML data.\n\n"
         "Error reading compressed file.\n\nZip archive inconsistent"},
    };
    // A readable layout sits beside the oversized one, so the listing has something to return when
    // it skips that file.
    write_package("basic.layout", simple_xml("<name lang=\"\">Basic</name>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string zip = kvtest::make_zip({bomb});
        // Makes sure the member really compresses far below its inflated size, so the memory bound
        // below tests inflation and not the size of the file.
        ASSERT_LT(zip.size(), inflated / 256);
        if (c.declared)
            kvtest::set_declared_size(zip, bomb.name, c.declared);
        const std::string path = write("bomb.layout", kvtest::unsigned_package(zip, 0x0102030405060708ull));

        // Runs in a child process, so peak_growth measures only this read and a runaway allocation
        // cannot take down the test runner.
        const kvtest::ChildRun read = kvtest::run_in_child([&] {
            kv_error_clear();
            SummaryPtr summary(kv_layout_summary_read_from_file(path.c_str()));
            return summary ? "<READ>" : std::string(kv_error_get());
        });
        EXPECT_EQ(read.result, c.message);
        EXPECT_LT(read.peak_growth, inflated / 4);

        const kvtest::ChildRun listing = kvtest::run_in_child([&] {
            ListPtr list(kv_layout_summary_list_read_from_folder(dir.path().c_str()));
            std::string listed = list ? "listed:" : "not listed";
            if (list)
                KV_DLIST_FOR(summary, list->head) listed += " " + kvtest::dump(summary->name);
            return listed;
        });
        // The oversized file is left out of the listing without failing it, and the good layout is
        // still listed.
        EXPECT_EQ(listing.result, "listed: [:Basic]");
        EXPECT_LT(listing.peak_growth, inflated / 4);
    }
}

TEST_F(Layouts, ALargeRealLayoutStillReads)
{
    std::string footer;
    // Builds a footer of at least 512 KiB, well above ordinary layouts and far below the oversized
    // member, to show the limit does not refuse real content.
    while (footer.size() < 512 * 1024)
        footer += "Condition checked by the conservation studio; see the report for details. ";
    // Drops the trailing space of the last repetition, so that trimming by the reader cannot make
    // the stored footer differ from the expected one.
    footer.pop_back();
    const std::string path = write_package("large.layout", simple_xml("<name lang=\"\">Basic</name><footer><text "
                                                                      "lang=\"en\">" + footer + "</text></footer>"));
    SummaryPtr summary = read(path);
    ASSERT_TRUE(summary);
    EXPECT_EQ(kvtest::dump(summary->footer), "[en:" + footer + "]");
}

TEST(LayoutLogoPlacements, TheTableHasFiveEntriesAndParsesExactly)
{
    const struct {
        int number;
        const char* identifier;
        const char* name;
    } table[] = {
        {0, "align left", "Align left"},   {1, "align right", "Align right"}, {2, "centered", "Centered"},
        {3, "float left", "Float left"},   {4, "float right", "Float right"}, {5, "unknown", "Unknown"},
        {-1, "unknown", "Unknown"},
    };
    // Numbers 0 to 4 map to five identifiers that parse back to the same number. Numbers 5 and -1
    // give "unknown", which does not itself parse.
    for (const auto& row : table) {
        SCOPED_TRACE(row.number);
        EXPECT_STREQ(kv_layout_logo_placement_get_identifier(row.number), row.identifier);
        EXPECT_STREQ(kv_layout_logo_placement_get_name(row.number), row.name);
        int parsed = -7;
        if (row.number >= 0 && row.number <= 4) {
            EXPECT_TRUE(kv_layout_logo_placement_parse(&parsed, row.identifier));
            EXPECT_EQ(parsed, row.number);
        } else {
            kv_error_clear();
            EXPECT_FALSE(kv_layout_logo_placement_parse(&parsed, row.identifier));
            EXPECT_STREQ(kv_error_get(), "Invalid logo placement.");
        }
    }
    // Parsing is exact: a different case, a trailing space, an underscore, the display name or an
    // empty string are all refused, and the output keeps its earlier value of -7.
    for (const char* wrong : {"Centered", "centered ", "float_left", "Align left", ""}) {
        SCOPED_TRACE(wrong);
        int parsed = -7;
        kv_error_clear();
        EXPECT_FALSE(kv_layout_logo_placement_parse(&parsed, wrong));
        EXPECT_STREQ(kv_error_get(), "Invalid logo placement.");
        EXPECT_EQ(parsed, -7);
    }
}

TEST(LayoutLogoPlacements, ParsesARequiredAttribute)
{
    kv::XmlDocPtr document(kv_xml_new_doc());
    xmlNode* element = kv_xml_add_root_element(document.get(), "logo");
    int placement = -1;
    // A missing attribute is reported under the attribute name the caller gives, not a fixed one.
    EXPECT_FALSE(kv_layout_logo_placement_parse_from_required_attribute(&placement, element, "where"));
    EXPECT_STREQ(kv_error_get(), "Missing XML attribute: where");
    ASSERT_TRUE(kv_xml_set_attribute(element, "where", "float right"));
    EXPECT_TRUE(kv_layout_logo_placement_parse_from_required_attribute(&placement, element, "where"));
    EXPECT_EQ(placement, 4);
    // The attribute value goes through the same exact parse, so the capitalised display form fails
    // with the placement error.
    ASSERT_TRUE(kv_xml_set_attribute(element, "where", "Float right"));
    EXPECT_FALSE(kv_layout_logo_placement_parse_from_required_attribute(&placement, element, "where"));
    EXPECT_STREQ(kv_error_get(), "Invalid logo placement.");
}

TEST(LayoutSummaryRecords, NewSummariesAreEmptyAndOwnTheirParts)
{
    // The path is copied: changing the caller's buffer afterwards leaves the summary's path as it
    // was.
    char path[] = "/layouts/new.layout";
    SummaryPtr simple(kv_layout_summary_new(path, KV_LAYOUT_TYPE_SIMPLE));
    path[1] = 'X';
    EXPECT_STREQ(simple->path, "/layouts/new.layout");
    EXPECT_EQ(dump(simple.get()), "1 [] [] <NULL> {} logo 0 <NULL>x<NULL> <NULL> 0 footer []");

    SummaryPtr custom(kv_layout_summary_new(path, KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM));
    char tag[] = "en-uk";
    KvLayoutLanguage* english = kv_layout_language_new(tag);
    // The tag is copied as well. The clone of english then appends an independent third entry.
    tag[0] = 'x';
    kv_layout_summary_add_language(custom.get(), english);
    kv_layout_summary_add_language(custom.get(), kv_layout_language_new("sv"));
    kv_layout_summary_add_language(custom.get(), kv_layout_language_clone(english));
    EXPECT_EQ(dump_languages(custom.get()), "{en-uk,sv,en-uk}");
    // get_index on the tail returns 3 for three languages; the list test below gets 2 for two
    // summaries.
    EXPECT_EQ(kv_layout_language_get_index(custom->languages_tail), 3);

    // remove only unlinks the node, which then remains the caller's to destroy. The destroy and
    // remove functions all accept null.
    kv_layout_language_remove(english);
    EXPECT_EQ(dump_languages(custom.get()), "{sv,en-uk}");
    kv_layout_language_destroy(english);
    kv_layout_language_destroy(nullptr);
    kv_layout_summary_destroy(nullptr);

    ListPtr list(kv_layout_summary_list_new());
    // release hands ownership to the list, so the list destroy frees both summaries.
    kv_layout_summary_list_add_layout_summary(list.get(), simple.release());
    kv_layout_summary_list_add_layout_summary(list.get(), custom.release());
    EXPECT_EQ(kv_layout_summary_get_index(list->tail), 2);
    // kv::dlist::get counts from 0, so index 1 is the second summary added, the custom one.
    EXPECT_EQ(kv::dlist::get(list->head, 1)->type, KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM);
    kv_layout_summary_list_destroy(nullptr);
}

class LegacyLayouts : public testing::Test {
protected:
    std::string write_archive(const std::vector<kvtest::ZipMember>& members)
    {
        // Legacy layouts are plain zip archives, with no package wrapper and no signature.
        kvtest::write_file(dir.file("legacy.layout"), kvtest::make_zip(members));
        return dir.file("legacy.layout");
    }

    // The summary of an archive holding `xml` as layout.xml and a command file.
    LegacyPtr read(const std::string& xml)
    {
        // Each read adds a start.xml command file next to the given layout.xml.
        return LegacyPtr(
            kv_legacy_layout_read_summary(write_archive({{"layout.xml", xml}, {"start.xml", "<pelmar/>"}}).c_str()));
    }

    kvtest::TempDir dir;
};

TEST_F(LegacyLayouts, ALegacyLayoutReadsEveryPart)
{
    LegacyPtr summary = read(legacy_xml);
    ASSERT_TRUE(summary) << kv_error_get();
    EXPECT_EQ(dump(summary.get()), legacy_dump);
    EXPECT_EQ(summary->path, dir.file("legacy.layout"));

    LegacyPtr clone(kv_legacy_layout_clone_summary(summary.get()));
    // The clone has its own paper list and stays readable after the original is freed.
    EXPECT_NE(clone->papers, summary->papers);
    summary.reset();
    EXPECT_EQ(dump(clone.get()), legacy_dump);
    EXPECT_EQ(clone->path, dir.file("legacy.layout"));
    // Freeing a null summary is accepted.
    kv_legacy_layout_free_summary(nullptr);

    // The bare minimum.
    summary = read("<layout standard=\"Kavelstrom Layout Standard 1.3\"><name lang=\"en\">Bare</name>"
                   "<start-commands from=\"s\"/><language tag=\"en\"/></layout>");
    ASSERT_TRUE(summary) << kv_error_get();
    EXPECT_EQ(dump(summary.get()), "[en:Bare] [] <NULL> from 's' languages en papers");
}

TEST_F(LegacyLayouts, AnyViolationIsRefusedWithoutAMessageOfItsOwn)
{
    const std::string standard = "<layout standard=\"Kavelstrom Layout Standard 1.3\">";
    const std::string required = "<name lang=\"en\">N</name><start-commands from=\"s\"/><language tag=\"en\"/>";
    const char* untouched = "earlier text";
    const struct {
        std::string xml;
        const char* chain;  // what the error chain holds afterwards
    } cases[] = {
        {"<layout standard=\"Kavelstrom Layout Standard 1.2\">" + required + "</layout>", untouched},
        {"<layout standard=\"kavelstrom layout standard 1.3\">" + required + "</layout>", untouched},
        {"<layout standard=\"Kavelstrom Layout Standard 1.3 \">" + required + "</layout>", untouched},
        {"<layout>" + required + "</layout>", "Missing XML attribute: standard"},
        {"<legacy standard=\"Kavelstrom Layout Standard 1.3\">" + required + "</legacy>", untouched},
        {"<layout type=\"simple\" generation=\"1\"><name>N</name></layout>", "Missing XML attribute: standard"},
        {standard + required + "<description lang=\"en\">D</description></layout>", untouched},
        {standard + "<name lang=\"en\">N</name><start-commands from=\"s\"/></layout>", untouched},
        {standard + "<name lang=\"en\">N</name><language tag=\"en\"/></layout>", untouched},
        {standard + "<start-commands from=\"s\"/><language tag=\"en\"/></layout>", untouched},
        {standard + required + "<version>1</version><version>2</version></layout>", untouched},
        {standard + required + "<start-commands from=\"t\"/></layout>", untouched},
        {standard + required + "<version> </version></layout>",
         "Missing text content in XML.\n\nText content is empty."},
        {standard + "<name lang=\"en\">N</name><start-commands/><language tag=\"en\"/></layout>",
         "Missing XML attribute: from"},
        {standard + required + "<language/></layout>", "Missing XML attribute: tag"},
        {standard + required + "<name>M</name></layout>", "Missing XML attribute: lang"},
        {standard + required + "<name lang=\" \">M</name></layout>", "Empty XML lang attribute where not allowed."},
        {standard + required + "<author lang=\"en\"></author></layout>",
         "Empty text content in XML where not allowed."},
        {standard + required + "<paper><paper-name lang=\"en\">A4</paper-name></paper></layout>",
         "Missing XML attribute: id"},
        {standard + required + "<paper id=\"a4\"/></layout>", untouched},
        {standard + required + "<paper id=\"a4\"> A4 <!-- no name --></paper></layout>", untouched},
        {standard + required + "<paper id=\"a4\"><paper-name lang=\"en\">A4</paper-name><size/></paper></layout>",
         untouched},
        {standard + required + "<paper id=\"a4\"><paper-name>A4</paper-name></paper></layout>",
         "Missing XML attribute: lang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // Seeding the chain shows which failures leave it untouched: a wrong standard string, a
        // wrong root, an unknown element, a missing or duplicated element, or an odd paper. Those
        // fail silently. Only faults found by the XML helpers replace the chain, and it then holds
        // just the helper's message.
        kv_error_set(untouched);
        LegacyPtr summary = read(c.xml);
        EXPECT_FALSE(summary) << dump(summary.get());
        EXPECT_STREQ(kv_error_get(), c.chain);
    }
}

TEST_F(LegacyLayouts, ArchivesThatDoNotOpenKeepTheLowerLayersMessages)
{
    kv_error_clear();
    // An archive without layout.xml keeps the archive layer's message, with nothing added in front
    // of it.
    EXPECT_FALSE(kv_legacy_layout_read_summary(write_archive({{"start.xml", "<pelmar/>"}}).c_str()));
    EXPECT_STREQ(kv_error_get(), "Could not open compressed file.\n\nNo such file");

    // A layout package is no legacy layout, nor is a legacy archive a package.
    const std::string package = dir.file("package.layout");
    kvtest::write_file(package, kvtest::unsigned_package(kvtest::make_zip({{"layout.xml", legacy_xml}}), 9));
    // A package file does not open as a legacy archive, and the failure comes from the file layer.
    EXPECT_FALSE(kv_legacy_layout_read_summary(package.c_str()));
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not open file.\n\n", 0), 0u) << kv_error_get();
    EXPECT_FALSE(kv_layout_summary_read_from_file(write_archive({{"layout.xml", legacy_xml}}).c_str()));
    // In the other direction, a bare legacy archive is "Not a layout file." to the package reader.
    EXPECT_STREQ(kv_error_get(), "Could not read layout file.\n\nNot a layout file.");
}

TEST(LayoutDisplayTexts, NameAuthorAndVersionInThePreferredLanguage)
{
    // The settings prefer only sv, so rows passing them show that the preferred translation is
    // chosen.
    SettingsPtr settings(kv_settings_new("/workspace"));
    kv_settings_destroy_preferred_languages(settings.get());
    kv_settings_add_preferred_language(settings.get(), kv_settings_language_new("sv"));

    const struct {
        std::vector<std::pair<const char*, const char*>> name, author;
        const char* version;
        const KvSettings* settings;
        const char* expected;  // UTF-8
    } cases[] = {
        {{{"", "Basic"}}, {}, "3", nullptr, "Basic 3"},
        {{{"", "Basic"}}, {}, nullptr, nullptr, "Basic"},
        {{{"en", "Modern"}, {"sv", "Modern stil"}}, {{"en", "Kavelstrom"}}, "2.0", nullptr,
         "Modern (Kavelstrom) 2.0"},
        {{{"en", "Modern"}, {"sv", "Modern stil"}}, {{"en", "Studio"}, {"sv", "Atelj\xe9"}}, nullptr,
         settings.get(), "Modern stil (Atelj\xc3\xa9)"},
        {{{"en", "Caf\xe9"}}, {}, "\xbd", settings.get(), "Caf\xc3\xa9 \xc2\xbd"},
        {{}, {{"en", "Nobody"}}, "1", nullptr, " (Nobody) 1"},
    };
    // The string is the name, the author in brackets and the version, each dropped when absent.
    // With no name the string starts with the space before the bracket. The output is UTF-8 even
    // where the input was not. Legacy and new summaries must produce identical strings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        SummaryPtr summary(kv_layout_summary_new("x.layout", KV_LAYOUT_TYPE_SIMPLE));
        // g_new0 zeroes the legacy summary, so fields the rows do not set are null.
        LegacyPtr legacy(g_new0(KvLegacyLayoutSummary, 1));
        for (const auto& [language, text] : c.name) {
            kv_langstr_set_translation(&summary->name, language, text);
            kv_langstr_set_translation(&legacy->name, language, text);
        }
        for (const auto& [language, text] : c.author) {
            kv_langstr_set_translation(&summary->author, language, text);
            kv_langstr_set_translation(&legacy->author, language, text);
        }
        summary->version = g_strdup(c.version);
        legacy->version = g_strdup(c.version);
        EXPECT_EQ(kvtest::take(kv_util_get_layout_string(c.settings, summary.get())), c.expected);
        EXPECT_EQ(kvtest::take(kv_util_get_legacy_layout_string(c.settings, legacy.get())), c.expected);
    }
}

TEST_F(Layouts, TheFolderListingReadsEveryLayoutPackageInOrder)
{
    const auto named = [](const char* name) { return simple_xml(std::string("<name lang=\"\">") + name + "</name>"); };
    write_package("b.layout", named("B"));
    write_package("A.LAYOUT", named("A"));
    write_package("c.Layout", named("C"));
    write_package("notes.txt", named("Not listed"));
    write_package("d.layoutx", named("Not listed either"));
    write("broken.layout", "not a package");
    write_package("old.layout", simple_xml("<name lang=\"\">Old</name>") + "<!-- fine -->");
    write_package("future.layout", layout_xml("type=\"simple\" generation=\"2\"", "<name lang=\"\">Future</name>"));
    write("legacy.layout", kvtest::make_zip({{"layout.xml", legacy_xml}}));
    ASSERT_TRUE(kv_fs_utils_create_folder(dir.file("folder.layout").c_str()));

    kv_error_clear();
    ListPtr list(kv_layout_summary_list_read_from_folder(dir.path().c_str()));
    ASSERT_TRUE(list) << kv_error_get();
    std::string listed;
    KV_DLIST_FOR(summary, list->head) listed += kvtest::dump(summary->name) + " " + summary->path + "\n";
    // A.LAYOUT comes before b.layout and c.Layout, so case does not decide the order.
    EXPECT_EQ(listed, "[:A] " + dir.file("A.LAYOUT") + "\n[:B] " + dir.file("b.layout") + "\n[:C] " +
                          dir.file("c.Layout") + "\n[:Old] " + dir.file("old.layout") + "\n");

    // A folder path with a trailing separator names the same files.
    list.reset(kv_layout_summary_list_read_from_folder((dir.path() + "/").c_str()));
    ASSERT_TRUE(list);
    EXPECT_STREQ(kv::dlist::get(list->head, 0)->path, dir.file("A.LAYOUT").c_str());

    kvtest::TempDir empty;
    // An empty folder gives an empty list, not null.
    list.reset(kv_layout_summary_list_read_from_folder(empty.path().c_str()));
    ASSERT_TRUE(list);
    EXPECT_TRUE(kv::dlist::is_empty(list->head));

    // A missing folder gives null, and the chain begins with "Cannot open folder.".
    EXPECT_FALSE(kv_layout_summary_list_read_from_folder(dir.file("missing").c_str()));
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot open folder.", 0), 0u) << kv_error_get();
}

}  // namespace
