#include "foundation/error.h"
#include "foundation/xml.h"
#include "foundation/zip.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class XmlZipMember : public testing::Test {
protected:
    void SetUp() override
    {
        bytes_ = kvtest::make_zip({
            {"layout.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><layout type=\"simple\">caf\xe9</layout>"},
            {"broken.xml", "<layout><unclosed></layout>"},
            {"entity.xml", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a>[&x;]</a>"},
        });
        archive_.reset(kv_zip_open_archive_for_reading_from_buffer(bytes_.data(), bytes_.size()));
        ASSERT_TRUE(archive_) << kv_error_get();
    }

    std::string bytes_;
    kv::ZipPtr archive_;
};

TEST_F(XmlZipMember, ParsesWithTheDocumentsEncoding)
{
    kv::XmlDocPtr document(kv_xml_parse_zip_file(archive_.get(), "layout.xml"));
    ASSERT_TRUE(document) << kv_error_get();
    kv::XmlCharPtr text(xmlNodeGetContent(xmlDocGetRootElement(document.get())));
    EXPECT_STREQ(reinterpret_cast<const char*>(text.get()), "caf\xc3\xa9");
}

TEST_F(XmlZipMember, BrokenAndMissingMembersFail)
{
    EXPECT_EQ(kv_xml_parse_zip_file(archive_.get(), "broken.xml"), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not parse compressed XML data.\n\n", 0), 0u) << kv_error_get();

    EXPECT_EQ(kv_xml_parse_zip_file(archive_.get(), "none.xml"), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not open compressed file.", 0), 0u) << kv_error_get();
}

TEST_F(XmlZipMember, ExternalEntitiesStayUnread)
{
    kv::XmlDocPtr document(kv_xml_parse_zip_file(archive_.get(), "entity.xml"));
    ASSERT_TRUE(document) << kv_error_get();
    kv::XmlCharPtr text(xmlNodeGetContent(xmlDocGetRootElement(document.get())));
    EXPECT_STREQ(reinterpret_cast<const char*>(text.get()), "[]");
}

// A well-formed document of `size` bytes: an element holding a comment.
std::string document_of_size(size_t size)
{
    const std::string head = "<a><!--";
    const std::string tail = "--></a>";
    return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}

TEST(XmlZipMemberSize, MembersAreReadOnlyWithinTheLimitAndTheirDeclaredSize)
{
    const size_t limit = KV_XML_ZIP_MEMBER_LIMIT;
    const std::string too_large =
        "Could not parse compressed XML data.\n\nThe data is too large to be read into memory.";
    const std::string inconsistent =
        "Could not parse compressed XML data.\n\nError reading compressed file.\n\nZip archive inconsistent";
    const struct {
        const char* what;
        kvtest::ZipMember member;
        uint32_t declared;  // 0: the true size
        std::string message;  // empty: the member parses
    } cases[] = {
        {"at the limit", {"a.xml", document_of_size(limit)}, 0, ""},
        {"one byte over", {"a.xml", document_of_size(limit + 1)}, 0, too_large},
        {"far over", {"a.xml", "<a>", false, 64u << 20, "<a/>"}, 0, too_large},
        {"declared over the limit", {"a.xml", document_of_size(1000)}, limit + 1, too_large},
        {"declared one byte short", {"a.xml", document_of_size(1000)}, 999, inconsistent},
        {"declared longer, within the limit", {"a.xml", document_of_size(1000)}, 2000, ""},
        {"far over, declared small", {"a.xml", "<a>", false, 64u << 20, "<a/>"}, 1000, inconsistent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = kvtest::make_zip({c.member});
        if (c.declared)
            kvtest::set_declared_size(bytes, c.member.name, c.declared);
        kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(bytes.data(), bytes.size()));
        ASSERT_TRUE(archive) << kv_error_get();
        kv_error_clear();
        kv::XmlDocPtr document(kv_xml_parse_zip_file(archive.get(), "a.xml"));
        EXPECT_EQ(document ? "" : std::string(kv_error_get()), c.message);
    }
}

}  // namespace
