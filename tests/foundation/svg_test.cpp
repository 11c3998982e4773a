/*
 * Checks that SVG text, given in memory or read from a zip member, is parsed into a librsvg handle
 * and wrapped as a graphics image whose width and height are the document's own unrounded size.
 * svg_image is the shared helper: it parses, records a failure carrying the error chain when
 * parsing fails, and then returns null so each test can stop with ASSERT_TRUE. Other tests read
 * the handle's flags back through GObject and compare the leading part of failure texts. The last
 * test draws a document that points at local files and checks that only its embedded data reaches
 * the canvas.
 */
#include "image_test_helpers.h"
#include "support/test_support.h"
#include "zip_test_helpers.h"

#include "foundation/error.h"
#include "foundation/gfx_image.h"
#include "foundation/guards.h"
#include "foundation/stream.h"
#include "foundation/svg.h"
#include "foundation/zip.h"

#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <string>

namespace {

using kvtest::starts_with;
using kvtest::Canvas;
using kvtest::near_rgb;

// Returns null instead of wrapping a null handle. The EXPECT has already printed the error chain,
// so callers only need to assert on the pointer. keep_image_data is passed on unchanged.
KvGfxImage* svg_image(const std::string& text, int keep_image_data = 0)
{
    RsvgHandle* handle = kv_svg_parse_from_memory(text.data(), text.size(), keep_image_data);
    EXPECT_TRUE(handle) << kv_error_get();
    return handle ? kv_gfx_image_new_for_svg(handle) : nullptr;
}

TEST(Svg, SizeIsTheDocumentsUnroundedIntrinsicSize)
{
    struct Case {
        const char* attributes;
        double width, height;
    };
    // The cases cover a bare number, px with a view box that must not rescale the size, inches at
    // 90 per inch (1in gives 90 and 0.5in gives 45), and a view box alone.
    const Case cases[] = {
        {"width='12.5' height='7.25'", 12.5, 7.25},
        {"width='12.5px' height='7.25px' viewBox='0 0 100 100'", 12.5, 7.25},
        // At the library's default resolution of 90 dots per inch.
        {"width='1in' height='0.5in'", 90, 45},
        // Without a size of its own the view box gives it.
        {"viewBox='0 0 30 10'", 30, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Every case draws the same 5x5 rectangle, so only the attributes under test can change
        // the expected size.
        const std::string text = std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.attributes +
                                 "><rect width='5' height='5'/></svg>";
        kv::GfxImagePtr image(svg_image(text));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->kind, KV_GFX_IMAGE_KIND_SVG);
        // Exact double comparison, because 12.5 and 7.25 would fail if the size were rounded to
        // whole pixels.
        EXPECT_DOUBLE_EQ(image->width, c.width);
        EXPECT_DOUBLE_EQ(image->height, c.height);
    }
}

TEST(Svg, KeepImageDataSetsTheLibrarysFlag)
{
    const char text[] = "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>";
    for (int keep : {0, 1}) {
        // sizeof text - 1 leaves out the array's closing NUL, so the parser gets only the document
        // bytes.
        kv::GObjectPtr<RsvgHandle> handle(kv_svg_parse_from_memory(text, sizeof text - 1, keep));
        ASSERT_TRUE(handle) << kv_error_get();
        RsvgHandleFlags flags = RSVG_HANDLE_FLAGS_NONE;
        // The flag is read back from the handle itself, so the test sees what librsvg holds and
        // not only what was asked for.
        g_object_get(handle.get(), "flags", &flags, nullptr);
        // Both directions are checked: 0 must leave the flag clear and 1 must set it.
        EXPECT_EQ((flags & RSVG_HANDLE_FLAG_KEEP_IMAGE_DATA) != 0, keep == 1);
    }
}

TEST(Svg, ParseFailuresCarryTheLibrarysMessage)
{
    // Empty input, an unclosed tag, text that is not XML, and well-formed XML that is not SVG must
    // all fail the same way. Only the fixed prefix up to "GError " is compared.
    for (const std::string text : {"", "<svg", "not xml at all", "<html/>"}) {
        SCOPED_TRACE(text);
        // Clearing first keeps a message left by an earlier case from passing the prefix check.
        kv_error_clear();
        EXPECT_EQ(kv_svg_parse_from_memory(text.data(), text.size(), 0), nullptr);
        EXPECT_PRED2(starts_with, kv_error_get(), "Could not finish parsing SVG data.\n\nGError ");
    }
}

TEST(Svg, ReadsZipMembersAndReportsStreamFailures)
{
    const std::string archive_bytes =
        kvtest::make_zip({{"a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='3' height='4'/>"}});
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(archive_bytes.data(), archive_bytes.size()));
    ASSERT_TRUE(archive);
    kv::ZipFilePtr member(kv_zip_open_file(archive.get(), "a.svg"));
    ASSERT_TRUE(member);
    // The member is opened by name and parsed directly from the opened zip file.
    kv::GObjectPtr<RsvgHandle> handle(kv_svg_parse_from_zip_file(member.get(), 0));
    ASSERT_TRUE(handle) << kv_error_get();

    // b.svg is not in the archive. The expected chain is the SVG read sentence followed by the
    // stream's two open failures, with a blank line between each.
    kv::InputStreamPtr missing(kv_input_stream_new_for_zip_file_path(archive.get(), "b.svg"));
    EXPECT_EQ(kv_svg_parse(missing.get(), 0), nullptr);
    EXPECT_PRED2(starts_with, kv_error_get(),
                 "Could not read SVG data.\n\nOpening compressed input file failed.\n\n"
                 "Could not open compressed file.");
}

// Documents come from layouts and resources: whatever they point at outside
// themselves must not be read. An embedded image draws; the same image
// named as a file does not.
TEST(Svg, NothingOutsideTheDocumentIsLoaded)
{
    kvtest::TempDir dir;
    // The length is given explicitly because the literal holds NUL bytes, which would otherwise
    // end the string early.
    const std::string red_row("\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0\0", 12);
    const kvtest::PngSpec red{4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<std::string>(4, red_row)};
    const std::string png = kvtest::png_bytes(red);
    const std::string path = dir.file("red.png");
    kvtest::write_file(path, png);
    // The same PNG bytes are encoded as base64 so they can go inline as a data URI.
    kv::GStr base64(g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size()));
    kv::GStr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    // A second document on disk holds an element with id r, which the main document points at with
    // a use element.
    kvtest::write_file(dir.file("part.svg"), "<svg xmlns='http://www.w3.org/2000/svg'>"
                                             "<rect id='r' width='10' height='10' fill='red'/></svg>");
    kv::GStr part_uri(g_filename_to_uri(dir.file("part.svg").c_str(), nullptr, nullptr));

    // Five 10-pixel columns on a 50x10 image: an inline data URI, a file URI, a plain absolute
    // path, a name relative to the folder, and a use element that refers into the other file.
    const std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='50' height='10'>"
        "<image x='0' width='10' height='10' preserveAspectRatio='none' xlink:href='data:image/png;base64," +
        std::string(base64.get()) +
        "'/>"
        "<image x='10' width='10' height='10' preserveAspectRatio='none' xlink:href='" + uri.get() +
        "'/>"
        "<image x='20' width='10' height='10' preserveAspectRatio='none' href='" + path +
        "'/>"
        "<image x='30' width='10' height='10' preserveAspectRatio='none' xlink:href='red.png'/>"
        "<use x='40' xlink:href='" + part_uri.get() + "#r'/>"
        "</svg>";
    // Both flag values are tried, to show that keeping image data does not let any outside file be
    // read.
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        kv::GfxImagePtr image(svg_image(text, keep));
        ASSERT_TRUE(image);
        Canvas canvas(50, 10);
        EXPECT_TRUE(kv_gfx_image_draw(image.get(), canvas.cr(), 0, 0)) << kv_error_get();
        // Zero tolerance: the centre of the first column must be exactly the red of the embedded
        // PNG.
        EXPECT_TRUE(near_rgb(canvas.at(5, 5), {255, 0, 0}, 0));
        // The centres of the other four columns must stay white, so none of the outside references
        // was drawn.
        for (int x : {15, 25, 35, 45})
            EXPECT_TRUE(near_rgb(canvas.at(x, 5), {255, 255, 255}, 0)) << x;
    }
}

}  // namespace
