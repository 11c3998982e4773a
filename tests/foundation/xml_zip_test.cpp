#include "foundation/error.h"
#include "foundation/xml.h"
#include "foundation/zip.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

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

}  // namespace
