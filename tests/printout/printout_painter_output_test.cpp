// The painter's PDF and preview outputs, as poppler's tools and the page
// rasters show them.

#include "foundation/error.h"
#include "foundation/image_test_helpers.h"
#include "foundation/zip.h"
#include "foundation/zip_test_helpers.h"
#include "painter_test_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace kvtest;

// No helpers of its own; the name keeps the PDF tests apart from the preview ones below.
class PainterPdf : public PdfFixture {};

TEST_F(PainterPdf, CarriesTheCreatorAndTheCompactedTitle)
{
    // The second argument of report() comes back as the Title with its runs of spaces, tabs and
    // newlines folded to single spaces and the ends trimmed: "  Object\n   AB 12 \t report "
    // becomes "Object AB 12 report".
    ASSERT_EQ(pdf(report(paragraph("Body"), "  Object\n   AB 12 \t report ")), "");
    std::map<std::string, std::string> info = pdf_info(path_);
    EXPECT_EQ(info["Creator"], "Kavelstrom 3.2.3");
    EXPECT_EQ(info["Title"], "Object AB 12 report");
    EXPECT_EQ(info["Pages"], "1");
    // With no paper given the page is A4 portrait, 595 by 842 points.
    EXPECT_EQ(info["Page size"], "595 x 842 pts (A4)");
}

TEST_F(PainterPdf, PageSizeFollowsPaperAndOrientation)
{
    // Orientation 1 swaps width and height, so A3 landscape is 1190 by 842 points.
    struct Case {
        const char* paper;
        int orientation;
        const char* size;
    } const cases[] = {
        {"A4", 0, "595 x 842 pts (A4)"},
        {"A4", 1, "842 x 595 pts (A4)"},
        {"Letter", 0, "612 x 792 pts (letter)"},
        {"A3", 1, "1190 x 842 pts (A3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paper) + " " + std::to_string(c.orientation));
        ASSERT_EQ(pdf(report(paragraph("Body")), {.paper = kv_printout_paper_get_for_name(c.paper),
                                                    .orientation = c.orientation}),
                  "");
        // Each pass rewrites path_, so the size is read again after every case.
        EXPECT_EQ(pdf_info(path_)["Page size"], c.size);
    }
}

TEST_F(PainterPdf, TextComesOutInReadingOrder)
{
    std::string body = "<on-every-page><page-margins top=\"15mm\" left=\"20mm\" right=\"20mm\" bottom=\"15mm\"/>"
                       "</on-every-page>" +
                       paragraph("Condition report", "type-alignment=\"centered\"") +
                       paragraph("First paragraph of the report.") + "<page-break/>" +
                       paragraph("Second page text.");
    ASSERT_EQ(pdf(report(body)), "");
    // The page break puts the third paragraph on a second page, yet the extracted text keeps
    // document order.
    EXPECT_EQ(pdf_text(path_), "Condition report\nFirst paragraph of the report.\nSecond page text.\n");
    EXPECT_EQ(pdf_info(path_)["Pages"], "2");
}

TEST_F(PainterPdf, ViewImagesAreEmbeddedAsJpegAtQuality95)
{
    // The commands ask for view image 1 before 0, and the log shows the renderer called once per
    // command with those positions in that order.
    ASSERT_EQ(pdf(report("<view-image view-image=\"1\"/><view-image view-image=\"0\"/>"), {.view_images = 2}), "");
    std::vector<PdfImage> images = pdf_images(path_);
    ASSERT_EQ(images.size(), 2u);
    for (const PdfImage& image : images) {
        EXPECT_EQ(image.type, "image");
        EXPECT_EQ(image.encoding, "jpeg");
    }
    const TestRendererLog& log = test_renderer_log();
    EXPECT_EQ(log.calls, 2);
    // For PDF output the renderer is asked for JPEG at quality 95 and a resolution of 300.
    EXPECT_EQ(log.last_jpeg_quality, 95);
    EXPECT_EQ(log.last_resolution, 300);
    EXPECT_EQ(log.config_indices, (std::vector<int>{1, 0}));
}

TEST_F(PainterPdf, LayoutImagesKeepTheirJpegBytes)
{
    const std::vector<guint32> pixels(4 * 3, 0xFF336699);
    // A 4 by 3 JPEG at quality 90, packed into a zip under the name the command loads.
    std::string bytes = make_zip({{"logo.jpg", jpeg_bytes(pixels, 4, 3, 90)}});
    zip_t* archive = kv_zip_open_archive_for_reading_from_buffer(bytes.data(), bytes.size());
    ASSERT_NE(archive, nullptr) << kv_error_get();
    std::string body = "<load-image-file id=\"logo\" source=\"layout\" file-name=\"logo.jpg\" type=\"image/jpeg\"/>"
                       "<image image=\"logo\" width=\"40mm\"/>";
    // source="layout" reads the file from the archive given as layout_archive; without one, the
    // next test gets an error.
    ASSERT_EQ(pdf(report(body), {.layout_archive = archive}), "");
    std::vector<PdfImage> images = pdf_images(path_);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].encoding, "jpeg");
}

TEST_F(PainterPdf, ImageFromTheLayoutNeedsALayout)
{
    std::string body = "<load-image-file id=\"logo\" source=\"layout\" file-name=\"logo.jpg\" type=\"image/jpeg\"/>";
    EXPECT_EQ(pdf(report(body)),
              "Layout error for command: load-image-file\n\nCannot load image from non-existing layout.");
}

TEST_F(PainterPdf, FailingCommandStillWritesTheFile)
{
    // The error names the failing command, yet the painter goes on past it and writes the file
    // with the text on both sides.
    EXPECT_EQ(pdf(report(paragraph("Before") + "<frobnicate/>" + paragraph("After"))),
              "Layout error for command: frobnicate\n\nUnknown command.");
    EXPECT_EQ(pdf_text(path_), "Before\nAfter\n");
}

TEST_F(PainterPdf, UnreadableMetadataIsALayoutErrorButPagesArePainted)
{
    std::string xml = "<markup><commands>" + std::string("<page-break/>") + "</commands></markup>";
    // Without metadata the painter still paints the commands and writes a file of one page, while
    // returning the error.
    EXPECT_EQ(pdf(xml), "Layout error: Can not read metadata.");
    EXPECT_EQ(pdf_info(path_)["Pages"], "1");
}

TEST_F(PainterPdf, MissingCommandsIsALayoutError)
{
    EXPECT_EQ(pdf("<markup><metadata><title>T</title></metadata></markup>"), "Layout error: Can not read commands.");
    // A second commands element fails the same way as a missing one.
    EXPECT_EQ(pdf("<markup><metadata><title>T</title></metadata><commands/><commands/></markup>"),
              "Layout error: Can not read commands.");
}

TEST_F(PainterPdf, AFileThatCannotBeWrittenLeavesTheOldOneAlone)
{
    write_file(dir_.file("old.pdf"), "old");
    {
        // The block scopes the limit, so the old file is read back after it ends; five thousand
        // words far exceed 200 bytes, so the write fails with EFBIG.
        FileSizeLimit limit(200);
        // The system's reason comes below cairo's text.
        EXPECT_EQ(pdf(report(paragraph(numbered_words("w", 5000))), {}, "old.pdf"),
                  errno_message("Error writing data.", EFBIG));
    }
    EXPECT_EQ(read_file(dir_.file("old.pdf")), "old");
    // Listing the folder checks that the failed write left no other file behind next to old.pdf.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"old.pdf"});
}

TEST_F(PainterPdf, AFolderThatDoesNotExistFails)
{
    ParamsPtr params = painter_params(report(paragraph("x")));
    // Clearing first keeps an older message from satisfying the search below.
    kv_error_clear();
    // The missing parent folders make the call return false and record the error.
    EXPECT_FALSE(kv_printout_painter_create_pdf_file(dir_.file("no/such/folder/out.pdf").c_str(), params.get()));
    EXPECT_NE(std::string(kv_error_get()).find("Cannot open file."), std::string::npos) << kv_error_get();
}

// ---- Previews ----

class PainterPreview : public PdfFixture {};

TEST_F(PainterPreview, OneRgb24SurfacePerPageOnePixelPerPoint)
{
    Preview result = preview(report(paragraph("One") + "<page-break/>" + paragraph("Two") + "<page-break/>" +
                                    paragraph("Three")));
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.page_count(), 3);
    for (int i = 0; i < 3; ++i) {
        cairo_surface_t* page = result.page(i);
        // One pixel per point gives an A4 portrait page of 595 by 842 pixels.
        EXPECT_EQ(cairo_image_surface_get_format(page), CAIRO_FORMAT_RGB24);
        EXPECT_EQ(cairo_image_surface_get_width(page), 595);
        EXPECT_EQ(cairo_image_surface_get_height(page), 842);
        // White ground, text at the top left.
        EXPECT_EQ(pixel(page, 590, 830), 0xFFFFFFu);
        // A first inked row of at least 0 and a last one above row 20 keep all ink in a band at
        // the top.
        EXPECT_GE(inked_rows(page).first, 0);
        EXPECT_LT(inked_rows(page).second, 20);
    }
}

TEST_F(PainterPreview, LandscapePagesAreWide)
{
    Preview result = preview(report(paragraph("One")), {.orientation = 1});
    ASSERT_EQ(result.page_count(), 1);
    EXPECT_EQ(cairo_image_surface_get_width(result.page(0)), 842);
    EXPECT_EQ(cairo_image_surface_get_height(result.page(0)), 595);
}

TEST_F(PainterPreview, ViewImagesGetNoJpegData)
{
    Preview result = preview(report("<view-image view-image=\"0\"/>"), {.view_images = 1});
    ASSERT_EQ(result.error, "");
    // Preview output hands the renderer a JPEG quality of 0, so no JPEG data is asked for.
    EXPECT_EQ(test_renderer_log().last_jpeg_quality, 0);
    // The test raster is purple, fitted to the page's width at 4:3.
    EXPECT_EQ(pixel(result.page(0), 300, 200), 0x8040BFu);
    EXPECT_EQ(pixel(result.page(0), 300, 500), 0xFFFFFFu);
}

TEST_F(PainterPreview, AFailingCommandGivesNoImages)
{
    // The page-number inside the error element is filled in, giving "Broken 1"; on failure no
    // image list is returned.
    Preview result = preview(report("<error>Broken <page-number/></error>"));
    EXPECT_EQ(result.images, nullptr);
    EXPECT_EQ(result.error, "Layout error.\n\nBroken 1");
}

TEST(PreviewImageList, ClonesShareTheSurfaces)
{
    PreviewListPtr list(kv_printout_preview_image_list_new());
    // A new surface starts with one reference, which the first image takes over.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
    kv_printout_preview_image_list_add_image(list.get(), kv_printout_preview_image_new(surface));
    kv_printout_preview_image_list_add_image(
        list.get(), kv_printout_preview_image_new(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)));
    PreviewListPtr clone(kv_printout_preview_image_list_clone(list.get()));
    ASSERT_EQ(kv_printout_preview_image_list_get_count(clone.get()), 2);
    EXPECT_EQ(kv_printout_preview_image_list_get_image(clone.get(), 0)->surface, surface);
    // The clone adds one reference per surface, so destroying the original list brings the count
    // back to 1.
    EXPECT_EQ(cairo_surface_get_reference_count(surface), 2u);
    list.reset();
    EXPECT_EQ(cairo_surface_get_reference_count(surface), 1u);
    KvPrintoutPreviewImage* second = kv_printout_preview_image_list_get_image(clone.get(), 1);
    // remove detaches the image from its list without freeing it, so it is destroyed separately.
    kv_printout_preview_image_remove(second);
    EXPECT_EQ(kv_printout_preview_image_list_get_count(clone.get()), 1);
    kv_printout_preview_image_destroy(second);
    // Destroying a null list is accepted.
    kv_printout_preview_image_list_destroy(nullptr);
    EXPECT_EQ(kv_printout_preview_image_list_get_image(clone.get(), 1), nullptr);
}

// ---- The transformer's result ----

TEST(TransformerResult, ViewImageNumbersArePositions)
{
    KvPrintoutViewRenderer* renderer = kv_printout_view_renderer_new(nullptr, nullptr, nullptr, 1, 0, 1, 2);
    // The flags and the style passed in come back in the renderer's fields.
    EXPECT_EQ(renderer->show_erased_marks, 1);
    EXPECT_EQ(renderer->hide_all_marks, 1);
    EXPECT_EQ(renderer->background_style, 2);
    KvPrintoutViewRendererConfig* configs[3];
    for (KvPrintoutViewRendererConfig*& config : configs) {
        config = kv_printout_view_renderer_config_new(nullptr, nullptr, 1);
        kv_printout_view_renderer_add_config(renderer, config);
    }
    // Configurations are found by their position in the renderer; 3 and -1 fall outside and give
    // nullptr.
    EXPECT_EQ(kv_printout_view_renderer_get_config(renderer, 2), configs[2]);
    EXPECT_EQ(kv_printout_view_renderer_get_config(renderer, 3), nullptr);
    EXPECT_EQ(kv_printout_view_renderer_get_config(renderer, -1), nullptr);
    // Destroying a linked configuration unlinks it too, so configs[2] moves from index 2 to 1.
    kv_printout_view_renderer_config_destroy(configs[1]);
    EXPECT_EQ(kv_printout_view_renderer_config_get_index(configs[2]), 1);
    // remove only unlinks, so configs[0] must still be destroyed by hand while configs[2] stays
    // with the renderer.
    kv_printout_view_renderer_config_remove(configs[0]);
    EXPECT_EQ(kv_printout_view_renderer_config_get_index(configs[2]), 0);
    kv_printout_view_renderer_config_destroy(configs[0]);
    // The result frees the renderer and its configurations.
    kv_printout_transformer_destroy_result(kv_printout_transformer_result_new(nullptr, nullptr, renderer, nullptr));
    // A null result is accepted.
    kv_printout_transformer_destroy_result(nullptr);
}

}  // namespace
