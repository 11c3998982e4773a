// The first-error policy and the failures of commands when they run: ids
// that name nothing, parse failures reported in document order, and tables
// with a bad part.

#include "painter_test_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace kvtest;

// Adds nothing to PdfFixture. It only groups the tests in which commands fail while they are
// painted, checking both the returned error text and what still reaches the page.
class PainterErrors : public PdfFixture {};

// Three commands fail here: an unknown name, a view image id that names nothing when only one view
// image is given, and an explicit error. Only the first failure in document order comes back.
// Every failing command is skipped, and the paragraphs on either side are painted.
TEST_F(PainterErrors, OnlyTheFirstFailureIsReportedAndTheRestIsPainted)
{
    std::string commands = paragraph("Before") + "<frobnicate/>" + "<view-image view-image=\"7\"/>" +
                           paragraph("After") + "<error>Second</error>";
    EXPECT_EQ(pdf(report(commands), {.view_images = 1}), "Layout error for command: frobnicate\n\nUnknown command.");
    EXPECT_EQ(pdf_text(path_), "Before\nAfter\n");

    // With the two failing commands swapped, the view image message wins. That shows which error
    // is reported follows document order, not a ranking of error kinds.
    EXPECT_EQ(pdf(report("<view-image view-image=\"7\"/><frobnicate/>"), {.view_images = 1}),
              "Layout error for command: view-image\n\nNo view image with ID: 7");
}

TEST_F(PainterErrors, WhiteSpaceBetweenCommandsIsAnUnknownCommand)
{
    // Node names are what the message reports: the newline and indent between commands is a
    // libxml2 text node ("text"), and an XML comment is a "comment" node. Both are refused like
    // any unknown element.
    EXPECT_EQ(pdf(markup("<page-break/>\n  <page-break/>")), "Layout error for command: text\n\nUnknown command.");
    EXPECT_EQ(pdf(markup("<!-- note --><page-break/>")), "Layout error for command: comment\n\nUnknown command.");
}

TEST_F(PainterErrors, ErrorCommandPutsLayoutErrorInFront)
{
    // An error command's message has no command name, and its content is laid out like text. The
    // page number inside it is therefore evaluated where the command stands, on page 2 after the
    // break.
    EXPECT_EQ(pdf(report(paragraph("One") + "<page-break/><error>Illegal logo placement: <page-number/></error>")),
              "Layout error.\n\nIllegal logo placement: 2");
    // When the error command's own content cannot be laid out, the failure is reported as a normal
    // failure of the "error" command.
    EXPECT_EQ(pdf(report("<error>Broken <b>x</b></error>")),
              "Layout error for command: error\n\nUnsupported element in text content: b");
}

// Each case checks the message for one undefined font, color or image id. The last three cases
// show that attributes are checked in the order they are written. An id failure before a bad
// alignment or width wins, while a bad alignment before an undefined color wins over it.
TEST_F(PainterErrors, IdsThatNameNothing)
{
    struct Case {
        std::string commands;
        std::string error;
    } const cases[] = {
        {"<paragraph font=\"nope\">x</paragraph>",
         "Layout error for command: paragraph\n\nNo font defined with id: nope"},
        {"<paragraph font=\"regular text\" color=\"red\">x</paragraph>",
         "Layout error for command: paragraph\n\nNo color defined with id: red"},
        {"<blank-line-margin font=\"nope\"/>",
         "Layout error for command: blank-line-margin\n\nNo font defined with id: nope"},
        {"<image image=\"logo\"/>", "Layout error for command: image\n\nNo image loaded with id: logo"},
        {"<multi-column-list font=\"regular text\" color=\"c\"><list-item>a</list-item></multi-column-list>",
         "Layout error for command: multi-column-list\n\nNo color defined with id: c"},
        // Ids are resolved in attribute order, before later attributes fail.
        {"<paragraph font=\"nope\" type-alignment=\"sideways\">x</paragraph>",
         "Layout error for command: paragraph\n\nNo font defined with id: nope"},
        {"<paragraph font=\"regular text\" type-alignment=\"sideways\" color=\"c\">x</paragraph>",
         "Layout error for command: paragraph\n\nInvalid type alignment: sideways"},
        {"<image image=\"logo\" width=\"12px\"/>", "Layout error for command: image\n\nNo image loaded with id: logo"},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the commands of its case, since the loop shares one
        // test.
        SCOPED_TRACE(c.commands);
        EXPECT_EQ(pdf(report(c.commands)), c.error);
    }
}

// A second definition under an id that is already in use replaces the first for font size, color
// and the order of font and color definitions. Each case is checked through its visible effect.
TEST_F(PainterErrors, DefinitionsUnderAnExistingIdReplaceIt)
{
    std::string commands = "<define-font id=\"f\" family=\"Liberation Serif\" size=\"11\"/>"
                           "<define-font id=\"f\" family=\"Liberation Serif\" size=\"33\"/>"
                           "<paragraph font=\"f\">Big</paragraph>"
                           "<define-color id=\"c\" red=\"0\" green=\"0\" blue=\"0\"/>"
                           "<define-color id=\"c\" red=\"1\" green=\"0\" blue=\"0\"/>"
                           "<box><paragraph font=\"f\" color=\"c\">&#x2588;&#x2588;&#x2588;</paragraph></box>";
    // ASSERT stops the test if painting failed, because the measurements below would mean nothing
    // then.
    ASSERT_EQ(pdf(report(commands)), "");
    PdfWord big = find_word(pdf_words(path_), "Big");
    // A 33-point font gives a word box over 30 points high, and an 11-point font could not. So the
    // second definition of "f" is the one used.
    EXPECT_GT(big.y_max - big.y_min, 30.0);
    Preview result = preview(report("<define-color id=\"c\" red=\"0\" green=\"0\" blue=\"1\"/>"
                                    "<define-color id=\"c\" red=\"1\" green=\"0\" blue=\"0\"/>"
                                    "<define-font id=\"f\" family=\"Liberation Serif\" size=\"40\"/>"
                                    "<paragraph font=\"f\" color=\"c\">MMM</paragraph>"));
    ASSERT_EQ(result.error, "");
    // The 40-point "MMM" starts at the page origin. Counting pixels equal to 0xFF0000u in the 120
    // by 40 area at the top left shows the text took the later, red definition of "c".
    int red = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x)
            red += pixel(result.page(0), x, y) == 0xFF0000u;
    }
    EXPECT_GT(red, 100);
}

TEST_F(PainterErrors, FailuresInsideABoxNameTheInnerCommand)
{
    // The error names the failing inner command, not the box. The rest of the box and the
    // paragraph after it are still painted.
    EXPECT_EQ(pdf(report("<box>" + paragraph("Inside") + "<vertical-margin/></box>" + paragraph("After"))),
              "Layout error for command: vertical-margin\n\nMissing XML attribute: size");
    EXPECT_EQ(pdf_text(path_), "Inside\nAfter\n");
}

// Paragraphs "Before" and "After" around `depth` boxes nested in one
// another, the innermost holding "Deep". Built in the tree, as a
// stylesheet's result is, so no parser's depth limit applies.
ParamsPtr nested_boxes(int depth)
{
    // The document is parsed with an empty box. The extra boxes are then added as libxml2 nodes,
    // so nesting depth is limited only by the loop.
    const std::string xml = report(paragraph("Before") + "<box/>" + paragraph("After"));
    xmlDoc* document = xmlReadMemory(xml.data(), int(xml.size()), "commands.xml", nullptr, XML_PARSE_NONET);
    // Searches the root's children for the "commands" element, then that element's children for
    // the box. This skips any other nodes report() places before them.
    xmlNode* box = xmlDocGetRootElement(document)->children;
    while (!xmlStrEqual(box->name, BAD_CAST "commands"))
        box = box->next;
    box = box->children;
    while (!xmlStrEqual(box->name, BAD_CAST "box"))
        box = box->next;
    // The parsed box counts as the first level, so depth 1 leaves a single box holding "Deep", and
    // depth 100 adds 99 more.
    for (int i = 1; i < depth; ++i)
        box = xmlNewChild(box, nullptr, BAD_CAST "box", nullptr);
    xmlNode* deep = xmlNewChild(box, nullptr, BAD_CAST "paragraph", BAD_CAST "Deep");
    // Without a font attribute the paragraph would fail on its own, and the depth refusal would
    // not be what is tested.
    xmlNewProp(deep, BAD_CAST "font", BAD_CAST "regular text");
    return painter_params_for_document(document);
}

TEST_F(PainterErrors, CommandsNestedTooDeeplyAreRefusedAndTheRestIsPainted)
{
    // The limit is exactly 100 nested boxes: 100 paints "Deep", and 101 is refused. 20000 is
    // refused the same way. In every case the outer paragraphs survive, and both the PDF and
    // preview paths give the same error.
    const std::string too_deep = "Layout error for command: box\n\nCommands nested too deeply.";
    struct Case {
        int depth;
        std::string error;
        std::string text;
    } const cases[] = {
        {100, "", "Before\nDeep\nAfter\n"},
        {101, too_deep, "Before\nAfter\n"},
        {20000, too_deep, "Before\nAfter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(pdf(nested_boxes(c.depth)), c.error);
        EXPECT_EQ(pdf_text(path_), c.text);
        // Builds a separate document for the preview, so that path is checked on its own input.
        EXPECT_EQ(preview(nested_boxes(c.depth)).error, c.error);
    }
}

// Builds a table row with a header text field in the "row header" font and a second cell that
// holds `field` markup unchanged.
std::string row(const std::string& header, const std::string& field)
{
    return "<row><cell><text-field font=\"row header\">" + header + "</text-field></cell><cell>" + field +
           "</cell></row>";
}

std::string text_field(const std::string& text, const std::string& font = "regular text")
{
    return "<text-field font=\"" + font + "\">" + text + "</text-field>";
}

TEST_F(PainterErrors, ATableWithABadPartIsNotDrawn)
{
    struct Case {
        std::string rows;
        std::string error;
    } const cases[] = {
        {row("Name", text_field("Value")) + "<row><cell/></row>", "Too few cells in row."},
        {row("Name", text_field("Value")) + row("Other", text_field("Value", "nope")),
         "Text field error.\n\nNo font defined with id: nope"},
        {row("Name", "<checkbox-group font=\"nope\" symbol-width=\"9\" symbol-height=\"9\"/>"),
         "Checkbox group error.\n\nNo font defined with id: nope"},
        {row("Name", "<checkbox-group font=\"regular text\" symbol-width=\"9\" symbol-height=\"9\">"
                     "<checkbox symbol-image=\"checkbox on\">A</checkbox>"
                     "<checkbox symbol-image=\"tick\">B</checkbox></checkbox-group>"),
         "Checkbox symbol error.\n\nNo image loaded with id: tick"},
        // An unknown font is found before the failure that follows it.
        {row("Name", text_field("Value", "nope")) + "<row/>", "Text field error.\n\nNo font defined with id: nope"},
    };
    // Any failing part, whether a short row, a cell's font, a checkbox group's font or a checkbox
    // symbol image, removes the whole table. The paragraph after it is still painted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The case's message follows a fixed table prefix and names which kind of part failed.
        EXPECT_EQ(pdf(report("<table>" + c.rows + "</table>" + paragraph("After"))),
                  "Layout error for command: table\n\n" + c.error);
        EXPECT_EQ(pdf_text(path_), "After\n");
    }
}

TEST_F(PainterErrors, ImagesThatCannotBeLoaded)
{
    // A missing file reports each layer that failed, from the outer resource load down to the file
    // open, with blank lines between them.
    EXPECT_EQ(pdf(report("<load-image-file id=\"x\" source=\"resources\" file-name=\"no-such.svg\" "
                         "type=\"image/svg+xml\"/>")),
              "Layout error for command: load-image-file\n\nCould not load image resource.\n\n"
              "Could not open SVG.\n\nCould not open compressed file.\n\nNo such file");
    // The declared type decides the decoder. The TIFF type is refused even though the file name
    // ends in ".svg".
    EXPECT_EQ(pdf(report("<load-image-file id=\"x\" source=\"resources\" file-name=\"logo.svg\" "
                         "type=\"image/tiff\"/>")),
              "Layout error for command: load-image-file\n\nCould not load image resource.\n\n"
              "Unsupported image file type: TIFF");
}

}  // namespace
