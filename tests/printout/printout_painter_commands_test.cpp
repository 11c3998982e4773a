/*
 * Tests how painter-command XML becomes command structures: the document frame with its title and
 * commands element, each command's attributes with their defaults, units and ranges, nested child
 * lists, text holding page numbers, font and image file loading, and tables. The DocumentFrame
 * fixture turns each result into a string, either a title, a list of names, or "error: " plus the
 * error chain, so one comparison covers success and failure. Frame parsers return null and set the
 * error chain. Command parsers instead keep the failure text in the command's own error field.
 * dump_table flattens a parsed table into text so a whole structure compares in one expectation.
 */
#include "printout/printout_painter_commands.h"

#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/xml.h"
#include "printout_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = KvPrintoutPainterCommandKind;
using kvtest::CommandListPtr;
using kvtest::CommandPtr;
using kvtest::commands_of;

// Renders text content for one page number, so page-number elements show as that number. A null
// pointer gives the marker <NULL>, which keeps missing text apart from empty text, for which the
// conversion gives "".
std::string text_of(const KvPrintoutTextContent* content, int page)
{
    return content ? kvtest::take(kv_printout_text_content_to_string(content, page)) : "<NULL>";
}

// ---------------------------------------------------------------------------
// Document frame

class DocumentFrame : public kvtest::XmlFixture {
protected:
    // Returns the parsed title, or "error: " followed by the chain's message when the getter
    // returns null, so the tests compare both outcomes as plain strings.
    std::string title(std::string_view xml)
    {
        // Clearing first means the message read after a null return comes from this call and not
        // from an earlier case in the same test.
        kv_error_clear();
        char* text = kv_printout_painter_command_document_get_title(parse(xml));
        return text ? kvtest::take(text) : "error: " + std::string(kv_error_get());
    }

    // Joins the names of all parsed commands, each followed by ";", so an empty commands element
    // gives "" and two commands give "page-break;clear-floats;". A null list becomes "error: "
    // plus the chain's message.
    std::string commands(std::string_view xml)
    {
        kv_error_clear();
        CommandListPtr list(kv_printout_painter_command_document_parse_commands(parse(xml)));
        if (!list)
            return "error: " + std::string(kv_error_get());
        std::string names;
        // Text and comment nodes appear here under the names "text" and "comment", which is how
        // the whitespace case below is told apart from element commands.
        for (KvPrintoutPainterCommand* command : commands_of(*list))
            names += std::string(command->name) + ";";
        return names;
    }
};

// Compaction trims both ends and turns each run of spaces and newlines into one space, so "
// Object\n  AB 12 " becomes "Object AB 12".
TEST_F(DocumentFrame, TitleIsTheCompactedTextOfTheOneTitle)
{
    EXPECT_EQ(title("<markup><metadata><title>  Object\n  AB 12 </title></metadata><commands/></markup>"),
              "Object AB 12");
    // Any root name; the commands do not matter to the title.
    EXPECT_EQ(title("<anything><metadata><title>T</title></metadata></anything>"), "T");
}

// Each case breaks one rule: a missing or doubled metadata element, a missing or doubled title, or
// a title with no text. A second metadata element fails even when the first holds a valid title.
TEST_F(DocumentFrame, TitleFailures)
{
    EXPECT_EQ(title("<m><commands/></m>"), "error: Missing XML node: metadata");
    EXPECT_EQ(title("<m><metadata><title>a</title></metadata><metadata/></m>"),
              "error: Duplicate XML nodes found where not allowed.");
    EXPECT_EQ(title("<m><metadata/></m>"), "error: Missing XML node: title");
    EXPECT_EQ(title("<m><metadata><title>a</title><title>b</title></metadata></m>"),
              "error: Duplicate XML nodes found where not allowed.");
    // A title of only whitespace is rejected with the same message as an empty element, so
    // emptiness is judged on the compacted text.
    EXPECT_EQ(title("<m><metadata><title> \n </title></metadata></m>"),
              "error: Missing text content in XML.\n\nText content is empty.");
    EXPECT_EQ(title("<m><metadata><title/></metadata></m>"),
              "error: Missing text content in XML.\n\nText content is empty.");
    // Only children of the root count.
    EXPECT_EQ(title("<m><x><metadata><title>a</title></metadata></x></m>"),
              "error: Missing XML node: metadata");
}

// Only the single commands child of the root is used. Its children are taken in document order,
// and none of them is filtered out.
TEST_F(DocumentFrame, CommandsAreEveryChildNodeOfTheOneCommandsElement)
{
    EXPECT_EQ(commands("<markup><metadata/><commands><page-break/><clear-floats/></commands></markup>"),
              "page-break;clear-floats;");
    EXPECT_EQ(commands("<markup><commands/></markup>"), "");
    // White space and comments between commands are commands too.
    EXPECT_EQ(commands("<m><commands>\n  <page-break/><!--c--></commands></m>"), "text;page-break;comment;");
    EXPECT_EQ(commands("<m><metadata/></m>"), "error: Missing XML node: commands");
    EXPECT_EQ(commands("<m><commands/><commands/></m>"),
              "error: Duplicate XML nodes found where not allowed.");

    // A document with no root element makes both entry points return null with the same message on
    // the chain.
    kv_error_clear();
    kv::XmlDocPtr empty(kv_xml_new_doc());
    EXPECT_EQ(kv_printout_painter_command_document_parse_commands(empty.get()), nullptr);
    EXPECT_STREQ(kv_error_get(), "Missing root element in XML tree.");
    EXPECT_EQ(kv_printout_painter_command_document_get_title(empty.get()), nullptr);
    EXPECT_STREQ(kv_error_get(), "Missing root element in XML tree.");
}

// ---------------------------------------------------------------------------
// Command lists and unknown commands

class Commands : public kvtest::CommandFixture {
protected:
    // Parses the children of the root element as a command list. The root itself is never treated
    // as a command, so the test XML can wrap commands in any element.
    CommandListPtr list(std::string_view xml)
    {
        xmlDoc* document = parse(xml);
        return CommandListPtr(
            kv_printout_painter_command_list_parse(document, xmlDocGetRootElement(document)));
    }
};

// Six nodes give six commands. A failure is stored on the command it belongs to and does not stop
// the list, so the valid page-break after two failures and a comment is still parsed.
TEST_F(Commands, EveryNodeIsACommandAndFailuresStayWithTheirCommand)
{
    CommandListPtr commands = list(
        "<commands><vertical-margin size='1'/> <b/><vertical-margin size='1px'/>"
        "<!--x--><page-break/></commands>");
    std::vector<KvPrintoutPainterCommand*> all = commands_of(*commands);
    // The single space between the first vertical-margin and <b/> is a text node of its own, which
    // is why the count is six and not five.
    ASSERT_EQ(all.size(), 6u);
    // One row of expectations per parsed node, matched by index below.
    struct Expected {
        Kind kind;
        const char* name;
        const char* error;
    };
    const Expected expected[] = {
        {Kind::vertical_margin, "vertical-margin", nullptr},
        {Kind::unknown, "text", "Unknown command."},
        {Kind::unknown, "b", "Unknown command."},
        {Kind::vertical_margin, "vertical-margin",
         "Problem with length value in XML attribute: size\n\nInvalid length unit: px"},
        {Kind::unknown, "comment", "Unknown command."},
        {Kind::page_break, "page-break", nullptr},
    };
    // SCOPED_TRACE tags any failing expectation with the index, so a mismatch points at one node.
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i]->kind, expected[i].kind);
        EXPECT_STREQ(all[i]->name, expected[i].name);
        // Both sides go through kvtest::or_null so that a null error and a message text compare as
        // strings.
        EXPECT_EQ(kvtest::or_null(all[i]->error), kvtest::or_null(expected[i].error));
    }
    // Parsing leaves the chain clear; check() hands a failure over.
    EXPECT_STREQ(kv_error_get(), "");
    // A known message on the chain shows below that a passing check leaves the chain as it was.
    kv_error_set("old");
    EXPECT_TRUE(kv_printout_painter_command_check(all[0]));
    EXPECT_STREQ(kv_error_get(), "old");
    // A failing command makes check return false and copies its stored error onto the chain,
    // replacing "old".
    EXPECT_FALSE(kv_printout_painter_command_check(all[3]));
    EXPECT_STREQ(kv_error_get(), all[3]->error);
}

TEST_F(Commands, CommandNamesAreExact)
{
    // Names match case-sensitively and in full. The list element's own name, "commands", is not a
    // command either.
    for (const char* xml : {"<Page-Break/>", "<pagebreak/>", "<page-breaks/>", "<commands/>"})
        EXPECT_EQ(command_error(xml), "Unknown command.") << xml;
}

// ---------------------------------------------------------------------------
// Attributes: values and defaults

TEST_F(Commands, DefaultsOfEveryCommand)
{
    // blank-line-margin holds only its font id.
    CommandPtr c = command("<blank-line-margin font='f'/>");
    EXPECT_STREQ(c->blank_line_margin.font_id, "f");

    // A bare box has no top trim, no horizontal trim, left alignment, zero margins and no
    // children.
    c = command("<box/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_EQ(c->box.trim_top_margin, 0);
    EXPECT_EQ(c->box.horizontal_trim, KV_PRINTOUT_HORIZONTAL_TRIM_NONE);
    EXPECT_EQ(c->box.alignment, KV_PRINTOUT_ALIGNMENT_ALIGN_LEFT);
    EXPECT_EQ(c->box.float_margin, 0.0);
    EXPECT_EQ(c->box.bottom_margin, 0.0);
    EXPECT_TRUE(commands_of(c->box.children).empty());

    // When alpha is omitted it defaults to 1.0, while red, green and blue are taken as given.
    c = command("<define-color id='c' red='0' green='0.5' blue='1'/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_STREQ(c->define_color.id, "c");
    EXPECT_EQ(c->define_color.red, 0.0);
    EXPECT_EQ(c->define_color.green, 0.5);
    EXPECT_EQ(c->define_color.blue, 1.0);
    EXPECT_EQ(c->define_color.alpha, 1.0);

    // A unitless size is read as points, 11 giving 11.0. Stretch, style and variant default to the
    // Pango normal values, and weight defaults to 400.
    c = command("<define-font id='f' family='Liberation Serif' size='11'/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_STREQ(c->define_font.id, "f");
    EXPECT_STREQ(c->define_font.family, "Liberation Serif");
    EXPECT_EQ(c->define_font.size, 11.0);
    EXPECT_EQ(c->define_font.stretch, PANGO_STRETCH_NORMAL);
    EXPECT_EQ(c->define_font.style, PANGO_STYLE_NORMAL);
    EXPECT_EQ(c->define_font.variant, PANGO_VARIANT_NORMAL);
    EXPECT_EQ(c->define_font.weight, 400);

    // Width and height of -1.0 lie below the smallest accepted value of 0.1, so they mark a size
    // that was not given.
    c = command("<image image='logo'/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_STREQ(c->image.image_id, "logo");
    EXPECT_EQ(c->image.width, -1.0);
    EXPECT_EQ(c->image.height, -1.0);
    EXPECT_EQ(c->image.alignment, KV_PRINTOUT_ALIGNMENT_ALIGN_LEFT);
    EXPECT_EQ(c->image.float_margin, 0.0);
    EXPECT_EQ(c->image.bottom_margin, 0.0);

    // keep-with-next trims the top margin by default, unlike box and squeeze, which default to 0.
    c = command("<keep-with-next/>");
    EXPECT_EQ(c->keep_with_next.trim_top_margin, 1);

    // With no list items the array is still allocated and holds only its terminating null, so
    // readers can loop without a null check.
    c = command("<multi-column-list font='f'/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_EQ(c->multi_column_list.color_id, nullptr);
    ASSERT_NE(c->multi_column_list.items, nullptr);
    EXPECT_EQ(c->multi_column_list.items[0], nullptr);

    c = command("<page-margins/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_EQ(c->page_margins.top, 0.0);
    EXPECT_EQ(c->page_margins.left, 0.0);
    EXPECT_EQ(c->page_margins.right, 0.0);
    EXPECT_EQ(c->page_margins.bottom, 0.0);

    // A paragraph with no text content gets empty text rather than a null pointer.
    c = command("<paragraph font='f'/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_EQ(c->paragraph.type_alignment, KV_PRINTOUT_TYPE_ALIGNMENT_FLUSH_LEFT);
    EXPECT_EQ(c->paragraph.color_id, nullptr);
    EXPECT_EQ(text_of(c->paragraph.text, 1), "");

    c = command("<squeeze/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_EQ(c->squeeze.trim_top_margin, 0);
    EXPECT_TRUE(commands_of(c->squeeze.draw).empty());
    EXPECT_TRUE(commands_of(c->squeeze.reserve_room_for).empty());

    // A bare table still gets a table structure, with zero line width and a row-header column
    // width range of 0 to 10000.
    c = command("<table/>");
    EXPECT_EQ(c->error, nullptr);
    ASSERT_NE(c->table.table, nullptr);
    EXPECT_EQ(c->table.table->line_width, 0.0);
    EXPECT_EQ(c->table.table->min_row_header_column_width, 0.0);
    EXPECT_EQ(c->table.table->max_row_header_column_width, 10000.0);

    // These commands take no required attributes, and an unknown attribute such as anything='at
    // all' is ignored instead of failing.
    for (const char* xml : {"<clear-floats/>", "<clear-keep-with-nexts/>", "<page-break/>",
                            "<on-every-page/>", "<page-break anything='at all'/>"}) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(command_error(xml), "");
    }
}

TEST_F(Commands, GivenValues)
{
    // Lengths convert to points: 1in is 72 and 2.54cm is also 72. The booleans, trims and
    // alignments are read from their fixed spellings.
    CommandPtr c = command(
        "<box trim-top-margin='true' horizontal-trim='left' alignment='float right' "
        "float-margin='1in' bottom-margin='2.54cm'/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_EQ(c->box.trim_top_margin, 1);
    EXPECT_EQ(c->box.horizontal_trim, KV_PRINTOUT_HORIZONTAL_TRIM_LEFT);
    EXPECT_EQ(c->box.alignment, KV_PRINTOUT_ALIGNMENT_FLOAT_RIGHT);
    EXPECT_DOUBLE_EQ(c->box.float_margin, 72.0);
    // EXPECT_NEAR is used because 2.54 / 2.54 * 72 through centimetres need not hit 72.0 exactly
    // in binary floating point.
    EXPECT_NEAR(c->box.bottom_margin, 72.0, 1e-9);

    c = command("<define-color id='c' red='1' green='1' blue='1' alpha='0.5'/>");
    EXPECT_EQ(c->define_color.alpha, 0.5);

    // Size with an explicit pt unit and the two-word stretch and variant names are accepted.
    // Weight 1000 is the top of the allowed range.
    c = command(
        "<define-font id='f' family='F' size='12pt' stretch='ultra expanded' style='italic' "
        "variant='small caps' weight='1000'/>");
    EXPECT_EQ(c->error, nullptr);
    EXPECT_EQ(c->define_font.stretch, PANGO_STRETCH_ULTRA_EXPANDED);
    EXPECT_EQ(c->define_font.style, PANGO_STYLE_ITALIC);
    EXPECT_EQ(c->define_font.variant, PANGO_VARIANT_SMALL_CAPS);
    EXPECT_EQ(c->define_font.weight, 1000);

    // A unitless width of 100 is taken as 100 points. The omitted height keeps -1.0.
    c = command("<image image='i' width='100' alignment='centered' float-margin='24.363282pt'/>");
    EXPECT_EQ(c->image.width, 100.0);
    EXPECT_EQ(c->image.height, -1.0);
    EXPECT_EQ(c->image.alignment, KV_PRINTOUT_ALIGNMENT_CENTERED);
    // A pt value passes through unchanged, so the float margin keeps all six decimals.
    EXPECT_DOUBLE_EQ(c->image.float_margin, 24.363282);

    c = command("<keep-with-next trim-top-margin='false'/>");
    EXPECT_EQ(c->keep_with_next.trim_top_margin, 0);

    // Millimetres convert as mm / 25.4 * 72. For example, 15mm gives 42.519685, 20mm gives
    // 56.692913 and 10mm gives 28.346457.
    c = command("<page-margins top='15mm' left='20mm' right='20mm' bottom='10mm'/>");
    EXPECT_NEAR(c->page_margins.top, 42.519685, 1e-6);
    EXPECT_NEAR(c->page_margins.left, 56.692913, 1e-6);
    EXPECT_NEAR(c->page_margins.right, 56.692913, 1e-6);
    EXPECT_NEAR(c->page_margins.bottom, 28.346457, 1e-6);

    // type-alignment and color are read as attributes, and the element text "Hi" becomes the
    // paragraph text.
    c = command("<paragraph font='f' type-alignment='centered' color='red'>Hi</paragraph>");
    EXPECT_EQ(c->paragraph.type_alignment, KV_PRINTOUT_TYPE_ALIGNMENT_CENTERED);
    EXPECT_STREQ(c->paragraph.color_id, "red");
    EXPECT_EQ(text_of(c->paragraph.text, 1), "Hi");

    c = command("<vertical-margin size='1.5mm'/>");
    // 1.5mm converts to 1.5 / 25.4 * 72 = 4.251969 points.
    EXPECT_NEAR(c->vertical_margin.size, 4.251969, 1e-6);

    // The view-image value is kept as the string "12", not converted to a number.
    c = command("<view-image view-image='12'/>");
    EXPECT_STREQ(c->view_image.view_image, "12");
}

// Each spelling is about 12 points. For example, 4.2333mm * 72 / 25.4 is 11.9999 and 0.16667in *
// 72 is 12.0002, both inside the 0.001 tolerance.
TEST_F(Commands, DefineFontSizesInEveryUnit)
{
    for (const char* size : {"12", "12pt", "4.2333mm", "0.16667in", "0.42333cm"}) {
        SCOPED_TRACE(size);
        CommandPtr c = command(std::string("<define-font id='f' family='F' size='") + size + "'/>");
        ASSERT_EQ(c->error, nullptr) << c->error;
        EXPECT_NEAR(c->define_font.size, 12.0, 0.001);
    }
}

// ---------------------------------------------------------------------------
// Attributes: failures, first bad attribute in table order

struct FailureCase {
    // The XML of one command, parsed on its own.
    const char* xml;
    // The full message expected in that command's error field.
    std::string error;
};

// The message fragments below are glued together as the parser nests them. A font or color failure
// wraps the inner message after a prefix and a blank line.
const std::string font_error = "Error parsing font definition.\n\n";
const std::string color_error = "Error parsing color definition.\n\n";
const std::string length_problem = "Problem with length value in XML attribute: ";
const std::string out_of_range = "\n\nLength out of valid range.";
const std::string invalid_double = "Invalid floating point number in XML attribute: ";

// One failing input per row. Where several attributes are bad, the row expects the message for the
// one the parser reads first, so the table also fixes the read order. For example, box with
// trim-top-margin='' and alignment='x' reports the empty trim-top-margin. The rows also show the
// ranges: font size from 0.1 to 500, page margins up to 500 (8in = 576 fails), vertical-margin
// above 0, and weight from 100 to 1000. In '12 pt' the space stays part of the unit text " pt",
// which is rejected.
const FailureCase failure_cases[] = {
    // blank-line-margin
    {"<blank-line-margin/>", "Missing XML attribute: font"},
    {"<blank-line-margin font=''/>", "Empty XML attribute: font"},
    // box, in attribute order
    {"<box trim-top-margin='yes'/>", "Invalid boolean value in XML attribute: trim-top-margin"},
    {"<box trim-top-margin='' alignment='x'/>", "Empty XML attribute: trim-top-margin"},
    {"<box horizontal-trim='all' alignment='x'/>", "Invalid trim: all"},
    {"<box alignment='left' float-margin='-1'/>", "Invalid alignment: left"},
    {"<box float-margin='10001' bottom-margin='x'/>", length_problem + "float-margin" + out_of_range},
    {"<box bottom-margin='-0.1'/>", length_problem + "bottom-margin" + out_of_range},
    // define-color
    {"<define-color red='0' green='0' blue='0'/>", color_error + "Missing XML attribute: id"},
    {"<define-color id='c' green='0' blue='0'/>", color_error + "Missing XML attribute: red"},
    {"<define-color id='c' red='0' blue='0'/>", color_error + "Missing XML attribute: green"},
    {"<define-color id='c' red='0' green='0'/>", color_error + "Missing XML attribute: blue"},
    {"<define-color id='c' red='2' green='x'/>",
     color_error + invalid_double + "red\n\nFloating-point value out of valid range (too large)."},
    {"<define-color id='c' red='0' green='0' blue='0' alpha='1.5'/>",
     color_error + invalid_double + "alpha\n\nFloating-point value out of valid range (too large)."},
    {"<define-color id='c' red='0' green='0' blue='0' alpha=''/>",
     color_error + "Empty XML attribute: alpha"},
    {"<define-color id='c' red='' green='0' blue='0'/>", color_error + "Empty XML attribute: red"},
    // define-font
    {"<define-font family='F' size='1'/>", font_error + "Missing XML attribute: id"},
    {"<define-font id='f' size='1'/>", font_error + "Missing XML attribute: family"},
    {"<define-font id='f' family='F'/>", font_error + "Missing XML attribute: size"},
    {"<define-font id='f' family='F' size='0.09'/>", font_error + length_problem + "size" + out_of_range},
    {"<define-font id='f' family='F' size='501pt'/>", font_error + length_problem + "size" + out_of_range},
    {"<define-font id='f' family='F' size='12 pt'/>",
     font_error + length_problem + "size\n\nInvalid length unit:  pt"},
    {"<define-font id='f' family='F' size='12px'/>",
     font_error + length_problem + "size\n\nInvalid length unit: px"},
    {"<define-font id='f' family='F' size='1' stretch='wide' style='x'/>",
     font_error + "Invalid stretch value in font definition: wide"},
    {"<define-font id='f' family='F' size='1' style='bold' variant='x'/>",
     font_error + "Invalid style value in font definition: bold"},
    {"<define-font id='f' family='F' size='1' variant='caps' weight='1'/>",
     font_error + "Invalid variant value in font definition: caps"},
    {"<define-font id='f' family='F' size='1' weight='1001'/>",
     font_error + "Invalid integer value in XML attribute: weight\n\n"
                  "Integer value out of valid range (too large)."},
    {"<define-font id='f' family='F' size='1' weight='99'/>",
     font_error + "Invalid integer value in XML attribute: weight\n\n"
                  "Integer value out of valid range (too small)."},
    {"<define-font id='f' family='F' size='1' weight='bold'/>",
     font_error + "Invalid integer value in XML attribute: weight\n\nInteger parser error."},
    // image
    {"<image width='1'/>", "Missing XML attribute: image"},
    {"<image image='i' width='0.05'/>", length_problem + "width" + out_of_range},
    {"<image image='i' height='10001'/>", length_problem + "height" + out_of_range},
    {"<image image='i' alignment='middle'/>", "Invalid alignment: middle"},
    {"<image image='i' float-margin='1px'/>", length_problem + "float-margin\n\nInvalid length unit: px"},
    {"<image image='i' bottom-margin='-1'/>", length_problem + "bottom-margin" + out_of_range},
    // keep-with-next
    {"<keep-with-next trim-top-margin='1'/>", "Invalid boolean value in XML attribute: trim-top-margin"},
    // multi-column-list
    {"<multi-column-list color='c'/>", "Missing XML attribute: font"},
    {"<multi-column-list font='f' color=''/>", "Empty XML attribute: color"},
    // page-margins
    {"<page-margins top='501'/>", length_problem + "top" + out_of_range},
    {"<page-margins left='-1' top='1'/>", length_problem + "left" + out_of_range},
    {"<page-margins right='8in'/>", length_problem + "right" + out_of_range},
    {"<page-margins bottom='1em'/>", length_problem + "bottom\n\nInvalid length unit: em"},
    // paragraph
    {"<paragraph>x</paragraph>", "Missing XML attribute: font"},
    {"<paragraph font='f' type-alignment='left'/>", "Invalid type alignment: left"},
    {"<paragraph font='f' color=''/>", "Empty XML attribute: color"},
    {"<paragraph font='f'>a <b>b</b></paragraph>", "Unsupported element in text content: b"},
    // squeeze
    {"<squeeze trim-top-margin='TRUE'/>", "Invalid boolean value in XML attribute: trim-top-margin"},
    {"<squeeze><draw/><draw/></squeeze>", "Duplicate XML nodes found where not allowed."},
    {"<squeeze><reserve-room-for/><draw/><reserve-room-for/></squeeze>",
     "Duplicate XML nodes found where not allowed."},
    // table
    {"<table line-width='10001'/>", length_problem + "line-width" + out_of_range},
    {"<table min-row-header-column-width='-1'/>",
     length_problem + "min-row-header-column-width" + out_of_range},
    {"<table max-row-header-column-width='1km'/>",
     length_problem + "max-row-header-column-width\n\nInvalid length unit: km"},
    // vertical-margin
    {"<vertical-margin/>", "Missing XML attribute: size"},
    {"<vertical-margin size=''/>", "Empty XML attribute: size"},
    {"<vertical-margin size='0'/>", length_problem + "size" + out_of_range},
    {"<vertical-margin size='10001'/>", length_problem + "size" + out_of_range},
    // view-image
    {"<view-image/>", "Missing XML attribute: view-image"},
    {"<view-image view-image=''/>", "Empty XML attribute: view-image"},
    // error
    {"<error>bad <i>x</i></error>", "Unsupported element in text content: i"},
};

TEST_F(Commands, AttributeFailures)
{
    // Each case is parsed alone, with its XML as trace text so a failing row is named in the
    // output.
    for (const FailureCase& c : failure_cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(command_error(c.xml), c.error);
    }
}

// The ends of each range are inclusive: 0, 0.1, 500, 10000, weight 100 and alpha 0 all parse
// without error. A maximum row-header width of 0 is accepted.
TEST_F(Commands, RangeEndsAreAccepted)
{
    for (const char* xml :
         {"<box float-margin='10000' bottom-margin='0'/>", "<define-font id='f' family='F' size='0.1'/>",
          "<define-font id='f' family='F' size='500' weight='100'/>",
          "<define-color id='c' red='0' green='1' blue='0.0' alpha='0'/>",
          "<image image='i' width='0.1' height='10000'/>",
          "<page-margins top='500' left='0' right='500pt' bottom='0mm'/>", "<vertical-margin size='0.1'/>",
          "<vertical-margin size='10000'/>",
          "<table line-width='10000' min-row-header-column-width='0' max-row-header-column-width='0'/>"}) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(command_error(xml), "");
    }
}

// A failing command keeps what it read before the failure, so that the
// painter can resolve those ids first.
TEST_F(Commands, FailingCommandsKeepWhatWasReadBefore)
{
    // The font is read before type-alignment fails. The color and the text come after it, so they
    // stay null.
    CommandPtr c = command("<paragraph font='f' type-alignment='wrong' color='c'>t</paragraph>");
    EXPECT_STREQ(c->error, "Invalid type alignment: wrong");
    EXPECT_STREQ(c->paragraph.font_id, "f");
    EXPECT_EQ(c->paragraph.color_id, nullptr);
    EXPECT_EQ(c->paragraph.text, nullptr);

    // The text is read after font and color, so a bad element inside it leaves both ids set.
    c = command("<paragraph font='f' color='c'>a<b/></paragraph>");
    EXPECT_STREQ(c->paragraph.font_id, "f");
    EXPECT_STREQ(c->paragraph.color_id, "c");

    // Width 0 is below the range, but the image id read before it is kept.
    c = command("<image image='i' width='0'/>");
    EXPECT_STREQ(c->image.image_id, "i");

    // Alignment fails before the children are read, so the page-break child never reaches the
    // list.
    c = command("<box alignment='x'><page-break/></box>");
    EXPECT_STREQ(c->error, "Invalid alignment: x");
    EXPECT_TRUE(commands_of(c->box.children).empty());
}

// ---------------------------------------------------------------------------
// Children

TEST_F(Commands, ChildCommandsAreParsedOneByOne)
{
    // Each child becomes its own command with its own error. The vertical-margin child missing its
    // size does not set the box's error, and nesting works through keep-with-next's own child
    // list.
    CommandPtr c = command(
        "<box><paragraph font='f'>a</paragraph><vertical-margin/><keep-with-next>"
        "<clear-floats/></keep-with-next></box>");
    ASSERT_EQ(c->error, nullptr);
    std::vector<KvPrintoutPainterCommand*> children = commands_of(c->box.children);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->kind, Kind::paragraph);
    EXPECT_EQ(children[0]->error, nullptr);
    EXPECT_EQ(children[1]->kind, Kind::vertical_margin);
    EXPECT_STREQ(children[1]->error, "Missing XML attribute: size");
    ASSERT_EQ(children[2]->kind, Kind::keep_with_next);
    std::vector<KvPrintoutPainterCommand*> inner = commands_of(children[2]->keep_with_next.children);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]->kind, Kind::clear_floats);

    // The space before page-margins becomes an unknown text command inside the list, the same as
    // at the top level.
    c = command("<on-every-page> <page-margins top='1'/></on-every-page>");
    children = commands_of(c->on_every_page.children);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_STREQ(children[0]->error, "Unknown command.");
    EXPECT_EQ(children[1]->kind, Kind::page_margins);
}

TEST_F(Commands, SqueezeParts)
{
    // Inside squeeze, only the reserve-room-for and draw elements are read. <other/> is skipped
    // without an error, and the two parts may come in either order.
    CommandPtr c = command(
        "<squeeze trim-top-margin='true'><other/><reserve-room-for><page-break/><clear-floats/>"
        "</reserve-room-for><draw><view-image view-image='0'/></draw></squeeze>");
    ASSERT_EQ(c->error, nullptr);
    EXPECT_EQ(c->squeeze.trim_top_margin, 1);
    std::vector<KvPrintoutPainterCommand*> draw = commands_of(c->squeeze.draw);
    ASSERT_EQ(draw.size(), 1u);
    EXPECT_EQ(draw[0]->kind, Kind::view_image);
    EXPECT_EQ(commands_of(c->squeeze.reserve_room_for).size(), 2u);

    // With only a draw part, reserve-room-for stays an empty list.
    c = command("<squeeze><draw><page-break/></draw></squeeze>");
    EXPECT_EQ(commands_of(c->squeeze.draw).size(), 1u);
    EXPECT_TRUE(commands_of(c->squeeze.reserve_room_for).empty());
}

// ---------------------------------------------------------------------------
// Text and lists

TEST_F(Commands, ParagraphAndErrorTextHoldPageNumbers)
{
    // The page-number element is filled with the page given when the text is rendered, so page 3
    // yields "Page 3".
    CommandPtr c = command("<paragraph font='f'>Page <page-number/></paragraph>");
    EXPECT_EQ(text_of(c->paragraph.text, 3), "Page 3");
    // An <error> element is a command of kind error. Its text goes into error_text, and its own
    // error field stays null.
    c = command("<error>Broken on page <page-number/>.</error>");
    ASSERT_EQ(c->error, nullptr);
    EXPECT_EQ(c->kind, Kind::error);
    EXPECT_EQ(text_of(c->error_text.text, 2), "Broken on page 2.");
}

TEST_F(Commands, MultiColumnListTakesPlainTextOfItsListItems)
{
    // Only list-item elements become items, so <note> is skipped. A page-number inside an item is
    // dropped, giving "B. Second", and an empty item gives "". g_strv_length counts the three
    // entries before the terminating null.
    CommandPtr c = command(
        "<multi-column-list font='f' color='c'><list-item>A. First</list-item><note>no</note>"
        "<list-item>B<page-number/>. Second</list-item><list-item/></multi-column-list>");
    ASSERT_EQ(c->error, nullptr);
    EXPECT_STREQ(c->multi_column_list.font_id, "f");
    EXPECT_STREQ(c->multi_column_list.color_id, "c");
    ASSERT_EQ(g_strv_length(c->multi_column_list.items), 3u);
    EXPECT_STREQ(c->multi_column_list.items[0], "A. First");
    EXPECT_STREQ(c->multi_column_list.items[1], "B. Second");
    EXPECT_STREQ(c->multi_column_list.items[2], "");
}

// ---------------------------------------------------------------------------
// Loading files

TEST_F(Commands, LoadFontFile)
{
    // Source values are matched case-sensitively against bundled and workspace. The file name is
    // kept as written, spaces included.
    CommandPtr c = command("<load-font-file source='bundled' file-name='LiberationSans-Bold.ttf'/>");
    ASSERT_EQ(c->error, nullptr);
    EXPECT_EQ(c->load_font_file.source, KvPrintoutFontSource::bundled);
    EXPECT_STREQ(c->load_font_file.file_name, "LiberationSans-Bold.ttf");
    c = command("<load-font-file source='workspace' file-name='My Font.otf'/>");
    ASSERT_EQ(c->error, nullptr);
    EXPECT_EQ(c->load_font_file.source, KvPrintoutFontSource::workspace);

    // Both attributes must be present before the source value is judged, so source='disk' without
    // a file name reports the missing file-name first.
    const FailureCase cases[] = {
        {"<load-font-file file-name='a.ttf'/>", "Missing XML attribute: source"},
        {"<load-font-file source='disk'/>", "Missing XML attribute: file-name"},
        {"<load-font-file source='disk' file-name='a.ttf'/>", "Unsupported source for font file: disk"},
        {"<load-font-file source='Bundled' file-name='a.ttf'/>", "Unsupported source for font file: Bundled"},
        {"<load-font-file source='workspace' file-name=''/>", "Empty XML attribute: file-name"},
    };
    for (const FailureCase& f : cases) {
        SCOPED_TRACE(f.xml);
        EXPECT_EQ(command_error(f.xml), f.error);
    }
}

TEST_F(Commands, WorkspaceFontFileNamesStayInTheFontsFolder)
{
    // A workspace name with a slash, or one that is "." or "..", makes the command report a
    // missing font file, with the name after a blank line.
    for (const char* name : {"../settings.xml", "sub/a.ttf", "/etc/fonts/x.ttf", ".", "..", "a/",
                             "../../../../etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(command_error(std::string("<load-font-file source='workspace' file-name='") + name +
                                "'/>"),
                  std::string("Missing font file:\n\n") + name);
    }
    // Names with ".." inside one component, a leading dot, a backslash or non-ASCII bytes are
    // single file names and parse without error.
    for (const char* name : {"..ttf", "a..b.ttf", ".hidden.ttf", "back\\slash.ttf", "\xc3\xa9.ttf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(command_error(std::string("<load-font-file source='workspace' file-name='") + name +
                                "'/>"),
                  "");
    }
}

TEST_F(Commands, LoadImageFile)
{
    // The media type string picks the file type: image/png gives PNG and image/svg+xml gives SVG.
    // The source selects layout or resources.
    CommandPtr c =
        command("<load-image-file id='logo' source='layout' file-name='img/logo.png' type='image/png'/>");
    ASSERT_EQ(c->error, nullptr);
    EXPECT_STREQ(c->load_image_file.id, "logo");
    EXPECT_EQ(c->load_image_file.source, KvPrintoutImageSource::layout);
    EXPECT_STREQ(c->load_image_file.file_name, "img/logo.png");
    EXPECT_EQ(c->load_image_file.type, KV_FILE_TYPE_PNG);
    c = command(
        "<load-image-file id='x' source='resources' file-name='checkbox_on.svg' type='image/svg+xml'/>");
    ASSERT_EQ(c->error, nullptr);
    EXPECT_EQ(c->load_image_file.source, KvPrintoutImageSource::resources);
    EXPECT_EQ(c->load_image_file.type, KV_FILE_TYPE_SVG);

    // The four attributes are checked for presence in the order id, source, file-name, type. Then
    // the media type is checked before the source value, so source='x' with image/gif reports the
    // unknown type, while disk with image/jpeg reports the source.
    const FailureCase cases[] = {
        {"<load-image-file source='x' file-name='a' type='t'/>", "Missing XML attribute: id"},
        {"<load-image-file id='i' file-name='a' type='t'/>", "Missing XML attribute: source"},
        {"<load-image-file id='i' source='x' type='t'/>", "Missing XML attribute: file-name"},
        {"<load-image-file id='i' source='x' file-name='a'/>", "Missing XML attribute: type"},
        {"<load-image-file id='i' source='x' file-name='a' type=''/>", "Empty XML attribute: type"},
        {"<load-image-file id='i' source='x' file-name='a' type='image/gif'/>", "Unknown media type."},
        {"<load-image-file id='i' source='disk' file-name='a' type='image/jpeg'/>",
         "Unsupported source for image: disk"},
    };
    for (const FailureCase& f : cases) {
        SCOPED_TRACE(f.xml);
        EXPECT_EQ(command_error(f.xml), f.error);
    }
}

// ---------------------------------------------------------------------------
// Tables

// The table as text: rows of cells of items, to compare whole structures.
std::string dump_table(const KvPrintoutPainterTable* table)
{
    // One line per row, in the form "row N: header field".
    std::string out;
    // %g drops trailing zeros, so 72.0 prints as 72 and 8.5 stays 8.5.
    auto number = [](double value) { return kvtest::take(g_strdup_printf("%g", value)); };
    // Writes "none" for a missing cell. Otherwise it writes the four paddings and the field margin
    // in brackets, then each item's font and color ids, followed by its text or its group's symbol
    // size and checkboxes.
    auto cell_text = [&](const KvPrintoutPainterTableCell* cell) {
        if (!cell)
            return std::string("none");
        std::string text = "[" + number(cell->top_padding) + " " + number(cell->left_padding) + " " +
                           number(cell->right_padding) + " " + number(cell->bottom_padding) + " " +
                           number(cell->field_margin);
        KV_DLIST_FOR(item, cell->items_head)
        {
            text += " " + kvtest::or_null(item->font_id) + "/" + kvtest::or_null(item->color_id);
            if (item->kind == KV_PRINTOUT_TABLE_ITEM_TEXT_FIELD) {
                text += " text '" + kvtest::or_null(item->text) + "'";
            } else {
                text += " group " + number(item->symbol_width) + "x" + number(item->symbol_height);
                KV_DLIST_FOR(checkbox, item->checkboxes_head)
                {
                    text += " {" + kvtest::or_null(checkbox->symbol_image_id) + " '" +
                            kvtest::or_null(checkbox->text) + "'}";
                }
            }
        }
        return text + "]";
    };
    // The row number comes from kv_printout_painter_table_row_get_index, so the dump also checks
    // that rows are numbered from 0.
    KV_DLIST_FOR(row, table->rows_head)
    {
        out += "row " + std::to_string(kv_printout_painter_table_row_get_index(row)) + ": " +
               cell_text(row->header_cell) + " " + cell_text(row->field_cell) + "\n";
    }
    return out;
}

TEST_F(Commands, TableIsBuiltFromRowsCellsAndItems)
{
    CommandPtr c = command(
        "<table line-width='0.2mm' min-row-header-column-width='10' max-row-header-column-width='200'>"
        "<row>"
        "  <cell top-padding='2' left-padding='3' right-padding='4' bottom-padding='5'>"
        "    <text-field font='row header'>Material</text-field></cell>"
        "  <cell field-margin='1in'>"
        "    <text-field font='regular text' color='grey'>Oil on canvas</text-field>"
        "    <checkbox-group font='regular text' symbol-width='9' symbol-height='8.5'>"
        "      <checkbox symbol-image='checkbox on'>Framed</checkbox><ignored/>"
        "      <checkbox symbol-image='checkbox off'>Glazed <page-number/></checkbox>"
        "    </checkbox-group>"
        "    <text-field font='f'/>"
        "  </cell>"
        "</row>"
        "<comment-like/>"
        "<row><cell/><cell/><other/></row>"
        "</table>");
    ASSERT_EQ(c->error, nullptr) << c->error;
    const KvPrintoutPainterTable* table = c->table.table;
    // 0.2mm converts to 0.2 / 25.4 * 72 = 0.566929 points.
    EXPECT_NEAR(table->line_width, 0.566929, 1e-6);
    EXPECT_EQ(table->min_row_header_column_width, 10.0);
    EXPECT_EQ(table->max_row_header_column_width, 200.0);
    // The header cell keeps paddings 2 3 4 5, and the field margin of 1in becomes 72. <ignored/>,
    // <comment-like/> and <other/> are skipped. The page-number in "Glazed " is dropped, and the
    // empty text-field gives ''.
    EXPECT_EQ(dump_table(table),
              "row 0: [2 3 4 5 0 row header/<NULL> text 'Material'] "
              "[0 0 0 0 72 regular text/grey text 'Oil on canvas' regular text/<NULL> group 9x8.5 "
              "{checkbox on 'Framed'} {checkbox off 'Glazed '} f/<NULL> text '']\n"
              "row 1: [0 0 0 0 0] [0 0 0 0 0]\n");
    // Parsing stores only font and color ids. The resolved font description and color pattern of
    // the items stay null.
    for (const KvPrintoutPainterTableRow* row = table->rows_head->next; row->next; row = row->next) {
        KV_DLIST_FOR(item, row->field_cell->items_head)
        {
            EXPECT_EQ(item->font_description, nullptr);
            EXPECT_EQ(item->color_pattern, nullptr);
        }
    }
}

TEST_F(Commands, TableFailures)
{
    // Text-field and checkbox-group failures are wrapped with these prefixes.
    const std::string text_field_error = "Text field error.\n\n";
    const std::string group_error = "Checkbox group error.\n\n";
    const std::string cells = "<cell><text-field font='f'>h</text-field></cell>";
    auto table = [](const std::string& rows) { return "<table>" + rows + "</table>"; };
    // A row needs exactly two cells. The header cell may hold at most one text field and no
    // checkbox group. Symbol sizes are plain numbers rather than lengths, so '9pt' is invalid,
    // 50.5 is too large and 0.05 too small.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {table("<row>" + cells + cells + cells + "</row>"), "Too many cells in row."},
        {table("<row>" + cells + "</row>"), "Too few cells in row."},
        {table("<row/>"), "Too few cells in row."},
        {table("<row><cell><text-field font='f'/><text-field font='f'/></cell><cell/></row>"),
         "More than one text field in the first column is not allowed."},
        {table("<row><cell><checkbox-group font='f' symbol-width='9' symbol-height='9'/></cell>"
               "<cell/></row>"),
         "Checkbox groups in the first column is not allowed."},
        {table("<row><cell top-padding='10001'/><cell/></row>"),
         "Problem with length value in XML attribute: top-padding\n\nLength out of valid range."},
        {table("<row><cell/><cell field-margin='-1'/></row>"),
         "Problem with length value in XML attribute: field-margin\n\nLength out of valid range."},
        {table("<row><cell/><cell right-padding='1px'/></row>"),
         "Problem with length value in XML attribute: right-padding\n\nInvalid length unit: px"},
        {table("<row><cell><text-field/></cell><cell/></row>"),
         text_field_error + "Missing XML attribute: font"},
        {table("<row><cell/><cell><text-field font='f' color=''/></cell></row>"),
         text_field_error + "Empty XML attribute: color"},
        {table("<row><cell/><cell><checkbox-group symbol-width='9' symbol-height='9'/></cell></row>"),
         group_error + "Missing XML attribute: font"},
        {table("<row><cell/><cell><checkbox-group font='f' symbol-height='9'/></cell></row>"),
         group_error + "Missing XML attribute: symbol-width"},
        {table("<row><cell/><cell><checkbox-group font='f' symbol-width='9'/></cell></row>"),
         group_error + "Missing XML attribute: symbol-height"},
        {table("<row><cell/><cell><checkbox-group font='f' symbol-width='50.5' symbol-height='9'/>"
               "</cell></row>"),
         group_error + "Invalid floating point number in XML attribute: symbol-width\n\n"
                       "Floating-point value out of valid range (too large)."},
        {table("<row><cell/><cell><checkbox-group font='f' symbol-width='9' symbol-height='0.05'/>"
               "</cell></row>"),
         group_error + "Invalid floating point number in XML attribute: symbol-height\n\n"
                       "Floating-point value out of valid range (too small)."},
        {table("<row><cell/><cell><checkbox-group font='f' symbol-width='9pt' symbol-height='9'/>"
               "</cell></row>"),
         group_error + "Invalid floating point number in XML attribute: symbol-width\n\n"
                       "Invalid floating-point value."},
        {table("<row><cell/><cell><checkbox-group font='f' symbol-width='' symbol-height='9'/>"
               "</cell></row>"),
         group_error + "Empty XML attribute: symbol-width"},
        {table("<row><cell/><cell><checkbox-group font='f' symbol-width='9' symbol-height='9'>"
               "<checkbox>x</checkbox></checkbox-group></cell></row>"),
         "Checkbox symbol error.\n\nMissing XML attribute: symbol-image"},
        {table("<row><cell/><cell><checkbox-group font='f' symbol-width='9' symbol-height='9'>"
               "<checkbox symbol-image=''>x</checkbox></checkbox-group></cell></row>"),
         "Checkbox symbol error.\n\nEmpty XML attribute: symbol-image"},
    };
    // Each table is parsed as one command, and its first failure is compared in full.
    for (const auto& [xml, error] : cases) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(command_error(xml), error);
    }
}

TEST_F(Commands, FailingTableKeepsWhatWasReadBefore)
{
    // The second row fails in its field cell's checkbox group: the first row
    // stays whole, the second holds its header and the group's ids.
    CommandPtr c = command(
        "<table><row><cell><text-field font='a'>A</text-field></cell><cell/></row>"
        "<row><cell><text-field font='b' color='c'>B</text-field></cell>"
        "<cell><checkbox-group font='g' color='h' symbol-width='99' symbol-height='9'/>"
        "<text-field font='never'/></cell></row>"
        "<row><cell/><cell/></row></table>");
    // The second row's group fails on symbol-width 99 after its font and color are read. That is
    // why it shows g/h with sizes 0x0, the text field after it never appears, and the third row is
    // never read.
    ASSERT_NE(c->error, nullptr);
    EXPECT_EQ(dump_table(c->table.table),
              "row 0: [0 0 0 0 0 a/<NULL> text 'A'] [0 0 0 0 0]\n"
              "row 1: [0 0 0 0 0 b/c text 'B'] [0 0 0 0 0 g/h group 0x0]\n");

    // A row with one cell fails, but its header cell is kept and the missing field cell prints as
    // none.
    c = command("<table><row><cell><text-field font='a'>A</text-field></cell></row></table>");
    EXPECT_STREQ(c->error, "Too few cells in row.");
    EXPECT_EQ(dump_table(c->table.table), "row 0: [0 0 0 0 0 a/<NULL> text 'A'] none\n");
}

}  // namespace
