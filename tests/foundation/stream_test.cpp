/*
 * Tests the input streams, the output streams, the copy helpers between them and the memory limit,
 * through the public calls and the sentences left in kv_error_get. The InputKinds fixture builds
 * one stream of each input kind over the same 10,000 bytes. It keeps the FILE handles, zip members
 * and zip sources it opened alive until TearDown closes them after each test. The output tests
 * check that a file-path target changes only when its stream is destroyed. They also check that
 * failures leave the old file and no extra folder entries. The copy tests cover every pair of
 * ends, replacement rules and copies of a file onto itself.
 */
#include "foundation/stream.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/zip.h"
#include "support/copy_seam.h"
#include "support/test_support.h"
#include "zip_test_helpers.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// 10,000 bytes that differ from position to position.
std::string sample_bytes(size_t size = 10000)
{
    // Byte i is (7i + i/251) mod 256, so neighbours differ and the pattern shifts every 251 bytes.
    // For example, i = 1 gives 7, and i = 251 gives 1758 & 0xFF = 222.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

using kvtest::folder_entries;

// Moves a buffer handed out by a copy-to-memory call into a string and releases it with g_free,
// the same call the tests use for every such buffer.
std::string take_memory(guint8* data, gsize length)
{
    std::string bytes(reinterpret_cast<const char*>(data), length);
    g_free(data);
    return bytes;
}

// Lets InputPtr destroy each stream through kv_input_stream_destroy when it goes out of scope at
// the end of a kind's iteration.
struct InputDestroyer {
    void operator()(KvInputStream* stream) const { kv_input_stream_destroy(stream); }
};
using InputPtr = std::unique_ptr<KvInputStream, InputDestroyer>;

// Every kind of input stream over the same bytes, and what it needs to live.
class InputKinds : public testing::Test {
protected:
    void SetUp() override
    {
        // The same bytes are written to a file and packed as the only member of an in-memory zip,
        // so every kind reads identical content. A failed archive open stops the test before any
        // kind runs.
        content = sample_bytes();
        kvtest::write_file(dir.file("content"), content);
        zip_bytes = kvtest::make_zip({{"content", content}});
        archive.reset(kv_zip_open_archive_for_reading_from_buffer(zip_bytes.data(), zip_bytes.size()));
        ASSERT_TRUE(archive);
    }

    void TearDown() override
    {
        // Runs after the test body, when every kind's InputPtr has already been destroyed, and
        // closes the handles the factories recorded in these three vectors.
        for (FILE* file : files)
            fclose(file);
        for (zip_file_t* file : members)
            zip_fclose(file);
        for (zip_source_t* source : sources)
            zip_source_free(source);
    }

    struct Kind {
        const char* name;
        // Builds a fresh stream each time it is called; for_each_kind hands the result to an
        // InputPtr.
        std::function<KvInputStream*()> make;
    };

    std::vector<Kind> kinds()
    {
        // Seven kinds. Files and zip members each come both from an open handle and from a path. A
        // zip source is passed either unopened with 1 or already opened with 0.
        return {
            {"file", [this] { return kv_input_stream_new_for_file(open_file()); }},
            {"file path", [this] { return kv_input_stream_new_for_file_path(dir.file("content").c_str()); }},
            {"memory", [this] { return kv_input_stream_new_for_memory(content.data(), content.size()); }},
            {"zip member",
             [this] {
                 // The member handle is kept in members so TearDown closes it after the stream
                 // built on it is gone.
                 members.push_back(kv_zip_open_file(archive.get(), "content"));
                 return kv_input_stream_new_for_zip_file(members.back());
             }},
            {"zip member path", [this] { return kv_input_stream_new_for_zip_file_path(archive.get(), "content"); }},
            {"managed zip source", [this] { return kv_input_stream_new_for_zip_source(new_source(), 1); }},
            {"open zip source",
             [this] {
                 zip_source_t* source = new_source();
                 // The source is opened here before it is wrapped. This differs from the managed
                 // kind, which passes a source that was never opened.
                 EXPECT_TRUE(kv_zip_open_source(source));
                 return kv_input_stream_new_for_zip_source(source, 0);
             }},
        };
    }

    // Runs `check` on a new stream of each kind.
    template <class Check>
    void for_each_kind(Check check)
    {
        // kinds() is rebuilt on every call, and each kind's stream is destroyed at the end of its
        // iteration before the next kind's stream is made.
        for (const Kind& kind : kinds()) {
            SCOPED_TRACE(kind.name);
            InputPtr stream(kind.make());
            check(stream.get());
        }
    }

    FILE* open_file()
    {
        // The FILE is recorded in files so TearDown can close it.
        files.push_back(kv_fs_utils_open_file(dir.file("content").c_str(), "rb"));
        return files.back();
    }

    zip_source_t* new_source()
    {
        // Each buffer source reads content in place and is recorded in sources for TearDown to
        // free.
        sources.push_back(kv_zip_create_buffer_source(content.data(), content.size()));
        return sources.back();
    }

    kvtest::TempDir dir;
    std::string content;
    std::string zip_bytes;
    kv::ZipPtr archive;
    std::vector<FILE*> files;
    std::vector<zip_file_t*> members;
    std::vector<zip_source_t*> sources;
};

TEST_F(InputKinds, ReadGivesEveryByteInPiecesAndThenZero)
{
    for_each_kind([&](KvInputStream* stream) {
        std::string read;
        // 7 does not divide 10,000: 1428 full reads of 7 bytes cover 9996, leaving a final partial
        // read of 4.
        char piece[7];
        gsize count = 0;
        // The loop stops on the first failure or zero count, and the count check afterwards tells
        // these two apart.
        while (kv_input_stream_read(stream, piece, sizeof piece, &count) && count > 0)
            read.append(piece, count);
        EXPECT_EQ(count, 0u) << kv_error_get();
        EXPECT_EQ(read, content);
        // Reading again after the end still succeeds and yields zero bytes.
        EXPECT_TRUE(kv_input_stream_read(stream, piece, sizeof piece, &count));
        EXPECT_EQ(count, 0u);
    });
}

TEST_F(InputKinds, GetSomeHandsOutMemoryWholeAndOtherKindsInChunks)
{
    for_each_kind([&](KvInputStream* stream) {
        const bool memory = stream->kind == KV_INPUT_STREAM_MEMORY;
        std::vector<gsize> sizes;
        std::string read;
        const guint8* data = nullptr;
        gsize count = 0;
        while (kv_input_stream_get_some(stream, &data, &count) && count > 0) {
            sizes.push_back(count);
            read.append(reinterpret_cast<const char*>(data), count);
            // Memory is lent, not copied.
            EXPECT_EQ(memory, data == reinterpret_cast<const guint8*>(content.data()));
        }
        EXPECT_EQ(read, content);
        // A memory stream hands out its whole buffer at once. The other kinds return at most 4096
        // bytes per call, so 10,000 bytes arrive as 4096 + 4096 + 1808.
        const std::vector<gsize> expected = memory ? std::vector<gsize>{10000} : std::vector<gsize>{4096, 4096, 1808};
        EXPECT_EQ(sizes, expected);
    });
}

TEST_F(InputKinds, SkipMovesForward)
{
    for_each_kind([&](KvInputStream* stream) {
        ASSERT_TRUE(kv_input_stream_skip(stream, 2500)) << kv_error_get();
        // A skip of zero succeeds and moves nothing, as the next read still starts at offset 2500.
        ASSERT_TRUE(kv_input_stream_skip(stream, 0));
        char piece[10];
        gsize count = 0;
        ASSERT_TRUE(kv_input_stream_read(stream, piece, sizeof piece, &count));
        EXPECT_EQ(std::string(piece, count), content.substr(2500, 10));
        // The rest exactly.
        ASSERT_TRUE(kv_input_stream_skip(stream, content.size() - 2510)) << kv_error_get();
        ASSERT_TRUE(kv_input_stream_read(stream, piece, sizeof piece, &count));
        EXPECT_EQ(count, 0u);
    });
}

TEST_F(InputKinds, SkippingPastTheEndFailsExceptInFiles)
{
    for_each_kind([&](KvInputStream* stream) {
        const int ok = kv_input_stream_skip(stream, content.size() + 1);
        // Only the FILE kind accepts a skip of 10,001 bytes. Memory streams report their own
        // sentence, and every other kind reports the premature-end sentence.
        switch (stream->kind) {
        case KV_INPUT_STREAM_FILE:  // a file may be sought past its end
            EXPECT_TRUE(ok);
            break;
        case KV_INPUT_STREAM_MEMORY:
            EXPECT_FALSE(ok);
            EXPECT_STREQ(kv_error_get(), "Memory buffer end reached prematurely.");
            break;
        default:
            EXPECT_FALSE(ok);
            EXPECT_STREQ(kv_error_get(), "Premature end of data stream.");
        }
    });
}

TEST(InputStream, FailedOpensAreReportedAtTheFirstRead)
{
    kvtest::TempDir dir;
    char buffer[8];
    // count starts at 1 so the test can see the failed read reset it to 0.
    gsize count = 1;

    // Creating a stream on a missing path does not fail. The open error surfaces at the first read
    // and again at a later skip.
    InputPtr file(kv_input_stream_new_for_file_path(dir.file("missing").c_str()));
    EXPECT_FALSE(kv_input_stream_read(file.get(), buffer, sizeof buffer, &count));
    EXPECT_STREQ(kv_error_get(),
                 "Opening input file failed.\n\nCannot open file.\n\nError 2: No such file or directory");
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(kv_input_stream_skip(file.get(), 1));
    EXPECT_STREQ(kv_error_get(),
                 "Opening input file failed.\n\nCannot open file.\n\nError 2: No such file or directory");

    const std::string zip_bytes = kvtest::make_zip({{"a", "a"}});
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(zip_bytes.data(), zip_bytes.size()));
    InputPtr member(kv_input_stream_new_for_zip_file_path(archive.get(), "missing"));
    // The error is cleared first, so the expected sentence can only come from this read.
    kv_error_clear();
    EXPECT_FALSE(kv_input_stream_read(member.get(), buffer, sizeof buffer, &count));
    EXPECT_STREQ(kv_error_get(),
                 "Opening compressed input file failed.\n\nCould not open compressed file.\n\nNo such file");
}

TEST(InputStream, ReadErrorsCarryTheirSentences)
{
    char buffer[8];
    gsize count = 0;

    InputPtr unreadable(kv_input_stream_new_for_file_path(kvtest::unreadable_file));
    EXPECT_FALSE(kv_input_stream_read(unreadable.get(), buffer, sizeof buffer, &count));
    EXPECT_STREQ(kv_error_get(), "File read error.\n\nError 5: Input/output error");

    // One byte of the member's data is flipped inside the archive, so reading it fails the CRC
    // check, and the output buffer stays null.
    std::string zip_bytes = kvtest::make_zip({{"a", sample_bytes(100), true}});
    kvtest::flip_byte_in(zip_bytes, sample_bytes(100));
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(zip_bytes.data(), zip_bytes.size()));
    guint8* data = nullptr;
    gsize length = 0;
    EXPECT_FALSE(kv_stream_copy_from_zip_file_path_to_memory(archive.get(), "a", &data, &length));
    EXPECT_STREQ(kv_error_get(), "Compressed file read error.\n\nError reading compressed file.\n\nCRC error");
    EXPECT_EQ(data, nullptr);
}

TEST(InputStream, ZipSourceFailuresCarryTheirSentences)
{
    // FailingSource fails the one command it is given, first at open and then at read. Each
    // sentence ends with the same read-error suffix.
    for (zip_source_cmd_t failing : {ZIP_SOURCE_OPEN, ZIP_SOURCE_READ}) {
        kvtest::FailingSource source({failing});
        ASSERT_TRUE(source.source);
        guint8* data = nullptr;
        gsize length = 0;
        EXPECT_FALSE(kv_stream_copy_from_zip_source_to_memory(source.source, 1, &data, &length));
        const char* sentence = failing == ZIP_SOURCE_OPEN
                                   ? "Opening compressed source failed.\n\nCould not open source."
                                   : "Compressed source read error.\n\nError reading source data.";
        EXPECT_EQ(kv_error_get(), std::string(sentence) + "\n\nRead error: Input/output error");
    }
}

TEST(OutputStream, MemoryHandsOverItsBytesWithATerminatingNul)
{
    KvOutputStream* stream = kv_output_stream_new_for_memory();
    EXPECT_TRUE(kv_output_stream_write(stream, "abc", 3));
    // A zero-length write with a null pointer is accepted and adds nothing.
    EXPECT_TRUE(kv_output_stream_write(stream, nullptr, 0));
    EXPECT_TRUE(kv_output_stream_write(stream, "\0de", 3));
    gsize length = 0;
    guint8* data = kv_output_stream_get_memory_data(stream, &length);
    // 3 + 0 + 3 = 6 bytes, with the embedded NUL kept. The buffer also carries a terminating NUL
    // at data[6] that length does not count.
    ASSERT_EQ(length, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length + 1), std::string("abc\0de\0", 7));
    g_free(data);

    // Nothing is kept after the hand-over.
    data = kv_output_stream_get_memory_data(stream, &length);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data[0], 0);
    g_free(data);
    EXPECT_TRUE(kv_output_stream_destroy(stream));
}

TEST(OutputStream, AnEmptyMemoryStreamGivesANulByte)
{
    KvOutputStream* stream = kv_output_stream_new_for_memory();
    // length starts at 99 so the test can see it set to 0.
    gsize length = 99;
    guint8* data = kv_output_stream_get_memory_data(stream, &length);
    ASSERT_TRUE(data);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data[0], 0);
    g_free(data);
    kv_output_stream_destroy(stream);

    // Uncollected bytes are freed with the stream.
    stream = kv_output_stream_new_for_memory();
    kv_output_stream_write(stream, "lost", 4);
    EXPECT_TRUE(kv_output_stream_destroy(stream));
    // Destroying a null stream reports success.
    EXPECT_TRUE(kv_output_stream_destroy(nullptr));
}

TEST(OutputStream, TheCallersFileIsLeftOpen)
{
    kvtest::TempDir dir;
    FILE* file = kv_fs_utils_open_file(dir.file("out").c_str(), "wb");
    ASSERT_TRUE(file);
    KvOutputStream* stream = kv_output_stream_new_for_file(file);
    EXPECT_TRUE(kv_output_stream_write(stream, "first ", 6));
    EXPECT_TRUE(kv_output_stream_destroy(stream));
    // The FILE is still writable after destroy, and the stream's bytes come before "second", so
    // destroy leaves a caller's file open.
    EXPECT_EQ(fwrite("second", 1, 6, file), 6u);
    EXPECT_TRUE(kv_fs_utils_close_file(file));
    EXPECT_EQ(kvtest::read_file(dir.file("out")), "first second");
}

TEST(OutputStream, AFilePathReceivesItsBytesOnDestroyOnly)
{
    kvtest::TempDir dir;
    const std::string target = dir.file("target");
    kvtest::write_file(target, "old content");
    // The mode is set so the test can check that the replacement keeps the old file's permissions.
    chmod(target.c_str(), 0640);

    KvOutputStream* stream = kv_output_stream_new_for_file_path(target.c_str());
    EXPECT_TRUE(kv_output_stream_write(stream, "new ", 4));
    EXPECT_TRUE(kv_output_stream_write(stream, "content", 7));
    // Until destroy the target keeps its old content. Afterwards only target remains in the
    // folder.
    EXPECT_EQ(kvtest::read_file(target), "old content");
    EXPECT_TRUE(kv_output_stream_destroy(stream)) << kv_error_get();

    EXPECT_EQ(kvtest::read_file(target), "new content");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"target"});
    struct stat status;
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(OutputStream, AFileThatCannotBeCreatedFailsAtTheFirstWriteAndOnDestroy)
{
    kvtest::TempDir dir;
    const char* expected = "Creating file failed.\n\nCannot open file.\n\nError 2: No such file or directory";
    // The parent folder does not exist, so creating the file fails.
    KvOutputStream* stream = kv_output_stream_new_for_file_path(dir.file("missing/target").c_str());
    kv_error_clear();
    EXPECT_FALSE(kv_output_stream_write(stream, "x", 1));
    EXPECT_STREQ(kv_error_get(), expected);
    // An empty write still succeeds after the creation error. Destroy reports that error again
    // even after it has been cleared.
    EXPECT_TRUE(kv_output_stream_write(stream, "", 0));
    kv_error_clear();
    EXPECT_FALSE(kv_output_stream_destroy(stream));
    EXPECT_STREQ(kv_error_get(), expected);
}

TEST(OutputStream, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    kvtest::TempDir dir;
    const std::string target = dir.file("target");
    kvtest::write_file(target, "old content");
    const std::string big = sample_bytes(65536);
    int wrote = 1;
    int destroyed = 1;
    {
        // File size is capped at 1024 bytes for this block, so writing 65,536 bytes fails. Destroy
        // fails as well, and the target and the folder stay as they were.
        kvtest::FileSizeLimit limit(1024);
        KvOutputStream* stream = kv_output_stream_new_for_file_path(target.c_str());
        wrote = kv_output_stream_write(stream, big.data(), big.size());
        destroyed = kv_output_stream_destroy(stream);
    }
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(destroyed);
    EXPECT_STREQ(kv_error_get(), "File write error.\n\nError 27: File too large");
    EXPECT_EQ(kvtest::read_file(target), "old content");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"target"});
}

TEST(OutputStream, AnAbandonedFileLeavesTheOldOneAndNoTemporaryFile)
{
    kvtest::TempDir dir;
    const std::string target = dir.file("target");
    kvtest::write_file(target, "old content");
    KvOutputStream* stream = kv_output_stream_new_for_file_path(target.c_str());
    EXPECT_TRUE(kv_output_stream_write(stream, "half", 4));
    kv_error_set("kept");
    // Abandoning drops the written bytes and leaves the error text alone. Neither the target nor
    // any extra folder entry changes.
    kv_output_stream_abandon(stream);
    EXPECT_STREQ(kv_error_get(), "kept");
    EXPECT_EQ(kvtest::read_file(target), "old content");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"target"});

    // Abandon also accepts a stream whose file could not be created, a memory stream, and null.
    kv_output_stream_abandon(kv_output_stream_new_for_file_path(dir.file("missing/target").c_str()));
    KvOutputStream* memory = kv_output_stream_new_for_memory();
    EXPECT_TRUE(kv_output_stream_write(memory, "x", 1));
    kv_output_stream_abandon(memory);
    kv_output_stream_abandon(nullptr);
}

TEST(OutputStream, AFileThatCannotBePutInPlaceFailsOnDestroy)
{
    kvtest::TempDir dir;
    const std::string target = dir.file("target");
    // The target path is a folder holding a file, so writing succeeds but putting the result in
    // place fails at destroy.
    g_mkdir(target.c_str(), 0700);
    kvtest::write_file(dir.file("target/keep"), "kept");

    KvOutputStream* stream = kv_output_stream_new_for_file_path(target.c_str());
    EXPECT_TRUE(kv_output_stream_write(stream, "x", 1));
    EXPECT_FALSE(kv_output_stream_destroy(stream));
    // Only the start of the message is checked by rfind at position 0; the folder and its file
    // must survive with no extra entry.
    EXPECT_EQ(std::string(kv_error_get()).rfind("File write error.\n\nCannot rename file/folder.\n\n", 0), 0u)
        << kv_error_get();
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"target"});
    EXPECT_EQ(kvtest::read_file(dir.file("target/keep")), "kept");
}

TEST(StreamCopy, CopiesBetweenEveryPairOfEnds)
{
    kvtest::TempDir dir;
    const std::string content = sample_bytes();
    kvtest::write_file(dir.file("source"), content);

    KvInputStream* input = kv_input_stream_new_for_memory(content.data(), content.size());
    KvOutputStream* output = kv_output_stream_new_for_file_path(dir.file("copy").c_str());
    EXPECT_TRUE(kv_stream_copy(input, output));
    EXPECT_TRUE(kv_output_stream_destroy(output));
    kv_input_stream_destroy(input);
    EXPECT_EQ(kvtest::read_file(dir.file("copy")), content);

    guint8* data = nullptr;
    gsize length = 0;
    ASSERT_TRUE(kv_stream_copy_from_file_path_to_memory(dir.file("source").c_str(), &data, &length));
    // Copies into memory end with a NUL one byte past length.
    EXPECT_EQ(data[length], 0);
    EXPECT_EQ(take_memory(data, length), content);

    const std::string zip_bytes = kvtest::make_zip({{"member", content}});
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(zip_bytes.data(), zip_bytes.size()));
    ASSERT_TRUE(kv_stream_copy_from_zip_file_path_to_memory(archive.get(), "member", &data, &length));
    EXPECT_EQ(data[length], 0);
    EXPECT_EQ(take_memory(data, length), content);

    // An empty input still yields a buffer holding just the NUL, which must be freed.
    input = kv_input_stream_new_for_memory(nullptr, 0);
    ASSERT_TRUE(kv_stream_copy_to_memory(input, &data, &length));
    kv_input_stream_destroy(input);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data[0], 0);
    g_free(data);

    EXPECT_FALSE(kv_stream_copy_from_file_path_to_memory(dir.file("missing").c_str(), &data, &length));
    EXPECT_STREQ(kv_error_get(),
                 "Opening input file failed.\n\nCannot open file.\n\nError 2: No such file or directory");
    // A failed copy sets the output pointer to null.
    EXPECT_EQ(data, nullptr);
}

TEST(StreamCopy, FileToFileReplacesTheTargetWhole)
{
    kvtest::TempDir dir;
    const std::string content = sample_bytes();
    kvtest::write_file(dir.file("source"), content);
    // The old target is longer than the source, so any tail left from its old content would show
    // in the comparison below.
    kvtest::write_file(dir.file("target"), "a longer old content that must not survive at the end " + content);

    ASSERT_TRUE(kv_stream_copy_from_file_path_to_file_path(dir.file("source").c_str(), dir.file("target").c_str()))
        << kv_error_get();
    EXPECT_EQ(kvtest::read_file(dir.file("target")), content);
    ASSERT_TRUE(kv_stream_copy_from_file_path_to_file_path(dir.file("source").c_str(), dir.file("new").c_str()));
    EXPECT_EQ(kvtest::read_file(dir.file("new")), content);
    // The copy to a new path creates it, and the folder holds no other entry.
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"new", "source", "target"}));
}

TEST(StreamCopy, AFailedCopyLeavesTheTargetAsItWas)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("target"), "old content");

    // A missing source leaves an existing target unchanged and creates no target where none
    // existed.
    EXPECT_FALSE(kv_stream_copy_from_file_path_to_file_path(dir.file("missing").c_str(), dir.file("target").c_str()));
    EXPECT_STREQ(kv_error_get(),
                 "Opening input file failed.\n\nCannot open file.\n\nError 2: No such file or directory");
    EXPECT_FALSE(kv_stream_copy_from_file_path_to_file_path(dir.file("missing").c_str(), dir.file("new").c_str()));
    EXPECT_FALSE(kvtest::file_exists(dir.file("new")));

    // A folder is no source; nor is a file that opens but cannot be read.
    g_mkdir(dir.file("folder").c_str(), 0700);
    EXPECT_FALSE(kv_stream_copy_from_file_path_to_file_path(dir.file("folder").c_str(), dir.file("target").c_str()));
    // A folder fails at open with error 21. The unreadable file opens but fails at read with error
    // 5.
    EXPECT_STREQ(kv_error_get(), "Opening input file failed.\n\nCannot open file.\n\nError 21: Is a directory");
    EXPECT_FALSE(kv_stream_copy_from_file_path_to_file_path(kvtest::unreadable_file, dir.file("target").c_str()));
    EXPECT_STREQ(kv_error_get(), "File read error.\n\nError 5: Input/output error");

    EXPECT_EQ(kvtest::read_file(dir.file("target")), "old content");
    // The target keeps its content through all four failures, and nothing else appears in the
    // folder.
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"folder", "target"}));
}

TEST(StreamCopy, ACopyToANewFileNeverReplacesOne)
{
    kvtest::TempDir dir;
    const std::string content = sample_bytes();
    kvtest::write_file(dir.file("source"), content);
    ASSERT_TRUE(kv_stream_copy_from_file_path_to_new_file_path(dir.file("source").c_str(), dir.file("new").c_str()))
        << kv_error_get();
    EXPECT_EQ(kvtest::read_file(dir.file("new")), content);

    // A file there before the copy, or one that appears while it runs (the
    // copy has written its first chunk), stays; so does a dangling link.
    const std::string rename_failure =
        "File write error.\n\n" + kvtest::errno_message("Cannot rename file/folder.", EEXIST);
    kvtest::write_file(dir.file("there"), "there before");
    EXPECT_FALSE(kv_stream_copy_from_file_path_to_new_file_path(dir.file("source").c_str(), dir.file("there").c_str()));
    // The copy fails at the rename with EEXIST, and kv_fs_utils_get_last_errno reports the same
    // value.
    EXPECT_EQ(kv_error_get(), rename_failure);
    EXPECT_EQ(kv_fs_utils_get_last_errno(), EEXIST);
    EXPECT_EQ(kvtest::read_file(dir.file("there")), "there before");
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    EXPECT_FALSE(
        kv_stream_copy_from_file_path_to_new_file_path(dir.file("source").c_str(), dir.file("dangling").c_str()));
    EXPECT_EQ(kv_error_get(), rename_failure);
    {
        // DuringNextCopy runs the callback during the next copy, and ran() confirms it fired, so
        // the failure cannot come from a file that was never created.
        kvtest::DuringNextCopy appear([&] { kvtest::write_file(dir.file("appeared"), "appeared meanwhile"); });
        EXPECT_FALSE(
            kv_stream_copy_from_file_path_to_new_file_path(dir.file("source").c_str(), dir.file("appeared").c_str()));
        EXPECT_TRUE(appear.ran());
    }
    EXPECT_EQ(kv_error_get(), rename_failure);
    EXPECT_EQ(kvtest::read_file(dir.file("appeared")), "appeared meanwhile");
    // The failed copies leave no entries beyond the named files.
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"appeared", "dangling", "new", "source", "there"}));
}

TEST(StreamCopy, CopyingAFileOntoItselfChangesNothing)
{
    kvtest::TempDir dir;
    const std::string file = dir.file("file");
    kvtest::write_file(file, "content");
    // A hard link, a symbolic link and a path with /./ all name the same file as the plain path.
    ASSERT_EQ(link(file.c_str(), dir.file("hard link").c_str()), 0);
    ASSERT_EQ(symlink("file", dir.file("symbolic link").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    const std::string same_paths[] = {file, dir.path() + "/./file", dir.file("hard link"), dir.file("symbolic link")};
    for (const std::string& other : same_paths) {
        SCOPED_TRACE(other);
        // Both copy directions must succeed for every alias of the file.
        EXPECT_TRUE(kv_stream_copy_from_file_path_to_file_path(file.c_str(), other.c_str()));
        EXPECT_TRUE(kv_stream_copy_from_file_path_to_file_path(other.c_str(), file.c_str()));
    }
    struct stat after;
    ASSERT_EQ(lstat(file.c_str(), &after), 0);
    // The inode, the link count of 2 and the content are unchanged, and the symbolic link is still
    // a link.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(kvtest::read_file(file), "content");
    struct stat link_status;
    ASSERT_EQ(lstat(dir.file("symbolic link").c_str(), &link_status), 0);
    EXPECT_TRUE(S_ISLNK(link_status.st_mode));

    // Equal path texts succeed without looking at the file.
    const std::string missing = dir.file("missing");
    EXPECT_TRUE(kv_stream_copy_from_file_path_to_file_path(missing.c_str(), missing.c_str()));
    // The missing path is not created by the copy.
    EXPECT_FALSE(kvtest::file_exists(missing));
}

// Lowers the limit for one test and restores the default.
class MemoryLimit : public testing::Test {
protected:
    // Passing 0 restores the default limit after each test, so a lowered limit never carries over
    // to the next one.
    void TearDown() override { kv_stream_set_memory_limit(0); }
};

TEST_F(MemoryLimit, CopiesIntoMemoryStopAtTheLimit)
{
    const std::string at_limit(1000, 'x');
    // 1000 bytes fit a limit of 1000 while 1001 do not, so a size equal to the limit is allowed.
    const std::string over_limit(1001, 'x');
    guint8* data = nullptr;
    gsize length = 0;
    kv_stream_set_memory_limit(1000);

    KvInputStream* input = kv_input_stream_new_for_memory(at_limit.data(), at_limit.size());
    EXPECT_TRUE(kv_stream_copy_to_memory(input, &data, &length));
    kv_input_stream_destroy(input);
    EXPECT_EQ(take_memory(data, length), at_limit);

    input = kv_input_stream_new_for_memory(over_limit.data(), over_limit.size());
    EXPECT_FALSE(kv_stream_copy_to_memory(input, &data, &length));
    kv_input_stream_destroy(input);
    EXPECT_STREQ(kv_error_get(), "The data is too large to be read into memory.");
    EXPECT_EQ(data, nullptr);
    // A refused copy leaves data null and length 0.
    EXPECT_EQ(length, 0u);
}

TEST_F(MemoryLimit, AMemberThatInflatesPastTheLimitIsRefused)
{
    // A few hundred bytes that inflate to a megabyte.
    const std::string zip_bytes = kvtest::make_zip({{"bomb", std::string(1 << 20, '\0')}});
    // Keeping the archive well under the limit means the refusal at 64 KiB must come from the
    // inflated size.
    ASSERT_LT(zip_bytes.size(), 5000u);
    kv_stream_set_memory_limit(64 * 1024);
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(zip_bytes.data(), zip_bytes.size()));
    guint8* data = nullptr;
    gsize length = 0;
    EXPECT_FALSE(kv_stream_copy_from_zip_file_path_to_memory(archive.get(), "bomb", &data, &length));
    EXPECT_STREQ(kv_error_get(), "The data is too large to be read into memory.");
}

}  // namespace
