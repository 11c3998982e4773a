#pragma once

// Parses test documents through the suite's own file parser, so every test
// input goes the way real files go.

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/xml.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

class XmlFixture : public testing::Test {
protected:
    // Writes `text` to a file of the temporary folder and parses it; a
    // failure is reported with the error chain and gives NULL.
    xmlDoc* parse(std::string_view text, const std::string& name = "input.xml")
    {
        std::string path = dir_.file(name);
        write_file(path, text);
        xmlDoc* document = kv_xml_parse_file(path.c_str());
        if (!document) {
            ADD_FAILURE() << "parse failed: " << kv_error_get();
            return nullptr;
        }
        docs_.emplace_back(document);
        return document;
    }

    // The root element of parse(text).
    xmlNode* root(std::string_view text)
    {
        xmlDoc* document = parse(text);
        return document ? xmlDocGetRootElement(document) : nullptr;
    }

    // The error chain after a parse of `text` that must fail.
    std::string parse_error(std::string_view text, const std::string& name = "input.xml")
    {
        std::string path = dir_.file(name);
        write_file(path, text);
        kv_error_clear();
        kv::XmlDocPtr document(kv_xml_parse_file(path.c_str()));
        EXPECT_EQ(document, nullptr) << "the parse should have failed";
        return kv_error_get();
    }

    TempDir dir_;
    std::vector<kv::XmlDocPtr> docs_;
};

}  // namespace kvtest
