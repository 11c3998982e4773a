// Page flow: page breaks, page furniture, margins, placement and floats,
// boxes, keep-with-next blocks, squeezes and view images.

#include "foundation/image_test_helpers.h"
#include "foundation/zip.h"
#include "foundation/zip_test_helpers.h"
#include "painter_test_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace kvtest;

// Allowed difference in points between an expected position and a word box taken from the PDF
// text.
constexpr double tolerance = 1.5;

// Fixture whose documents can place opaque image blocks of exact point sizes, so positions can be
// measured both in the PDF words and in preview pixels.
class PainterFlow : public PdfFixture {
protected:
    // A layout archive holding "block.jpg", an opaque dark raster, for
    // blocks of exact sizes.
    zip_t* block_layout()
    {
        // Many pixels, so that filtering blurs no more than a fraction of a
        // point beyond the block's edges.
        const std::vector<guint32> pixels(512 * 512, 0xFF203040);
        // The zip bytes are kept in a member so that they outlive this call. The archive is then
        // opened on the stored bytes.
        layout_bytes_.push_back(make_zip({{"block.jpg", jpeg_bytes(pixels, 512, 512, 95)}}));
        const std::string& bytes = layout_bytes_.back();
        return kv_zip_open_archive_for_reading_from_buffer(bytes.data(), bytes.size());
    }

    // `commands` after the prologue and the block image, in a document.
    static std::string with_blocks(const std::string& commands)
    {
        // The load command comes first, so any block() in `commands` can name the image "block".
        return report("<load-image-file id=\"block\" source=\"layout\" file-name=\"block.jpg\" "
                      "type=\"image/jpeg\"/>" +
                      commands);
    }

    static std::string block(double width, double height, const std::string& attributes = "")
    {
        // Sizes go through std::to_string, so 100 is written as "100.000000". Extra attributes go
        // just before the element closes.
        return "<image image=\"block\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
               "\" " + attributes + "/>";
    }

    Preview blocks_preview(const std::string& commands, PaintOptions options = {})
    {
        // Each call opens a new archive on a new copy of the zip bytes.
        options.layout_archive = block_layout();
        return preview(with_blocks(commands), options);
    }

    std::vector<PdfWord> blocks_words(const std::string& commands, PaintOptions options = {})
    {
        options.layout_archive = block_layout();
        // EXPECT rather than ASSERT: a painting error is reported, and the words are still
        // returned for the caller's checks.
        EXPECT_EQ(pdf(with_blocks(commands), options), "");
        return pdf_words(path_);
    }

    std::vector<std::string> layout_bytes_;
};

// ---- Page breaks and page furniture ----

TEST_F(PainterFlow, PageBreaksOnAnEmptyPageAddNoPage)
{
    // A page break at the top of an empty page does nothing, so two breaks before the first
    // paragraph still leave one page.
    Preview result = preview(report("<page-break/><page-break/>" + paragraph("Text")));
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.page_count(), 1);

    // Furniture alone leaves a page at its top.
    std::string furniture = "<on-every-page><page-margins top=\"20mm\"/>" + paragraph("Header") + "</on-every-page>";
    result = preview(report(furniture + "<page-break/>" + paragraph("Text")));
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.page_count(), 1);
    // The first break ends the page holding "Text", and the second falls on a page with only
    // furniture, which counts as empty. So only two pages result.
    result = preview(report(furniture + paragraph("Text") + "<page-break/><page-break/>" + paragraph("More")));
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.page_count(), 2);
}

// A block kept with the next one inside page furniture is drawn once per
// page, at the same place.
TEST_F(PainterFlow, KeepWithNextInPageFurnitureIsDrawnOncePerPage)
{
    // The Kept paragraph sits in furniture painted on each of three pages. Its y and the first
    // body line's y must match across pages.
    std::string furniture = "<on-every-page>" + paragraph("Header") + "<keep-with-next>" + paragraph("Kept") +
                            "</keep-with-next></on-every-page>";
    ASSERT_EQ(pdf(report(furniture + paragraph("One") + "<page-break/>" + paragraph("Two") + "<page-break/>" +
                         paragraph("Three"))),
              "");
    EXPECT_EQ(pdf_text(path_), "Header\nKept\nOne\nHeader\nKept\nTwo\nHeader\nKept\nThree\n");
    std::vector<PdfWord> words = pdf_words(path_);
    std::vector<double> kept;
    for (const PdfWord& word : words) {
        if (word.text == "Kept")
            kept.push_back(word.y_min);
    }
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NEAR(kept[1], kept[0], tolerance);
    EXPECT_NEAR(kept[2], kept[0], tolerance);
    EXPECT_NEAR(find_word(words, "Two").y_min, find_word(words, "One").y_min, tolerance);
}

TEST_F(PainterFlow, FooterOnEveryPageWithItsPageNumber)
{
    // Four margins in millimetres on an A4 page, 595 by 842 points. The box is bottom-aligned and
    // trimmed at the top, followed by another 10 mm bottom margin so body text stays clear of the
    // footer.
    std::string footer = "<on-every-page><page-margins top=\"15mm\" left=\"20mm\" right=\"20mm\" bottom=\"10mm\"/>"
                         "<box alignment=\"bottom left\" trim-top-margin=\"true\">"
                         "<paragraph font=\"footer\" type-alignment=\"centered\">Page <page-number/></paragraph>"
                         "</box><page-margins bottom=\"10mm\"/></on-every-page>";
    ASSERT_EQ(pdf(report(footer + paragraph("One"))), "");
    EXPECT_EQ(pdf_info(path_)["Pages"], "1");

    ASSERT_EQ(pdf(report(footer + paragraph("One") + "<page-break/>" + paragraph("Two") + "<page-break/>" +
                         paragraph("Three"))),
              "");
    EXPECT_EQ(pdf_info(path_)["Pages"], "3");
    std::vector<PdfWord> words = pdf_words(path_);
    int footers = 0;
    for (const PdfWord& word : words) {
        if (word.text != "Page")
            continue;
        ++footers;
        // Just above the 10 mm margin, centred.
        EXPECT_GT(word.y_min, 800.0);
        // 10 mm is about 28.3 points, so the footer's words end above 842 - 28.3. The centre of
        // 297.5 is half the page width.
        EXPECT_LT(word.y_max, 842.0 - 28.3);
        EXPECT_NEAR((word.x_min + word.x_max) / 2.0, 297.5, 15.0);
    }
    EXPECT_EQ(footers, 3);
    // Each page's footer comes after its body text, so it is laid out after the body, and it shows
    // its own page's number.
    EXPECT_EQ(pdf_text(path_), "One\nPage 1\nTwo\nPage 2\nThree\nPage 3\n");
    // The text starts below the top margin, inside the side margins.
    EXPECT_NEAR(find_word(words, "Two").x_min, 56.7, tolerance);
    EXPECT_GT(find_word(words, "Two").y_min, 42.5);
}

TEST_F(PainterFlow, FurnitureAddedBelowTheTopStartsOnTheNextPage)
{
    // Furniture added after content on page 1 has no effect until the next page. "First" and
    // "Same" start at x 0, and only "Next" on page 2 is moved to 100.
    std::vector<PdfWord> words = blocks_words(paragraph("First") +
                                              "<on-every-page><page-margins left=\"100\"/></on-every-page>" +
                                              paragraph("Same") + "<page-break/>" + paragraph("Next"));
    EXPECT_NEAR(find_word(words, "First").x_min, 0.0, tolerance);
    EXPECT_NEAR(find_word(words, "Same").x_min, 0.0, tolerance);
    EXPECT_EQ(find_word(words, "Next").page, 2);
    EXPECT_NEAR(find_word(words, "Next").x_min, 100.0, tolerance);
}

TEST_F(PainterFlow, PageMarginsAddUp)
{
    std::vector<PdfWord> words = blocks_words(
        "<on-every-page><page-margins top=\"10\" left=\"20mm\"/><page-margins left=\"10\" top=\"5\"/>"
        "</on-every-page>" +
        paragraph("Text"));
    // Margins from two page-margins commands add up. Left: 20 mm (56.69) + 10. Top: 10 + 5 = 15,
    // so the text begins between 15 and 20.
    EXPECT_NEAR(find_word(words, "Text").x_min, 56.69 + 10.0, tolerance);
    EXPECT_GT(find_word(words, "Text").y_min, 15.0);
    EXPECT_LT(find_word(words, "Text").y_min, 20.0);
}

// ---- Margins ----

TEST_F(PainterFlow, VerticalMarginsAreTrimmedAtTheTop)
{
    double line = line_height();
    // The first vertical margin falls at the top of the page and is dropped. The second is kept in
    // full. A blank-line margin in the regular font adds one line height.
    std::vector<PdfWord> words = blocks_words("<vertical-margin size=\"100\"/>" + paragraph("Top") +
                                              "<vertical-margin size=\"100\"/>" + paragraph("Below") +
                                              "<blank-line-margin font=\"regular text\"/>" + paragraph("Last"));
    PdfWord top = find_word(words, "Top");
    EXPECT_LT(top.y_min, 5.0);
    // Below starts one line of "Top" plus 100 points lower, and "Last" is two lines below "Below".
    EXPECT_NEAR(find_word(words, "Below").y_min - top.y_min, line + 100.0, 0.1);
    EXPECT_NEAR(find_word(words, "Last").y_min - find_word(words, "Below").y_min, 2.0 * line, 0.1);
}

// ---- Placement ----

TEST_F(PainterFlow, AlignmentsPlaceBlocksAcrossTheFreeWidth)
{
    // Four 100 by 20 blocks, stacked at y 0, 20, 40 and, after the third block's 10-point bottom
    // margin, 70.
    Preview result = blocks_preview(block(100, 20) + block(100, 20, "alignment=\"align right\"") +
                                    block(100, 20, "alignment=\"centered\" bottom-margin=\"10\"") + block(100, 20));
    ASSERT_EQ(result.error, "");
    cairo_surface_t* page = result.page(0);
    // The row band 2 to 18 crosses only the first block, and 22 to 38 only the second. The right
    // block ends at column 594 on the 595-wide page.
    EXPECT_EQ(inked_columns(page, 2, 18), std::make_pair(0, 99));
    EXPECT_EQ(inked_columns(page, 22, 38), std::make_pair(495, 594));
    std::pair<int, int> centered = inked_columns(page, 42, 58);
    // Centred: (595 - 100) / 2 = 247.5 to 346.5.
    EXPECT_NEAR(centered.first, 247.5, 1.0);
    EXPECT_NEAR(centered.second, 346.5, 1.0);
    // The bottom margin keeps the next block 10 points down.
    EXPECT_EQ(inked_rows(page, 0, 10), std::make_pair(0, 89));
}

TEST_F(PainterFlow, ParagraphRunsBesideAFloatRightThenAtFullWidth)
{
    double line = line_height();
    // A 200-wide block floats right, from x 395. With its 10-point float margin, lines beside it
    // may reach 385.
    std::vector<PdfWord> words = blocks_words(
        block(200, 100, "alignment=\"float right\" float-margin=\"10\"") + paragraph(numbered_words("w", 300)));
    EXPECT_NEAR(find_word(words, "w1").y_min, 0.0, 4.0);
    bool wide_line_below = false;
    for (const PdfWord& word : words) {
        if (word.y_min < 100.0) {
            // Beside the image: left of it, less its float margin.
            EXPECT_LE(word.x_max, 385.0 + 0.5) << word.text;
        } else if (word.y_min > 100.0 + line) {
            wide_line_below = wide_line_below || word.x_max > 400.0;
        }
    }
    EXPECT_TRUE(wide_line_below);
}

TEST_F(PainterFlow, TextEndingAboveTheBandBottomKeepsTheFloat)
{
    double line = line_height();
    std::vector<PdfWord> words = blocks_words(block(200, 100, "alignment=\"float left\" float-margin=\"10\"") +
                                              paragraph("Short") + paragraph("Next"));
    // A 200-wide left float plus a 10-point margin puts text at x 210. Both short paragraphs end
    // above y 100, so both stay beside it.
    EXPECT_NEAR(find_word(words, "Short").x_min, 210.0, tolerance);
    EXPECT_NEAR(find_word(words, "Next").x_min, 210.0, tolerance);
    EXPECT_NEAR(find_word(words, "Next").y_min - find_word(words, "Short").y_min, line, 0.1);
}

TEST_F(PainterFlow, LastLineCrossingTheBandBottomEndsTheFloat)
{
    double line = line_height();
    // The float is only 5 high, and the first line already crosses its bottom. So the next
    // paragraph, one line lower, is at full width.
    std::vector<PdfWord> words = blocks_words(block(200, 5, "alignment=\"float left\" float-margin=\"10\"") +
                                              paragraph("Short") + paragraph("Next"));
    EXPECT_NEAR(find_word(words, "Short").x_min, 210.0, tolerance);
    // Below that line, at full width.
    EXPECT_NEAR(find_word(words, "Next").x_min, 0.0, tolerance);
    EXPECT_NEAR(find_word(words, "Next").y_min - find_word(words, "Short").y_min, line, 0.1);
}

TEST_F(PainterFlow, AWordWiderThanTheColumnSendsTheParagraphBelowTheFloat)
{
    // A 500-wide float plus its margin leaves 85 points. The long word cannot fit there, so the
    // whole paragraph starts below the float, at y 100 or more and x 0.
    std::vector<PdfWord> words = blocks_words(block(500, 100, "alignment=\"float left\" float-margin=\"10\"") +
                                              paragraph("Extraordinarilylongword fits nowhere beside"));
    PdfWord word = find_word(words, "Extraordinarilylongword");
    EXPECT_NEAR(word.x_min, 0.0, tolerance);
    EXPECT_GE(word.y_min, 100.0);
}

TEST_F(PainterFlow, ClearFloatsEndsTheBand)
{
    // Even though a short paragraph would fit beside the float, clear-floats sends it below, at
    // full width.
    std::vector<PdfWord> words = blocks_words(block(200, 100, "alignment=\"float left\"") + "<clear-floats/>" +
                                              paragraph("Below"));
    EXPECT_NEAR(find_word(words, "Below").x_min, 0.0, tolerance);
    EXPECT_GE(find_word(words, "Below").y_min, 100.0);
}

// ---- Boxes ----

TEST_F(PainterFlow, TrimmedBoxIsAsWideAsItsContent)
{
    // Trimmed boxes shrink to their text, so the centred word's midpoint is 297.5, and the
    // right-aligned word ends at 595. An untrimmed box reaches the same right edge through
    // flush-right type alignment.
    std::vector<PdfWord> words = blocks_words(
        "<box horizontal-trim=\"both\" alignment=\"centered\">" + paragraph("Centred") + "</box>" +
        "<box horizontal-trim=\"both\" alignment=\"align right\">" + paragraph("Right") + "</box>" +
        "<box>" + paragraph("Plain", "type-alignment=\"flush right\"") + "</box>");
    PdfWord centred = find_word(words, "Centred");
    EXPECT_NEAR((centred.x_min + centred.x_max) / 2.0, 297.5, tolerance);
    EXPECT_NEAR(find_word(words, "Right").x_max, 595.0, tolerance);
    EXPECT_NEAR(find_word(words, "Plain").x_max, 595.0, tolerance);
}

TEST_F(PainterFlow, BoxFloatsItsTrimmedWidth)
{
    // A trimmed box floats at its content width: 150 + 20 margin puts "Beside" at 170, on the top
    // line.
    std::vector<PdfWord> words = blocks_words(
        "<box horizontal-trim=\"both\" alignment=\"float left\" float-margin=\"20\">" + block(150, 60) + "</box>" +
        paragraph("Beside"));
    EXPECT_NEAR(find_word(words, "Beside").x_min, 170.0, tolerance);
    EXPECT_LT(find_word(words, "Beside").y_min, 5.0);
}

TEST_F(PainterFlow, EmptyBoxDrawsNothing)
{
    // A float box with no content takes no width from the paragraph after it.
    std::vector<PdfWord> words = blocks_words("<box alignment=\"float left\"/>" + paragraph("Text"));
    EXPECT_NEAR(find_word(words, "Text").x_min, 0.0, tolerance);
}

// ---- Keep-with-next ----

// A block 30 points high at the right edge reserved at 800 on an 842-point
// page, followed by a paragraph whose first line does not fit in the 12
// points left.
std::string block_kept_at_the_bottom(const std::string& between)
{
    // The first block fills down to 800. The kept 30-point block fits from 800 to 830 on the 842
    // page, at columns 585 to 594. The first line of "Body" does not fit in the 12 points that are
    // left.
    return "<image image=\"block\" width=\"10\" height=\"800\"/><keep-with-next>"
           "<image image=\"block\" width=\"10\" height=\"30\" alignment=\"align right\"/></keep-with-next>" +
           between + paragraph("Body");
}

TEST_F(PainterFlow, KeepWithNextAtTheBottomMovesWithWhatFollows)
{
    Preview result = blocks_preview(block_kept_at_the_bottom(""));
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.page_count(), 2);
    // Column 585 crosses only the kept block. No ink, reported as -1, on page 1 and rows 0 to 29
    // on page 2 show the block moved to page 2 with the paragraph, and "Body" sits below it.
    EXPECT_EQ(inked_rows(result.page(0), 585), std::make_pair(-1, -1));
    EXPECT_EQ(inked_rows(result.page(1), 585), std::make_pair(0, 29));
    std::vector<PdfWord> words = blocks_words(block_kept_at_the_bottom(""));
    EXPECT_EQ(find_word(words, "Body").page, 2);
    EXPECT_GE(find_word(words, "Body").y_min, 30.0);
}

TEST_F(PainterFlow, ClearKeepWithNextsLeavesTheBlockWhereItWasReserved)
{
    Preview result = blocks_preview(block_kept_at_the_bottom("<clear-keep-with-nexts/>"));
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.page_count(), 2);
    // After clear-keep-with-nexts, the block is painted where it was reserved, at rows 800 to 829.
    // "Body" alone starts page 2 at the top.
    EXPECT_EQ(inked_rows(result.page(0), 585), std::make_pair(800, 829));
    EXPECT_EQ(inked_rows(result.page(1), 585), std::make_pair(-1, -1));
    std::vector<PdfWord> words = blocks_words(block_kept_at_the_bottom("<clear-keep-with-nexts/>"));
    EXPECT_EQ(find_word(words, "Body").page, 2);
    EXPECT_LT(find_word(words, "Body").y_min, 5.0);
}

TEST_F(PainterFlow, KeptBlocksAreDrawnWhenFollowedByRoom)
{
    // The heading and its paragraph fit: both stay on the first page.
    std::vector<PdfWord> words =
        blocks_words("<keep-with-next>" + paragraph("Heading") + "</keep-with-next>" + paragraph("Body"));
    EXPECT_EQ(find_word(words, "Heading").page, 1);
    EXPECT_LT(find_word(words, "Heading").y_min, find_word(words, "Body").y_min);
    EXPECT_EQ(pdf_info(path_)["Pages"], "1");
}

TEST_F(PainterFlow, AKeptBlockHigherThanAPageGoesAtTheTopOfAFreshPage)
{
    // A 900-point block cannot fit on any 842-point page. So it starts page 2 and is clipped to
    // the full height, rows 0 to 841, and "After" goes to page 3.
    Preview result = blocks_preview(paragraph("Before") + "<keep-with-next>" + block(10, 900) +
                                    "</keep-with-next>" + paragraph("After"));
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.page_count(), 3);
    EXPECT_EQ(inked_rows(result.page(1), 0, 10), std::make_pair(0, 841));
}

// ---- Squeeze ----

TEST_F(PainterFlow, SqueezeLeavesRoomForTheReservedPart)
{
    double line = line_height();
    std::string reserve = "<reserve-room-for>" + paragraph("Comment") + "</reserve-room-for>";
    // The draw part is told to leave room for one line of the reserved paragraph.
    ASSERT_EQ(pdf(report("<squeeze><draw><view-image view-image=\"0\"/></draw>" + reserve + "</squeeze>" +
                         paragraph("Comment")),
                  {.view_images = 1}),
              "");
    // The test renderer records the height it was offered: the page less one line and a further
    // 0.1.
    EXPECT_NEAR(test_renderer_log().last_height, 842.0 - line - 0.1, 0.01);
    // The reserve is given back once the draw part is done.
    std::vector<PdfWord> words = pdf_words(path_);
    EXPECT_EQ(find_word(words, "Comment").page, 1);
    // 595 × 3 / 4 = 446.25 is the height the test renderer draws at full width. "Comment" sits
    // just under that height, not under the smaller area offered.
    EXPECT_NEAR(find_word(words, "Comment").y_min, 595.0 * 3.0 / 4.0, 4.0);

    ASSERT_EQ(pdf(report("<squeeze><draw><view-image view-image=\"0\"/></draw></squeeze>"), {.view_images = 1}), "");
    // With nothing reserved, the full 842-point page height is offered.
    EXPECT_EQ(test_renderer_log().last_height, 842.0);
}

// ---- View images ----

TEST_F(PainterFlow, ViewImageFillsTheFreeArea)
{
    Preview result = blocks_preview(block(10, 100) + "<view-image view-image=\"0\"/>" + block(10, 10),
                                    {.view_images = 1});
    ASSERT_EQ(result.error, "");
    const TestRendererLog& log = test_renderer_log();
    // After the 100-point block, the view image is offered the rest of the page: 595 by 742 at y
    // 100.
    EXPECT_EQ(log.last_x, 0.0);
    EXPECT_EQ(log.last_y, 100.0);
    EXPECT_EQ(log.last_width, 595.0);
    EXPECT_EQ(log.last_height, 742.0);
    // The next block goes below the drawn height (595 x 446.25): from
    // 546.25 to 556.25.
    EXPECT_EQ(inked_rows(result.page(0), 0, 10).second, 555);
}

TEST_F(PainterFlow, ViewImageNeedsSeventyTwoPoints)
{
    // 770 + 72 = 842, so the view image just fits on page 1. At 771 only 71 points remain, and it
    // moves to the top of page 2 with the full 842.
    Preview result = blocks_preview(block(10, 770) + "<view-image view-image=\"0\"/>", {.view_images = 1});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.page_count(), 1);
    EXPECT_EQ(test_renderer_log().last_y, 770.0);

    result = blocks_preview(block(10, 771) + "<view-image view-image=\"0\"/>", {.view_images = 1});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.page_count(), 2);
    EXPECT_EQ(test_renderer_log().last_y, 0.0);
    EXPECT_EQ(test_renderer_log().last_height, 842.0);
}

TEST_F(PainterFlow, ViewImageOnAFreshPageWithoutRoomFails)
{
    // Top margins of 500 + 280 leave 62 points, under the 72 needed, even on a fresh page. So
    // moving on cannot help, and the command fails without calling the renderer.
    std::string commands = "<on-every-page><page-margins top=\"500\"/><page-margins top=\"280\"/></on-every-page>"
                           "<view-image view-image=\"0\"/>" +
                           paragraph("After");
    EXPECT_EQ(pdf(report(commands), {.view_images = 1}),
              "Layout error for command: view-image\n\nNot enough room for view image with ID: 0");
    EXPECT_EQ(test_renderer_log().calls, 0);
    // The rest is painted all the same.
    EXPECT_EQ(pdf_text(path_), "After\n");
}

TEST_F(PainterFlow, ViewImageIdsAreCheckedFirst)
{
    // Ids that are not plain non-negative integers fit to parse are refused as invalid. Then range
    // is checked: with two view images given, "2" names nothing.
    struct Case {
        const char* id;
        const char* error;
    } const cases[] = {
        {"x1", "Invalid view image ID: x1"},
        {"-1", "Invalid view image ID: -1"},
        {"1.5", "Invalid view image ID: 1.5"},
        {"2", "No view image with ID: 2"},
        {"99999999999", "Invalid view image ID: 99999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(pdf(report("<view-image view-image=\"" + std::string(c.id) + "\"/>"), {.view_images = 2}),
                  "Layout error for command: view-image\n\n" + std::string(c.error));
    }
    // The renderer log records no call, so none of the ids reached the renderer.
    EXPECT_EQ(test_renderer_log().calls, 0);
}

}  // namespace
