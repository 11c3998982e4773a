// Typesetting: paragraphs across pages, type alignments, lists in columns,
// and tables with their rules, page splits and checkbox lines.

#include "painter_test_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace kvtest;

constexpr double tolerance = 1.5;

// The words of one page grouped into lines by their tops.
struct TextLine {
    int page;
    double top;
    double left;
    double right;
    std::vector<std::string> words;
};

std::vector<TextLine> lines_of(const std::vector<PdfWord>& words)
{
    std::vector<TextLine> lines;
    for (const PdfWord& word : words) {
        if (lines.empty() || lines.back().page != word.page || std::abs(lines.back().top - word.y_min) > 2.0) {
            lines.push_back({word.page, word.y_min, word.x_min, word.x_max, {word.text}});
            continue;
        }
        TextLine& line = lines.back();
        line.left = std::min(line.left, word.x_min);
        line.right = std::max(line.right, word.x_max);
        line.words.push_back(word.text);
    }
    return lines;
}

int number_of(const std::string& word)
{
    return std::stoi(word.substr(1));
}

class PainterText : public PdfFixture {};

// ---- Paragraphs ----

TEST_F(PainterText, ALongParagraphContinuesOnTheNextPages)
{
    std::string furniture = "<on-every-page><page-margins top=\"50\"/></on-every-page>";
    ASSERT_EQ(pdf(report(furniture + paragraph(numbered_words("w", 2500)))), "");
    std::vector<PdfWord> words = pdf_words(path_);
    ASSERT_EQ(words.size(), 2500u);
    EXPECT_EQ(pdf_info(path_)["Pages"], "3");
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(number_of(words[i].text), static_cast<int>(i) + 1);
        if (i > 0 && words[i].page != words[i - 1].page) {
            // Each page goes on at the top of its text area.
            EXPECT_EQ(words[i].page, words[i - 1].page + 1);
            EXPECT_GT(words[i].y_min, 50.0);
            EXPECT_LT(words[i].y_min, 55.0);
            EXPECT_GT(words[i - 1].y_max, 800.0);
        }
    }
}

TEST_F(PainterText, ALineTallerThanAPageIsDrawnAtTheTopOfOne)
{
    // 542 points of room, a line of 553.
    std::string commands = "<on-every-page><page-margins top=\"300\"/></on-every-page>"
                           "<define-font id=\"huge\" family=\"Liberation Serif\" size=\"500\"/>" +
                           paragraph("Small") + "<paragraph font=\"huge\">I</paragraph>" + paragraph("After");
    ASSERT_EQ(pdf(report(commands)), "");
    std::vector<PdfWord> words = pdf_words(path_);
    EXPECT_EQ(find_word(words, "Small").page, 1);
    EXPECT_EQ(find_word(words, "I").page, 2);
    EXPECT_EQ(find_word(words, "After").page, 3);
    EXPECT_EQ(pdf_info(path_)["Pages"], "3");
}

TEST_F(PainterText, TypeAlignments)
{
    std::string justified = numbered_words("j", 60);
    ASSERT_EQ(pdf(report(paragraph("Middle", "type-alignment=\"centered\"") +
                         paragraph("Right", "type-alignment=\"flush right\"") + paragraph("Left") +
                         paragraph(justified, "type-alignment=\"justified\""))),
              "");
    std::vector<PdfWord> words = pdf_words(path_);
    PdfWord middle = find_word(words, "Middle");
    EXPECT_NEAR((middle.x_min + middle.x_max) / 2.0, 297.5, tolerance);
    EXPECT_NEAR(find_word(words, "Right").x_max, 595.0, tolerance);
    EXPECT_NEAR(find_word(words, "Left").x_min, 0.0, tolerance);
    std::vector<TextLine> lines = lines_of(words);
    ASSERT_GE(lines.size(), 5u);
    // Justified lines reach both edges but the last.
    const TextLine& first = lines[3];
    EXPECT_EQ(first.words[0], "j1");
    EXPECT_NEAR(first.left, 0.0, tolerance);
    EXPECT_NEAR(first.right, 595.0, tolerance);
    EXPECT_LT(lines.back().right, 500.0);
}

TEST_F(PainterText, LinesKeepTheirAlignmentWhenAParagraphIsSplit)
{
    // Centred lines on two pages: the split draws line by line.
    ASSERT_EQ(pdf(report(paragraph(numbered_words("c", 2000), "type-alignment=\"centered\""))), "");
    std::vector<TextLine> lines = lines_of(pdf_words(path_));
    ASSERT_EQ(lines.back().page, 2);
    for (const TextLine& line : lines)
        EXPECT_NEAR((line.left + line.right) / 2.0, 297.5, 3.0) << line.words[0];
}

// ---- Lists ----

// A bottom margin in two halves: one may not exceed 500 points.
std::string bottom_margin(double points)
{
    std::string half = "<page-margins bottom=\"" + std::to_string(points / 2.0) + "\"/>";
    return half + half;
}

// Items about 230 points wide: three fit side by side on a landscape A4
// page, four do not.
std::string list_of(int count)
{
    std::string items;
    for (int i = 1; i <= count; ++i) {
        char number[8];
        g_snprintf(number, sizeof number, "%02d", i);
        items += "<list-item>I" + std::string(number) + " Description of the remark code in use here</list-item>";
    }
    return "<multi-column-list font=\"regular text\">" + items + "</multi-column-list>";
}

// The x of each item's first word, by item number.
std::map<int, PdfWord> list_items(const std::vector<PdfWord>& words)
{
    std::map<int, PdfWord> items;
    for (const PdfWord& word : words) {
        if (word.text.size() == 3 && word.text[0] == 'I')
            items[number_of(word.text)] = word;
    }
    return items;
}

TEST_F(PainterText, ListFillsTheFewestRowsThatFitTheWidth)
{
    double line = line_height();
    // Room for ten rows.
    std::string margins = bottom_margin(595.0 - 10.5 * line);
    ASSERT_EQ(pdf(report(margins + list_of(30)), {.orientation = 1}), "");
    std::map<int, PdfWord> items = list_items(pdf_words(path_));
    ASSERT_EQ(items.size(), 30u);
    for (int i = 1; i <= 30; ++i) {
        int column = (i - 1) / 10;
        int row = (i - 1) % 10;
        EXPECT_EQ(items[i].page, 1);
        EXPECT_NEAR(items[i].x_min, items[1 + column * 10].x_min, 0.01) << i;
        EXPECT_NEAR(items[i].y_min - items[1].y_min, row * line, 0.05) << i;
    }
    EXPECT_GT(items[11].x_min, items[1].x_max + 14.17);
    EXPECT_GT(items[21].x_min, items[11].x_max + 14.17);
}

TEST_F(PainterText, ListWithFewRowsLeftGoesOnOnTheNextPage)
{
    double line = line_height();
    std::string margins = bottom_margin(595.0 - 4.5 * line);
    ASSERT_EQ(pdf(report(margins + list_of(30)), {.orientation = 1}), "");
    std::map<int, PdfWord> items = list_items(pdf_words(path_));
    ASSERT_EQ(items.size(), 30u);
    // Four rows across the width, then the rest on a whole page: three
    // columns of six.
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(items[i].page, 1) << i;
        EXPECT_NEAR(items[i].y_min - items[1].y_min, ((i - 1) % 4) * line, 0.05) << i;
    }
    for (int i = 13; i <= 30; ++i) {
        EXPECT_EQ(items[i].page, 2) << i;
        EXPECT_NEAR(items[i].x_min, items[13 + (i - 13) / 6 * 6].x_min, 0.01) << i;
    }
    EXPECT_NEAR(items[13].y_min, items[1].y_min, 0.05);
    EXPECT_GT(items[19].x_min, items[13].x_max);
}

// A box lays its content out on a sheet of unlimited height: the list still
// fills whole columns, the fewest rows that fit the width.
TEST_F(PainterText, ListInABoxFillsColumns)
{
    double line = line_height();
    ASSERT_EQ(pdf(report("<box>" + list_of(30) + "</box>"), {.orientation = 1}), "");
    std::map<int, PdfWord> items = list_items(pdf_words(path_));
    ASSERT_EQ(items.size(), 30u);
    for (int i = 1; i <= 30; ++i) {
        int column = (i - 1) / 10;
        int row = (i - 1) % 10;
        EXPECT_NEAR(items[i].x_min, items[1 + column * 10].x_min, 0.01) << i;
        EXPECT_NEAR(items[i].y_min - items[1].y_min, row * line, 0.05) << i;
    }
    EXPECT_GT(items[11].x_min, items[1].x_max);
}

TEST_F(PainterText, ListOfNoItemsDrawsNothing)
{
    ASSERT_EQ(pdf(report("<multi-column-list font=\"regular text\"/>" + paragraph("After"))), "");
    EXPECT_LT(find_word(pdf_words(path_), "After").y_min, 3.0);
}

// ---- Tables ----

std::string cell(const std::string& content, const std::string& extra = "")
{
    return "<cell top-padding=\"5\" left-padding=\"5\" right-padding=\"5\" bottom-padding=\"5\" " + extra + ">" +
           content + "</cell>";
}

std::string header(const std::string& text)
{
    return cell("<text-field font=\"row header\">" + text + "</text-field>");
}

std::string field(const std::string& text)
{
    return "<text-field font=\"regular text\">" + text + "</text-field>";
}

std::string table(const std::string& rows, const std::string& line_width = "2")
{
    return "<table line-width=\"" + line_width + "\">" + rows + "</table>";
}

std::string row(const std::string& label, const std::string& content)
{
    return "<row>" + header(label) + cell(content, "field-margin=\"5\"") + "</row>";
}

TEST_F(PainterText, TableColumnsAndPaddings)
{
    double line = line_height();
    ASSERT_EQ(pdf(report(table(row("Object", field("Vase")) + row("Material", field("Glass") + field("Clear"))) +
                         paragraph("After"))),
              "");
    std::vector<PdfWord> words = pdf_words(path_);
    PdfWord material = find_word(words, "Material");
    // Header text inside the line and the padding.
    EXPECT_NEAR(find_word(words, "Object").x_min, 2.0 + 5.0, tolerance);
    EXPECT_NEAR(find_word(words, "Object").y_min, 2.0 + 5.0, 3.0);
    // The header column is the widest header and its paddings; the field
    // column starts after the divider and the padding.
    double header_width = material.x_max - material.x_min + 10.0;
    double field_x = 2.0 + header_width + 2.0 + 5.0;
    EXPECT_NEAR(find_word(words, "Vase").x_min, field_x, tolerance);
    EXPECT_NEAR(find_word(words, "Glass").x_min, field_x, tolerance);
    // Rows and fields follow each other with rules, paddings and margins.
    double row_height = 2.0 + 5.0 + line + 5.0;
    EXPECT_NEAR(material.y_min - find_word(words, "Object").y_min, row_height, 0.1);
    EXPECT_NEAR(find_word(words, "Clear").y_min - find_word(words, "Glass").y_min, line + 5.0, 0.1);
    EXPECT_NEAR(find_word(words, "After").y_min - find_word(words, "Glass").y_min, 2.0 * line + 5.0 + 5.0 + 2.0,
                0.1);
}

TEST_F(PainterText, TableRulesFollowTheLineWidth)
{
    for (const char* line_width : {"2", "0"}) {
        SCOPED_TRACE(line_width);
        Preview result = preview(report(table(row("Name", field("Value")), line_width)));
        ASSERT_EQ(result.error, "");
        cairo_surface_t* page = result.page(0);
        bool ruled = std::string(line_width) == "2";
        // The top rule and the left border.
        EXPECT_EQ(is_inked(pixel(page, 300, 1)), ruled);
        EXPECT_EQ(is_inked(pixel(page, 1, 10)), ruled);
        EXPECT_EQ(is_inked(pixel(page, 594, 10)), ruled);
    }
    // The paddings apply either way.
    ASSERT_EQ(pdf(report(table(row("Name", field("Value")), "0"))), "");
    std::vector<PdfWord> words = pdf_words(path_);
    PdfWord name = find_word(words, "Name");
    EXPECT_NEAR(name.x_min, 5.0, tolerance);
    EXPECT_NEAR(find_word(words, "Value").x_min, name.x_max + 5.0 + 5.0, tolerance);
}

TEST_F(PainterText, RowHeadersWiderThanTwoFifthsWrapInsideWords)
{
    std::string long_word(120, 'x');
    ASSERT_EQ(pdf(report(table(row("Short", field("Value")) + row(long_word, field("Field"))))), "");
    std::vector<PdfWord> words = pdf_words(path_);
    double right = 0.0;
    int pieces = 0;
    for (const PdfWord& word : words) {
        if (word.text.find_first_not_of('x') == std::string::npos) {
            ++pieces;
            right = std::max(right, word.x_max);
        }
    }
    // The word broke into lines no wider than the page less the room kept
    // for the field column.
    EXPECT_GE(pieces, 2);
    EXPECT_LE(right, 2.0 + 5.0 + 595.0 - 72.0 - 6.0 + 0.5);
    EXPECT_GT(find_word(words, "Field").x_min, right);
}

TEST_F(PainterText, ALongTextFieldBreaksInsideItsRow)
{
    std::string rows = row("Notes", field(numbered_words("n", 3000))) + row("Next", field("Last"));
    std::string document = report(table(rows));
    ASSERT_EQ(pdf(document), "");
    std::vector<PdfWord> words = pdf_words(path_);
    int pages = std::stoi(pdf_info(path_)["Pages"]);
    ASSERT_GE(pages, 2);
    // The text goes on in order at the top of the next page, in the field
    // column.
    PdfWord first_on_page_2;
    for (const PdfWord& word : words) {
        if (word.page == 2) {
            first_on_page_2 = word;
            break;
        }
    }
    EXPECT_EQ(first_on_page_2.text[0], 'n');
    EXPECT_LT(first_on_page_2.y_min, 3.0);
    EXPECT_NEAR(first_on_page_2.x_min, find_word(words, "n1").x_min, 0.5);

    Preview result = preview(document);
    ASSERT_EQ(result.page_count(), pages);
    cairo_surface_t* page1 = result.page(0);
    cairo_surface_t* page2 = result.page(1);
    // A rule across the top of the table, none where the row goes on.
    EXPECT_TRUE(is_inked(pixel(page1, 20, 1)));
    EXPECT_FALSE(is_inked(pixel(page2, 20, 1)));
    // The borders run down to the text's end and on from the next page's top.
    std::pair<int, int> border1 = inked_rows(page1, 0, 2);
    EXPECT_EQ(border1.first, 0);
    EXPECT_GT(border1.second, 820);
    EXPECT_EQ(inked_rows(page2, 0, 2).first, 0);
    EXPECT_EQ(inked_rows(page2, 593, 595).first, 0);
}

TEST_F(PainterText, RowsThatDoNotFitMoveToTheNextPage)
{
    double line = line_height();
    std::string margins = bottom_margin(842.0 - 3.0 * (line + 12.0));
    std::string rows;
    for (int i = 1; i <= 5; ++i)
        rows += row("R" + std::to_string(i), field("V" + std::to_string(i)));
    ASSERT_EQ(pdf(report("<on-every-page>" + margins + "</on-every-page>" + table(rows))), "");
    std::vector<PdfWord> words = pdf_words(path_);
    // Two rows and a bit fit on a page; the header row is never split.
    EXPECT_EQ(find_word(words, "R2").page, 1);
    EXPECT_EQ(find_word(words, "R3").page, 2);
    EXPECT_LT(find_word(words, "R3").y_min, 10.0);
    EXPECT_EQ(find_word(words, "V5").page, 3);
}

std::string checkboxes(const std::vector<std::pair<std::string, bool>>& boxes)
{
    std::string group = "<checkbox-group font=\"regular text\" symbol-width=\"9\" symbol-height=\"9\">";
    for (const auto& [text, on] : boxes)
        group += "<checkbox symbol-image=\"checkbox " + std::string(on ? "on" : "off") + "\">" + text + "</checkbox>";
    return group + "</checkbox-group>";
}

TEST_F(PainterText, ShortCheckboxesShareALine)
{
    ASSERT_EQ(pdf(report(table(row("Damage", checkboxes({{"Crack", true}, {"Chip", false}, {"Stain", true}}))))),
              "");
    std::vector<PdfWord> words = pdf_words(path_);
    PdfWord crack = find_word(words, "Crack");
    PdfWord chip = find_word(words, "Chip");
    PdfWord stain = find_word(words, "Stain");
    EXPECT_NEAR(chip.y_min, crack.y_min, 0.01);
    EXPECT_NEAR(stain.y_min, crack.y_min, 0.01);
    // Each text 1.5 symbol widths after its symbol, the next symbol as far
    // after the text.
    EXPECT_NEAR(chip.x_min - crack.x_max, 2.0 * 13.5, tolerance);
    EXPECT_NEAR(stain.x_min - chip.x_max, 2.0 * 13.5, tolerance);
    EXPECT_NEAR(crack.x_min - find_word(words, "Damage").x_max, 5.0 + 2.0 + 5.0 + 13.5, tolerance);
}

TEST_F(PainterText, ACheckboxWhoseTextWrapsEndsItsLine)
{
    double line = line_height();
    std::string long_text = numbered_words("t", 120);
    ASSERT_EQ(pdf(report(table(row("Damage", checkboxes({{"First", true}, {long_text, false}, {"After", true}}))))),
              "");
    std::vector<PdfWord> words = pdf_words(path_);
    PdfWord first = find_word(words, "First");
    PdfWord t1 = find_word(words, "t1");
    PdfWord after = find_word(words, "After");
    // The long one starts a new line at the box's left, after its symbol.
    EXPECT_NEAR(t1.y_min - first.y_min, line, 0.05);
    EXPECT_NEAR(t1.x_min, first.x_min, 0.01);
    // The next one starts a line of its own below the wrapped text.
    EXPECT_NEAR(after.x_min, first.x_min, 0.01);
    EXPECT_GT(after.y_min, find_word(words, "t120").y_min + line - 0.1);
}

}  // namespace
