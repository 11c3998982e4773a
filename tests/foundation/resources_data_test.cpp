/*
 * Checks the resource archive embedded in the build and the packer tool that makes such archives.
 * ResourceArchive reads the manifest text and opens the embedded bytes as an in-memory zip without
 * copying them. It then checks member order and timestamps, the images the programs load by name,
 * PNG sizes against the manifest, SVG intrinsic sizes and the two checkbox PNGs. ResourcePacker
 * writes its own manifests and sources into a temporary folder and runs the packer as a child
 * process. It checks that equal input gives equal bytes, checks the dependency file, and checks
 * that faulty manifests fail with a message and leave no output.
 */
#include "foundation/resources_data.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/zip.h"
#include "support/test_support.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The images the programs load by name.
constexpr const char* suite_images[] = {
    "logo.svg", "splash.png", "start_window_logo.png", "checkbox_on.svg", "checkbox_off.svg",
    "checkbox_on.png", "checkbox_off.png", "text_tab_menu.png", "menu.png", "arrow_up.png",
    "arrow_down.png", "about.png", "archive.png", "positive.png", "settings.png", "print.png",
    "save.png", "snapshot.png", "teleport.png", "zoom_in.png", "zoom_out.png",
    "zoom_to_window.png", "add_mark.png", "add_closeup.png", "add_object_file.png",
    "delete_object_file.png", "open_object_file.png", "peek_at_object_file.png",
    "object_file_setup.png", "report_setup.png", "show_view_summary.png",
};

// One manifest line that names a member; width and height stay 0 when the line gives no size, as
// for SVG and plain members.
struct ManifestEntry {
    std::string name;
    int width = 0;
    int height = 0;
};

// A case-sensitive byte match at the end: "logo.svg" ends in ".svg" but "LOGO.SVG" does not.
bool has_suffix(const std::string& s, const char* suffix)
{
    return g_str_has_suffix(s.c_str(), suffix);
}

// Splits each line on whitespace into member name, source path and an optional width and height;
// the source path is read only so that a line must have two words. Blank lines and one-word lines
// are skipped, as are lines whose name starts with '#'.
std::vector<ManifestEntry> read_manifest()
{
    std::vector<ManifestEntry> entries;
    std::istringstream lines(kvtest::read_file(KV_RESOURCE_MANIFEST));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, source;
        // The extraction succeeds only if name got at least one character, so name[0] is in range
        // here.
        if (!(words >> name >> source) || name[0] == '#')
            continue;
        ManifestEntry entry{name};
        // With no size on the line both reads fail and the zeros stay; "dot.png images/dot.svg 20
        // 12" gives width 20 and height 12.
        words >> entry.width >> entry.height;
        entries.push_back(entry);
    }
    return entries;
}

// Opens a byte buffer as a read-only zip with libzip's consistency checks; on failure it records a
// non-fatal test failure with libzip's message and returns an empty pointer.
kv::ZipPtr open_archive(const void* data, size_t size)
{
    zip_error_t error;
    zip_error_init(&error);
    // The third argument 0 leaves the buffer owned by the caller, so data must stay alive as long
    // as the returned archive.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        ADD_FAILURE() << "archive does not open: " << zip_error_strerror(&error);
        // When opening fails no archive has taken over the source, so it is released here.
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return kv::ZipPtr(archive);
}

// Returns the whole uncompressed member, or an empty string after a non-fatal failure when it
// cannot be opened or stat'ed; a caller that decodes it then sees a decode failure as well.
std::string read_member(zip_t* archive, const std::string& name)
{
    zip_stat_t st;
    kv::ZipFilePtr file(zip_fopen(archive, name.c_str(), 0));
    if (!file || zip_stat(archive, name.c_str(), 0, &st) != 0) {
        ADD_FAILURE() << name << ": " << zip_strerror(archive);
        return {};
    }
    // st.size is the uncompressed size, so one read fetches the whole member; a short read is
    // reported but the buffer is still returned.
    std::string bytes(st.size, '\0');
    if (zip_fread(file.get(), bytes.data(), st.size) != zip_int64_t(st.size))
        ADD_FAILURE() << name << ": short read";
    return bytes;
}

// Read cursor over a byte string for cairo's PNG stream reader; offset counts the bytes handed out
// so far and never passes the string's size.
struct PngReader {
    const std::string* bytes;
    size_t offset = 0;
};

// Hands out exactly length bytes or fails the decode: with 100 bytes and offset 90, a request for
// 16 finds only 10 left and returns a read error. The subtraction cannot wrap because offset only
// grows after this check has passed.
cairo_status_t read_png_chunk(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->bytes->size() - reader->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    memcpy(data, reader->bytes->data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// On a bad stream cairo returns an error surface instead of null, so callers check
// cairo_surface_status before reading sizes.
kv::CairoSurfacePtr decode_png(const std::string& bytes)
{
    PngReader reader{&bytes};
    return kv::CairoSurfacePtr(cairo_image_surface_create_from_png_stream(read_png_chunk, &reader));
}

// Pixels that are not fully transparent.
size_t count_painted_pixels(cairo_surface_t* surface)
{
    // Flushing makes pending drawing visible in the raw data before it is read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    // Only ARGB32 carries alpha here; for any other format every pixel counts, so such a surface
    // reports width times height.
    const bool has_alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    size_t painted = 0;
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        // Rows start stride bytes apart, which may exceed width times 4; each pixel is read as one
        // native 32-bit word whose top byte is alpha.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x)
            painted += !has_alpha || (row[x] >> 24) != 0;
    }
    return painted;
}

// Returns stride times height bytes of raw pixel memory, row padding included, so it compares only
// surfaces of equal size and format.
std::string pixel_bytes(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(surface));
    return std::string(data, size_t(cairo_image_surface_get_stride(surface)) *
                                 size_t(cairo_image_surface_get_height(surface)));
}

// Loads the manifest and opens the embedded archive before each test, so every test compares the
// two.
class ResourceArchive : public testing::Test {
protected:
    void SetUp() override
    {
        manifest = read_manifest();
        // With an empty manifest the count and order checks below would pass with nothing to
        // check, so SetUp stops the test here.
        ASSERT_FALSE(manifest.empty());
        ASSERT_GT(kv_resources_get_archive_size(), 0u);
        archive = open_archive(kv_resources_get_archive_data(), kv_resources_get_archive_size());
        ASSERT_TRUE(archive);
    }

    // Calls check with each manifest member whose name ends in suffix and
    // its bytes from the archive; returns how many it checked.
    template <class Check>
    int for_each_member(const char* suffix, Check check)
    {
        // Returning the count lets a caller check that its suffix matched the expected number of
        // members and not none.
        int count = 0;
        for (const ManifestEntry& entry : manifest) {
            if (!has_suffix(entry.name, suffix))
                continue;
            // Failures raised inside check are labelled with the member's name.
            SCOPED_TRACE(entry.name);
            // A member that cannot be read reaches check as an empty string after its own failure
            // was recorded.
            check(entry, read_member(archive.get(), entry.name));
            ++count;
        }
        return count;
    }

    // In file order, which the index-by-index comparison with the archive relies on.
    std::vector<ManifestEntry> manifest;
    kv::ZipPtr archive;
};

TEST_F(ResourceArchive, HoldsEveryManifestMemberOnceInManifestOrder)
{
    // Equal counts plus the name match at every index below mean the archive holds exactly the
    // manifest's members.
    ASSERT_EQ(zip_get_num_entries(archive.get(), 0), zip_int64_t(manifest.size()));
    zip_stat_t first;
    // The first member's time is the reference every member must share, so the archive bytes do
    // not vary with when each source was changed.
    ASSERT_EQ(zip_stat_index(archive.get(), 0, 0, &first), 0);
    std::set<std::string> seen;
    for (size_t i = 0; i < manifest.size(); ++i) {
        zip_stat_t st;
        // Index i of the archive must hold line i of the manifest, which checks order as well as
        // presence.
        ASSERT_EQ(zip_stat_index(archive.get(), i, 0, &st), 0);
        EXPECT_EQ(st.name, manifest[i].name);
        // insert reports false in .second for a name already seen, which catches a member stored
        // twice.
        EXPECT_TRUE(seen.insert(st.name).second) << st.name << " is stored twice";
        EXPECT_GT(st.size, 0u) << st.name;
        EXPECT_EQ(st.mtime, first.mtime) << st.name << " carries a time of its own";
    }
}

TEST_F(ResourceArchive, HoldsEveryImageTheProgramsLoad)
{
    // zip_name_locate returns -1 for an absent name, so each missing image is reported on its own.
    for (const char* name : suite_images)
        EXPECT_GE(zip_name_locate(archive.get(), name, 0), 0) << name << " is missing";
}

TEST_F(ResourceArchive, PngMembersDecodeAtTheirManifestSize)
{
    // PNG lines carry their width and height in the manifest, and the decoded surface must match
    // them exactly.
    const int checked = for_each_member(".png", [](const ManifestEntry& entry, const std::string& bytes) {
        kv::CairoSurfacePtr surface = decode_png(bytes);
        ASSERT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(surface.get()), entry.width);
        EXPECT_EQ(cairo_image_surface_get_height(surface.get()), entry.height);
        // A failed drawing would leave an empty image.
        const size_t painted = count_painted_pixels(surface.get());
        // At least an eighth of the pixels must be painted: a 16 by 16 entry needs 32.
        EXPECT_GE(painted, size_t(entry.width) * size_t(entry.height) / 8);
    });
    // 28 is the number of .png names in suite_images, so at least those must be listed.
    EXPECT_GE(checked, 28);
}

TEST_F(ResourceArchive, SvgMembersParseWithASize)
{
    // SVG lines carry no size in the manifest, so the size must come from the document itself.
    const int checked = for_each_member(".svg", [](const ManifestEntry&, const std::string& bytes) {
        GError* error = nullptr;
        kv::GObjectPtr<RsvgHandle> handle(rsvg_handle_new_from_data(
            reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error));
        kv::GErrorPtr error_guard(error);
        ASSERT_TRUE(handle) << (error ? error->message : "");
        double width = 0, height = 0;
        // Fails when the document gives no size that resolves to pixels; both values must then
        // also be above 0.
        ASSERT_TRUE(rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height));
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
    });
    // Exactly the three .svg names in suite_images, so an extra or a missing SVG member fails
    // here.
    EXPECT_EQ(checked, 3);
}

TEST_F(ResourceArchive, CheckboxesMatchInSizeAndDifferInContent)
{
    // A missing member gives empty bytes, which decode to an error surface that the status checks
    // below catch.
    kv::CairoSurfacePtr on = decode_png(read_member(archive.get(), "checkbox_on.png"));
    kv::CairoSurfacePtr off = decode_png(read_member(archive.get(), "checkbox_off.png"));
    ASSERT_EQ(cairo_surface_status(on.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(off.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(on.get()), cairo_image_surface_get_width(off.get()));
    EXPECT_EQ(cairo_image_surface_get_height(on.get()), cairo_image_surface_get_height(off.get()));
    // Equal size with different pixel bytes shows the two states are drawn differently and not
    // copies of each other.
    EXPECT_NE(pixel_bytes(on.get()), pixel_bytes(off.get()));
}

// The packer, run on manifests of our own.
class ResourcePacker : public testing::Test {
protected:
    // Gives each test a fresh temporary folder holding an SVG in a subfolder and a plain text
    // file, both named in manifests by paths relative to that folder.
    void SetUp() override
    {
        g_mkdir_with_parents(dir.file("images").c_str(), 0700);
        kvtest::write_file(dir.file("images/dot.svg"), dot_svg);
        kvtest::write_file(dir.file("notes.txt"), "plain bytes\n");
    }

    // Runs the packer; returns its exit status and keeps what it printed.
    int pack(const std::string& manifest_text, const std::string& archive_name = "out.zip")
    {
        // Each call overwrites manifest.txt, so only the archive name tells two packs apart; the
        // dependency file is the archive path plus ".d".
        kvtest::write_file(dir.file("manifest.txt"), manifest_text);
        const std::string manifest = dir.file("manifest.txt");
        const std::string archive = dir.file(archive_name);
        const std::string depfile = archive + ".d";
        // g_spawn_sync needs a null-terminated argv; without G_SPAWN_SEARCH_PATH the tool runs
        // from the path given instead of being looked up.
        const char* argv[] = {KV_PACK_RESOURCES_TOOL, manifest.c_str(), archive.c_str(), depfile.c_str(),
                              nullptr};
        gchar* out = nullptr;
        gchar* err = nullptr;
        gint status = 0;
        GError* error = nullptr;
        // Standard output is captured and dropped; standard error goes into messages so assertions
        // can print and search it.
        const gboolean spawned = g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                                              nullptr, &out, &err, &status, &error);
        kv::GErrorPtr error_guard(error);
        kv::GStr out_guard(out), err_guard(err);
        EXPECT_TRUE(spawned) << (error ? error->message : "");
        messages = err ? err : "";
        // A tool killed by a signal yields -1, which matches neither success (0) nor refusal (1).
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // One rectangle covering the whole 10 by 6 view box, so a rendering at any size paints every
    // pixel: at 20 by 12 that is 240.
    static constexpr const char* dot_svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"6\" viewBox=\"0 0 10 6\">"
        "<rect width=\"10\" height=\"6\" fill=\"#316ac5\"/></svg>\n";

    // Holds every input and output; paths built with dir.file are what messages and depfile lines
    // are matched against.
    kvtest::TempDir dir;
    // Standard error of the most recent pack only.
    std::string messages;
};

TEST_F(ResourcePacker, PacksTheSameInputToTheSameBytes)
{
    // The comment and blank lines must yield no member; the SVG is listed twice, once rendered to
    // PNG at 20 by 12 and once stored as it is.
    const std::string manifest = "# a comment\n"
                                 "\n"
                                 "dot.png   images/dot.svg  20 12\n"
                                 "dot.svg   images/dot.svg\n"
                                 "notes.txt notes.txt\n";
    ASSERT_EQ(pack(manifest, "a.zip"), 0) << messages;
    ASSERT_EQ(pack(manifest, "b.zip"), 0) << messages;
    const std::string bytes = kvtest::read_file(dir.file("a.zip"));
    // Two runs into different archive names must give identical bytes, so the output name must not
    // enter the archive.
    EXPECT_EQ(bytes, kvtest::read_file(dir.file("b.zip")));

    kv::ZipPtr archive = open_archive(bytes.data(), bytes.size());
    ASSERT_TRUE(archive);
    // Three members, in manifest order as the name checks show.
    ASSERT_EQ(zip_get_num_entries(archive.get(), 0), 3);
    EXPECT_STREQ(zip_get_name(archive.get(), 0, 0), "dot.png");
    EXPECT_STREQ(zip_get_name(archive.get(), 1, 0), "dot.svg");
    EXPECT_STREQ(zip_get_name(archive.get(), 2, 0), "notes.txt");
    // Non-PNG members are stored byte for byte.
    EXPECT_EQ(read_member(archive.get(), "dot.svg"), dot_svg);
    EXPECT_EQ(read_member(archive.get(), "notes.txt"), "plain bytes\n");

    kv::CairoSurfacePtr png = decode_png(read_member(archive.get(), "dot.png"));
    ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png.get()), 20);
    EXPECT_EQ(cairo_image_surface_get_height(png.get()), 12);
    // All 20 times 12 pixels are painted, so the SVG was drawn over the full size given in the
    // manifest and not at its own 10 by 6.
    EXPECT_EQ(count_painted_pixels(png.get()), 20u * 12u);
    // No file named after the archive plus ".tmp" remains after a successful pack.
    EXPECT_EQ(kvtest::file_exists(dir.file("a.zip.tmp")), false);
}

TEST_F(ResourcePacker, DepfileNamesTheManifestAndEverySource)
{
    ASSERT_EQ(pack("dot.png images/dot.svg 4 4\nnotes.txt notes.txt\n"), 0) << messages;
    const std::string depfile = kvtest::read_file(dir.file("out.zip.d"));
    // rfind at position 0 gives 0 only when the text starts with the archive path and a colon, the
    // form of a make rule's target.
    EXPECT_EQ(depfile.rfind(dir.file("out.zip") + ":", 0), 0u) << depfile;
    // Every input, the manifest included, appears by its full path.
    for (const char* name : {"manifest.txt", "images/dot.svg", "notes.txt"})
        EXPECT_NE(depfile.find(dir.file(name)), std::string::npos) << name << " in " << depfile;
}

TEST_F(ResourcePacker, RefusesFaultyManifestsAndWritesNothing)
{
    // Truncated XML, for cases where a source exists but cannot be parsed.
    kvtest::write_file(dir.file("images/broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    struct Case {
        const char* manifest;
        const char* message;
    };
    // Each manifest pairs with a piece of the expected error text; "manifest.txt:1:" requires the
    // message to name the file and the line.
    const Case cases[] = {
        {"dot.png images/missing.svg 4 4\n", "manifest.txt:1:"},
        {"dot.svg images/dot.svg\ndot.svg notes.txt\n", "listed twice"},
        {"dot.png images/dot.svg\n", "needs a width and height"},
        {"dot.svg images/dot.svg 4 4\n", "a size is given only"},
        {"dot.png images/dot.svg 0 4\n", "whole numbers"},
        {"dot.png images/dot.svg 4 4x\n", "whole numbers"},
        {"dot.png images/dot.svg 4\n", "expected a member name"},
        {"img/dot.svg images/dot.svg\n", "no folders"},
        {"dot.svg /etc/hostname\n", "relative to the manifest"},
        {"bad.png images/broken.svg 4 4\n", "broken.svg"},
        {"bad.svg images/broken.svg\n", "broken.svg"},
        {"# only a comment\n", "lists no member"},
    };
    // Every case reuses out.zip, and since no case may create it, a case cannot leave output that
    // a later case would see.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        // Exit status 1 for every refusal, as opposed to -1 for a crash or any other code.
        EXPECT_EQ(pack(c.manifest), 1);
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        EXPECT_FALSE(kvtest::file_exists(dir.file("out.zip")));
        EXPECT_FALSE(kvtest::file_exists(dir.file("out.zip.tmp")));
    }
}

}  // namespace
