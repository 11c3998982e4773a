#include "foundation/error.h"
#include "foundation/package.h"
#include "foundation/settings.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/template.h"
#include "model/template_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A writer of one kind of file: saves a small record of its kind into
// `folder` and returns its result.
struct WriterCase {
    const char* kind;
    std::function<int(const std::string& folder)> save;
    std::string error;  // the chain when the disk is full
};

const std::string too_large = kvtest::errno_message("File I/O error when writing to file.", EFBIG);

const WriterCase writers[] = {
    {"object file",
     [](const std::string& folder) {
         KvObjectFile* object_file = kv_object_file_new();
         int ok = kv_object_file_io_write(object_file, (folder + "/vase.kavelstrom").c_str());
         kv_object_file_destroy(object_file);
         return ok;
     },
     too_large},
    {"codeset",
     [](const std::string& folder) {
         KvCodeset* codeset = kv_codeset_new();
         int ok = kv_codeset_io_write_to_file(codeset, (folder + "/damage.codeset").c_str());
         kv_codeset_destroy(codeset);
         return ok;
     },
     too_large},
    {"template",
     [](const std::string& folder) {
         KvTemplate* templ = kv_template_new();
         int ok = kv_template_io_write_to_file(templ, (folder + "/painting.template").c_str());
         kv_template_destroy(templ);
         return ok;
     },
     too_large},
    // The XML writer's buffer reaches the disk when the file is closed.
    {"settings",
     [](const std::string& folder) {
         KvSettings* settings = kv_settings_new(folder.c_str());
         int ok = kv_settings_save(settings, ~0);
         kv_settings_destroy(settings);
         return ok;
     },
     kvtest::errno_message("Cannot close file.", EFBIG)},
    {"package",
     [](const std::string& folder) {
         std::vector<guint8> data(8192, 'z');
         return kv_package_encode_to_file((folder + "/plain.layout").c_str(), KV_PACKAGE_VERSION_UNSIGNED, 1,
                                          data.data(), data.size());
     },
     "I/O error when writing layout file.\n\n" + kvtest::errno_message("File write error.", EFBIG)},
};

TEST(Save, AFailedWriteSaysWhy)
{
    for (const WriterCase& c : writers) {
        kvtest::TempDir dir;
        int saved;
        {
            kvtest::FileSizeLimit full(8);
            kv_error_clear();
            saved = c.save(dir.path());
        }
        EXPECT_EQ(saved, 0) << c.kind;
        EXPECT_EQ(kv_error_get(), c.error) << c.kind;
        EXPECT_EQ(kvtest::folder_entries(dir.path()), std::vector<std::string>{}) << c.kind;
    }
    kv_error_clear();
}

}  // namespace
