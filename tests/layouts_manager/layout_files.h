#pragma once

// Layout files for the Layouts Manager's tests: simple layouts through the
// simple-layout writer, other packages and legacy archives spelt out.

#include "foundation/error.h"
#include "foundation/package.h"
#include "foundation/package_test_helpers.h"
#include "foundation/zip_test_helpers.h"
#include "model/layout.h"
#include "model/simple_layout.h"
#include "support/package_signing.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {

using LayoutSummaryPtr = std::unique_ptr<KvLayoutSummary, decltype(&kv_layout_summary_destroy)>;

inline LayoutSummaryPtr read_layout_summary(const std::string& path)
{
    return {kv_layout_summary_read_from_file(path.c_str()), kv_layout_summary_destroy};
}

// A simple layout named `name` (English), with the logo when given; the
// logo's member and type follow its content.
inline void write_simple_layout(const std::string& path, const char* name, const char* version = nullptr,
                                const std::string& logo = {})
{
    KvLayoutSummary* summary = kv_layout_summary_new(path.c_str(), KV_LAYOUT_TYPE_SIMPLE);
    kv_langstr_set_translation(&summary->name, "en", name);
    summary->version = g_strdup(version);
    if (!logo.empty()) {
        summary->logo_height = g_strdup("2cm");
        summary->logo_width = g_strdup("30mm");
        summary->logo_placement = KV_LAYOUT_LOGO_PLACEMENT_CENTERED;
        summary->logo_image_file_name = g_strdup(g_str_has_prefix(logo.c_str(), "\x89PNG") ? "logo.png" : "logo.svg");
        summary->logo_image_file_type = g_str_has_prefix(logo.c_str(), "\x89PNG") ? KV_FILE_TYPE_PNG : KV_FILE_TYPE_SVG;
    }
    EXPECT_TRUE(kv_simple_layout_write_to_file(summary, reinterpret_cast<const guint8*>(logo.data()), logo.size(),
                                               path.c_str()))
        << kv_error_get();
    kv_layout_summary_destroy(summary);
}

// An unsigned package of layout.xml and the other members.
inline void write_package(const std::string& path, const std::string& xml, std::vector<ZipMember> members = {})
{
    members.insert(members.begin(), {"layout.xml", xml});
    write_file(path, unsigned_package(make_zip(members), 0x0102030405060708ull));
}

// A custom markup transform, signed with the test key pair, which the
// package reader then trusts (kv_package_set_public_key_path).
inline void write_signed_package(const std::string& path, const std::string& key_path, const std::string& xml)
{
    write_file(key_path, test_key_pair().public_sexp);
    kv_package_set_public_key_path(key_path.c_str());
    write_file(path, sign_package(make_zip({{"layout.xml", xml}}), 0x0102030405060708ull,
                                  test_key_pair().private_key));
}

inline const std::string custom_layout_xml =
    "<?xml version=\"1.0\"?>\n<layout type=\"custom markup transform\" generation=\"1\">"
    "<name lang=\"en\">Custom</name><language tag=\"en\"/></layout>\n";

inline const std::string legacy_layout_xml =
    "<?xml version=\"1.0\"?>\n<layout standard=\"Kavelstrom Layout Standard 1.3\">"
    "<language tag=\"en\"/><name lang=\"en\">Old style</name>"
    "<paper id=\"a4\"><paper-name lang=\"en\">A4</paper-name></paper>"
    "<start-commands from=\"start.xml\"/></layout>\n";

inline void write_legacy_layout(const std::string& path)
{
    write_file(path, make_zip({{"layout.xml", legacy_layout_xml}, {"start.xml", "<commands/>"}}));
}

inline const std::string svg_logo = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'/>";

}  // namespace kvtest
