/*
 * Checks the painter parsing helpers by their return flag, the value they write and the error text
 * that kv_error_get reports afterwards. Lengths are tested first as bare text, then with a range,
 * then as XML attributes. After that come the enumerations, the colour components and the
 * gathering of an element's text content into runs. On failure every helper leaves its output
 * untouched, and the error chains join the outer message to the inner one with a blank line
 * between them.
 */
#include "printout/printout_painter_utils.h"

#include "foundation/error.h"
#include "foundation/util.h"
#include "foundation/xml.h"
#include "printout_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::TextContentPtr;

// ---------------------------------------------------------------------------
// Lengths

TEST(Length, EveryUnitGivesPoints)
{
    // One input string and the number of points it must give.
    struct Case {
        const char* text;
        double points;
    };
    // Each unit converts through 72 points per inch. For example 4.2333mm is 4.2333 / 25.4 * 72 =
    // 12.0 points. A bare number counts as points, and "mm" with no digits is expected to give 0.
    const Case cases[] = {
        {"12", 12.0},          {"12pt", 12.0},       {"4.2333mm", 12.0},  {"0.16667in", 12.0},
        {"0.42333cm", 12.0},   {"-3", -3.0},         {"1e1pt", 10.0},     {"25.4mm", 72.0},
        {"2.54cm", 72.0},      {"1in", 72.0},        {"0", 0.0},          {"mm", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at -1 so that a parser which reported success without writing anything still
        // fails the comparison.
        double points = -1.0;
        // ASSERT stops this case on failure, and the streamed error chain shows the reason in the
        // test log.
        ASSERT_TRUE(kv_printout_painter_utils_parse_to_points(&points, c.text)) << kv_error_get();
        EXPECT_NEAR(points, c.points, 0.001);
    }
}

// The unit is matched exactly, including case and surrounding spaces. Number errors keep their own
// messages, and failure must leave the output at -1.
TEST(Length, UnknownUnitsAndBadNumbersFail)
{
    struct Case {
        const char* text;
        std::string message;
    };
    // In "12 pt" the reported unit keeps its leading space: everything after the number counts as
    // the unit. That is why "Invalid length unit:  pt" has two spaces.
    const Case cases[] = {
        {"12 pt", "Invalid length unit:  pt"},
        {"12px", "Invalid length unit: px"},
        {"12PT", "Invalid length unit: PT"},
        {"12mmm", "Invalid length unit: mmm"},
        {"12pt ", "Invalid length unit: pt "},
        {"", "Empty value."},
        {" 12", "Value must not begin with whitespace."},
        {"inf", "Floating-point value is not finite."},
        {"1e999mm", "Floating-point value overflow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double points = -1.0;
        // Clearing first makes sure the compared message comes from this call and not from an
        // earlier case.
        kv_error_clear();
        EXPECT_FALSE(kv_printout_painter_utils_parse_to_points(&points, c.text));
        EXPECT_EQ(kv_error_get(), c.message);
        EXPECT_EQ(points, -1.0);
    }
}

// Both bounds are accepted. The range is compared after converting to points, so a unit can push a
// value just inside or outside it.
TEST(Length, RangeIsInclusiveAndCheckedInPoints)
{
    double points = -1.0;
    // The lower bound itself, 0.1, passes.
    EXPECT_TRUE(kv_printout_painter_utils_parse_to_points_in_range(&points, "0.1", 0.1, 500.0));
    EXPECT_DOUBLE_EQ(points, 0.1);
    EXPECT_TRUE(kv_printout_painter_utils_parse_to_points_in_range(&points, "500", 0.1, 500.0));
    EXPECT_DOUBLE_EQ(points, 500.0);
    // 176 mm is 498.9 points, 177 mm 501.7.
    EXPECT_TRUE(kv_printout_painter_utils_parse_to_points_in_range(&points, "176mm", 0.1, 500.0));
    // 500.01 and 0.09 fall just outside the bounds. 177mm is 501.7 points and 7in is 504 points,
    // so both exceed 500 only after conversion.
    for (const char* text : {"0.09", "500.01", "177mm", "7in", "-1"}) {
        SCOPED_TRACE(text);
        points = -1.0;
        kv_error_clear();
        EXPECT_FALSE(kv_printout_painter_utils_parse_to_points_in_range(&points, text, 0.1, 500.0));
        EXPECT_STREQ(kv_error_get(), "Length out of valid range.");
        EXPECT_EQ(points, -1.0);
    }
    // A bad unit is reported before the range.
    kv_error_clear();
    // 9000px would also be out of range, but the unit error wins, so the unit is checked before
    // the range.
    EXPECT_FALSE(kv_printout_painter_utils_parse_to_points_in_range(&points, "9000px", 0.1, 500.0));
    EXPECT_STREQ(kv_error_get(), "Invalid length unit: px");
}

// Wraps the attribute readers so that each case comes back as one string: the formatted value or
// the error chain.
class LengthAttribute : public kvtest::XmlFixture {
protected:
    // Reads `size` (range 0.1..500) from <x .../> with fallback 7 or as a
    // required attribute; the error chain on failure, else the value.
    std::string read(const char* attributes, bool required)
    {
        // Builds a one-element document from the attribute text; an empty string gives <x />.
        xmlNode* element = root(std::string("<x ") + attributes + "/>");
        // -5 is a marker distinct from both the fallback 7 and any valid value, so a failed call
        // that wrote output is caught.
        double points = -5.0;
        kv_error_clear();
        // Both readers get the same bounds, 0.1 to 500 points. Only the fallback reader also takes
        // 7, used when the attribute is absent.
        int ok = required ? kv_printout_painter_utils_parse_to_points_in_range_from_required_attribute(
                                &points, element, "size", 0.1, 500.0)
                          : kv_printout_painter_utils_parse_to_points_in_range_from_attribute_with_fallback(
                                &points, element, "size", 0.1, 500.0, 7.0);
        if (!ok) {
            EXPECT_EQ(points, -5.0);
            return kv_error_get();
        }
        // kv_util_format_double prints whole numbers without a fraction, which is why 72.0
        // compares as "72".
        return kvtest::take(kv_util_format_double(points));
    }
};

// Each attribute text is read once with the fallback and once as required, and the two results are
// compared to their own columns.
TEST_F(LengthAttribute, FallbackRequiredAndFailures)
{
    struct Case {
        const char* attributes;
        std::string with_fallback;
        std::string required;
    };
    // Only absence separates the two readers: the fallback gives 7 and the required form reports
    // "Missing". An empty or bad value fails the same way in both. Bad values are wrapped as
    // "Problem with length value..." above the length error, while an empty value is reported
    // directly. An unrelated attribute counts as absent.
    const Case cases[] = {
        {"", "7", "Missing XML attribute: size"},
        {"size='72pt'", "72", "72"},
        {"size='1in'", "72", "72"},
        {"size=''", "Empty XML attribute: size", "Empty XML attribute: size"},
        {"size='12px'",
         "Problem with length value in XML attribute: size\n\nInvalid length unit: px",
         "Problem with length value in XML attribute: size\n\nInvalid length unit: px"},
        {"size='12 pt'",
         "Problem with length value in XML attribute: size\n\nInvalid length unit:  pt",
         "Problem with length value in XML attribute: size\n\nInvalid length unit:  pt"},
        {"size='501'",
         "Problem with length value in XML attribute: size\n\nLength out of valid range.",
         "Problem with length value in XML attribute: size\n\nLength out of valid range."},
        {"size='nan'",
         "Problem with length value in XML attribute: size\n\nFloating-point value is not finite.",
         "Problem with length value in XML attribute: size\n\nFloating-point value is not finite."},
        {"other='1'", "7", "Missing XML attribute: size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Read without a required flag, so an absent size yields the fallback 7.
        EXPECT_EQ(read(c.attributes, false), c.with_fallback);
        EXPECT_EQ(read(c.attributes, true), c.required);
    }
}

// ---------------------------------------------------------------------------
// Enumerations

using EnumReader = std::function<int(int*, xmlNode*, const char*, int)>;

// One enumeration attribute reader, with its accepted words and the prefix of its error message.
struct Enumeration {
    const char* what;
    std::vector<std::string> values;  // in the order of their numbers
    const char* message;              // with the value appended
    EnumReader read;
};

// Lists the six enumerations whose readers share one signature: output, element, attribute name
// and fallback.
std::vector<Enumeration> enumerations()
{
    // Each word's index in its list must be the number the reader returns. For example "bottom
    // left" is alignment 2 and "semi expanded" is stretch 5.
    return {
        {"alignment",
         {"align left", "align right", "bottom left", "centered", "float left", "float right"},
         "Invalid alignment: ",
         kv_printout_painter_utils_parse_alignment_from_attribute_with_fallback},
        {"horizontal trim",
         {"none", "both", "left", "right"},
         "Invalid trim: ",
         kv_printout_painter_utils_parse_horizontal_trim_from_attribute_with_fallback},
        {"type alignment",
         {"centered", "flush left", "flush right", "justified"},
         "Invalid type alignment: ",
         kv_printout_painter_utils_parse_type_alignment_from_attribute_with_fallback},
        {"stretch",
         {"ultra condensed", "extra condensed", "condensed", "semi condensed", "normal", "semi expanded",
          "expanded", "extra expanded", "ultra expanded"},
         "Invalid stretch value in font definition: ",
         kv_printout_painter_utils_parse_font_stretch_from_attribute_with_fallback},
        {"style",
         {"normal", "oblique", "italic"},
         "Invalid style value in font definition: ",
         kv_printout_painter_utils_parse_font_style_from_attribute_with_fallback},
        {"variant",
         {"normal", "small caps"},
         "Invalid variant value in font definition: ",
         kv_printout_painter_utils_parse_font_variant_from_attribute_with_fallback},
    };
}

class EnumerationAttribute : public kvtest::XmlFixture {
protected:
    // Puts the value inside single quotes; the values used in these tests contain no quote
    // characters.
    xmlNode* element(const std::string& value) { return root("<x v='" + value + "'/>"); }
};

// Checks for every enumeration that each word maps to its index, that absence gives the fallback,
// that near misses fail, and that an empty value fails.
TEST_F(EnumerationAttribute, ValuesInOrderFallbackAndInvalidValues)
{
    for (const Enumeration& e : enumerations()) {
        SCOPED_TRACE(e.what);
        // 99 as the fallback cannot collide with any index here, since the longest list has nine
        // words.
        for (size_t i = 0; i < e.values.size(); ++i) {
            int value = -1;
            ASSERT_TRUE(e.read(&value, element(e.values[i]), "v", 99)) << kv_error_get();
            EXPECT_EQ(value, static_cast<int>(i)) << e.values[i];
        }
        int value = -1;
        // <x/> has no "v" attribute, so the reader must succeed and return the fallback 99
        // unchanged.
        ASSERT_TRUE(e.read(&value, root("<x/>"), "v", 99));
        EXPECT_EQ(value, 99);

        // Exact match only: other case, padding and neighbours' words fail.
        const std::vector<std::string> bad_values = {"Normal", " none", "centred", "x", e.values[0] + " "};
        for (const std::string& bad : bad_values) {
            SCOPED_TRACE(bad);
            value = -1;
            kv_error_clear();
            EXPECT_FALSE(e.read(&value, element(bad), "v", 99));
            EXPECT_EQ(kv_error_get(), e.message + bad);
            EXPECT_EQ(value, -1);
        }
        // An empty attribute gets the shared "Empty XML attribute" message rather than the
        // enumeration's own "Invalid ..." prefix.
        kv_error_clear();
        EXPECT_FALSE(e.read(&value, element(""), "v", 99));
        EXPECT_STREQ(kv_error_get(), "Empty XML attribute: v");
    }
}

// Calls the text forms of three parsers that take a string instead of an attribute. It then pins
// the Pango constants that the font enumerations must match.
TEST(Enumeration, TextParsersAndPangoNumbers)
{
    int value = -1;
    EXPECT_TRUE(kv_printout_painter_utils_parse_alignment(&value, "float right"));
    EXPECT_EQ(value, KV_PRINTOUT_ALIGNMENT_FLOAT_RIGHT);
    EXPECT_TRUE(kv_printout_painter_utils_parse_horizontal_trim(&value, "right"));
    EXPECT_EQ(value, KV_PRINTOUT_HORIZONTAL_TRIM_RIGHT);
    EXPECT_TRUE(kv_printout_painter_utils_parse_type_alignment(&value, "justified"));
    EXPECT_EQ(value, KV_PRINTOUT_TYPE_ALIGNMENT_JUSTIFIED);
    kv_error_clear();
    EXPECT_FALSE(kv_printout_painter_utils_parse_type_alignment(&value, "ragged"));
    EXPECT_STREQ(kv_error_get(), "Invalid type alignment: ragged");

    // The font values are Pango's own numbers.
    EXPECT_EQ(PANGO_STRETCH_ULTRA_CONDENSED, 0);
    // "normal" is at index 4 of the stretch list, which agrees with PANGO_STRETCH_NORMAL. This
    // lets the parsed index be passed to Pango directly.
    EXPECT_EQ(PANGO_STRETCH_NORMAL, 4);
    EXPECT_EQ(PANGO_STRETCH_ULTRA_EXPANDED, 8);
    EXPECT_EQ(PANGO_STYLE_ITALIC, 2);
    EXPECT_EQ(PANGO_VARIANT_SMALL_CAPS, 1);
}

// ---------------------------------------------------------------------------
// Colour components

class ColorComponent : public kvtest::XmlFixture {};

// Colour components are plain numbers in [0, 1] with no unit and no percent sign. Out-of-range
// values and non-numbers are wrapped as invalid floating-point numbers in the attribute.
TEST_F(ColorComponent, PlainNumbersFromZeroToOne)
{
    struct Case {
        const char* attributes;
        std::string required;       // value or error chain
        std::string with_fallback;  // fallback 1
    };
    // The outer line of every numeric error chain; the inner message is appended after the blank
    // line.
    const std::string invalid = "Invalid floating point number in XML attribute: c\n\n";
    // Both ends, 0 and 1, are accepted. "1pt" fails because no units are allowed, and "50%" fails
    // likewise. Only the missing case differs between the columns: it is an error when required
    // and gives 1 with the fallback.
    const Case cases[] = {
        {"c='0'", "0", "0"},
        {"c='1'", "1", "1"},
        {"c='0.25'", "0.25", "0.25"},
        {"", "Missing XML attribute: c", "1"},
        {"c=''", "Empty XML attribute: c", "Empty XML attribute: c"},
        {"c='1.01'", invalid + "Floating-point value out of valid range (too large).",
         invalid + "Floating-point value out of valid range (too large)."},
        {"c='-0.1'", invalid + "Floating-point value out of valid range (too small).",
         invalid + "Floating-point value out of valid range (too small)."},
        {"c='50%'", invalid + "Invalid floating-point value.", invalid + "Invalid floating-point value."},
        {"c='1pt'", invalid + "Invalid floating-point value.", invalid + "Invalid floating-point value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        xmlNode* element = root(std::string("<x ") + c.attributes + "/>");
        double value = 0;
        kv_error_clear();
        // Reports either the formatted value or the error chain, so one string comparison covers
        // both outcomes.
        std::string got =
            kv_printout_painter_utils_parse_color_component_from_required_attribute(&value, element, "c")
                ? kvtest::take(kv_util_format_double(value))
                : kv_error_get();
        EXPECT_EQ(got, c.required);
        kv_error_clear();
        // The same element is read again through the fallback reader, with fallback 1.0.
        got = kv_printout_painter_utils_parse_color_component_from_attribute_with_fallback(&value, element,
                                                                                           "c", 1.0)
                  ? kvtest::take(kv_util_format_double(value))
                  : kv_error_get();
        EXPECT_EQ(got, c.with_fallback);
    }
}

// ---------------------------------------------------------------------------
// Text content

class TextContent : public kvtest::XmlFixture {
protected:
    // The content of the root of `xml` written for `page`, or the error chain.
    std::string read(xmlDoc* document, int page = 3)
    {
        // The content is built from the document's root element. On failure only the error chain
        // is kept, prefixed so it can never equal real content.
        kv_error_clear();
        TextContentPtr content(
            kv_printout_painter_utils_parse_text_content(document, xmlDocGetRootElement(document)));
        // A null result means the parser failed and kv_error_get holds the reason.
        if (!content)
            return "error: " + std::string(kv_error_get());
        // Writes the runs out with `page` as the number that fills each page-number run.
        return kvtest::take(kv_printout_text_content_to_string(content.get(), page));
    }
    // Uses the fixture's own parser, which substitutes entities, so entity nodes never reach the
    // text-content parser here.
    std::string read(std::string_view xml, int page = 3) { return read(parse(xml), page); }

    // Keeps entity references as nodes, so the parser's own handling of references gets tested.
    // Returns "" if the XML itself does not parse.
    std::string read_keeping_entities(std::string_view xml)
    {
        kv::XmlDocPtr document(kvtest::parse_keeping_entities(xml));
        EXPECT_NE(document, nullptr);
        return document ? read(document.get()) : "";
    }
};

// Text and CDATA are copied as they are. Each <page-number/> becomes the page passed in, 3 unless
// given. Comments and processing instructions add nothing.
TEST_F(TextContent, TextPageNumbersAndSkippedNodes)
{
    EXPECT_EQ(read("<p>Page <page-number/></p>"), "Page 3");
    EXPECT_EQ(read("<p>Page <page-number/></p>", 12), "Page 12");
    EXPECT_EQ(read("<p><page-number/>/<page-number/></p>"), "3/3");
    EXPECT_EQ(read("<p>a<!-- note --><?pi x?>b</p>"), "ab");
    // CDATA content is taken literally, so "<b>&" appears as written rather than as markup.
    EXPECT_EQ(read("<p>x <![CDATA[<b>&]]> y</p>"), "x <b>& y");
    // Whitespace and line breaks are kept exactly. &#233; comes out as its UTF-8 bytes C3 A9.
    EXPECT_EQ(read("<p>  two\n lines &amp; &#233;  </p>"), "  two\n lines & \xc3\xa9  ");
    EXPECT_EQ(read("<p/>"), "");
    // The element's own attributes are no content; page-number's children
    // are ignored.
    EXPECT_EQ(read("<p font='f'><page-number>9</page-number></p>"), "3");
}

// Many small text nodes in a row cost their length, not its square: a
// paragraph of 100000 CDATA sections between texts (1.4 MB) once took
// longer than ten minutes.
TEST_F(TextContent, ManyTextNodesAreGatheredOnce)
{
    // The measurement depends on an allocation hook; without it the test is skipped rather than
    // passed.
    if (!kvtest::AllocationWatch::available())
        GTEST_SKIP() << "needs AddressSanitizer's allocation hook";
    // 4000 repeats of "ab" plus a CDATA "c" make 8000 text nodes and 12000 characters before the
    // page number. Regrowing the whole run on every append would copy about 8000 * 6000 = 48 MB,
    // far above the 200000-byte limit below.
    std::string xml = "<p>";
    for (int i = 0; i < 4000; ++i)
        xml += "ab<![CDATA[c]]>";
    xml += "<page-number/>d</p>";
    xmlDoc* document = parse(xml);
    kvtest::AllocationWatch watch;
    // Only the allocations made by this one parse fall inside the watch.
    TextContentPtr content(
        kv_printout_painter_utils_parse_text_content(document, xmlDocGetRootElement(document)));
    const size_t total = watch.total();
    ASSERT_NE(content, nullptr);
    EXPECT_LT(total, 200000u);
    // runs_head is not itself a run: the next test's loop visits only real runs, and
    // runs_head->next is the first of them. So `first` is the gathered text.
    const KvPrintoutTextRun* first = content->runs_head->next;
    // All 8000 text and CDATA nodes must have been joined into one run of 12000 bytes.
    EXPECT_EQ(strlen(first->text), 12000u);
    EXPECT_EQ(first->next->kind, KV_PRINTOUT_TEXT_RUN_PAGE_NUMBER);
    EXPECT_STREQ(first->next->next->text, "d");
}

TEST_F(TextContent, PageNumberRunsAreKeptApart)
{
    // A CDATA section between texts joins them into one run. A page number breaks the sequence
    // into separate runs.
    xmlDoc* document = parse("<p>a<![CDATA[b]]>c<page-number/>d</p>");
    TextContentPtr content(
        kv_printout_painter_utils_parse_text_content(document, xmlDocGetRootElement(document)));
    ASSERT_NE(content, nullptr);
    std::vector<std::pair<int, std::string>> runs;
    KV_DLIST_FOR(run, content->runs_head)
    {
        // A page-number run has no text; or_null turns that null into "<NULL>" so it can be
        // compared.
        runs.emplace_back(run->kind, kvtest::or_null(run->text));
    }
    std::vector<std::pair<int, std::string>> expected = {
        {KV_PRINTOUT_TEXT_RUN_TEXT, "abc"},
        {KV_PRINTOUT_TEXT_RUN_PAGE_NUMBER, "<NULL>"},
        {KV_PRINTOUT_TEXT_RUN_TEXT, "d"},
    };
    EXPECT_EQ(runs, expected);
}

// Any element other than page-number makes the whole parse fail, naming the element, even when it
// follows valid content.
TEST_F(TextContent, OtherElementsFail)
{
    EXPECT_EQ(read("<p>Some <b>bold</b> text</p>"), "error: Unsupported element in text content: b");
    EXPECT_EQ(read("<p><page-number/><br/></p>"), "error: Unsupported element in text content: br");
}

// Entities are expanded recursively. One that holds <page-number/> still counts as a page number.
// A failure inside an entity is wrapped once for each entity level it passes through, so &nested;
// reports nested, then bad, then the bad element.
TEST_F(TextContent, EntityReferencesAreReplacedRecursively)
{
    const std::string dtd =
        "<!DOCTYPE p [<!ENTITY who 'world'><!ENTITY hello 'hello &who;'>"
        "<!ENTITY pn '<page-number/>'><!ENTITY bad 'x<b>y</b>'><!ENTITY nested '&bad;'>]>";
    EXPECT_EQ(read_keeping_entities(dtd + "<p>&hello;!</p>"), "hello world!");
    EXPECT_EQ(read_keeping_entities(dtd + "<p>page &pn;</p>"), "page 3");
    EXPECT_EQ(read_keeping_entities(dtd + "<p>&bad;</p>"),
              "error: Error parsing entity ref: bad\n\nUnsupported element in text content: b");
    EXPECT_EQ(read_keeping_entities(dtd + "<p>&nested;</p>"),
              "error: Error parsing entity ref: nested\n\nError parsing entity ref: bad\n\n"
              "Unsupported element in text content: b");
    // The suite's own parser substitutes entities before we see them.
    EXPECT_EQ(read(dtd + "<p>&hello;</p>"), "hello world");
}

TEST_F(TextContent, UnknownEntityFails)
{
    // Starts from a normal document and appends a reference to an undeclared entity by hand. The
    // parser would otherwise not produce such a node.
    xmlDoc* document = parse("<p>a</p>");
    xmlNode* root = xmlDocGetRootElement(document);
    xmlAddChild(root, xmlNewReference(document, BAD_CAST "&missing;"));
    EXPECT_EQ(read(document), "error: Error parsing entity ref: missing");
}

}  // namespace
