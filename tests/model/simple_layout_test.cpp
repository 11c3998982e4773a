/*
 * Checks the simple layout writer starting from the bytes on disk. Each package is read back, and
 * its archive is unscrambled with the key taken from its header. The zip members are then listed
 * with their contents so the layout XML and the logo can be searched. Reading back through the
 * summary reader and kv_util_get_layout_string checks the fields as written, and a write that
 * cannot create its file must leave the folder as it was. The logo tests feed raw bytes to the
 * decoder, which picks the file type by content and reports the image's kind, size and surface
 * format.
 */
#include "model/simple_layout.h"

#include "foundation/error.h"
#include "foundation/gfx_image.h"
#include "foundation/image_test_helpers.h"
#include "foundation/package.h"
#include "foundation/settings.h"
#include "foundation/xml.h"
#include "foundation/zip.h"
#include "foundation/zip_test_helpers.h"
#include "model_test_helpers.h"
#include "support/package_signing.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SummaryPtr = kvtest::Owner<KvLayoutSummary, kv_layout_summary_destroy>;
using SettingsPtr = kvtest::Owner<KvSettings, kv_settings_destroy>;

// The package's archive, unscrambled with the key of its header.
std::string unscrambled_archive(const std::string& package)
{
    guint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key |= static_cast<guint64>(static_cast<guint8>(package[KV_PACKAGE_KEY_OFFSET + i])) << (8 * i);
    // Everything from the unsigned archive offset onward is the scrambled archive.
    return kvtest::scrambled(package.substr(KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET), key);
}

struct Members {
    std::vector<std::string> names;
    std::vector<std::string> bytes;
};

Members read_members(const std::string& zip)
{
    Members members;
    zip_t* archive = kv_zip_open_archive_for_reading_from_buffer(zip.data(), zip.size());
    // EXPECT rather than ASSERT lets the helper return an empty result, which then fails the
    // caller's check of the member names.
    EXPECT_TRUE(archive) << kv_error_get();
    if (!archive)
        return members;
    // Members are collected in archive order, and the tests compare them in that order.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const char* name = zip_get_name(archive, i, 0);
        members.names.push_back(name);
        members.bytes.push_back(kvtest::read_zip_member(archive, name));
    }
    // The archive was only read, so it is discarded rather than written back.
    zip_discard(archive);
    return members;
}

class SimpleLayoutWriter : public testing::Test {
protected:
    // A summary with only an English name and a version, so no logo, author or footer is written.
    SummaryPtr basic()
    {
        SummaryPtr summary(kv_layout_summary_new(path.c_str(), KV_LAYOUT_TYPE_SIMPLE));
        kv_langstr_set_translation(&summary->name, "en", "Basic");
        summary->version = g_strdup("3");
        return summary;
    }

    kvtest::TempDir dir;
    std::string path = dir.file("basic.layout");
};

TEST_F(SimpleLayoutWriter, WritesAnUnsignedPackageOfLayoutXmlAlone)
{
    SummaryPtr summary = basic();
    // A null logo of size zero must produce no logo member.
    ASSERT_TRUE(kv_simple_layout_write_to_file(summary.get(), nullptr, 0, path.c_str())) << kv_error_get();

    const std::string package = kvtest::read_file(path);
    ASSERT_GT(package.size(), KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET);
    // The explicit length keeps the magic's trailing NUL inside the compared string.
    EXPECT_EQ(package.substr(0, 18), std::string("Kavelstrom layout\0", 18));
    EXPECT_EQ(package[18], 1);
    EXPECT_NE(package.substr(19, 8), std::string(8, '\0'));

    const Members members = read_members(unscrambled_archive(package));
    ASSERT_EQ(members.names, std::vector<std::string>{"layout.xml"});
    // The root element must carry the simple type, and the optional parts that were not set must
    // produce no elements.
    EXPECT_NE(members.bytes[0].find("<layout type=\"simple\" generation=\"1\">"), std::string::npos)
        << members.bytes[0];
    EXPECT_EQ(members.bytes[0].find("<logo"), std::string::npos);
    EXPECT_EQ(members.bytes[0].find("<author"), std::string::npos);
    EXPECT_EQ(members.bytes[0].find("<footer"), std::string::npos);

    SummaryPtr read(kv_layout_summary_read_from_file(path.c_str()));
    ASSERT_TRUE(read) << kv_error_get();
    SettingsPtr settings(kv_settings_new("/workspace"));
    // The read summary yields "Basic 3", which is the name followed by the version.
    EXPECT_EQ(kvtest::take(kv_util_get_layout_string(settings.get(), read.get())), "Basic 3");
}

TEST_F(SimpleLayoutWriter, StoresTheLogoBytesAsLoadedWithTheirImageFileElement)
{
    SummaryPtr summary = basic();
    summary->logo_placement = KV_LAYOUT_LOGO_PLACEMENT_FLOAT_LEFT;
    summary->logo_width = g_strdup("12mm");
    summary->logo_height = g_strdup("1.5cm");
    summary->logo_image_file_name = g_strdup("logo.png");
    summary->logo_image_file_type = KV_FILE_TYPE_PNG;
    // The explicit length of 24 keeps the embedded NUL and the text after it, so the test can see
    // that the writer stores the bytes unchanged.
    const std::string logo("\x89PNG\r\n\x1a\n\0bytes as loaded", 24);
    ASSERT_TRUE(kv_simple_layout_write_to_file(summary.get(), reinterpret_cast<const guint8*>(logo.data()),
                                               logo.size(), path.c_str()))
        << kv_error_get();

    const Members members = read_members(unscrambled_archive(kvtest::read_file(path)));
    ASSERT_EQ(members.names, (std::vector<std::string>{"layout.xml", "logo.png"}));
    // The logo member follows layout.xml and matches the given bytes exactly.
    EXPECT_EQ(members.bytes[1], logo);
    EXPECT_NE(members.bytes[0].find("<logo placement=\"float left\" width=\"12mm\" height=\"1.5cm\">"),
              std::string::npos)
        << members.bytes[0];
    // The logo element carries the placement, width and height, and its image-file child names the
    // member and its MIME type.
    EXPECT_NE(members.bytes[0].find("<image-file file-name=\"logo.png\" type=\"image/png\"/>"), std::string::npos)
        << members.bytes[0];
}

// Every field the summary reader knows comes back as written.
TEST_F(SimpleLayoutWriter, ReadsBackThroughTheSummaryReader)
{
    struct Case {
        const char* file_name;
        KvFileType type;
        const char* width;
        int placement;
    };
    // The cases vary the logo: a JPEG with a width, an SVG without a width, and no logo file at
    // all.
    const Case cases[] = {
        {"logo.jpg", KV_FILE_TYPE_JPEG, "3.5cm", KV_LAYOUT_LOGO_PLACEMENT_ALIGN_LEFT},
        {"logo.svg", KV_FILE_TYPE_SVG, nullptr, KV_LAYOUT_LOGO_PLACEMENT_CENTERED},
        {nullptr, KV_FILE_TYPE_PNG, nullptr, KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvtest::or_null(c.file_name));
        SummaryPtr summary(kv_layout_summary_new(path.c_str(), KV_LAYOUT_TYPE_SIMPLE));
        summary->name = kvtest::langstr_of({{"en", "Condition report"}, {"sv", "Tillst\xe5ndsrapport"}});
        summary->author = kvtest::langstr("", "Museum \xc5");
        summary->footer = kvtest::langstr_of({{"en", "Line one\nLine two"}, {"sv", "Rad ett"}});
        summary->logo_placement = c.placement;
        summary->logo_width = g_strdup(c.width);
        summary->logo_height = g_strdup("2in");
        summary->logo_image_file_name = g_strdup(c.file_name);
        summary->logo_image_file_type = c.type;
        // The writer takes the logo bytes as given, so one byte is enough here.
        ASSERT_TRUE(kv_simple_layout_write_to_file(summary.get(), reinterpret_cast<const guint8*>("x"), 1,
                                                   path.c_str()))
            << kv_error_get();

        SummaryPtr read(kv_layout_summary_read_from_file(path.c_str()));
        ASSERT_TRUE(read) << kv_error_get();
        EXPECT_EQ(read->type, KV_LAYOUT_TYPE_SIMPLE);
        EXPECT_EQ(kvtest::dump(read->name), kvtest::dump(summary->name));
        EXPECT_EQ(kvtest::dump(read->author), kvtest::dump(summary->author));
        // No version was set, so none may come back.
        EXPECT_EQ(read->version, nullptr);
        EXPECT_EQ(kvtest::dump(read->footer), kvtest::dump(summary->footer));
        EXPECT_EQ(kvtest::or_null(read->logo_image_file_name), kvtest::or_null(c.file_name));
        // Without a logo file, the remaining logo fields are not compared.
        if (!c.file_name)
            continue;
        EXPECT_EQ(read->logo_image_file_type, c.type);
        EXPECT_EQ(read->logo_placement, c.placement);
        EXPECT_EQ(kvtest::or_null(read->logo_width), kvtest::or_null(c.width));
        EXPECT_EQ(kvtest::or_null(read->logo_height), "2in");
    }
}

TEST_F(SimpleLayoutWriter, EachPackageHasAFreshKey)
{
    SummaryPtr summary = basic();
    const std::string other = dir.file("other.layout");
    ASSERT_TRUE(kv_simple_layout_write_to_file(summary.get(), nullptr, 0, path.c_str()));
    ASSERT_TRUE(kv_simple_layout_write_to_file(summary.get(), nullptr, 0, other.c_str()));
    // Two writes of the same summary must get different keys, read from the same eight header
    // bytes.
    EXPECT_NE(kvtest::read_file(path).substr(19, 8), kvtest::read_file(other).substr(19, 8));
}

TEST_F(SimpleLayoutWriter, AFileThatCannotBeMadeFailsAndLeavesNothing)
{
    // A regular file named plain makes the target's parent a file, so creating the layout must
    // fail.
    kvtest::write_file(dir.file("plain"), "x");
    const std::string inside_file = dir.file("plain") + "/basic.layout";
    SummaryPtr summary = basic();
    kv_error_clear();
    EXPECT_FALSE(kv_simple_layout_write_to_file(summary.get(), nullptr, 0, inside_file.c_str()));
    EXPECT_NE(std::string(kv_error_get()).find("Error when creating layout file."), std::string::npos)
        << kv_error_get();
    // Only plain may remain, meaning no temporary or partial layout was left.
    EXPECT_EQ(kvtest::folder_entries(dir.path()), std::vector<std::string>{"plain"});
}

// Logos are sniffed by content, whatever their file was called.
TEST(SimpleLayoutLogo, DecodesByContent)
{
    // Each row is width times channels long: 6 bytes for two RGB pixels and 8 bytes for two RGBA
    // pixels.
    const std::string opaque_row("\xFF\0\0\xFF\0\0", 6);
    const std::string clear_row("\0\0\0\0\0\0\0\0", 8);
    struct Case {
        const char* name;
        std::string bytes;
        KvFileType type;
        const char* member;
        int kind;
        double width;
        double height;
        cairo_format_t format;
    };
    // The PNG with alpha must decode to ARGB32 and the other rasters to RGB24. The SVG takes its
    // size from its attributes and has no surface.
    const Case cases[] = {
        {"jpeg", kvtest::jpeg_bytes(kvtest::red_blue_pixels(8, 4), 8, 4), KV_FILE_TYPE_JPEG, "logo.jpg",
         KV_GFX_IMAGE_KIND_RASTER, 8, 4, CAIRO_FORMAT_RGB24},
        {"opaque png", kvtest::png_bytes({2, 3, PNG_COLOR_TYPE_RGB, 8, std::vector<std::string>(3, opaque_row)}),
         KV_FILE_TYPE_PNG, "logo.png", KV_GFX_IMAGE_KIND_RASTER, 2, 3, CAIRO_FORMAT_RGB24},
        {"png with alpha",
         kvtest::png_bytes({2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<std::string>(1, clear_row)}),
         KV_FILE_TYPE_PNG, "logo.png", KV_GFX_IMAGE_KIND_RASTER, 2, 1, CAIRO_FORMAT_ARGB32},
        {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='10'/>", KV_FILE_TYPE_SVG, "logo.svg",
         KV_GFX_IMAGE_KIND_SVG, 30, 10, CAIRO_FORMAT_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start value is one that no case expects, so each check shows that the decoder set
        // it.
        KvFileType type = KV_FILE_TYPE_XML;
        kv::GfxImagePtr image(
            kv_simple_layout_decode_logo(reinterpret_cast<const guint8*>(c.bytes.data()), c.bytes.size(), &type));
        ASSERT_TRUE(image) << kv_error_get();
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(image->kind, c.kind);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        // An SVG has no raster surface, so its format is taken as INVALID.
        const cairo_format_t format =
            image->surface ? cairo_image_surface_get_format(image->surface) : CAIRO_FORMAT_INVALID;
        EXPECT_EQ(format, c.format);

        SummaryPtr summary(kv_layout_summary_new("x.layout", KV_LAYOUT_TYPE_SIMPLE));
        // The decoded type must also set the member name and the file type that the writer uses
        // for the logo.
        kv_simple_layout_set_logo_type(summary.get(), type);
        EXPECT_EQ(kvtest::or_null(summary->logo_image_file_name), c.member);
        EXPECT_EQ(summary->logo_image_file_type, c.type);
    }
}

TEST(SimpleLayoutLogo, AnythingElseFailsAsImageData)
{
    // An empty buffer, a bare "<svg" and plain text are among the inputs that match none of the
    // decoded formats.
    const std::string inputs[] = {"GIF89a\x01\0\x01\0\0\0\0;", "", "<svg", "plain text"};
    for (const std::string& bytes : inputs) {
        SCOPED_TRACE(bytes);
        KvFileType type = KV_FILE_TYPE_XML;
        EXPECT_FALSE(kv_simple_layout_decode_logo(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &type));
        // Every such input fails with the same message and leaves the type untouched.
        EXPECT_STREQ(kv_error_get(), "Decoding image data failed.");
        EXPECT_EQ(type, KV_FILE_TYPE_XML);
    }
}

TEST(SimpleLayoutLogo, ABrokenJpegKeepsTheCodecsMessage)
{
    const std::string bytes("\xFF\xD8\xFF\xE0 truncated", 14);
    KvFileType type = KV_FILE_TYPE_XML;
    EXPECT_FALSE(kv_simple_layout_decode_logo(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &type));
    // A truncated JPEG reaches the codec, and the codec's own message must survive inside the
    // chain.
    EXPECT_NE(std::string(kv_error_get()).find("Failed decompressing JPEG image."), std::string::npos)
        << kv_error_get();
}

}  // namespace
