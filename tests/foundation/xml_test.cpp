/*
 * Tests the XML layer over libxml2: escaping Latin-1 text for hand-written files, writing
 * documents to files, streams and strings, building elements and attributes, reading typed
 * attributes, distinct children and text content, and parsing multi-language strings and remarks.
 * Most tests parse a literal through the fixture's root helper and read from the returned element,
 * so each case's document appears inline. Readers report failure through the shared error state:
 * an outer sentence, a blank line, then the cause. The tests compare those whole chains.
 * Out-parameters are preset to sentinels so the tests can tell whether a failing reader cleared a
 * value or left it alone.
 */
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/remark_list.h"
#include "foundation/util.h"
#include "foundation/xml.h"
#include "langstr_test_helpers.h"
#include "support/test_support.h"
#include "xml_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::Langstr;
using kvtest::Nodes;
using kvtest::take;

// The error chain a failing parse leaves.
template <class Parse>
std::string parser_message(Parse parse)
{
    // Clearing first means the returned text comes from this call alone.
    kv_error_clear();
    EXPECT_FALSE(parse());
    return kv_error_get();
}

// A typed attribute reader that must fail, and the parser of util.h failing
// on the same text.
struct NumberCase {
    const char* what;
    // Runs the XML reader under test. parse runs the util.h parser on the same literal text that
    // the attribute holds.
    std::function<int()> read;
    std::function<int()> parse;
    const char* name;  // the attribute
};

// Each read fails with `lead`, the attribute's name and the parser's own
// message, and leaves `value` alone.
template <class T>
void expect_parser_messages(T& value, const std::vector<NumberCase>& cases, const std::string& lead)
{
    // For each case the cause is first taken from the util.h parser. The reader's message must
    // then be exactly the lead, the attribute name, a blank line and that cause. The non-empty
    // check catches a util.h parse that unexpectedly succeeded.
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cause = parser_message(c.parse);
        ASSERT_FALSE(cause.empty());
        kv_error_clear();
        // Set to 5 before every read, so any write made by a failing reader shows up.
        value = 5;
        EXPECT_FALSE(c.read());
        EXPECT_EQ(kv_error_get(), lead + c.name + "\n\n" + cause);
        EXPECT_EQ(value, 5);
    }
}

std::string read_stream(FILE* file)
{
    std::string text;
    // The writes left the position at the end, so the stream is rewound and then read whole in
    // 256-byte chunks.
    rewind(file);
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

// ---------------------------------------------------------------------------
// Hand-written XML

TEST(XmlEscape, EveryByteOfTheTable)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // <, &, " and the apostrophe become named entities, and > becomes &gt;. Tab, newline and
    // carriage return become hexadecimal character references.
    const Case cases[] = {
        {"a<b&\"c\"\t\n\r", "a&lt;b&amp;&quot;c&quot;&#x9;&#xA;&#xD;"},
        {"it's > 3", "it&apos;s &gt; 3"},
        // Latin-1 bytes, DEL and C1 controls are legal and stay as they are.
        {"caf\xe9 \x7f\x85\xff", "caf\xe9 \x7f\x85\xff"},
        // Control bytes XML 1.0 cannot hold become spaces.
        {std::string("a\x01" "b\x08" "c\x0b" "d\x0c" "e\x1f" "f"), "a b c d e f"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(take(kv_xml_latin1_to_xml(c.in.c_str())), c.out);
    }
    // A null string returns null rather than an empty string.
    EXPECT_EQ(kv_xml_latin1_to_xml(nullptr), nullptr);
}

TEST(XmlEscape, WorstCaseFitsSixBytesPerByte)
{
    // &quot; is the longest escape at six bytes, so 1000 quotes must become exactly 6000 bytes.
    std::string quotes(1000, '"');
    std::string escaped = take(kv_xml_latin1_to_xml(quotes.c_str()));
    EXPECT_EQ(escaped.size(), 6000u);
    EXPECT_EQ(escaped.substr(0, 12), "&quot;&quot;");
}

TEST(XmlHandWritten, LangstrLinesEscapeTextAndLanguage)
{
    kv::FilePtr file(tmpfile());
    ASSERT_TRUE(file);
    // Three translations: text with markup characters and a newline, a language tag holding a
    // quote and angle brackets, and an unassigned language.
    Langstr langstr(Nodes{{"en", "a<b & \"c\"\n"}, {"x\"><y", "\xe9t\xe9"}, {"", "plain"}});
    // One tab, then escaped text with no newline after it. A null string writes nothing and still
    // succeeds.
    ASSERT_TRUE(kv_xml_write_tabs(file.get(), 1));
    ASSERT_TRUE(kv_xml_write_string(file.get(), "R&D\n"));
    ASSERT_TRUE(kv_xml_write_string(file.get(), nullptr));
    // Depth 2 puts two tabs before each element, and each element ends its line. A null langstr
    // writes nothing and still succeeds.
    ASSERT_TRUE(kv_xml_write_langstr(file.get(), langstr.get(), "description", 2));
    ASSERT_TRUE(kv_xml_write_langstr(file.get(), nullptr, "description", 2));
    EXPECT_EQ(read_stream(file.get()),
              "\tR&amp;D&#xA;"
              "\t\t<description lang=\"en\">a&lt;b &amp; &quot;c&quot;&#xA;</description>\n"
              "\t\t<description lang=\"x&quot;&gt;&lt;y\">\xe9t\xe9</description>\n"
              "\t\t<description lang=\"\">plain</description>\n");
}

TEST(XmlHandWritten, WriteFailureIsReported)
{
    kvtest::TempDir dir;
    std::string path = dir.file("read-only.xml");
    kvtest::write_file(path, "");
    // The stream is opened for reading, so writing to it fails with EBADF.
    kv::FilePtr file(fopen(path.c_str(), "rb"));
    ASSERT_TRUE(file);
    Langstr langstr(Nodes{{"en", "x"}});
    kv_error_clear();
    // stdio buffers: the failure shows on the first write that reaches the file.
    std::string long_text(65536, 'x');
    EXPECT_FALSE(kv_xml_write_string(file.get(), long_text.c_str()));
    EXPECT_EQ(kv_error_get(), kvtest::errno_message("File I/O error when writing to file.", EBADF));
    // Later writes to the same stream are expected to fail as well.
    EXPECT_FALSE(kv_xml_write_tabs(file.get(), 1));
}

class XmlHandWrittenRoundTrip : public kvtest::XmlFixture {};

TEST_F(XmlHandWrittenRoundTrip, ReadsBackWhatWasWritten)
{
    // The written text covers every escaped character, the Latin-1 bytes 0xE9 and 0xFF, a tab, a
    // newline, and a control byte in the unassigned translation.
    Langstr written(Nodes{{"en", "a<b&\"c\"'>\xe9 \xff"}, {"sv", "x\ty\nz"}, {"", "\x01mark"}});
    std::string path = dir_.file("hand.xml");
    {
        kv::FilePtr file(fopen(path.c_str(), "wb"));
        ASSERT_TRUE(file);
        // The declaration says iso-8859-1 because the write functions put Latin-1 bytes into the
        // file as they are.
        fputs("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<remark>\n\t<code>", file.get());
        ASSERT_TRUE(kv_xml_write_string(file.get(), "K&1"));
        fputs("</code>\n", file.get());
        ASSERT_TRUE(kv_xml_write_langstr(file.get(), written.get(), "description", 1));
        fputs("</remark>\n", file.get());
    }
    kv::XmlDocPtr document(kv_xml_parse_file(path.c_str()));
    ASSERT_TRUE(document) << kv_error_get();
    xmlNode* element = xmlDocGetRootElement(document.get());
    Langstr read;
    // With the last argument 0, the ends of each text are trimmed but inner whitespace is kept.
    // The control byte, written out as a space, is trimmed off the start.
    ASSERT_TRUE(kv_xml_parse_langstr(read.out(), document.get(), element, "description", 0)) << kv_error_get();
    // The tab survives as a character reference; detabifying makes it a space.
    EXPECT_EQ(read.nodes(), (Nodes{{"en", "a<b&\"c\"'>\xe9 \xff"}, {"sv", "x y\nz"}, {"", "mark"}}));
    // The same file also parses as a remark, and the code comes back with its escaped ampersand
    // restored.
    KvRemark* remark = kv_xml_parse_remark(document.get(), element);
    ASSERT_TRUE(remark) << kv_error_get();
    EXPECT_STREQ(remark->code, "K&1");
    kv_remark_destroy(remark);
}

// ---------------------------------------------------------------------------
// Parsing files

class XmlParse : public kvtest::XmlFixture {};

TEST_F(XmlParse, SyntaxErrorGivesSentenceThenParserText)
{
    std::string chain = parse_error("<a>\n<b></a>\n");
    EXPECT_EQ(chain.rfind("Could not parse XML data.\n\n", 0), 0u) << chain;
    // A closing tag that does not match its opening tag must show libxml2's own wording after the
    // fixed sentence.
    EXPECT_NE(chain.find("mismatch"), std::string::npos) << chain;
    // A short message has no truncation note and does not end in a newline.
    EXPECT_EQ(chain.find("(Error message truncated.)"), std::string::npos) << chain;
    EXPECT_NE(chain.back(), '\n');
}

TEST_F(XmlParse, LongDiagnosticsAreCutToFifteenLines)
{
    // Each undefined prefix adds a three-line warning; the missing end tag
    // then makes the parse fail.
    std::string text = "<a>\n";
    for (int i = 0; i < 10; ++i)
        text += "<p" + std::to_string(i) + ":x/>\n";
    std::string chain = parse_error(text);
    const std::string head = "Could not parse XML data.\n\n";
    ASSERT_EQ(chain.rfind(head, 0), 0u) << chain;
    const std::string tail = "\n\n(Error message truncated.)";
    ASSERT_GE(chain.size(), head.size() + tail.size());
    EXPECT_EQ(chain.substr(chain.size() - tail.size()), tail) << chain;
    // The body is what lies between the fixed head and the truncation note.
    std::string body = chain.substr(head.size(), chain.size() - head.size() - tail.size());
    // At most fifteen lines means at most fourteen newlines. p0 being present shows that the
    // earliest diagnostics are the ones kept.
    EXPECT_LE(std::count(body.begin(), body.end(), '\n'), 14) << body;
    EXPECT_NE(body.find("p0"), std::string::npos) << body;
}

TEST_F(XmlParse, EmptyAndMissingFilesFail)
{
    // An empty file fails with the parse sentence, while a missing file fails earlier with the
    // open message.
    std::string chain = parse_error("");
    EXPECT_EQ(chain.rfind("Could not parse XML data.\n\n", 0), 0u) << chain;

    kv_error_clear();
    EXPECT_EQ(kv_xml_parse_file(dir_.file("missing.xml").c_str()), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot open file.", 0), 0u) << kv_error_get();
}

TEST_F(XmlParse, FileIfExists)
{
    kv_error_set("untouched");
    // A non-null pointer, never dereferenced, so that the call setting it to null can be observed.
    xmlDoc* document = reinterpret_cast<xmlDoc*>(this);
    // A missing file counts as success: null document, and the error state untouched.
    EXPECT_TRUE(kv_xml_parse_file_if_exists(&document, dir_.file("missing.xml").c_str()));
    EXPECT_EQ(document, nullptr);
    EXPECT_STREQ(kv_error_get(), "untouched");

    kvtest::write_file(dir_.file("good.xml"), "<a/>");
    ASSERT_TRUE(kv_xml_parse_file_if_exists(&document, dir_.file("good.xml").c_str()));
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(kv_xml_get_node_name(xmlDocGetRootElement(document)), "a");
    kv_xml_free_doc(document);

    kvtest::write_file(dir_.file("broken.xml"), "<a>");
    // A file that exists but does not parse fails, and the document is still set to null.
    EXPECT_FALSE(kv_xml_parse_file_if_exists(&document, dir_.file("broken.xml").c_str()));
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not parse XML data.", 0), 0u);

    // A folder exists but cannot be read as a file.
    EXPECT_FALSE(kv_xml_parse_file_if_exists(&document, dir_.path().c_str()));
    EXPECT_EQ(document, nullptr);
    // Freeing null is accepted.
    kv_xml_free_doc(nullptr);
}

TEST_F(XmlParse, EncodingIsTakenFromTheDocument)
{
    xmlNode* element = root("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>caf\xe9</a>");
    ASSERT_TRUE(element);
    // The declared Latin-1 byte 0xE9 comes back as the UTF-8 pair C3 A9.
    EXPECT_EQ(take(kv_xml_get_text_content_as_utf8(element->doc, element)), "caf\xc3\xa9");
}

TEST_F(XmlParse, HandlersAreRestoredAfterwards)
{
    // Takes a snapshot of libxml2's global error handler, its context and the entity loader. After
    // both a failing and a succeeding parse they must be back as they were, so the parser's own
    // settings do not leak into other code.
    xmlGenericErrorFunc handler = xmlGenericError;
    void* context = xmlGenericErrorContext;
    xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
    parse_error("<a>");
    root("<a/>");
    EXPECT_EQ(xmlGenericError, handler);
    EXPECT_EQ(xmlGenericErrorContext, context);
    EXPECT_EQ(xmlGetExternalEntityLoader(), loader);
}

// ---------------------------------------------------------------------------
// Writing

class XmlWrite : public kvtest::XmlFixture {
protected:
    // <root a="1"><child>caf&#xE9; &lt;&amp;&gt;</child></root>
    kv::XmlDocPtr build()
    {
        // An int attribute and a child whose Latin-1 text holds é and all three markup characters,
        // so output escaping and encoding can both be checked.
        kv::XmlDocPtr document(kv_xml_new_doc());
        EXPECT_TRUE(document);
        xmlNode* element = kv_xml_add_root_element(document.get(), "root");
        EXPECT_TRUE(kv_xml_set_attribute_to_int(element, "a", 1));
        EXPECT_TRUE(kv_xml_add_child_element_with_latin1_text_content(element, "child", "caf\xe9 <&>"));
        return document;
    }
};

TEST_F(XmlWrite, ToFileIndentedInTheGivenEncoding)
{
    kv::XmlDocPtr document = build();
    std::string path = dir_.file("out.xml");
    // Children are indented by two spaces. In UTF-8 é takes two bytes, in ISO-8859-1 it takes one,
    // and either file reads back to the same Latin-1 text.
    ASSERT_TRUE(kv_xml_write_to_file(document.get(), path.c_str(), "UTF-8")) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<root a=\"1\">\n  <child>caf\xc3\xa9 &lt;&amp;&gt;</child>\n</root>\n");

    ASSERT_TRUE(kv_xml_write_to_file(document.get(), path.c_str(), "ISO-8859-1")) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<root a=\"1\">\n  <child>caf\xe9 &lt;&amp;&gt;</child>\n</root>\n");
    kv::XmlDocPtr back(kv_xml_parse_file(path.c_str()));
    ASSERT_TRUE(back);
    xmlNode* child = kv_xml_get_required_distinct_child_node(xmlDocGetRootElement(back.get()), "child");
    ASSERT_TRUE(child);
    EXPECT_EQ(take(kv_xml_get_text_content_as_latin1(back.get(), child)), "caf\xe9 <&>");
}

TEST_F(XmlWrite, FailedWriteLeavesTheOldFile)
{
    kv::XmlDocPtr document = build();
    std::string path = dir_.file("out.xml");
    kvtest::write_file(path, "old");
    // An unknown encoding fails before the target file is replaced.
    EXPECT_FALSE(kv_xml_write_to_file(document.get(), path.c_str(), "no-such-encoding"));
    EXPECT_STREQ(kv_error_get(), "Could not create XML saving context for file.");
    EXPECT_EQ(kvtest::read_file(path), "old");
    // Counts the entries in the folder to show that no other file was left next to out.xml.
    int entries = 0;
    KvFolder* listing = kv_fs_utils_open_folder(dir_.path().c_str());
    ASSERT_TRUE(listing);
    // The end of the listing is success with a null name. Each name is freed by the loop's
    // increment step, after the count.
    for (char* name = nullptr; kv_fs_utils_next_folder_entry(listing, &name) && name; g_free(name))
        ++entries;
    kv_fs_utils_close_folder(listing);
    EXPECT_EQ(entries, 3);  // ".", ".." and out.xml: no temporary file left behind

    // A path inside a folder that does not exist fails with the open message.
    EXPECT_FALSE(kv_xml_write_to_file(document.get(), dir_.file("no/such/folder.xml").c_str(), "UTF-8"));
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot open file.", 0), 0u) << kv_error_get();
}

TEST_F(XmlWrite, ToStream)
{
    kv::XmlDocPtr document = build();
    kv::FilePtr file(tmpfile());
    // Without an encoding the declaration names none.
    ASSERT_TRUE(kv_xml_write_to_stream(document.get(), file.get(), nullptr)) << kv_error_get();
    // Without an encoding, characters beyond ASCII go out as references.
    EXPECT_EQ(read_stream(file.get()),
              "<?xml version=\"1.0\"?>\n<root a=\"1\">\n  <child>caf&#xE9; &lt;&amp;&gt;</child>\n</root>\n");

    std::string path = dir_.file("read-only.xml");
    kvtest::write_file(path, "");
    kv::FilePtr read_only(fopen(path.c_str(), "rb"));
    kv_error_clear();
    // Writing to a stream opened for reading fails, with the chain starting at the write sentence.
    EXPECT_FALSE(kv_xml_write_to_stream(document.get(), read_only.get(), "UTF-8"));
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not write XML data.\n\nError ", 0), 0u) << kv_error_get();
}

TEST_F(XmlWrite, ToString)
{
    kv::XmlDocPtr document = build();
    int length = -1;
    // length receives the byte count of the text, and a null length pointer is also accepted.
    std::string text = take(kv_xml_write_to_string(document.get(), &length));
    EXPECT_EQ(text, "<?xml version=\"1.0\"?>\n<root a=\"1\">\n  <child>caf&#xE9; &lt;&amp;&gt;</child>\n</root>\n");
    EXPECT_EQ(length, static_cast<int>(text.size()));
    EXPECT_EQ(take(kv_xml_write_to_string(document.get(), nullptr)), text);
}

// ---------------------------------------------------------------------------
// Building

TEST(XmlBuild, AttributesOfEveryType)
{
    kv::XmlDocPtr document(kv_xml_new_doc());
    xmlNode* element = kv_xml_add_root_element(document.get(), "e");
    ASSERT_TRUE(element);
    // Each setter takes its value in a different encoding. Because no encoding is named on output,
    // the euro sign and é leave as references.
    EXPECT_TRUE(kv_xml_set_attribute(element, "utf8", "\xe2\x82\xac"));
    EXPECT_TRUE(kv_xml_set_attribute_with_ascii_content(element, "ascii", "a\"b"));
    EXPECT_TRUE(kv_xml_set_attribute_with_latin1_content(element, "latin1", "\xe9<"));
    // Any nonzero value is written as "true".
    EXPECT_TRUE(kv_xml_set_attribute_to_boolean(element, "yes", 7));
    EXPECT_TRUE(kv_xml_set_attribute_to_boolean(element, "no", 0));
    EXPECT_TRUE(kv_xml_set_attribute_to_int(element, "int", G_MININT));
    // Doubles are written with 17 significant digits: 0.1 becomes 0.10000000000000001 and −1.5e300
    // becomes −1.5000000000000001e+300. Both still read back to the same double.
    EXPECT_TRUE(kv_xml_set_attribute_to_double(element, "double", 0.1));
    EXPECT_TRUE(kv_xml_set_attribute_to_double(element, "big", -1.5e300));
    // Setting an attribute that already exists replaces its value and keeps its place in the
    // output order.
    EXPECT_TRUE(kv_xml_set_attribute_to_int(element, "int", 5));  // replaces
    EXPECT_EQ(take(kv_xml_write_to_string(document.get(), nullptr)),
              "<?xml version=\"1.0\"?>\n<e utf8=\"&#x20AC;\" ascii=\"a&quot;b\" latin1=\"&#xE9;&lt;\" "
              "yes=\"true\" no=\"false\" int=\"5\" double=\"0.10000000000000001\" "
              "big=\"-1.5000000000000001e+300\"/>\n");
    double value = 0;
    ASSERT_TRUE(kv_xml_get_required_attribute_value_as_double_in_range(&value, element, "double", 0, 1));
    EXPECT_EQ(value, 0.1);

    kv_error_clear();
    // A null value fails and adds no attribute.
    EXPECT_FALSE(kv_xml_set_attribute(element, "x", nullptr));
    EXPECT_STREQ(kv_error_get(), "Missing value for XML attribute.");
    kv_error_clear();
    EXPECT_FALSE(kv_xml_set_attribute_with_latin1_content(element, "x", nullptr));
    EXPECT_STREQ(kv_error_get(), "Missing value for XML attribute.");
    EXPECT_FALSE(kv_xml_node_has_attribute(element, "x"));
}

TEST(XmlBuild, ChildrenAndTextContent)
{
    kv::XmlDocPtr document(kv_xml_new_doc());
    xmlNode* element = kv_xml_add_root_element(document.get(), "r");
    // These children are built and then dropped with the whole first tree when the root is
    // replaced.
    xmlNode* empty = kv_xml_add_child_element(element, "empty");
    ASSERT_TRUE(empty);
    // Text that looks like markup or an entity stays text.
    ASSERT_TRUE(kv_xml_add_child_element_with_utf8_text_content(element, "u", "&amp; <b/>"));
    ASSERT_TRUE(kv_xml_add_child_element_with_ascii_text_content(element, "a", "x"));
    ASSERT_TRUE(kv_xml_add_child_element_with_latin1_text_content(element, "l", nullptr));
    // A second root replaces the first.
    ASSERT_TRUE(kv_xml_add_root_element(document.get(), "other"));
    EXPECT_EQ(take(kv_xml_write_to_string(document.get(), nullptr)), "<?xml version=\"1.0\"?>\n<other/>\n");
}

// ---------------------------------------------------------------------------
// Reading attributes

class XmlAttributes : public kvtest::XmlFixture {
protected:
    void SetUp() override
    {
        // One attribute per reading case: booleans and their wrong capitalisation, empty text,
        // integers in and out of int range, a double with a comma, a word, an é and a euro given
        // as references, and ASCII text padded with spaces.
        element_ = root("<e t=\"true\" f=\"false\" T=\"True\" empty=\"\" n=\"42\" neg=\"-7\" "
                        "big=\"99999999999\" d=\"2.5\" comma=\"2,5\" word=\"abc\" "
                        "lat=\"caf&#xE9;\" euro=\"&#x20AC;\" ascii=\" x \"/>");
        ASSERT_TRUE(element_);
    }
    xmlNode* element_ = nullptr;
};

TEST_F(XmlAttributes, TextReaders)
{
    // A non-null sentinel, so that an absent attribute must actively set the result to null.
    char* text = reinterpret_cast<char*>(this);
    EXPECT_TRUE(kv_xml_get_attribute_value_as_utf8(&text, element_, "absent"));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(kv_xml_get_attribute_value_as_utf8(&text, element_, "lat"));
    // The é from the reference comes back as UTF-8 here and as one Latin-1 byte from the Latin-1
    // reader.
    EXPECT_EQ(take(text), "caf\xc3\xa9");
    EXPECT_TRUE(kv_xml_get_attribute_value_as_latin1(&text, element_, "lat"));
    EXPECT_EQ(take(text), "caf\xe9");
    EXPECT_TRUE(kv_xml_get_attribute_value_as_ascii(&text, element_, "ascii"));
    EXPECT_EQ(take(text), " x ");
    EXPECT_TRUE(kv_xml_get_attribute_value_as_latin1(&text, element_, "absent"));
    EXPECT_EQ(text, nullptr);
    // An absent attribute is not an error for the non-empty reader; only a present empty one is.
    EXPECT_TRUE(kv_xml_get_nonempty_attribute_value_as_utf8(&text, element_, "absent"));
    EXPECT_EQ(text, nullptr);

    EXPECT_EQ(take(kv_xml_get_required_attribute_value_as_utf8(element_, "empty")), "");
    EXPECT_EQ(take(kv_xml_get_required_attribute_value_as_ascii(element_, "word")), "abc");
    EXPECT_EQ(take(kv_xml_get_required_attribute_value_as_latin1(element_, "lat")), "caf\xe9");
    EXPECT_EQ(take(kv_xml_get_nonempty_required_attribute_value_as_utf8(element_, "word")), "abc");
    EXPECT_EQ(take(kv_xml_get_nonempty_required_attribute_value_as_latin1(element_, "lat")), "caf\xe9");
}

TEST_F(XmlAttributes, TextReaderMessages)
{
    const std::string not_latin1 = "Character incompatible with ISO-8859-1 found where not allowed.";
    struct Case {
        const char* what;
        std::function<int()> read;
        std::string message;
    };
    char* text = nullptr;
    // Adapts the pointer-returning required readers to the int-returning shape of Case. The result
    // is stored in text, and the call succeeds when it is non-null.
    auto required = [&](auto reader, const char* name) {
        return [=, this, &text] { return (text = reader(element_, name)) != nullptr; };
    };
    const Case cases[] = {
        {"ascii", [&] { return kv_xml_get_attribute_value_as_ascii(&text, element_, "lat"); },
         "Invalid XML attribute content.\n\nNon-ascii byte found where not allowed."},
        {"latin1", [&] { return kv_xml_get_attribute_value_as_latin1(&text, element_, "euro"); },
         "Invalid XML attribute content.\n\n" + not_latin1},
        {"nonempty", [&] { return kv_xml_get_nonempty_attribute_value_as_utf8(&text, element_, "empty"); },
         "Empty XML attribute: empty"},
        {"required utf8", required(kv_xml_get_required_attribute_value_as_utf8, "absent"),
         "Missing XML attribute: absent"},
        {"required ascii", required(kv_xml_get_required_attribute_value_as_ascii, "absent"),
         "Missing XML attribute: absent"},
        {"required ascii content", required(kv_xml_get_required_attribute_value_as_ascii, "lat"),
         "Invalid XML attribute content.\n\nNon-ascii byte found where not allowed."},
        {"required latin1", required(kv_xml_get_required_attribute_value_as_latin1, "euro"),
         "Invalid XML attribute content.\n\n" + not_latin1},
        {"nonempty required utf8", required(kv_xml_get_nonempty_required_attribute_value_as_utf8, "empty"),
         "Empty XML attribute: empty"},
        {"nonempty required latin1 absent",
         required(kv_xml_get_nonempty_required_attribute_value_as_latin1, "absent"),
         "Missing XML attribute: absent"},
        {"nonempty required latin1", required(kv_xml_get_nonempty_required_attribute_value_as_latin1, "empty"),
         "Empty XML attribute: empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv_error_clear();
        // Reset every time, so every failing reader must be seen to set text to null.
        text = reinterpret_cast<char*>(this);
        EXPECT_FALSE(c.read());
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(kv_error_get(), c.message);
    }
}

TEST_F(XmlAttributes, Booleans)
{
    int value = -1;
    EXPECT_TRUE(kv_xml_get_required_attribute_value_as_boolean(&value, element_, "t"));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(kv_xml_get_required_attribute_value_as_boolean(&value, element_, "f"));
    EXPECT_EQ(value, 0);
    // The fallback applies only when the attribute is absent; a present "false" still wins over
    // fallback 1.
    EXPECT_TRUE(kv_xml_get_attribute_value_as_boolean_with_fallback(&value, element_, "absent", 1));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(kv_xml_get_attribute_value_as_boolean_with_fallback(&value, element_, "f", 1));
    EXPECT_EQ(value, 0);

    struct Case {
        const char* name;
        bool fallback;
        const char* message;
    };
    // Only lower-case true and false are accepted. Invalid text fails even when a fallback is
    // given. An empty value fails differently: the fallback reader reports it as empty, while the
    // required reader reports an invalid boolean.
    const Case cases[] = {
        {"T", false, "Invalid boolean value in XML attribute: T"},
        {"T", true, "Invalid boolean value in XML attribute: T"},
        {"n", true, "Invalid boolean value in XML attribute: n"},
        {"empty", false, "Invalid boolean value in XML attribute: empty"},
        {"empty", true, "Empty XML attribute: empty"},
        {"absent", false, "Missing XML attribute: absent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fallback ? " with fallback" : ""));
        kv_error_clear();
        value = 5;
        EXPECT_FALSE(c.fallback ? kv_xml_get_attribute_value_as_boolean_with_fallback(&value, element_, c.name, 1)
                                : kv_xml_get_required_attribute_value_as_boolean(&value, element_, c.name));
        EXPECT_STREQ(kv_error_get(), c.message);
        EXPECT_EQ(value, 5);
    }
}

TEST_F(XmlAttributes, IntegersCarryTheParserMessage)
{
    int value = 0;
    EXPECT_TRUE(kv_xml_get_required_attribute_value_as_int(&value, element_, "neg"));
    EXPECT_EQ(value, -7);
    // The range is inclusive, so 42..42 accepts 42.
    EXPECT_TRUE(kv_xml_get_required_attribute_value_as_int_in_range(&value, element_, "n", 42, 42));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(kv_xml_get_attribute_value_as_int_in_range_with_fallback(&value, element_, "absent", 0, 10, 3));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(kv_xml_get_attribute_value_as_int_in_range_with_fallback(&value, element_, "n", 0, 100, 3));
    EXPECT_EQ(value, 42);

    int parsed = 0;
    // Each case names the util.h call that fails on the same text, whose message must appear as
    // the cause: int overflow, a word, empty text, and values above and below a range.
    const std::vector<NumberCase> cases = {
        {"too big", [&] { return kv_xml_get_required_attribute_value_as_int(&value, element_, "big"); },
         [&] { return kv_util_parse_int(&parsed, "99999999999"); }, "big"},
        {"word", [&] { return kv_xml_get_required_attribute_value_as_int(&value, element_, "word"); },
         [&] { return kv_util_parse_int(&parsed, "abc"); }, "word"},
        {"empty", [&] { return kv_xml_get_required_attribute_value_as_int(&value, element_, "empty"); },
         [&] { return kv_util_parse_int(&parsed, ""); }, "empty"},
        {"above range",
         [&] { return kv_xml_get_required_attribute_value_as_int_in_range(&value, element_, "n", 0, 41); },
         [&] { return kv_util_parse_int_in_range(&parsed, "42", 0, 41); }, "n"},
        {"below range",
         [&] { return kv_xml_get_attribute_value_as_int_in_range_with_fallback(&value, element_, "neg", 0, 9, 1); },
         [&] { return kv_util_parse_int_in_range(&parsed, "-7", 0, 9); }, "neg"},
    };
    expect_parser_messages(value, cases, "Invalid integer value in XML attribute: ");

    kv_error_clear();
    // An empty value given to the fallback reader gets the empty message, not a parser cause.
    EXPECT_FALSE(kv_xml_get_attribute_value_as_int_in_range_with_fallback(&value, element_, "empty", 0, 9, 1));
    EXPECT_STREQ(kv_error_get(), "Empty XML attribute: empty");
    kv_error_clear();
    EXPECT_FALSE(kv_xml_get_required_attribute_value_as_int(&value, element_, "absent"));
    EXPECT_STREQ(kv_error_get(), "Missing XML attribute: absent");
}

TEST_F(XmlAttributes, DoublesCarryTheParserMessage)
{
    double value = 0;
    EXPECT_TRUE(kv_xml_get_required_attribute_value_as_double_in_range(&value, element_, "d", 0, 10));
    EXPECT_EQ(value, 2.5);
    EXPECT_TRUE(kv_xml_get_attribute_value_as_double_in_range_with_fallback(&value, element_, "absent", 0, 1, 0.25));
    EXPECT_EQ(value, 0.25);
    // The text "-7" is read as the double −7.
    EXPECT_TRUE(kv_xml_get_attribute_value_as_double_in_range_with_fallback(&value, element_, "neg", -10, 0, 1));
    EXPECT_EQ(value, -7.0);

    double parsed = 0;
    // The comma case shows that parsing does not follow the locale. The fallback reader also wraps
    // the parser's cause when the text is present but invalid.
    const std::vector<NumberCase> cases = {
        {"comma", [&] { return kv_xml_get_required_attribute_value_as_double_in_range(&value, element_, "comma", 0, 10); },
         [&] { return kv_util_parse_double_in_range(&parsed, "2,5", 0, 10); }, "comma"},
        {"out of range",
         [&] { return kv_xml_get_required_attribute_value_as_double_in_range(&value, element_, "d", 0, 2); },
         [&] { return kv_util_parse_double_in_range(&parsed, "2.5", 0, 2); }, "d"},
        {"fallback reader",
         [&] { return kv_xml_get_attribute_value_as_double_in_range_with_fallback(&value, element_, "word", 0, 2, 1); },
         [&] { return kv_util_parse_double_in_range(&parsed, "abc", 0, 2); }, "word"},
    };
    expect_parser_messages(value, cases, "Invalid floating point number in XML attribute: ");
    kv_error_clear();
    EXPECT_FALSE(kv_xml_get_attribute_value_as_double_in_range_with_fallback(&value, element_, "empty", 0, 2, 1));
    EXPECT_STREQ(kv_error_get(), "Empty XML attribute: empty");
}

// ---------------------------------------------------------------------------
// Children and names

class XmlChildren : public kvtest::XmlFixture {};

TEST_F(XmlChildren, DistinctChildren)
{
    // Text and comment nodes never count, even where libxml2 names them "text".
    xmlNode* element = root("<a>text<!--c--><version>1</version><version>2</version><one/>"
                            "<text>t</text>more</a>");
    ASSERT_TRUE(element);
    // Preset to non-null so that an absent child must be seen to set it to null.
    xmlNode* child = element;
    EXPECT_TRUE(kv_xml_get_distinct_child_node(&child, element, "none"));
    EXPECT_EQ(child, nullptr);
    EXPECT_TRUE(kv_xml_get_distinct_child_node(&child, element, "one"));
    EXPECT_TRUE(kv_xml_node_has_name(child, "one"));
    // The element named "text" is found, not one of the text nodes around it, and its type
    // confirms it.
    EXPECT_TRUE(kv_xml_get_distinct_child_node(&child, element, "text"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->type, XML_ELEMENT_NODE);

    kv_error_clear();
    // Two version children make the reader fail and set the result to null.
    EXPECT_FALSE(kv_xml_get_distinct_child_node(&child, element, "version"));
    EXPECT_EQ(child, nullptr);
    EXPECT_STREQ(kv_error_get(), "Duplicate XML nodes found where not allowed.");
    kv_error_clear();
    EXPECT_EQ(kv_xml_get_required_distinct_child_node(element, "version"), nullptr);
    EXPECT_STREQ(kv_error_get(), "Duplicate XML nodes found where not allowed.");
    kv_error_clear();
    EXPECT_EQ(kv_xml_get_required_distinct_child_node(element, "none"), nullptr);
    EXPECT_STREQ(kv_error_get(), "Missing XML node: none");
    EXPECT_TRUE(kv_xml_get_required_distinct_child_node(element, "one"));

    EXPECT_TRUE(kv_xml_node_has_child_node_with_name(element, "version"));
    // "c" is the content of a comment, not the name of a child.
    EXPECT_FALSE(kv_xml_node_has_child_node_with_name(element, "c"));
    EXPECT_FALSE(kv_xml_node_has_name(element, "version"));
    EXPECT_STREQ(kv_xml_get_node_name(element), "a");
}

TEST_F(XmlChildren, RootElement)
{
    kv::XmlDocPtr document(kv_xml_new_doc());
    kv_error_clear();
    // A new document has no root and reports that as an error.
    EXPECT_EQ(kv_xml_get_root_element(document.get()), nullptr);
    EXPECT_STREQ(kv_error_get(), "Missing root element in XML tree.");
    xmlNode* element = kv_xml_add_root_element(document.get(), "r");
    EXPECT_EQ(kv_xml_get_root_element(document.get()), element);
}

// ---------------------------------------------------------------------------
// Text content

class XmlText : public kvtest::XmlFixture {};

TEST_F(XmlText, ContentOfTheChildren)
{
    xmlNode* element = root("<!DOCTYPE a [<!ENTITY e \"ent\">]>"
                            "<a> x &amp; &e;<b>not mine</b> <![CDATA[<c>]]>\n\t y </a>");
    ASSERT_TRUE(element);
    xmlDoc* document = element->doc;
    // Only direct text of the element counts: entities are expanded, CDATA is kept as text, and
    // b's text is left out. The compact form trims both ends and turns each run of whitespace into
    // one space, so the result ends in "<c> y".
    EXPECT_EQ(take(kv_xml_get_text_content_as_utf8(document, element)), " x & ent <c>\n\t y ");
    EXPECT_EQ(take(kv_xml_get_text_content_as_latin1(document, element)), " x & ent <c>\n\t y ");
    EXPECT_EQ(take(kv_xml_get_text_content_as_compact_latin1(document, element)), "x & ent <c> y");

    xmlNode* empty = root("<a/>");
    EXPECT_EQ(take(kv_xml_get_text_content_as_utf8(empty->doc, empty)), "");
    xmlNode* elements_only = root("<a><b>x</b></a>");
    // An element with only element children has empty content, returned as "" rather than null.
    EXPECT_EQ(take(kv_xml_get_text_content_as_utf8(elements_only->doc, elements_only)), "");
}

TEST_F(XmlText, Messages)
{
    xmlNode* euro = root("<a>caf\xc3\xa9 \xe2\x82\xac</a>");
    ASSERT_TRUE(euro);
    kv_error_clear();
    // The euro sign has no Latin-1 form, so the Latin-1 readers fail with a nested content
    // message.
    EXPECT_EQ(kv_xml_get_text_content_as_latin1(euro->doc, euro), nullptr);
    EXPECT_STREQ(kv_error_get(),
                 "Invalid XML node content.\n\nCharacter incompatible with ISO-8859-1 found where not allowed.");
    kv_error_clear();
    EXPECT_EQ(kv_xml_get_text_content_as_compact_latin1(euro->doc, euro), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Invalid XML node content.", 0), 0u);

    xmlNode* blank = root("<a> \n\t </a>");
    kv_error_clear();
    // Whitespace only becomes empty after compacting, so the non-empty reader fails.
    EXPECT_EQ(kv_xml_get_nonempty_text_content_as_compact_latin1(blank->doc, blank), nullptr);
    EXPECT_STREQ(kv_error_get(), "Missing text content in XML.\n\nText content is empty.");
    xmlNode* word = root("<a>  two   words </a>");
    EXPECT_EQ(take(kv_xml_get_nonempty_text_content_as_compact_latin1(word->doc, word)), "two words");
}

TEST_F(XmlText, FromDistinctChild)
{
    // t holds UTF-8 é between whitespace. blank holds a single space. d appears twice, and euro
    // cannot be written in Latin-1.
    xmlNode* element = root("<a><t>  caf\xc3\xa9\n x </t><blank> </blank><d/><d/><euro>\xe2\x82\xac</euro></a>");
    ASSERT_TRUE(element);
    xmlDoc* document = element->doc;
    using Reader = int (*)(char**, xmlDoc*, xmlNode*, const char*);
    struct Case {
        const char* what;
        Reader read;
        std::string expected;
    };
    // Each reader is tried on t, on an absent child and on the duplicate d. The compact forms trim
    // and join whitespace, and the Latin-1 forms turn é into 0xE9.
    const Case cases[] = {
        {"latin1", kv_xml_get_text_content_from_distinct_child_node_as_latin1, "  caf\xe9\n x "},
        {"compact latin1", kv_xml_get_text_content_from_distinct_child_node_as_compact_latin1, "caf\xe9 x"},
        {"utf8", kv_xml_get_text_content_from_distinct_child_node_as_utf8, "  caf\xc3\xa9\n x "},
        {"compact utf8", kv_xml_get_text_content_from_distinct_child_node_as_compact_utf8, "caf\xc3\xa9 x"},
        {"nonempty latin1", kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_latin1,
         "caf\xe9 x"},
        {"nonempty utf8", kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_utf8,
         "caf\xc3\xa9 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char* text = nullptr;
        ASSERT_TRUE(c.read(&text, document, element, "t")) << kv_error_get();
        EXPECT_EQ(take(text), c.expected);
        text = reinterpret_cast<char*>(this);
        // An absent child counts as success and gives a null text.
        EXPECT_TRUE(c.read(&text, document, element, "absent"));
        EXPECT_EQ(text, nullptr);
        kv_error_clear();
        EXPECT_FALSE(c.read(&text, document, element, "d"));
        EXPECT_EQ(text, nullptr);
        EXPECT_STREQ(kv_error_get(), "Duplicate XML nodes found where not allowed.");
    }

    char* text = nullptr;
    // The plain compact reader turns blank into an empty string; only the non-empty forms fail on
    // it.
    EXPECT_TRUE(kv_xml_get_text_content_from_distinct_child_node_as_compact_utf8(&text, document, element, "blank"));
    EXPECT_EQ(take(text), "");
    for (Reader read : {kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_latin1,
                        kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_utf8}) {
        kv_error_clear();
        EXPECT_FALSE(read(&text, document, element, "blank"));
        EXPECT_STREQ(kv_error_get(), "Missing text content in XML.\n\nText content is empty.");
    }
    kv_error_clear();
    EXPECT_FALSE(kv_xml_get_text_content_from_distinct_child_node_as_latin1(&text, document, element, "euro"));
    EXPECT_EQ(std::string(kv_error_get()).rfind("Invalid XML node content.\n\n", 0), 0u);

    // The required form returns the text directly and reports an absent child as missing.
    auto required = kv_xml_get_nonempty_text_content_from_required_distinct_child_node_as_compact_utf8;
    EXPECT_EQ(take(required(document, element, "t")), "caf\xc3\xa9 x");
    kv_error_clear();
    EXPECT_EQ(required(document, element, "absent"), nullptr);
    EXPECT_STREQ(kv_error_get(), "Missing XML node: absent");
    kv_error_clear();
    EXPECT_EQ(required(document, element, "blank"), nullptr);
    EXPECT_STREQ(kv_error_get(), "Missing text content in XML.\n\nText content is empty.");
}

// ---------------------------------------------------------------------------
// Multi-language strings and remarks

class XmlLangstr : public kvtest::XmlFixture {};

TEST_F(XmlLangstr, ReadsTranslationsInOrder)
{
    // other is skipped because of its name. The lang " sv " is trimmed, an empty lang is kept as
    // unassigned, and UTF-8 é is stored as Latin-1 0xE9.
    xmlNode* element = root("<c><name lang=\"en\">Crack</name><other lang=\"de\">Riss</other>"
                            "<name lang=\" sv \">  Spricka\n  i  glasyr </name><name lang=\"\">Fissure</name>"
                            "<name lang=\"en-uk\">caf\xc3\xa9</name></c>");
    ASSERT_TRUE(element);
    Langstr compact;
    ASSERT_TRUE(kv_xml_parse_langstr(compact.out(), element->doc, element, "name", 1)) << kv_error_get();
    EXPECT_EQ(compact.nodes(),
              (Nodes{{"en", "Crack"}, {"sv", "Spricka i glasyr"}, {"", "Fissure"}, {"en-uk", "caf\xe9"}}));
    Langstr kept;
    ASSERT_TRUE(kv_xml_parse_langstr(kept.out(), element->doc, element, "name", 0));
    // Without compacting, the ends are still trimmed but the inner newline and double spaces stay.
    EXPECT_EQ(kept.nodes()[1], (std::pair<std::string, std::string>{"sv", "Spricka\n  i  glasyr"}));

    Langstr none;
    // No matching children is success with a null langstr, not an empty one.
    EXPECT_TRUE(kv_xml_parse_langstr(none.out(), element->doc, element, "absent", 1));
    EXPECT_EQ(none.get(), nullptr);
    kv_error_clear();
    EXPECT_EQ(kv_xml_parse_required_langstr(element->doc, element, "absent", 1), nullptr);
    EXPECT_STREQ(kv_error_get(), "Missing XML node: absent");
    KvLangstr* other = kv_xml_parse_required_langstr(element->doc, element, "other", 1);
    EXPECT_EQ(kvtest::nodes_of(other), (Nodes{{"de", "Riss"}}));
    kv_langstr_free(other);
}

TEST_F(XmlLangstr, TranslationsFollowTheSetterRules)
{
    // The same unassigned text given a language, then repeated: one node.
    xmlNode* element = root("<c><name lang=\"\">Crack</name><name lang=\"en\">Crack</name>"
                            "<name lang=\"\">Crack</name></c>");
    ASSERT_TRUE(element);
    Langstr langstr;
    ASSERT_TRUE(kv_xml_parse_langstr(langstr.out(), element->doc, element, "name", 1));
    EXPECT_EQ(langstr.nodes(), (Nodes{{"en", "Crack"}}));
}

// Many translations read in time linear in their number: 20000 names in
// distinct languages (550 KB) once took many seconds.
TEST_F(XmlLangstr, ManyTranslationsReadInOrder)
{
    // The texts t0..t6 repeat across languages, so equal texts in different languages must stay
    // separate. The final l5 replaces the earlier l5 in its place, which is why the count stays at
    // 20000 and index 5 holds "last".
    constexpr int count = 20000;
    std::string xml = "<c>";
    for (int i = 0; i < count; ++i)
        xml += "<name lang=\"l" + std::to_string(i) + "\">t" + std::to_string(i % 7) + "</name>";
    xml += "<name lang=\"l5\">last</name></c>";
    xmlNode* element = root(xml);
    ASSERT_TRUE(element);
    Langstr langstr;
    ASSERT_TRUE(kv_xml_parse_langstr(langstr.out(), element->doc, element, "name", 1));
    const Nodes nodes = langstr.nodes();
    ASSERT_EQ(nodes.size(), size_t(count));
    EXPECT_EQ(nodes[4], (std::pair<std::string, std::string>{"l4", "t4"}));
    EXPECT_EQ(nodes[5], (std::pair<std::string, std::string>{"l5", "last"}));
    // 19999 = 7 × 2857, so the last name's text is t0.
    EXPECT_EQ(nodes[count - 1], (std::pair<std::string, std::string>{"l19999", "t0"}));
}

TEST_F(XmlLangstr, Failures)
{
    struct Case {
        const char* xml;
        int language_required;
        std::string message;
    };
    // Each case reads one translation with compacting on. An all-space lang fails only when a
    // language is required, while a missing lang attribute fails either way. A non-ASCII lang and
    // non-Latin-1 text fail with nested messages.
    const Case cases[] = {
        {"<name lang=\"en\"> \n </name>", 0, "Empty text content in XML where not allowed."},
        {"<name lang=\"  \">x</name>", 1, "Empty XML lang attribute where not allowed."},
        {"<name>x</name>", 0, "Missing XML attribute: lang"},
        {"<name lang=\"\xc3\xa9n\">x</name>", 0,
         "Invalid XML attribute content.\n\nNon-ascii byte found where not allowed."},
        {"<name lang=\"en\">\xe2\x82\xac</name>", 0,
         "Invalid XML node content.\n\nCharacter incompatible with ISO-8859-1 found where not allowed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        xmlNode* element = root(c.xml);
        ASSERT_TRUE(element);
        // The target already holds one translation, which every failure must leave unchanged.
        Langstr langstr(Nodes{{"sv", "kept"}});
        kv_error_clear();
        EXPECT_FALSE(kv_xml_parse_langstr_translation(langstr.out(), element->doc, element, c.language_required, 1));
        EXPECT_EQ(kv_error_get(), c.message);
        EXPECT_EQ(langstr.nodes(), (Nodes{{"sv", "kept"}}));
    }
    xmlNode* unassigned = root("<name lang=\"\">x</name>");
    Langstr langstr;
    // An empty lang is accepted when no language is required, and it is stored as unassigned.
    EXPECT_TRUE(kv_xml_parse_langstr_translation(langstr.out(), unassigned->doc, unassigned, 0, 1));
    EXPECT_EQ(langstr.nodes(), (Nodes{{"", "x"}}));

    // The first failing child fails the whole string.
    xmlNode* element = root("<c><name lang=\"en\">ok</name><name lang=\"sv\"/></c>");
    // A non-null sentinel. The first child is fine but the second is empty, so the whole parse
    // fails and the result is set to null.
    KvLangstr* result = reinterpret_cast<KvLangstr*>(this);
    kv_error_clear();
    EXPECT_FALSE(kv_xml_parse_langstr(&result, element->doc, element, "name", 1));
    EXPECT_EQ(result, nullptr);
    EXPECT_STREQ(kv_error_get(), "Empty text content in XML where not allowed.");
}

TEST_F(XmlLangstr, BuiltElementsReadBack)
{
    Langstr written(Nodes{{"en", "a<b & \"c\""}, {"", "caf\xe9"}, {"sv", "x\ny"}});
    kv::XmlDocPtr document(kv_xml_new_doc());
    xmlNode* element = kv_xml_add_root_element(document.get(), "codeset");
    ASSERT_TRUE(kv_xml_add_langstr(element, "name", written.get()));
    // A null langstr adds no element at all.
    ASSERT_TRUE(kv_xml_add_langstr(element, "author", nullptr));
    EXPECT_FALSE(kv_xml_node_has_child_node_with_name(element, "author"));
    std::string text = take(kv_xml_write_to_string(document.get(), nullptr));
    // Element text escapes only < and &. Quotes stay as they are, the newline stays literal, and é
    // leaves as a reference.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\"?>\n<codeset>\n"
              "  <name lang=\"en\">a&lt;b &amp; \"c\"</name>\n"
              "  <name lang=\"\">caf&#xE9;</name>\n"
              "  <name lang=\"sv\">x\ny</name>\n</codeset>\n");
    xmlNode* back = root(text);
    ASSERT_TRUE(back);
    Langstr read;
    ASSERT_TRUE(kv_xml_parse_langstr(read.out(), back->doc, back, "name", 0));
    // Reading without compacting gives back exactly the nodes that were written.
    EXPECT_EQ(read.nodes(), written.nodes());
}

class XmlRemark : public kvtest::XmlFixture {};

TEST_F(XmlRemark, ReadsCodeAndDescriptions)
{
    // note is ignored. Descriptions before and after the code are collected in order and trimmed.
    // The code is compacted from "  A\n 1 " to "A 1".
    xmlNode* element = root("<remark><note>ignored</note><description lang=\"en\"> Crack </description>"
                            "<code>  A\n 1 </code><description lang=\"sv\">Spricka</description></remark>");
    ASSERT_TRUE(element);
    KvRemark* remark = kv_xml_parse_remark(element->doc, element);
    ASSERT_TRUE(remark) << kv_error_get();
    EXPECT_STREQ(remark->code, "A 1");
    EXPECT_EQ(kvtest::nodes_of(remark->description), (Nodes{{"en", "Crack"}, {"sv", "Spricka"}}));
    // A single parsed remark is not linked to any other.
    EXPECT_EQ(remark->prev, nullptr);
    kv_remark_destroy(remark);
}

TEST_F(XmlRemark, Failures)
{
    struct Case {
        const char* xml;
        const char* message;
    };
    // Two codes get their own message. A blank or non-Latin-1 code is wrapped in the remark-code
    // sentence. A code without a description, or a description without a code, is missing content.
    // A faulty description passes its own message through unwrapped.
    const Case cases[] = {
        {"<remark><code>A</code><code>B</code><description lang=\"en\">x</description></remark>",
         "Remark in XML has multiple codes."},
        {"<remark><code> </code><description lang=\"en\">x</description></remark>",
         "Missing or invalid remark code in XML data.\n\nMissing text content in XML.\n\nText content is empty."},
        {"<remark><code>\xe2\x82\xac</code></remark>",
         "Missing or invalid remark code in XML data.\n\nInvalid XML node content.\n\n"
         "Character incompatible with ISO-8859-1 found where not allowed."},
        {"<remark><code>A</code></remark>", "Missing remark content in XML data."},
        {"<remark><description lang=\"en\">x</description></remark>", "Missing remark content in XML data."},
        {"<remark><code>A</code><description lang=\"en\"/></remark>",
         "Empty text content in XML where not allowed."},
        {"<remark><code>A</code><description>x</description></remark>", "Missing XML attribute: lang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        xmlNode* element = root(c.xml);
        ASSERT_TRUE(element);
        kv_error_clear();
        EXPECT_EQ(kv_xml_parse_remark(element->doc, element), nullptr);
        EXPECT_STREQ(kv_error_get(), c.message);
    }
}

TEST_F(XmlRemark, BuiltRemarkReadsBack)
{
    Langstr description(Nodes{{"en", "Crack & flake"}, {"sv", "Spricka"}});
    kv::XmlDocPtr document(kv_xml_new_doc());
    xmlNode* element = kv_xml_add_root_element(document.get(), "remark");
    // The code holds the Latin-1 byte 0xC5 and markup characters, so it tests escaping and
    // encoding on the round trip through text.
    ASSERT_TRUE(kv_xml_add_child_element_with_latin1_text_content(element, "code", "\xc5<1>"));
    ASSERT_TRUE(kv_xml_add_langstr(element, "description", description.get()));
    xmlNode* back = root(take(kv_xml_write_to_string(document.get(), nullptr)));
    ASSERT_TRUE(back);
    KvRemark* remark = kv_xml_parse_remark(back->doc, back);
    ASSERT_TRUE(remark) << kv_error_get();
    EXPECT_STREQ(remark->code, "\xc5<1>");
    EXPECT_TRUE(kv_langstr_is_identical(remark->description, description.get()));
    kv_remark_destroy(remark);
}

}  // namespace
