#include "foundation/zip.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "support/test_support.h"
#include "zip_test_helpers.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::make_zip;
using kvtest::read_zip_member;

const std::string some_text = "The condition of the object is stable; the varnish is slightly yellowed.";

TEST(ZipArchive, OpeningAFileReportsTheFileAndTheZipFailures)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("notes.zip"), "these are plain notes, not an archive");

    EXPECT_EQ(kv_zip_open_archive_for_reading(dir.file("missing.zip").c_str()), nullptr);
    EXPECT_STREQ(kv_error_get(), "Could not open file.\n\nCannot open file.\n\nError 2: No such file or directory");

    EXPECT_EQ(kv_zip_open_archive_for_reading(dir.file("notes.zip").c_str()), nullptr);
    EXPECT_STREQ(kv_error_get(), "Could not open file.\n\nNot a zip archive");
}

TEST(ZipArchive, OpensAFileAndReadsItsMembers)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("a.zip"), make_zip({{"report.txt", some_text}, {"empty", ""}}));
    kv::ZipPtr archive(kv_zip_open_archive_for_reading(dir.file("a.zip").c_str()));
    ASSERT_TRUE(archive) << kv_error_get();
    EXPECT_EQ(read_zip_member(archive.get(), "report.txt"), some_text);
    EXPECT_EQ(read_zip_member(archive.get(), "empty"), "");

    zip_stat_t stat;
    ASSERT_TRUE(kv_zip_stat_file(archive.get(), "report.txt", &stat));
    EXPECT_EQ(stat.size, some_text.size());
}

TEST(ZipArchive, BufferArchivesFailWithTheSourceSentence)
{
    const std::string junk = "PK but nothing more";
    EXPECT_EQ(kv_zip_open_archive_for_reading_from_buffer(junk.data(), junk.size()), nullptr);
    EXPECT_STREQ(kv_error_get(), "Could not open data from source.\n\nNot a zip archive");
}

TEST(ZipArchive, MissingMembersFailToOpenAndToStat)
{
    const std::string bytes = make_zip({{"a.txt", "a"}});
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(bytes.data(), bytes.size()));
    ASSERT_TRUE(archive);

    EXPECT_EQ(kv_zip_open_file(archive.get(), "b.txt"), nullptr);
    EXPECT_STREQ(kv_error_get(), "Could not open compressed file.\n\nNo such file");

    zip_stat_t stat;
    EXPECT_FALSE(kv_zip_stat_file(archive.get(), "b.txt", &stat));
    EXPECT_STREQ(kv_error_get(), "Could not stat compressed file.\n\nNo such file");
}

TEST(ZipArchive, ACorruptedMemberFailsWhileReading)
{
    std::string bytes = make_zip({{"report.txt", some_text, true}});
    kvtest::flip_byte_in(bytes, some_text);
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(bytes.data(), bytes.size()));
    ASSERT_TRUE(archive);

    kv::ZipFilePtr file(kv_zip_open_file(archive.get(), "report.txt"));
    ASSERT_TRUE(file) << kv_error_get();
    // The check comes at the end of the data.
    char buffer[256];
    gsize count = 0;
    gsize total = 0;
    while (kv_zip_read_from_file(file.get(), buffer, sizeof buffer, &count) && count > 0)
        total += count;
    EXPECT_STREQ(kv_error_get(), "Error reading compressed file.\n\nCRC error");
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(total, some_text.size());
}

TEST(ZipArchive, AddingStoresUtf8NamesAndReplacesOnlyWhenAsked)
{
    zip_source_t* source = kv_zip_create_buffer_source(nullptr, 0);
    ASSERT_TRUE(source);
    zip_source_keep(source);
    zip_t* archive = kv_zip_open_archive_from_source(source, ZIP_CREATE | ZIP_TRUNCATE);
    ASSERT_TRUE(archive) << kv_error_get();

    const std::string first = "first", second = "second";
    EXPECT_TRUE(kv_zip_add_file_to_archive_from_buffer(archive, "växt.txt", 0, first.data(), first.size()));
    EXPECT_FALSE(kv_zip_add_file_to_archive_from_buffer(archive, "växt.txt", 0, second.data(), second.size()));
    EXPECT_STREQ(kv_error_get(), "Could not add file from buffer.\n\nFile already exists");

    zip_source_t* member = kv_zip_create_buffer_source(second.data(), second.size());
    EXPECT_FALSE(kv_zip_add_file_to_archive_from_source(archive, "växt.txt", 0, member));
    EXPECT_STREQ(kv_error_get(), "Could not add file from source.\n\nFile already exists");
    EXPECT_TRUE(kv_zip_add_file_to_archive_from_source(archive, "växt.txt", 1, member)) << kv_error_get();
    ASSERT_TRUE(kv_zip_close_archive(archive)) << kv_error_get();

    guint8* data = nullptr;
    gsize length = 0;
    ASSERT_TRUE(kv_stream_copy_from_zip_source_to_memory(source, 1, &data, &length)) << kv_error_get();
    kv::GPtr<guint8> guard(data);
    zip_source_free(source);

    kv::ZipPtr reread(kv_zip_open_archive_for_reading_from_buffer(data, length));
    ASSERT_TRUE(reread);
    ASSERT_EQ(zip_get_num_entries(reread.get(), 0), 1);
    // Stored as UTF-8 (general-purpose bit 11), so any reader gets the name right.
    EXPECT_STREQ(zip_get_name(reread.get(), 0, ZIP_FL_ENC_RAW), "växt.txt");
    EXPECT_EQ(read_zip_member(reread.get(), "växt.txt"), second);
}

TEST(ZipArchive, ReadOnlyArchivesRefuseNewMembers)
{
    const std::string bytes = make_zip({{"a.txt", "a"}});
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(bytes.data(), bytes.size()));
    ASSERT_TRUE(archive);
    EXPECT_FALSE(kv_zip_add_file_to_archive_from_buffer(archive.get(), "b.txt", 0, "b", 1));
    EXPECT_STREQ(kv_error_get(), "Could not add file from buffer.\n\nRead-only archive");
}

TEST(ZipArchive, ClosingReportsAWriteThatFailed)
{
    kvtest::TempDir dir;
    g_mkdir(dir.file("gone").c_str(), 0700);
    int error = 0;
    zip_t* archive = zip_open(dir.file("gone/new.zip").c_str(), ZIP_CREATE, &error);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(kv_zip_add_file_to_archive_from_buffer(archive, "a.txt", 0, "a", 1));
    g_rmdir(dir.file("gone").c_str());

    kv_error_clear();
    EXPECT_FALSE(kv_zip_close_archive(archive));  // freed all the same (the leak check would say)
    EXPECT_STREQ(kv_error_get(), "Failure to create temporary file: No such file or directory");
    EXPECT_TRUE(kv_zip_close_archive(nullptr));
}

TEST(ZipArchive, FileSourcesReadFromTheirStart)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("padded"), "JUNK" + make_zip({{"a.txt", some_text}}));
    FILE* file = kv_fs_utils_open_file(dir.file("padded").c_str(), "rb");
    ASSERT_TRUE(file);
    zip_source_t* source = kv_zip_create_filep_source(file, 4, -1);
    ASSERT_TRUE(source) << kv_error_get();
    zip_t* archive = kv_zip_open_archive_for_reading_from_source(source);
    ASSERT_TRUE(archive) << kv_error_get();
    EXPECT_EQ(read_zip_member(archive, "a.txt"), some_text);
    EXPECT_TRUE(kv_zip_close_archive(archive));  // closes the file
}

TEST(ZipSource, FailuresCarryTheirSentences)
{
    kvtest::FailingSource failing({ZIP_SOURCE_OPEN, ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL});
    ASSERT_TRUE(failing.source) << kv_error_get();
    EXPECT_FALSE(kv_zip_open_source(failing.source));
    EXPECT_STREQ(kv_error_get(), "Could not open source.\n\nRead error: Input/output error");
    zip_stat_t stat;
    EXPECT_FALSE(kv_zip_stat_source(failing.source, &stat));
    EXPECT_STREQ(kv_error_get(), "Could not stat source.\n\nRead error: Input/output error");
    EXPECT_FALSE(kv_zip_close_source(failing.source));  // it was never opened
    EXPECT_STREQ(kv_error_get(), "Could not close source.\n\nInvalid argument");
    EXPECT_EQ(kv_zip_open_archive_for_reading_from_source(failing.source), nullptr);
    EXPECT_STREQ(kv_error_get(), "Could not open data from source.\n\nRead error: Input/output error");

    kvtest::FailingSource reading({ZIP_SOURCE_READ});
    ASSERT_TRUE(kv_zip_open_source(reading.source)) << kv_error_get();
    char buffer[16];
    gsize count = 7;
    EXPECT_FALSE(kv_zip_read_from_source(reading.source, buffer, sizeof buffer, &count));
    EXPECT_STREQ(kv_error_get(), "Error reading source data.\n\nRead error: Input/output error");
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(kv_zip_close_source(reading.source));
}

TEST(ZipSource, BufferSourcesReadAndStat)
{
    zip_source_t* source = kv_zip_create_buffer_source(some_text.data(), some_text.size());
    ASSERT_TRUE(source);
    zip_stat_t stat;
    ASSERT_TRUE(kv_zip_stat_source(source, &stat));
    EXPECT_EQ(stat.size, some_text.size());
    ASSERT_TRUE(kv_zip_open_source(source));
    std::string read(some_text.size() + 10, '\0');
    gsize count = 0;
    ASSERT_TRUE(kv_zip_read_from_source(source, read.data(), read.size(), &count));
    read.resize(count);
    EXPECT_EQ(read, some_text);
    ASSERT_TRUE(kv_zip_read_from_source(source, read.data(), read.size(), &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(kv_zip_close_source(source));
    kv_zip_free_source(source);
    kv_zip_free_source(nullptr);
    EXPECT_TRUE(kv_zip_close_file(nullptr));
}

}  // namespace
