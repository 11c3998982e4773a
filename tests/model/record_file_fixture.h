#pragma once

// A fixture for the files of one record type: reading a text that must
// fail (giving the error chain), reading one that must succeed, and writing
// a record and reading it back, all in a fresh folder.

#include "model_test_helpers.h"

#include "foundation/error.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {

// Read: T* (const char* path); Write: int (const T*, const char* path).
template <class T, auto Read, auto Write, auto Destroy>
class RecordFileTest : public testing::Test {
protected:
    using Ptr = Owner<T, Destroy>;

    explicit RecordFileTest(const char* default_name) : default_name_(default_name) {}

    std::string path(const char* name = nullptr) const { return dir_.file(name ? name : default_name_); }

    // Writes `text` and reads it; the error chain when the read fails.
    std::string read_error(const std::string& text)
    {
        write_file(path(), text);
        kv_error_clear();
        Ptr record(Read(path().c_str()));
        EXPECT_EQ(record, nullptr) << "the read should have failed";
        return kv_error_get();
    }

    Ptr read(const std::string& text)
    {
        write_file(path(), text);
        Ptr record(Read(path().c_str()));
        EXPECT_NE(record, nullptr) << kv_error_get();
        return record;
    }

    Ptr write_and_read(const T* record)
    {
        EXPECT_TRUE(Write(record, path().c_str())) << kv_error_get();
        Ptr read(Read(path().c_str()));
        EXPECT_NE(read, nullptr) << kv_error_get();
        return read;
    }

    TempDir dir_;

private:
    const char* default_name_;
};

}  // namespace kvtest
