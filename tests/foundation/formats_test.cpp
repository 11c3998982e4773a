/*
 * Checks the table of file types: each key's name, media type and default and alternative
 * file-name extensions in their three spellings, the fallbacks for keys outside the table, and
 * parsing a media type back to its key, from plain text or from an XML attribute. One array of
 * expected rows drives both the getter checks for each row and the parsing round trip, so a row
 * added to the table is covered by adding it to that array.
 */
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Maps null to a visible marker, so getters that may return null can be compared as strings and
// failures print readably.
std::string str(const char* s)
{
    return s ? s : "<NULL>";
}

// A null media type means the type has none. A null alternative means the three getters for a
// second extension must return null.
struct FormatCase {
    KvFileType type;
    const char* name;
    const char* media_type;
    const char* extension;
    const char* alternative;
};

// Keys 3 and 5 have no row; the test below expects them, like 17, -1 and 1000, to read as unknown.
const FormatCase format_cases[] = {
    {0, "Remark codeset", nullptr, "codeset", nullptr},
    {1, "CSV", "text/csv", "csv", nullptr},
    {2, "Kavelstrom object", nullptr, "kavelstrom", nullptr},
    {4, "JPEG", "image/jpeg", "jpg", "jpeg"},
    {6, "Layout", nullptr, "layout", nullptr},
    {7, "Lock", nullptr, "lock", nullptr},
    {8, "MS Word", "application/msword", "doc", nullptr},
    {9, "OpenDocument text", "application/vnd.oasis.opendocument.text", "odt", nullptr},
    {10, "PDF", "application/pdf", "pdf", nullptr},
    {11, "PNG", "image/png", "png", nullptr},
    {12, "SVG", "image/svg+xml", "svg", nullptr},
    {13, "Template", nullptr, "template", nullptr},
    {14, "TIFF", "image/tiff", "tif", "tiff"},
    {15, "TrueType", "application/x-font-ttf", "ttf", nullptr},
    {16, "XML", "text/xml", "xml", nullptr},
};

TEST(FileTypes, EveryRowOfTheTable)
{
    for (const FormatCase& c : format_cases) {
        SCOPED_TRACE(c.type);
        std::string ext = c.extension;
        EXPECT_STREQ(kv_file_type_get_name(c.type), c.name);
        EXPECT_EQ(str(kv_file_type_get_media_type(c.type)), str(c.media_type));
        // The three extension getters agree with each other: the bare extension, the same with a
        // leading period, and a "*." wildcard pattern built on it.
        EXPECT_EQ(str(kv_file_type_get_default_file_name_extension_wildcard_pattern(c.type)), "*." + ext);
        EXPECT_EQ(str(kv_file_type_get_default_file_name_extension_with_period(c.type)), "." + ext);
        EXPECT_EQ(str(kv_file_type_get_default_file_name_extension(c.type)), ext);
        if (c.alternative) {
            std::string alt = c.alternative;
            EXPECT_EQ(str(kv_file_type_get_alternative_file_name_extension_wildcard_pattern(c.type)), "*." + alt);
            EXPECT_EQ(str(kv_file_type_get_alternative_file_name_extension_with_period(c.type)), "." + alt);
            EXPECT_EQ(str(kv_file_type_get_alternative_file_name_extension(c.type)), alt);
        } else {
            EXPECT_EQ(kv_file_type_get_alternative_file_name_extension_wildcard_pattern(c.type), nullptr);
            EXPECT_EQ(kv_file_type_get_alternative_file_name_extension_with_period(c.type), nullptr);
            EXPECT_EQ(kv_file_type_get_alternative_file_name_extension(c.type), nullptr);
        }
    }
}

TEST(FileTypes, KeysOutsideTheTableAreUnknown)
{
    // The keys are gaps inside the range, the key after the last row, and a negative and a large
    // key. All of them get the "Unknown" name and the "unknown" extension, with null media type
    // and null alternatives.
    for (KvFileType type : {3, 5, 17, -1, 1000}) {
        SCOPED_TRACE(type);
        EXPECT_STREQ(kv_file_type_get_name(type), "Unknown");
        EXPECT_EQ(kv_file_type_get_media_type(type), nullptr);
        EXPECT_STREQ(kv_file_type_get_default_file_name_extension_wildcard_pattern(type), "*.unknown");
        EXPECT_STREQ(kv_file_type_get_default_file_name_extension_with_period(type), ".unknown");
        EXPECT_STREQ(kv_file_type_get_default_file_name_extension(type), "unknown");
        EXPECT_EQ(kv_file_type_get_alternative_file_name_extension_wildcard_pattern(type), nullptr);
        EXPECT_EQ(kv_file_type_get_alternative_file_name_extension_with_period(type), nullptr);
        EXPECT_EQ(kv_file_type_get_alternative_file_name_extension(type), nullptr);
    }
}

TEST(FileTypes, ParseMediaTypeFindsEveryMediaTypeOfTheTable)
{
    for (const FormatCase& c : format_cases) {
        if (!c.media_type)
            continue;
        // The key starts at -1, which no row has, so the comparison shows the parse wrote the key.
        KvFileType type = -1;
        EXPECT_EQ(kv_file_type_parse_media_type(&type, c.media_type), 1);
        EXPECT_EQ(type, c.type);
    }
}

TEST(FileTypes, ParseMediaTypeRefusesAnythingElse)
{
    // Matching is exact: a near name, another case, a trailing space, empty text and null are all
    // refused with the same message.
    for (const char* text : {"image/jpg", "IMAGE/JPEG", "image/jpeg ", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(str(text));
        kv_error_clear();
        // The key starts at 7 to show that a failed parse writes 0 rather than leaving the old
        // key.
        KvFileType type = 7;
        EXPECT_EQ(kv_file_type_parse_media_type(&type, text), 0);
        EXPECT_EQ(type, 0);
        EXPECT_STREQ(kv_error_get(), "Unknown media type.");
    }
}

TEST(FileTypes, ParseMediaTypeFromRequiredAttribute)
{
    kv::XmlDocPtr document(kv_xml_new_doc());
    xmlNode* element = kv_xml_add_root_element(document.get(), "image-file");
    ASSERT_TRUE(kv_xml_set_attribute(element, "type", "image/png"));
    // The second attribute holds a media type the table lacks, so an unknown value can be told
    // apart from a missing attribute below.
    ASSERT_TRUE(kv_xml_set_attribute(element, "bad", "image/jpg"));

    KvFileType type = -1;
    EXPECT_EQ(kv_file_type_parse_media_type_from_required_attribute(&type, element, "type"), 1);
    EXPECT_EQ(type, KV_FILE_TYPE_PNG);

    kv_error_clear();
    // An unknown value gives the same chain text as the plain parser.
    EXPECT_EQ(kv_file_type_parse_media_type_from_required_attribute(&type, element, "bad"), 0);
    EXPECT_STREQ(kv_error_get(), "Unknown media type.");
    kv_error_clear();
    // A missing attribute is reported by its name instead, before any parsing.
    EXPECT_EQ(kv_file_type_parse_media_type_from_required_attribute(&type, element, "absent"), 0);
    EXPECT_STREQ(kv_error_get(), "Missing XML attribute: absent");
}

}  // namespace
