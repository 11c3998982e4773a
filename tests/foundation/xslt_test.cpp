#include "foundation/error.h"
#include "foundation/resources.h"
#include "foundation/xml.h"
#include "foundation/xslt.h"
#include "support/test_support.h"
#include "xml_test_helpers.h"

#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using kvtest::take;

const std::string failed = "<failed>";

class Xslt : public kvtest::XmlFixture {
protected:
    // A stylesheet whose root template is `body`, with the prefixes kv
    // (extensions), func (EXSLT functions) and my (user functions) bound.
    static std::string sheet(const std::string& body, const std::string& top_level = "",
                             const std::string& extension_prefixes = "kv func")
    {
        return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""
               " xmlns:kv=\"" + std::string(KV_XSLT_EXTENSION_NAMESPACE) + "\""
               " xmlns:func=\"http://exslt.org/functions\" xmlns:my=\"urn:my\""
               " extension-element-prefixes=\"" + extension_prefixes + "\">" +
               top_level + "<xsl:template match=\"/\"><out>" + body + "</out></xsl:template></xsl:stylesheet>";
    }

    // Parses the stylesheet from a file `name`; NULL (with the chain) on failure.
    xsltStylesheet* parse_sheet(const std::string& text, const std::string& name = "style.xsl")
    {
        std::string path = dir_.file(name);
        kvtest::write_file(path, text);
        xmlDoc* document = kv_xml_parse_file(path.c_str());
        if (!document) {
            ADD_FAILURE() << kv_error_get();
            return nullptr;
        }
        kv_error_clear();
        xsltStylesheet* stylesheet = kv_xslt_parse_stylesheet_doc(document);
        if (stylesheet)
            sheets_.emplace_back(stylesheet);
        return stylesheet;
    }

    // The text of the result's root, or `failed` with the chain in error_.
    std::string apply(const std::string& text, const char** parameters = nullptr)
    {
        xsltStylesheet* stylesheet = parse_sheet(text);
        if (!stylesheet) {
            error_ = kv_error_get();
            return failed;
        }
        xmlDoc* input = parse("<in><n>5</n><t>stra\xc3\x9f" "e</t><t>b</t></in>", "in.xml");
        kv_error_clear();
        kv::XmlDocPtr result(parameters ? kv_xslt_apply_stylesheet_with_params(stylesheet, input, parameters)
                                        : kv_xslt_apply_stylesheet(stylesheet, input));
        if (!result) {
            error_ = kv_error_get();
            return failed;
        }
        xmlNode* out = xmlDocGetRootElement(result.get());
        return out ? take(kv_xml_get_text_content_as_utf8(result.get(), out)) : "<no root>";
    }

    std::vector<kv::XsltStylesheetPtr> sheets_;
    std::string error_;
};

TEST_F(Xslt, UpperCase)
{
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case(/in/t)\"/>")), "STRASSE") << error_;
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case('\xc3\xa9t\xc3\xa9 x')\"/>")),
              "\xc3\x89T\xc3\x89 X")
        << error_;
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case(5)\"/>")), "5") << error_;
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case(/in/n * 2.5)\"/>")), "12.5") << error_;
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case(/in/none)\"/>")), "") << error_;
}

TEST_F(Xslt, UpperCaseNeedsTheExtensionPrefixDeclared)
{
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case('x')\"/>", "", "func")), failed);
    EXPECT_NE(error_.find("upper-case"), std::string::npos) << error_;
}

TEST_F(Xslt, UpperCaseWithWrongArgumentCount)
{
    for (const char* call : {"kv:upper-case('a', 'b')", "kv:upper-case()"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(apply(sheet(std::string("<xsl:value-of select=\"") + call + "\"/>")), failed);
        EXPECT_EQ(error_.rfind("Error when applying XSLT stylesheet.\n\n", 0), 0u) << error_;
        EXPECT_NE(error_.find("Wrong number of arguments to upper-case()."), std::string::npos) << error_;
    }
}

TEST_F(Xslt, ExsltFunctions)
{
    std::string functions =
        "<func:function name=\"my:twice\"><xsl:param name=\"x\"/>"
        "<func:result select=\"concat($x, $x)\"/></func:function>"
        "<func:function name=\"my:shout\"><xsl:param name=\"x\"/>"
        "<func:result select=\"kv:upper-case(my:twice($x))\"/></func:function>";
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"my:shout(/in/t[2])\"/>", functions)), "BB") << error_;
}

TEST_F(Xslt, Parameters)
{
    std::string top = "<xsl:param name=\"greeting\" select=\"'none'\"/><xsl:param name=\"count\" select=\"0\"/>";
    std::string body = "<xsl:value-of select=\"concat($greeting, '/', $count + 1)\"/>";
    const char* parameters[] = {"greeting", "'hello'", "count", "/in/n * 2", nullptr};
    EXPECT_EQ(apply(sheet(body, top), parameters), "hello/11") << error_;
    const char* none[] = {nullptr};
    EXPECT_EQ(apply(sheet(body, top), none), "none/1") << error_;
    EXPECT_EQ(apply(sheet(body, top)), "none/1") << error_;
}

TEST_F(Xslt, DocumentOfTheStylesheetItself)
{
    std::string top = "<my:data>from the sheet</my:data>";
    std::string body = "<xsl:value-of select=\"document('')/*/my:data\"/>";
    EXPECT_EQ(apply(sheet(body, top)), "from the sheet") << error_;

    // Also from a folder whose name must be escaped in a URI.
    std::string folder = dir_.file("a folder #1");
    ASSERT_EQ(g_mkdir(folder.c_str(), 0700), 0);
    xsltStylesheet* stylesheet = parse_sheet(sheet(body, top), "a folder #1/style.xsl");
    ASSERT_TRUE(stylesheet) << kv_error_get();
    xmlDoc* input = parse("<in/>", "in.xml");
    kv::XmlDocPtr result(kv_xslt_apply_stylesheet(stylesheet, input));
    ASSERT_TRUE(result) << kv_error_get();
    xmlNode* out = xmlDocGetRootElement(result.get());
    EXPECT_EQ(take(kv_xml_get_text_content_as_utf8(result.get(), out)), "from the sheet");

    // The stylesheet is taken from memory, never read again.
    kvtest::write_file(dir_.file("a folder #1/style.xsl"), sheet(body, "<my:data>changed on disk</my:data>"));
    result.reset(kv_xslt_apply_stylesheet(stylesheet, input));
    ASSERT_TRUE(result) << kv_error_get();
    out = xmlDocGetRootElement(result.get());
    EXPECT_EQ(take(kv_xml_get_text_content_as_utf8(result.get(), out)), "from the sheet");
}

TEST_F(Xslt, ParseErrors)
{
    EXPECT_EQ(parse_sheet("<not-a-stylesheet/>"), nullptr);
    std::string chain = kv_error_get();
    EXPECT_EQ(chain.rfind("Error when parsing XSLT stylesheet.\n\n", 0), 0u) << chain;

    EXPECT_EQ(parse_sheet(sheet("<xsl:value-of select=\"((\"/>")), nullptr);
    chain = kv_error_get();
    EXPECT_EQ(chain.rfind("Error when parsing XSLT stylesheet.\n\n", 0), 0u) << chain;

    // Afterwards the set-up still serves a good stylesheet.
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case('ok')\"/>")), "OK") << error_;
}

TEST_F(Xslt, HandlersAreRestoredAfterwards)
{
    xmlGenericErrorFunc xml_handler = xmlGenericError;
    xmlGenericErrorFunc xslt_handler = xsltGenericError;
    void* xslt_context = xsltGenericErrorContext;
    xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case('a', 'b')\"/>")), failed);
    EXPECT_EQ(apply(sheet("<xsl:value-of select=\"kv:upper-case('a')\"/>")), "A");
    EXPECT_EQ(xmlGenericError, xml_handler);
    EXPECT_EQ(xsltGenericError, xslt_handler);
    EXPECT_EQ(xsltGenericErrorContext, xslt_context);
    EXPECT_EQ(xmlGetExternalEntityLoader(), loader);
}

TEST_F(Xslt, OfExsltOnlyTheFunctionModuleIsThere)
{
    const std::string namespaces = " xmlns:str=\"http://exslt.org/strings\""
                                   " xmlns:date=\"http://exslt.org/dates-and-times\""
                                   " xmlns:exsl=\"http://exslt.org/common\"";
    for (const char* call : {"str:tokenize('a b')", "date:date-time()", "exsl:node-set(/in)"}) {
        SCOPED_TRACE(call);
        std::string text = sheet(std::string("<xsl:value-of select=\"") + call + "\"/>");
        text.insert(text.find('>'), namespaces);
        EXPECT_EQ(apply(text), failed);
        EXPECT_EQ(error_.rfind("Error when applying XSLT stylesheet.\n\n", 0), 0u) << error_;
    }
}

// The built-in stylesheet calls the extensions through the same namespace,
// and keeps its own prefix kv for another.
TEST(XsltBuiltIn, BindsTheExtensionNamespace)
{
    kv::XmlDocPtr document(kv_resources_load_xml_doc("markup.xsl"));
    kv_resources_clean_up();
    ASSERT_TRUE(document) << kv_error_get();
    xmlNode* root = xmlDocGetRootElement(document.get());
    std::map<std::string, std::string> bound;
    for (const xmlNs* ns = root->nsDef; ns; ns = ns->next) {
        if (ns->prefix)
            bound[reinterpret_cast<const char*>(ns->prefix)] = reinterpret_cast<const char*>(ns->href);
    }
    auto extension = std::find_if(bound.begin(), bound.end(),
                                  [](const auto& entry) { return entry.second == KV_XSLT_EXTENSION_NAMESPACE; });
    ASSERT_NE(extension, bound.end());
    const std::string prefixes = take(kv_xml_get_required_attribute_value_as_utf8(root, "extension-element-prefixes"));
    EXPECT_NE((" " + prefixes + " ").find(" " + extension->first + " "), std::string::npos) << prefixes;
    ASSERT_TRUE(bound.count("kv"));
    EXPECT_NE(bound["kv"], KV_XSLT_EXTENSION_NAMESPACE);
}

// ---------------------------------------------------------------------------
// Stylesheets come from other people

class XsltSafety : public Xslt {
protected:
    void SetUp() override
    {
        secret_path_ = dir_.file("secret.xml");
        kvtest::write_file(secret_path_, "<secret>TOP-SECRET</secret>");
    }
    std::string secret_path_;
};

TEST_F(XsltSafety, WritingFilesIsRefused)
{
    struct Case {
        const char* what;
        std::string body;
        std::string top;
        std::string file;
    };
    const std::string saxon = " xmlns:saxon=\"http://icl.com/saxon\"";
    const Case cases[] = {
        {"xsl:document",
         "<xsl:document href=\"" + dir_.file("xsl.txt") + "\" method=\"text\">written</xsl:document>", "",
         "xsl.txt"},
        {"exsl:document",
         "<exsl:document xmlns:exsl=\"http://exslt.org/common\" href=\"" + dir_.file("exsl.txt") +
             "\" method=\"text\">written</exsl:document>",
         "", "exsl.txt"},
        {"saxon:output",
         "<saxon:output" + saxon + " href=\"" + dir_.file("saxon.txt") + "\" method=\"text\">written</saxon:output>",
         "", "saxon.txt"},
        {"relative xsl:document", "<xsl:document href=\"relative.txt\" method=\"text\">written</xsl:document>", "",
         "relative.txt"},
        {"in a new folder",
         "<xsl:document href=\"" + dir_.file("made/new.txt") + "\" method=\"text\">written</xsl:document>", "",
         "made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = sheet(c.body, c.top, "kv func exsl saxon");
        // Bind the prefixes named in extension-element-prefixes.
        text.insert(text.find('>'), " xmlns:exsl=\"http://exslt.org/common\"" + saxon);
        std::string version_1_1 = text;
        version_1_1.replace(version_1_1.find("version=\"1.0\""), 13, "version=\"1.1\"");
        for (const std::string& variant : {text, version_1_1}) {
            error_.clear();
            std::string result = apply(variant);
            EXPECT_FALSE(kvtest::file_exists(dir_.file(c.file)));
            EXPECT_EQ(result, failed) << "result: " << result;
        }
    }
}

TEST_F(XsltSafety, ReadingFilesIsRefused)
{
    const std::string reads[] = {
        "document('" + secret_path_ + "')",
        "document('file://" + secret_path_ + "')",
        "document('secret.xml')",
        "document('secret.xml', /)",
        "document('/etc/passwd')",
        "document(/in/t)",
    };
    for (const std::string& read : reads) {
        SCOPED_TRACE(read);
        error_.clear();
        std::string result = apply(sheet("<xsl:copy-of select=\"" + read + "\"/>"));
        EXPECT_EQ(result.find("TOP-SECRET"), std::string::npos) << result;
        EXPECT_EQ(result.find("root:"), std::string::npos) << result;
        EXPECT_EQ(result, failed);
        EXPECT_EQ(error_.find("TOP-SECRET"), std::string::npos) << error_;
        EXPECT_NE(error_.find("refused"), std::string::npos) << error_;
    }
}

TEST_F(XsltSafety, NoNetworkAccess)
{
    kvtest::Listener listener;
    std::string import = sheet("<xsl:value-of select=\"'x'\"/>");
    import.insert(import.find('>') + 1, "<xsl:import href=\"" + listener.url("imported.xsl") + "\"/>");
    std::string write = sheet("<xsl:document href=\"" + listener.url("out.txt") + "\" method=\"text\">w</xsl:document>");
    write.replace(write.find("version=\"1.0\""), 13, "version=\"1.1\"");
    const std::string texts[] = {
        sheet("<xsl:copy-of select=\"document('" + listener.url("data.xml") + "')\"/>"),
        import,
        write,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(apply(text), failed);
        EXPECT_FALSE(listener.was_contacted());
    }
}

TEST_F(XsltSafety, ImportsAreRefused)
{
    std::string imported = dir_.file("imported.xsl");
    kvtest::write_file(imported, sheet("<xsl:value-of select=\"'TOP-SECRET'\"/>"));
    for (const char* element : {"xsl:import", "xsl:include"}) {
        SCOPED_TRACE(element);
        std::string text = sheet("<xsl:apply-imports/>");
        text.insert(text.find('>') + 1, std::string("<") + element + " href=\"" + imported + "\"/>");
        EXPECT_EQ(apply(text), failed);
        EXPECT_EQ(error_.rfind("Error when parsing XSLT stylesheet.\n\n", 0), 0u) << error_;
    }
}

TEST_F(XsltSafety, AfterTheCleanUpStylesheetsAreSetUpAgainWithTheSameRules)
{
    const std::string functions =
        "<func:function name=\"my:shout\"><xsl:param name=\"x\"/>"
        "<func:result select=\"kv:upper-case($x)\"/></func:function>";
    const std::string shout = sheet("<xsl:value-of select=\"my:shout(/in/t[2])\"/>", functions);
    const std::string read = sheet("<xsl:copy-of select=\"document('" + secret_path_ + "')\"/>");
    ASSERT_EQ(apply(shout), "B") << error_;
    // The stylesheets go before the libraries' state, as at shutdown.
    sheets_.clear();
    kv_xslt_clean_up();

    EXPECT_EQ(apply(shout), "B") << error_;
    EXPECT_EQ(apply(read), failed);
    EXPECT_NE(error_.find("refused"), std::string::npos) << error_;
    sheets_.clear();
    kv_xslt_clean_up();
}

}  // namespace
