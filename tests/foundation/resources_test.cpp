#include "foundation/resources.h"

#include "foundation/error.h"
#include "foundation/guards.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class Resources : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kv_resources_open()) << kv_error_get(); }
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
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            painted += (row[x] >> 24) != 0;
    }
    return painted;
}

TEST_F(Resources, OpeningTwiceKeepsTheArchive)
{
    EXPECT_TRUE(kv_resources_open());
}

TEST_F(Resources, PngMembersLoadAtTheirOwnOrTheGivenSize)
{
    struct Case {
        const char* name;
        int width, height;
        int loaded_width, loaded_height;
    };
    const Case cases[] = {
        {"menu.png", 16, 16, 16, 16},
        {"checkbox_on.png", 0, 0, 14, 14},
        {"splash.png", 0, 0, 600, 360},
        {"zoom_in.png", 32, 24, 32, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::CairoSurfacePtr image(kv_resources_load_image(c.name, c.width, c.height));
        ASSERT_TRUE(image) << kv_error_get();
        EXPECT_EQ(cairo_surface_get_type(image.get()), CAIRO_SURFACE_TYPE_IMAGE);
        EXPECT_EQ(cairo_image_surface_get_width(image.get()), c.loaded_width);
        EXPECT_EQ(cairo_image_surface_get_height(image.get()), c.loaded_height);
        EXPECT_GT(painted_pixels(image.get()), c.loaded_width * c.loaded_height / 8);
    }
}

TEST_F(Resources, MembersThatCannotBeLoadedFail)
{
    EXPECT_EQ(kv_resources_load_image("missing.png", 16, 16), nullptr);
    EXPECT_STREQ(kv_error_get(),
                 "Could not load image resource.\n\nOpening compressed input file failed.\n\n"
                 "Could not open compressed file.\n\nNo such file");

    EXPECT_EQ(kv_resources_load_image("logo.svg", 0, 0), nullptr);
    EXPECT_STREQ(kv_error_get(), "Could not load image resource.\n\nUnsupported image file type: SVG");
}

TEST(ResourcesLifetime, LoadingOpensTheArchiveWhenNeeded)
{
    kv_resources_clean_up();
    kv::CairoSurfacePtr image(kv_resources_load_image("save.png", 0, 0));
    ASSERT_TRUE(image) << kv_error_get();
    EXPECT_EQ(cairo_image_surface_get_width(image.get()), 16);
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
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not open XML resource.\n\nCould not open compressed file.", 0),
              0u)
        << kv_error_get();

    // A PNG is no XML.
    EXPECT_EQ(kv_resources_load_xml_doc("save.png"), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not open XML resource.\n\nCould not parse compressed XML data.\n\n", 0),
              0u)
        << kv_error_get();
}

}  // namespace
