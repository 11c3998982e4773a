// Documents come from other people: parsing reads nothing but the document.

#include "foundation/error.h"
#include "foundation/xml.h"
#include "support/test_support.h"
#include "xml_test_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::take;

// Each test gets two files in the fixture's folder whose contents include the word SECRET. Any
// text from them that reaches the parsed document therefore shows up in a search for that word.
class XmlSafety : public kvtest::XmlFixture {
protected:
    void SetUp() override
    {
        secret_path_ = dir_.file("secret.txt");
        kvtest::write_file(secret_path_, "SECRET-FILE");
        dtd_path_ = dir_.file("x.dtd");
        // The DTD declares both an entity and an attribute default, so either one leaking into a
        // document would show SECRET.
        kvtest::write_file(dtd_path_, "<!ENTITY fromdtd \"SECRET-DTD\"><!ATTLIST a leak CDATA \"SECRET-ATTR\">");
    }

    // Serialising the whole document catches leaked text anywhere, not only in the one node read.
    std::string written(xmlDoc* document) { return take(kv_xml_write_to_string(document, nullptr)); }

    std::string secret_path_;
    std::string dtd_path_;
};

TEST_F(XmlSafety, ExternalEntitiesAreNotExpanded)
{
    // Three external entities: an absolute file URI to the secret file, a system file, and a name
    // relative to the DTD in the folder.
    xmlNode* element = root("<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret_path_ + "\">"
                            "<!ENTITY y SYSTEM \"file:///etc/passwd\"><!ENTITY z SYSTEM \"x.dtd\">]>"
                            "<a>[&x;][&y;][&z;]</a>");
    ASSERT_TRUE(element);
    // Each reference expands to nothing, leaving only the brackets around it.
    EXPECT_EQ(take(kv_xml_get_text_content_as_utf8(element->doc, element)), "[][][]");
    std::string text = written(element->doc);
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    // "root:" would appear if the system password file had been read in.
    EXPECT_EQ(text.find("root:"), std::string::npos) << text;
}

TEST_F(XmlSafety, InternalEntitiesAreExpanded)
{
    // The entities nest: j uses i, and w uses v. In v's value, &#38;amp; becomes &amp; when
    // declared and & when used, so t reads "value & more!".
    xmlNode* element = root("<!DOCTYPE a [<!ENTITY i \"inner &amp; <b>bold</b>\"><!ENTITY j \"&i;!\">"
                            "<!ENTITY v \"value &#38;amp; more\"><!ENTITY w \"&v;!\">]>"
                            "<a t=\"&w;\">&j;</a>");
    ASSERT_TRUE(element);
    EXPECT_EQ(take(kv_xml_get_required_attribute_value_as_utf8(element, "t")), "value & more!");
    // In content the entity's markup becomes elements; the text around them stays.
    EXPECT_EQ(take(kv_xml_get_text_content_as_utf8(element->doc, element)), "inner & !");
    EXPECT_TRUE(kv_xml_node_has_child_node_with_name(element, "b"));
}

TEST_F(XmlSafety, ParameterEntitiesAreNotLoaded)
{
    // A parameter entity is loaded while the DTD is read, so refusing it fails the whole parse
    // rather than expanding to nothing.
    std::string chain = parse_error("<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + dtd_path_ + "\"> %p;]>"
                                    "<a>&fromdtd;</a>");
    EXPECT_EQ(chain.rfind("Could not parse XML data.\n\n", 0), 0u) << chain;
    EXPECT_NE(chain.find("Refused to load external entity"), std::string::npos) << chain;
    EXPECT_EQ(chain.find("SECRET"), std::string::npos) << chain;
}

TEST_F(XmlSafety, ExternalDtdIsNotLoaded)
{
    xmlNode* element = root("<!DOCTYPE a SYSTEM \"x.dtd\"><a>&fromdtd;</a>");
    ASSERT_TRUE(element);
    EXPECT_FALSE(kv_xml_node_has_attribute(element, "leak"));
    std::string text = written(element->doc);
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

TEST_F(XmlSafety, EntityExpansionIsBounded)
{
    // Ten levels of ten references each: l9 would expand to 10^9 copies of "lol", about 3 GB, so
    // the parse must fail.
    std::string text = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        std::string previous = "&l" + std::to_string(i - 1) + ";";
        std::string value;
        for (int j = 0; j < 10; ++j)
            value += previous;
        text += "<!ENTITY l" + std::to_string(i) + " \"" + value + "\">";
    }
    text += "]><a>&l9;</a>";
    std::string chain = parse_error(text);
    EXPECT_EQ(chain.rfind("Could not parse XML data.\n\n", 0), 0u) << chain;
}

// libxml2's own limits hold: parsing never asks for XML_PARSE_HUGE.
TEST_F(XmlSafety, HugeTextIsRefused)
{
    // Ten million and one characters, one more than libxml2's text limit when XML_PARSE_HUGE is
    // not set.
    std::string chain = parse_error("<a>" + std::string(10'000'001, 'x') + "</a>");
    // Only the first 400 characters are printed on failure, to keep the output short.
    EXPECT_EQ(chain.rfind("Could not parse XML data.\n\n", 0), 0u) << chain.substr(0, 400);
}

TEST_F(XmlSafety, NoNetworkAccess)
{
    kvtest::Listener listener;
    // The external DTD, a general entity and a parameter entity all point at the local listener.
    // Only the absence of a connection is checked, not whether the parse succeeds.
    std::string text = "<!DOCTYPE a SYSTEM \"" + listener.url("x.dtd") + "\" [<!ENTITY e SYSTEM \"" +
                       listener.url("e.txt") + "\"><!ENTITY % p SYSTEM \"" + listener.url("p.dtd") +
                       "\"> %p;]><a>&e;</a>";
    kvtest::write_file(dir_.file("net.xml"), text);
    kv::XmlDocPtr document(kv_xml_parse_file(dir_.file("net.xml").c_str()));
    EXPECT_FALSE(listener.was_contacted());
}

}  // namespace
