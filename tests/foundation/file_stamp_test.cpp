#include "foundation/error.h"
#include "foundation/file_stamp.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

class FileStamp : public testing::Test {
protected:
    void TearDown() override
    {
        kv_file_stamp_clear(&stamp);
        kv_error_clear();
    }

    // Sets the file's modification time to what it was when stamped.
    void restore_time(const std::string& path)
    {
        const struct timespec times[2] = {
            {0, UTIME_OMIT}, {stamp.modification_time, stamp.modification_time_nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    kvtest::TempDir dir;
    KvFileStamp stamp = {};
};

TEST_F(FileStamp, TellsWhetherAnythingWroteTheFileSince)
{
    const std::string path = dir.file("vase.kavelstrom");
    struct Case {
        const char* what;
        std::function<void()> change;
        int written;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"read", [&] { kvtest::read_file(path); }, 0},
        {"made read-only", [&] { ASSERT_EQ(chmod(path.c_str(), 0444), 0); }, 0},
        {"gone", [&] { ASSERT_EQ(unlink(path.c_str()), 0); }, 0},
        {"rewritten longer", [&] { kvtest::write_file(path, "version two, longer"); }, 1},
        // As a save does: another file renamed in its place, alike in all
        // but which file it is.
        {"replaced",
         [&] {
             const std::string other = dir.file("other");
             kvtest::write_file(other, "version one");
             restore_time(other);
             ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
         },
         1},
        // In the same time step, same size: only the bytes differ.
        {"rewritten in place",
         [&] {
             kvtest::write_file(path, "version 1ne");
             restore_time(path);
         },
         1},
        // A check within the time step keeps the digest for the next one.
        {"checked, then rewritten in place",
         [&] {
             ASSERT_EQ(kv_file_stamp_was_written_since(&stamp), 0);
             kvtest::write_file(path, "version 1ne");
             restore_time(path);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::write_file(path, "version one");
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        ASSERT_EQ(kv_file_stamp_take(&stamp, path.c_str()), 1) << kv_error_get();
        EXPECT_EQ(kvtest::or_null(stamp.path), path);
        c.change();
        kv_error_clear();
        EXPECT_EQ(kv_file_stamp_was_written_since(&stamp), c.written);
        EXPECT_STREQ(kv_error_get(), "");
    }
}

TEST_F(FileStamp, NothingStampedWasNeverWritten)
{
    EXPECT_EQ(kv_file_stamp_was_written_since(&stamp), 0);
    const std::string path = dir.file("vase.kavelstrom");
    kvtest::write_file(path, "version one");
    ASSERT_EQ(kv_file_stamp_take(&stamp, path.c_str()), 1) << kv_error_get();
    // A path without a file leaves the stamp empty.
    EXPECT_EQ(kv_file_stamp_take(&stamp, dir.file("missing").c_str()), 0);
    EXPECT_EQ(stamp.path, nullptr);
    kvtest::write_file(path, "version two, longer");
    EXPECT_EQ(kv_file_stamp_was_written_since(&stamp), 0);
}

// A component that is new where the window opened: no file is a state too.
TEST_F(FileStamp, AFileThatAppearsWhereThereWasNoneWasWritten)
{
    const std::string path = dir.file("new.codeset");
    ASSERT_EQ(kv_file_stamp_take_allowing_absence(&stamp, path.c_str()), 1) << kv_error_get();
    EXPECT_EQ(kvtest::or_null(stamp.path), path);
    EXPECT_EQ(kv_file_stamp_was_written_since(&stamp), 0);
    kvtest::write_file(path, "made elsewhere");
    EXPECT_EQ(kv_file_stamp_was_written_since(&stamp), 1);
    // A file that is there is stamped as the plain stamp does it.
    ASSERT_EQ(kv_file_stamp_take_allowing_absence(&stamp, path.c_str()), 1) << kv_error_get();
    EXPECT_EQ(kv_file_stamp_was_written_since(&stamp), 0);
    kvtest::write_file(path, "made elsewhere, then changed");
    EXPECT_EQ(kv_file_stamp_was_written_since(&stamp), 1);
    // A path that cannot be looked at stamps nothing.
    const std::string loop = dir.file("loop");
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    EXPECT_EQ(kv_file_stamp_take_allowing_absence(&stamp, loop.c_str()), 0);
    EXPECT_EQ(stamp.path, nullptr);
}

}  // namespace
