#pragma once

// A test fixture for object files on disk: reads bytes with either reader,
// writes records back, lists the folder.

#include "model/object_file_io.h"

#include "foundation/error.h"
#include "object_file_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {

inline constexpr const char* object_file_broken = "File I/O error when reading file: The file is broken.";
inline constexpr const char* not_object_file = "The file is not a valid object file.";

class ObjectFileIoTest : public ::testing::Test {
protected:
    std::string path(const char* name = "vase.kavelstrom") const { return dir_.file(name); }

    ObjectFilePtr read_bytes(const std::string& bytes, const char* name = "vase.kavelstrom")
    {
        kvtest::write_file(path(name), bytes);
        kv_error_clear();
        return ObjectFilePtr(kv_object_file_io_read(path(name).c_str()));
    }
    SummaryPtr summary_of(const std::string& bytes)
    {
        kvtest::write_file(path(), bytes);
        kv_error_clear();
        return SummaryPtr(kv_object_file_io_read_summary(path().c_str()));
    }
    // The file's bytes after writing the object file back.
    std::string written(const KvObjectFile* object_file, const char* name = "out.kavelstrom")
    {
        kv_error_clear();
        EXPECT_TRUE(kv_object_file_io_write(object_file, path(name).c_str())) << kv_error_get();
        return kvtest::read_file(path(name));
    }
    // Both readers refuse every shortened copy of the file's bytes.
    void expect_every_truncation_fails(const std::string& bytes)
    {
        for (size_t length = 0; length < bytes.size(); ++length) {
            kvtest::write_file(path(), bytes.substr(0, length));
            const char* expected = length < 20 ? not_object_file : object_file_broken;
            kv_error_clear();
            EXPECT_EQ(kv_object_file_io_read(path().c_str()), nullptr) << length;
            EXPECT_STREQ(kv_error_get(), expected) << length;
            kv_error_clear();
            EXPECT_EQ(kv_object_file_io_read_summary(path().c_str()), nullptr) << length;
            EXPECT_STREQ(kv_error_get(), expected) << length;
        }
    }
    // Both readers refuse the bytes as a broken file.
    void expect_both_refuse_as_broken(const std::string& bytes, const std::string& name)
    {
        EXPECT_EQ(read_bytes(bytes).get(), nullptr) << name;
        EXPECT_STREQ(kv_error_get(), object_file_broken) << name;
        EXPECT_EQ(summary_of(bytes).get(), nullptr) << name;
        EXPECT_STREQ(kv_error_get(), object_file_broken) << name;
    }
    // Both readers take the bytes.
    void expect_both_read(const std::string& bytes, const std::string& name)
    {
        EXPECT_NE(read_bytes(bytes), nullptr) << name << ": " << kv_error_get();
        EXPECT_NE(summary_of(bytes), nullptr) << name << ": " << kv_error_get();
    }
    // Every entry of the folder, hidden ones included.
    std::vector<std::string> entries() const { return folder_entries(dir_.path()); }

    kvtest::TempDir dir_;
};

}  // namespace kvtest
