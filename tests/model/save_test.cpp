/*
 * Runs every kind of file writer through two failures: a save under an 8-byte file size limit, and
 * a save over a read-only file done as an unprivileged user. Each entry of writers saves a freshly
 * made record of its kind into the folder it is given. It returns 1 or 0 and carries the error
 * chain expected when the disk fills. The first test expects 0, that chain and an empty folder.
 * The second test saves once per folder as the running user and hands the files to an unprivileged
 * user. It then saves again in a child process as that user and compares inodes, modes and bytes.
 */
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
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A writer of one kind of file: saves a small record of its kind into
// `folder` and returns its result.
struct WriterCase {
    const char* kind;
    std::function<int(const std::string& folder)> save;
    // Messages in a chain are joined by a blank line, as the package entry shows.
    std::string error;  // the chain when the disk is full
};

// The object file, codeset and template writers all fail with this chain.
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
         // 8192 bytes is far beyond the 8-byte limit, so the write of the data itself fails.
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
            // Scoped so that the limit is lifted before the checks and the folder listing run.
            kvtest::FileSizeLimit full(8);
            // Clearing first keeps earlier failures out of the chain being compared.
            kv_error_clear();
            saved = c.save(dir.path());
        }
        EXPECT_EQ(saved, 0) << c.kind;
        EXPECT_EQ(kv_error_get(), c.error) << c.kind;
        // A failed save must leave no partial or temporary file behind.
        EXPECT_EQ(kvtest::folder_entries(dir.path()), std::vector<std::string>{}) << c.kind;
    }
    // Leaves no chain behind for later tests.
    kv_error_clear();
}

// A save replaces a file the user may write, and refuses one its owner made
// read-only, though the folder would let a new file take its place: the
// refused file stays as it was and nothing is left beside it.
TEST(Save, AFileItsOwnerMadeReadOnlyIsLeftAsItWas)
{
    const std::string refused = "Cannot open file.\n\nThe file is read-only.";
    for (const WriterCase& c : writers) {
        SCOPED_TRACE(c.kind);
        kvtest::TempDir dir;
        struct Side {
            const char* folder;
            mode_t mode;
            std::string file;
            ino_t inode;
        };
        // Both folders get one saved file, and only the first is then made 0444.
        Side sides[] = {{"read-only", 0444, "", 0}, {"writable", 0644, "", 0}};
        for (Side& side : sides) {
            const std::string folder = dir.file(side.folder);
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            kv_error_clear();
            ASSERT_EQ(c.save(folder), 1) << kv_error_get();
            const std::vector<std::string> names = kvtest::folder_entries(folder);
            ASSERT_EQ(names.size(), 1u);
            side.file = folder + "/" + names[0];
            ASSERT_EQ(chmod(side.file.c_str(), side.mode), 0);
            // The file and its folder go to the unprivileged user, so in the child that user owns
            // the folder and could create or rename files in it. The inode is kept so a replaced
            // file can be told apart from one rewritten in place.
            kvtest::give_to_unprivileged_user(side.file);
            kvtest::give_to_unprivileged_user(folder);
            struct stat st;
            ASSERT_EQ(stat(side.file.c_str(), &st), 0);
            side.inode = st.st_ino;
        }
        const std::string bytes = kvtest::read_file(sides[0].file);

        // The child saves into both folders and returns the two outcomes joined by "|", for
        // example a chain, then "|saved|".
        const kvtest::ChildRun run = kvtest::run_unprivileged_in(dir.path(), [&] {
            std::string result;
            for (const Side& side : sides) {
                kv_error_clear();
                result += c.save(side.folder) ? std::string("saved") : std::string(kv_error_get());
                result += "|";
            }
            return result;
        });
        const size_t split = run.result.find('|');
        ASSERT_NE(split, std::string::npos) << run.result;
        const std::string read_only = run.result.substr(0, split);
        // The refusal only needs to end the chain, because the writer may put its own message
        // before it.
        EXPECT_TRUE(read_only.size() >= refused.size() &&
                    read_only.compare(read_only.size() - refused.size(), refused.size(), refused) == 0)
            << read_only;
        EXPECT_EQ(run.result.substr(split + 1), "saved|");

        struct stat st;
        ASSERT_EQ(stat(sides[0].file.c_str(), &st), 0);
        // The same inode, mode and bytes, plus a single entry, mean the read-only file was neither
        // rewritten nor replaced and nothing was left beside it.
        EXPECT_EQ(st.st_ino, sides[0].inode);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(kvtest::read_file(sides[0].file), bytes);
        EXPECT_EQ(kvtest::folder_entries(dir.file(sides[0].folder)).size(), 1u);
        ASSERT_EQ(stat(sides[1].file.c_str(), &st), 0);
        // A new inode with still one entry means the writable file was replaced by a new one and
        // the old one is gone.
        EXPECT_NE(st.st_ino, sides[1].inode);
        EXPECT_EQ(kvtest::folder_entries(dir.file(sides[1].folder)).size(), 1u);
    }
    kv_error_clear();
}

}  // namespace
