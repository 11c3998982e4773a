#pragma once

// Images of object files made in the test: JPEG photographs over anonymous
// files, as the object-file reader leaves them.

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/platform.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kvtest {

// An image over an anonymous file holding `bytes`.
inline KvImage* image_of_bytes(const std::string& bytes, gint32 width, gint32 height)
{
    FILE* file = kv_platform_create_temp_file();
    EXPECT_TRUE(file) << kv_error_get();
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    rewind(file);
    return kv_image_new(file, guint32(bytes.size()), width, height);
}

// A JPEG photograph of the 0xRRGGBB pixels, row by row.
inline KvImage* jpeg_image(const std::vector<guint32>& pixels, gint32 width, gint32 height)
{
    gsize length = 0;
    kv::GPtr<guint8> jpeg(kv_jpeg_compress_to_memory(pixels.data(), width, height, 100, &length));
    EXPECT_TRUE(jpeg) << kv_error_get();
    return image_of_bytes(std::string(reinterpret_cast<const char*>(jpeg.get()), length), width, height);
}

// A photograph of one colour.
inline KvImage* photograph(gint32 width, gint32 height, guint32 color)
{
    return jpeg_image(std::vector<guint32>(size_t(width) * height, color), width, height);
}

}  // namespace kvtest
