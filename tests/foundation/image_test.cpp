/*
 * Tests KvImage, which keeps a JPEG's bytes in an anonymous temporary file and decodes them on
 * demand. A decoded copy is shared through kv_image_get_decompressed and
 * kv_image_decompressed_unref. image->decompressed points at that copy only while references
 * remain. kv_image_create_thumbnail decodes the image, scales it and releases the copy again.
 * Other tests pin down the thumbnail sizes computed in kv_image_new, failure paths that leave no
 * decoded copy or thumbnail behind, and list indexing and removal.
 */
#include "image_test_helpers.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/image.h"
#include "foundation/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kvtest::near_rgb;

// Sorted, to compare listings.
std::vector<std::string> temp_folder_entries()
{
    std::vector<std::string> names;
    // If the folder cannot be opened, the loop ends at once and an empty list is returned.
    GDir* dir = g_dir_open(g_get_tmp_dir(), 0, nullptr);
    EXPECT_TRUE(dir);
    while (const char* name = dir ? g_dir_read_name(dir) : nullptr)
        names.push_back(name);
    if (dir)
        g_dir_close(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// An image over an anonymous temporary file holding the JPEG bytes, as the
// object file and the import make them.
KvImage* image_of(const std::string& jpeg)
{
    FILE* file = kv_platform_create_temp_file();
    EXPECT_TRUE(file) << kv_error_get();
    if (!file)
        return nullptr;
    EXPECT_EQ(fwrite(jpeg.data(), 1, jpeg.size(), file), jpeg.size());
    // Rewinding lets kv_jpeg_read_dimensions_from_file start at the first byte.
    rewind(file);
    gint32 width = 0;
    gint32 height = 0;
    EXPECT_TRUE(kv_jpeg_read_dimensions_from_file(file, &width, &height)) << kv_error_get();
    // The image receives the file, the byte count and the dimensions read from the data.
    return kv_image_new(file, guint32(jpeg.size()), width, height);
}

TEST(Image, ThumbnailsHaveALongerSideOf150)
{
    struct Case {
        gint32 width, height;
        gint32 thumbnail_width, thumbnail_height;
    };
    // The shorter side is scaled by 150 over the longer side and truncated: 3000 * 150 / 4000 =
    // 112.5 gives 112, 1 * 150 / 1000 gives 0, and 59999 * 150 / 60000 gives 149.
    const Case cases[] = {
        {4000, 3000, 150, 112}, {3000, 4000, 112, 150}, {1, 1000, 0, 150},  {1000, 1, 150, 0},
        {500, 500, 150, 150},   {100, 50, 150, 75},     {60000, 59999, 150, 149},
        // Damaged sizes give no thumbnail, not a division by zero or an overflow.
        {0, 0, 0, 0},           {0, 10, 0, 0},          {-5, 10, 0, 0},     {G_MAXINT32, G_MAXINT32 - 1, 150, 149},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // With no file and a size of 0 only the dimensions matter, and no thumbnail pattern is
        // made yet.
        kv::ImagePtr image(kv_image_new(nullptr, 0, c.width, c.height));
        EXPECT_EQ(image->thumbnail_width, c.thumbnail_width);
        EXPECT_EQ(image->thumbnail_height, c.thumbnail_height);
        EXPECT_EQ(image->thumbnail, nullptr);
    }
}

TEST(Image, JpegBytesLiveInAFileWithoutAName)
{
    const std::string jpeg = kvtest::jpeg_bytes(kvtest::red_blue_pixels(40, 30), 40, 30);
    const auto before = temp_folder_entries();
    kv::ImagePtr image(image_of(jpeg));
    ASSERT_TRUE(image);
    // An unchanged listing shows that the temp file never appears by name in the temp folder.
    EXPECT_EQ(temp_folder_entries(), before);
    EXPECT_EQ(image->size, jpeg.size());
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(image->height, 30);

    // Decoding starts from the beginning wherever the file stands.
    fseek(image->file, 0, SEEK_END);
    gint32 w = 0;
    gint32 h = 0;
    // Decoding succeeds from the end position because it seeks to the start first, as the pipe
    // test's seek error shows.
    kvtest::Pixels pixels(kv_image_decompress_to_pixels(image.get(), &w, &h));
    ASSERT_TRUE(pixels) << kv_error_get();
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_TRUE(near_rgb(pixels.get()[0], {255, 0, 0}, 8));
    // Index 39 is the last pixel of the first row, in the blue half.
    EXPECT_TRUE(near_rgb(pixels.get()[39], {0, 0, 255}, 8));
}

TEST(Image, DecodedCopyIsSharedUntilTheLastReferenceGoes)
{
    kv::ImagePtr image(image_of(kvtest::jpeg_bytes(kvtest::red_blue_pixels(16, 8), 16, 8)));
    ASSERT_TRUE(image);
    KvImageDecompressed* first = kv_image_get_decompressed(image.get());
    ASSERT_TRUE(first) << kv_error_get();
    // The decoded copy points back at its image and is cached on it.
    EXPECT_EQ(first->image, image.get());
    EXPECT_EQ(first->reference_count, 1);
    EXPECT_EQ(image->decompressed, first);
    // Every pixel has the alpha byte 0xFF, so decoded JPEG pixels are opaque.
    for (int i = 0; i < 16 * 8; ++i)
        ASSERT_EQ(first->pixels[i] >> 24, 0xFFu);

    KvImageDecompressed* second = kv_image_get_decompressed(image.get());
    // A second request reuses the cached copy and only raises its count.
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->reference_count, 2);
    kv_image_decompressed_unref(second);
    EXPECT_EQ(image->decompressed, first);
    EXPECT_EQ(first->reference_count, 1);
    kv_image_decompressed_unref(first);  // freed: the sanitizer checks nothing leaks
    // Reaching zero also clears the image's pointer, so no stale cache remains.
    EXPECT_EQ(image->decompressed, nullptr);
    // Unref of null does nothing.
    kv_image_decompressed_unref(nullptr);

    // A new request decodes again.
    kv::ImageDecompressedRef again(kv_image_get_decompressed(image.get()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->reference_count, 1);
}

TEST(Image, DestroyReleasesDecodedCopiesWhateverTheirCount)
{
    KvImage* image = image_of(kvtest::jpeg_bytes(kvtest::red_blue_pixels(8, 8), 8, 8));
    ASSERT_TRUE(image);
    ASSERT_TRUE(kv_image_get_decompressed(image));
    ASSERT_TRUE(kv_image_get_decompressed(image));
    ASSERT_TRUE(kv_image_create_thumbnail(image)) << kv_error_get();
    // Two outstanding references and a thumbnail are all released with the image, whatever the
    // count.
    kv_image_destroy(image);
    kv_image_destroy(nullptr);
}

TEST(Image, ThumbnailIsTheWholeImageScaledAndOpaque)
{
    kv::ImagePtr image(image_of(kvtest::jpeg_bytes(kvtest::red_blue_pixels(300, 200), 300, 200, 95)));
    ASSERT_TRUE(image);
    ASSERT_TRUE(kv_image_create_thumbnail(image.get())) << kv_error_get();
    ASSERT_TRUE(image->thumbnail);
    EXPECT_EQ(image->decompressed, nullptr) << "the decoded copy is released";
    cairo_surface_t* surface = nullptr;
    ASSERT_EQ(cairo_pattern_get_surface(image->thumbnail, &surface), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_format(surface), CAIRO_FORMAT_RGB24);
    // 300 x 200 scales to 150 x 100, and the red-blue boundary moves from x 150 to x 75.
    EXPECT_EQ(cairo_image_surface_get_width(surface), 150);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 100);
    for (int y : {0, 50, 99}) {
        EXPECT_TRUE(near_rgb(kvtest::Canvas::word_at(surface, 0, y), {255, 0, 0}, 8)) << y;
        EXPECT_TRUE(near_rgb(kvtest::Canvas::word_at(surface, 70, y), {255, 0, 0}, 8)) << y;
        EXPECT_TRUE(near_rgb(kvtest::Canvas::word_at(surface, 80, y), {0, 0, 255}, 8)) << y;
        EXPECT_TRUE(near_rgb(kvtest::Canvas::word_at(surface, 149, y), {0, 0, 255}, 8)) << y;
    }
    cairo_pattern_t* made = image->thumbnail;
    // A second call keeps the existing pattern instead of making another.
    EXPECT_TRUE(kv_image_create_thumbnail(image.get()));
    EXPECT_EQ(image->thumbnail, made);
}

TEST(Image, ThinImagesGetAnEmptyThumbnailSide)
{
    kv::ImagePtr image(image_of(kvtest::jpeg_bytes(kvtest::red_blue_pixels(2, 400), 2, 400)));
    ASSERT_TRUE(image);
    ASSERT_TRUE(kv_image_create_thumbnail(image.get())) << kv_error_get();
    cairo_surface_t* surface = nullptr;
    cairo_pattern_get_surface(image->thumbnail, &surface);
    // 2 * 150 / 400 truncates to 0, and a surface of width zero is still created.
    EXPECT_EQ(cairo_image_surface_get_width(surface), 0);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 150);
}

TEST(Image, FailuresLeaveNoDecodedCopyOrThumbnail)
{
    // Not JPEG data.
    kv::ImagePtr broken(kv_image_new(kv_platform_create_temp_file(), 4, 10, 10));
    // The junk is written after kv_image_new, which was already told the size is 4.
    fwrite("junk", 1, 4, broken->file);
    EXPECT_FALSE(kv_image_create_thumbnail(broken.get()));
    EXPECT_EQ(std::string(kv_error_get()).rfind("Failed decompressing JPEG image.\n\nJPEG failure: ", 0), 0u)
        << kv_error_get();
    EXPECT_EQ(broken->thumbnail, nullptr);
    EXPECT_EQ(broken->decompressed, nullptr);

    // A file that cannot seek.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With the write end closed, the read end is an empty pipe, and a pipe cannot seek.
    close(fds[1]);
    kv::ImagePtr pipe_image(kv_image_new(fdopen(fds[0], "rb"), 0, 1, 1));
    EXPECT_EQ(kv_image_get_decompressed(pipe_image.get()), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("I/O error seeking to start of temp file for image.\n\n", 0), 0u)
        << kv_error_get();
}

TEST(Image, ListPositionAndRemoval)
{
    KvImage* head = nullptr;
    KvImage* tail = nullptr;
    kv::dlist::init(head, tail);
    KvImage* images[3];
    for (KvImage*& image : images) {
        image = kv_image_new(nullptr, 0, 1, 1);
        kv::dlist::append(tail, image);
    }
    EXPECT_EQ(kv_image_get_index(images[2]), 2);
    // Removal unlinks the image: later indices shift down and the removed image reports -1.
    kv_image_remove(images[1]);
    EXPECT_EQ(kv_image_get_index(images[2]), 1);
    EXPECT_EQ(kv_image_get_index(images[1]), -1);
    // No longer in the list, the removed image must be destroyed on its own; free_list destroys
    // the other two.
    kv_image_destroy(images[1]);
    kv::dlist::free_list(head, tail, kv_image_destroy);
}

}  // namespace
