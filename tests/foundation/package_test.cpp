/*
 * Tests the layout package format and the scrambling beneath it. An unsigned package is a text
 * magic, a zero byte, a version byte and the eight key bytes, low byte first, followed by the
 * scrambled zip. A signed package also carries a signature, which is checked against a public key
 * file whose path is process-wide. The fixture builds a two-member zip in SetUp and writes files
 * into a temporary directory, and TearDown resets the key path after each test. The Disguise tests
 * pin the scrambling: each byte is combined with the key byte at its position modulo eight, and
 * applying it again restores the data.
 */
#include "foundation/package.h"

#include "foundation/disguise.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/zip.h"
#include "package_test_helpers.h"
#include "support/test_support.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const std::string layout_xml =
    "<?xml version=\"1.0\"?>\n<layout type=\"simple\"><name>Condition report</name></layout>\n";
const std::string logo_bytes = "not really a picture, but bytes all the same";

using kvtest::package_header;
using kvtest::scrambled;
using kvtest::sign_package;
using kvtest::test_key_pair;

class Package : public testing::Test {
protected:
    // The key pair is shared by all of the suite's tests and freed once, after the last one.
    static void TearDownTestSuite() { kvtest::free_test_key_pair(); }

    // The layout text has to appear verbatim in the zip, because layout_text_position searches for
    // it to aim single-byte changes at that member's data.
    void SetUp() override { zip = kvtest::make_zip({{"layout.xml", layout_xml, true}, {"logo.png", logo_bytes}}); }
    // The key path is global, so this reset keeps one test's key file from serving the next; the
    // key-file test depends on starting with no path set.
    void TearDown() override { kv_package_set_public_key_path(nullptr); }

    std::string write(const std::string& bytes, const char* name = "package.layout")
    {
        kvtest::write_file(dir.file(name), bytes);
        return dir.file(name);
    }

    // Opens a package; the members' bytes, or "" with the chain left as it is.
    std::string open_members(const std::string& path, int* is_signed = nullptr)
    {
        kv::ZipPtr archive(kv_package_open_zip_archive_for_reading(path.c_str(), is_signed));
        if (!archive)
            return "";
        // Both reads share one error string, so a failure in either member empties the whole
        // result and moves that message into the error state.
        std::string error;
        std::string members = kvtest::read_zip_member(archive.get(), "layout.xml", &error) + "|" +
                              kvtest::read_zip_member(archive.get(), "logo.png", &error);
        if (!error.empty()) {
            kv_error_set(error.c_str());
            return "";
        }
        return members;
    }

    // Uses a fresh key file holding the test pair's public key.
    void install_test_public_key()
    {
        kv_package_set_public_key_path(write(test_key_pair().public_sexp, KV_PACKAGE_PUBLIC_KEY_FILE_NAME).c_str());
    }

    // The position of the layout text inside the archive.
    size_t layout_text_position() const { return zip.find(layout_xml); }

    kvtest::TempDir dir;
    std::string zip;
    const std::string both_members = layout_xml + "|" + logo_bytes;
};

TEST_F(Package, WritesTheHeaderAndTheScrambledArchiveAndRestoresTheBuffer)
{
    // Distinct byte values make the byte order visible in the header: 0x11 comes first, so the key
    // is stored low byte first.
    const guint64 key = 0x8877665544332211ull;
    std::vector<guint8> buffer(zip.begin(), zip.end());
    ASSERT_TRUE(kv_package_encode_to_file(dir.file("out.layout").c_str(), KV_PACKAGE_VERSION_UNSIGNED, key,
                                          buffer.data(), buffer.size()))
        << kv_error_get();

    // Expected layout: the magic, a zero byte, version byte 1, the key's eight bytes, then the
    // scrambled zip.
    const std::string expected = kvtest::ByteWriter()
                                     .bytes("Kavelstrom layout")
                                     .u8(0)
                                     .u8(1)
                                     .bytes("\x11\x22\x33\x44\x55\x66\x77\x88")
                                     .bytes(scrambled(zip, key))
                                     .data();
    EXPECT_EQ(kvtest::read_file(dir.file("out.layout")), expected);
    // Encoding works on the caller's buffer, and the buffer must come back exactly as given once
    // the file is written.
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), zip);
}

TEST_F(Package, AWrittenPackageReadsBackUnsigned)
{
    std::vector<guint8> buffer(zip.begin(), zip.end());
    ASSERT_TRUE(kv_package_encode_to_file(dir.file("out.layout").c_str(), KV_PACKAGE_VERSION_UNSIGNED,
                                          kv_disguise_generate_key(), buffer.data(), buffer.size()));
    // Starting at -1 shows that the reader writes the flag, rather than it being left at zero.
    int is_signed = -1;
    EXPECT_EQ(open_members(dir.file("out.layout"), &is_signed), both_members) << kv_error_get();
    EXPECT_EQ(is_signed, 0);

    // The flag is optional, and the source serves the archive unscrambled.
    zip_source_t* source = kv_package_create_zip_source_for_reading(dir.file("out.layout").c_str(), nullptr);
    ASSERT_TRUE(source) << kv_error_get();
    guint8* data = nullptr;
    gsize length = 0;
    ASSERT_TRUE(kv_stream_copy_from_zip_source_to_memory(source, 1, &data, &length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), zip);
    g_free(data);
    zip_source_free(source);
}

TEST_F(Package, WriteFailuresRestoreTheBuffer)
{
    std::vector<guint8> buffer(zip.begin(), zip.end());
    // The parent directory does not exist, so the open fails and its system error is wrapped under
    // the package-level message.
    EXPECT_FALSE(kv_package_encode_to_file(dir.file("missing/out.layout").c_str(), KV_PACKAGE_VERSION_UNSIGNED, 1,
                                           buffer.data(), buffer.size()));
    EXPECT_STREQ(kv_error_get(),
                 "Error when creating layout file.\n\nCannot open file.\n\nError 2: No such file or directory");

    kvtest::write_file(dir.file("read-only"), "");
    // A stream opened read-only gets past the open, so the failure happens on the write itself.
    FILE* file = kv_fs_utils_open_file(dir.file("read-only").c_str(), "rb");
    ASSERT_TRUE(file);
    EXPECT_FALSE(kv_package_encode_to_stream(file, KV_PACKAGE_VERSION_UNSIGNED, 0x0101010101010101ull,
                                             buffer.data(), buffer.size()));
    kv_fs_utils_close_file(file);
    // Only the prefix is compared; whatever follows it is not pinned.
    EXPECT_EQ(std::string(kv_error_get()).rfind("I/O error when writing layout file.\n\nFile write error.", 0), 0u)
        << kv_error_get();
    // The buffer must be back to the plain zip even after a failed write.
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), zip);
}

TEST_F(Package, ReadingFailuresCarryTheirMessages)
{
    struct Case {
        std::string bytes;
        const char* message;
        int is_signed;  // -1: not set
    };
    const std::string header = package_header(KV_PACKAGE_VERSION_UNSIGNED, 0x0102030405060708ull);
    // is_signed stays -1 until the magic and its zero byte are recognized, then comes from the
    // version byte. Eighteen bytes stop just before the version, an X in place of the zero spoils
    // the magic, versions 2 and 255 set 0 and are too new, and 23 bytes hold the version but only
    // part of the key.
    const Case cases[] = {
        {zip, "Not a layout file.", -1},
        {"", "Not a layout file.", -1},
        {header.substr(0, 18), "Not a layout file.", -1},
        {"Kavelstrom layoutX" + header.substr(18), "Not a layout file.", -1},
        {package_header(2, 1) + scrambled(zip, 1), "The layout file needs more recent software.", 0},
        {package_header(255, 1) + scrambled(zip, 1), "The layout file needs more recent software.", 0},
        {header.substr(0, 23), "Broken layout file.", 0},
        {package_header(KV_PACKAGE_VERSION_SIGNED, 1) + std::string(100, 'x'), "Broken layout file.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        int is_signed = -1;
        EXPECT_EQ(kv_package_create_zip_source_for_reading(write(c.bytes).c_str(), &is_signed), nullptr);
        EXPECT_STREQ(kv_error_get(), c.message);
        EXPECT_EQ(is_signed, c.is_signed);
    }

    // Open and read failures carry the system error number and its text.
    EXPECT_EQ(kv_package_open_zip_archive_for_reading(dir.file("missing.layout").c_str(), nullptr), nullptr);
    EXPECT_STREQ(kv_error_get(), "Cannot open file.\n\nError 2: No such file or directory");
    EXPECT_EQ(kv_package_open_zip_archive_for_reading(dir.path().c_str(), nullptr), nullptr);
    EXPECT_STREQ(kv_error_get(), "Cannot open file.\n\nError 21: Is a directory");
    EXPECT_EQ(kv_package_open_zip_archive_for_reading(kvtest::unreadable_file, nullptr), nullptr);
    EXPECT_STREQ(kv_error_get(), "I/O error reading file.\n\nFile read error.\n\nError 5: Input/output error");
}

TEST_F(Package, AnArchiveThatDoesNotOpenFreesTheSource)
{
    // The header is valid but the scrambled contents are not a zip, so the zip layer's message is
    // reported.
    const std::string package = kvtest::unsigned_package("no archive here", 7);
    EXPECT_EQ(kv_package_open_zip_archive_for_reading(write(package).c_str(), nullptr), nullptr);
    EXPECT_STREQ(kv_error_get(), "Could not open data from source.\n\nNot a zip archive");
}

TEST_F(Package, ASignedPackageOpensOnlyWhenItsSignatureVerifies)
{
    const kvtest::KeyPair& keys = test_key_pair();
    // Pinning the key's size and prefix confirms its form before it is written out as the key
    // file.
    ASSERT_EQ(keys.public_sexp.size(), 560u);
    ASSERT_EQ(keys.public_sexp.rfind("(10:public-key(9:rsa-pkcs1(1:n513:", 0), 0u);
    install_test_public_key();

    const std::string package = sign_package(zip, 0x1122334455667788ull, keys.private_key);
    int is_signed = -1;
    EXPECT_EQ(open_members(write(package), &is_signed), both_members) << kv_error_get();
    EXPECT_EQ(is_signed, 1);

    // One changed byte of the archive, or of the signature.
    std::string changed = package;
    // Flips one bit inside the stored layout text, counting from where a signed package's archive
    // starts.
    changed[KV_PACKAGE_SIGNED_ARCHIVE_OFFSET + layout_text_position() + 10] ^= 0x01;
    is_signed = -1;
    EXPECT_EQ(kv_package_open_zip_archive_for_reading(write(changed).c_str(), &is_signed), nullptr);
    // The signature check rejects the change before any member is read, unlike the unsigned case
    // below, which only fails on the member's CRC.
    EXPECT_STREQ(kv_error_get(), "Invalid signature.");
    EXPECT_EQ(is_signed, 1);
    changed = package;
    changed[KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET + 100] ^= 0x01;
    EXPECT_EQ(kv_package_open_zip_archive_for_reading(write(changed).c_str(), nullptr), nullptr);
    EXPECT_STREQ(kv_error_get(), "Invalid signature.");
}

TEST_F(Package, AFileChangedAfterItsCheckIsNotRead)
{
    install_test_public_key();
    const std::string path = write(sign_package(zip, 0x1122334455667788ull, test_key_pair().private_key));
    // The archive stays open across the rewrite below, so its reads come after the file has
    // changed.
    kv::ZipPtr archive(kv_package_open_zip_archive_for_reading(path.c_str(), nullptr));
    ASSERT_TRUE(archive) << kv_error_get();

    // Rewritten in place once the signature has been checked: the members
    // still come from the bytes that were checked.
    std::string changed = kvtest::read_file(path);
    changed[KV_PACKAGE_SIGNED_ARCHIVE_OFFSET + layout_text_position() + 10] ^= 0x01;
    kvtest::write_file(path, changed);
    std::string error;
    // The original text with no error shows that the opened archive does not go back to the file
    // for member data.
    EXPECT_EQ(kvtest::read_zip_member(archive.get(), "layout.xml", &error), layout_xml);
    EXPECT_EQ(error, "");
}

TEST_F(Package, TheSameChangeInAnUnsignedPackageFailsInTheZipLayer)
{
    const guint64 key = 0x1122334455667788ull;
    std::string package = kvtest::unsigned_package(zip, key);
    // The untouched package opens first, so the later failure comes from the flipped byte alone.
    EXPECT_EQ(open_members(write(package)), both_members) << kv_error_get();

    package[KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET + layout_text_position() + 10] ^= 0x01;
    EXPECT_EQ(open_members(write(package)), "");
    // With no signature, nothing notices the change until the member's CRC is checked on read.
    EXPECT_STREQ(kv_error_get(), "Compressed file read error.\n\nError reading compressed file.\n\nCRC error");
}

TEST_F(Package, SignedPackagesNeedAUsableKeyFile)
{
    const std::string package = write(sign_package(zip, 5, test_key_pair().private_key));

    // None is installed beside the test program.
    EXPECT_EQ(kv_package_open_zip_archive_for_reading(package.c_str(), nullptr), nullptr);
    // Only the prefix is fixed; a missing key file is reported as an invalid key, not as a plain
    // file error.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Invalid key.\n\nOpening input file failed.", 0), 0u)
        << kv_error_get();

    // A truncated key expression gives a bare message with nothing appended.
    kv_package_set_public_key_path(write("(10:public-key(9:rsa-pkcs1(1:n1:", "broken.sexp").c_str());
    EXPECT_EQ(kv_package_open_zip_archive_for_reading(package.c_str(), nullptr), nullptr);
    EXPECT_STREQ(kv_error_get(), "Invalid key.");

    install_test_public_key();
    // The same package opens once a matching key is installed, so the earlier failures came from
    // the key alone.
    EXPECT_EQ(open_members(package), both_members) << kv_error_get();
}

TEST(Disguise, EightZeroBytesScrambleToTheKeyLittleEndian)
{
    const guint64 key = 0x0807060504030201ull;
    guint8 bytes[8] = {};
    // Zero bytes expose the key stream: start 0 gives the key's bytes low first, so data byte i
    // meets key byte i mod 8.
    kv_disguise_apply_to_buf(bytes, sizeof bytes, key, 0);
    EXPECT_EQ(std::vector<guint8>(bytes, bytes + 8), (std::vector<guint8>{1, 2, 3, 4, 5, 6, 7, 8}));

    guint8 shifted[8] = {};
    // Start 3 begins at key byte 3 and wraps after the top byte: 4 to 8, then 1 to 3.
    kv_disguise_apply_to_buf(shifted, sizeof shifted, key, 3);
    EXPECT_EQ(std::vector<guint8>(shifted, shifted + 8), (std::vector<guint8>{4, 5, 6, 7, 8, 1, 2, 3}));
}

TEST(Disguise, ScramblingTwiceGivesTheBytesBack)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<char>(g_random_int()));
    std::string copy = bytes;
    auto* data = reinterpret_cast<guint8*>(copy.data());
    const guint64 key = kv_disguise_generate_key();
    kv_disguise_apply_to_buf(data, copy.size(), key, 5);
    // Confirms the data did change, so the round trip below is not trivially true.
    EXPECT_NE(copy, bytes);
    // In two pieces, each with its own start.
    kv_disguise_apply_to_buf(data, 300, key, 5);
    // The second piece starts at 305, which is 5 plus 300, its place in the whole run, so the two
    // calls together undo the single call above.
    kv_disguise_apply_to_buf(data + 300, copy.size() - 300, key, 305);
    EXPECT_EQ(copy, bytes);
}

TEST(Disguise, GeneratedKeysHaveEightNonZeroBytes)
{
    std::set<guint64> keys;
    for (int i = 0; i < 500; ++i) {
        const guint64 key = kv_disguise_generate_key();
        for (int byte = 0; byte < 8; ++byte)
            ASSERT_NE((key >> (8 * byte)) & 0xFF, 0u) << std::hex << key;
        keys.insert(key);
    }
    // More than 490 distinct keys out of 500 allows a few repeats while showing the keys are not
    // fixed or drawn from a tiny range.
    EXPECT_GT(keys.size(), 490u);
}

TEST(Disguise, TheSourceSeeksAndReadsWithinTheArchive)
{
    const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyz";
    const guint64 key = 0x0123456789ABCDEFull;
    const std::string stored = "HEADER" + scrambled(plain, key);
    auto* data = static_cast<guint8*>(g_memdup2(stored.data(), stored.size()));
    // Offset 6 skips the fake header, and positions on the source count from there, so its size is
    // the plain length and the given time becomes its mtime.
    zip_source_t* source = kv_disguise_create_zip_source_for_reading(data, stored.size(), 6, key, 1234567890);
    ASSERT_TRUE(source);

    zip_stat_t stat;
    ASSERT_TRUE(kv_zip_stat_source(source, &stat));
    EXPECT_EQ(stat.size, plain.size());
    EXPECT_EQ(stat.mtime, 1234567890);

    ASSERT_TRUE(kv_zip_open_source(source));
    char piece[5];
    gsize count = 0;
    // Reading 5 bytes at 13 gives plain bytes 13 to 17, so bytes are descrambled by archive
    // position, and tell then reports 18.
    ASSERT_EQ(zip_source_seek(source, 13, SEEK_SET), 0);
    ASSERT_TRUE(kv_zip_read_from_source(source, piece, sizeof piece, &count));
    EXPECT_EQ(std::string(piece, count), plain.substr(13, 5));
    EXPECT_EQ(zip_source_tell(source), 18);

    // From 18, going back 19 would land at -1, before the archive, so the seek fails with
    // ZIP_ER_SEEK; seeking past the end fails too.
    EXPECT_EQ(zip_source_seek(source, -19, SEEK_CUR), -1);
    EXPECT_EQ(zip_error_code_zip(zip_source_error(source)), ZIP_ER_SEEK);
    EXPECT_EQ(zip_source_seek(source, 1, SEEK_END), -1);
    // Two bytes before the end of the 36-byte archive leaves only "yz", though five bytes were
    // asked for.
    ASSERT_EQ(zip_source_seek(source, -2, SEEK_END), 0);
    ASSERT_TRUE(kv_zip_read_from_source(source, piece, sizeof piece, &count));
    EXPECT_EQ(std::string(piece, count), "yz");
    // A read at the end succeeds with a count of 0 rather than failing.
    ASSERT_TRUE(kv_zip_read_from_source(source, piece, sizeof piece, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(kv_zip_close_source(source));
    zip_source_free(source);  // frees the data
}

}  // namespace
