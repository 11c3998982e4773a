#include "model/object_file.h"

#include "foundation/guards.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* object_id;  // Latin-1
    KvFileType type;
    const char* expected;   // UTF-8
};

TEST(NtfsSafeFileName, IsTheReadableIdFormWithTheTypesExtension)
{
    const NameCase cases[] = {
        {"Vase 12", KV_FILE_TYPE_PDF, "Vase 12.pdf"},
        {"A/B:C", KV_FILE_TYPE_OBJECT_FILE, "A-B-C.kavelstrom"},
        // A run of unsafe bytes, or one after a hyphen, gives one hyphen.
        {"x-?*y", KV_FILE_TYPE_PDF, "x-y.pdf"},
        // Latin-1 letters survive and come out as UTF-8; the soft hyphen does not.
        {"M\xe5la\xad" "d", KV_FILE_TYPE_MSWORD, "M\xc3\xa5la-d.doc"},
        {"", KV_FILE_TYPE_JPEG, ".jpg"},
    };
    for (const NameCase& c : cases) {
        kv::GStr name(kv_object_file_create_ntfs_safe_file_name(c.object_id, c.type));
        ASSERT_NE(name, nullptr) << c.expected;
        EXPECT_STREQ(name.get(), c.expected);
    }
}

TEST(NtfsSafeFileName, NullIdGivesNull)
{
    EXPECT_EQ(kv_object_file_create_ntfs_safe_file_name(nullptr, KV_FILE_TYPE_PDF), nullptr);
}

}  // namespace
