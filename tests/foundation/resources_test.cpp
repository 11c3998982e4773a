/*
 * Checks the runtime loader of the embedded resources. It covers opening the archive, loading PNG
 * and SVG members as images with or without their original PNG bytes attached, and loading XML
 * members. It also checks the exact error texts for members that are missing or asked for as an
 * unsupported type. The Resources fixture opens the archive before each test and cleans up after
 * it. One test runs without the fixture to show that loading opens a closed archive by itself.
 */
#include "foundation/resources.h"

#include "foundation/error.h"
#include "foundation/gfx_image.h"
#include "foundation/xml.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class Resources : public testing::Test {
protected:
    // A failed open prints kv_error_get so the cause appears with the assertion.
    void SetUp() override { ASSERT_TRUE(kv_resources_open()) << kv_error_get(); }
    // Cleaning up after each test lets the next one start from a closed archive.
    void TearDown() override { kv_resources_clean_up(); }
};

// Pixels that are not fully transparent.
int painted_pixels(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int painted = 0;
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        // Rows start stride bytes apart; each pixel is one native 32-bit word whose top byte is
        // taken as alpha, so an ARGB32 surface is assumed.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            painted += (row[x] >> 24) != 0;
    }
    return painted;
}

TEST_F(Resources, OpeningTwiceKeepsTheArchive)
{
    // A second open while the fixture's archive is open still reports success.
    EXPECT_TRUE(kv_resources_open());
}

TEST_F(Resources, PngMembersLoadAtTheirOwnSize)
{
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"menu.png", 16, 16},
        {"checkbox_on.png", 14, 14},
        {"splash.png", 600, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument 0 asks for no kept PNG bytes, which the mime check at the end of the
        // loop confirms.
        kv::GfxImagePtr image(kv_resources_load_image(c.name, KV_FILE_TYPE_PNG, 0));
        ASSERT_TRUE(image) << kv_error_get();
        EXPECT_EQ(image->kind, KV_GFX_IMAGE_KIND_RASTER);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(cairo_surface_get_type(image->surface), CAIRO_SURFACE_TYPE_IMAGE);
        // More than an eighth of the pixels painted: over 32 for a 16 by 16 icon.
        EXPECT_GT(painted_pixels(image->surface), c.width * c.height / 8);
        const unsigned char* mime = nullptr;
        unsigned long length = 0;
        cairo_surface_get_mime_data(image->surface, CAIRO_MIME_TYPE_PNG, &mime, &length);
        EXPECT_EQ(mime, nullptr);
    }
}

TEST_F(Resources, KeptBytesGoWithTheImage)
{
    // The last argument 1 keeps the member's own bytes as the surface's PNG mime data.
    kv::GfxImagePtr image(kv_resources_load_image("save.png", KV_FILE_TYPE_PNG, 1));
    ASSERT_TRUE(image) << kv_error_get();
    const unsigned char* mime = nullptr;
    unsigned long length = 0;
    cairo_surface_get_mime_data(image->surface, CAIRO_MIME_TYPE_PNG, &mime, &length);
    ASSERT_TRUE(mime);
    // The kept data starts with the eight-byte PNG file signature, so it is the member's PNG file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mime), 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(Resources, SvgMembersLoadAsDocuments)
{
    kv::GfxImagePtr image(kv_resources_load_image("logo.svg", KV_FILE_TYPE_SVG, 0));
    ASSERT_TRUE(image) << kv_error_get();
    EXPECT_EQ(image->kind, KV_GFX_IMAGE_KIND_SVG);
    EXPECT_GT(image->width, 0);
}

TEST_F(Resources, MembersThatCannotBeLoadedFail)
{
    EXPECT_EQ(kv_resources_load_image("missing.png", KV_FILE_TYPE_PNG, 0), nullptr);
    // Each failing layer adds its text, outermost first, joined by blank lines.
    EXPECT_STREQ(kv_error_get(),
                 "Could not load image resource.\n\nCould not load PNG.\n\nOpening compressed input file failed.\n\n"
                 "Could not open compressed file.\n\nNo such file");

    // The type is checked on its own: an existing member asked for as TIFF fails with a type
    // message.
    EXPECT_EQ(kv_resources_load_image("logo.svg", KV_FILE_TYPE_TIFF, 0), nullptr);
    EXPECT_STREQ(kv_error_get(), "Could not load image resource.\n\nUnsupported image file type: TIFF");
}

TEST(ResourcesLifetime, LoadingOpensTheArchiveWhenNeeded)
{
    // Closing first means the load starts with no archive open, whatever ran before.
    kv_resources_clean_up();
    kv::GfxImagePtr image(kv_resources_load_image("save.png", KV_FILE_TYPE_PNG, 0));
    ASSERT_TRUE(image) << kv_error_get();
    EXPECT_EQ(image->width, 16);
    // A second clean-up of an already closed archive must be accepted.
    kv_resources_clean_up();
    kv_resources_clean_up();
}

}  // namespace

namespace {

TEST_F(Resources, XmlMembersParse)
{
    kv::XmlDocPtr logo(kv_resources_load_xml_doc("logo.svg"));
    ASSERT_TRUE(logo) << kv_error_get();
    EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(logo.get())->name), "svg");

    EXPECT_EQ(kv_resources_load_xml_doc("missing.xsl"), nullptr);
    // Only the start of the message is fixed; the rest may vary.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not open XML resource.\n\nCould not open compressed file.", 0),
              0u)
        << kv_error_get();

    // A PNG is no XML.
    EXPECT_EQ(kv_resources_load_xml_doc("save.png"), nullptr);
    // This member exists, so the failure comes from parsing and not from opening.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not open XML resource.\n\nCould not parse compressed XML data.\n\n", 0),
              0u)
        << kv_error_get();
}

}  // namespace
