#pragma once

// The processing of an imported image: rotation and crop, reduction,
// colour balance and exposure, and the JPEG round trip whose bytes become
// the new image. Plain functions over pixel buffers of words 0x00RRGGBB.

#include "editor/image_import_decode.h"

#include <glib.h>

struct KvImage;

struct ImageImportSettings {
    double angle;  // radians
    int crop_x;    // in the rotated frame about the image's centre
    int crop_y;
    int crop_width;
    int crop_height;
    int scale;  // resolution, percent
    int quality;
    int brightness;
    int contrast;
    int red;
    int green;
    int blue;
};

// Angle 0, the whole image, scale 100, quality 90, everything else 0.
ImageImportSettings image_import_default_settings(gint32 width, gint32 height);

// Two buffers of side x side pixels, side being the image's diagonal
// rounded up, so that any rotation and crop fits.
struct ImageImportWork {
    gint32 side;
    guint32* buffers[2];
};

// 1, or 0 with the out-of-memory text (also for a side that cannot be held).
int image_import_work_alloc(ImageImportWork* work, gint32 width, gint32 height);
void image_import_work_clear(ImageImportWork* work);

// The rotated and cropped image in `out`: min(crop, side) on each axis,
// white outside the image. 1 when done, 0 when there was nothing to do;
// -1 when cairo failed (the error chain says why).
int image_import_rotate_and_crop(const guint32* pixels, gint32 width, gint32 height,
                                 const ImageImportSettings* settings, gint32 side, guint32* out,
                                 gint32* out_width, gint32* out_height);

// The size a scale in percent gives, with at least 100 pixels on each side.
void image_import_target_size(gint32 width, gint32 height, int scale, gint32* target_width,
                              gint32* target_height);
// (width / 2) x (height / 2) pixels, each the average of four.
void image_import_halve(const guint32* pixels, gint32 width, gint32 height, guint32* out);
// Bilinear resampling to target_width x target_height.
void image_import_resample(const guint32* pixels, gint32 width, gint32 height, guint32* out, gint32 target_width,
                           gint32 target_height);

// Level tables: colour balance for one channel (value -100 to 100) and
// exposure (brightness and contrast -100 to 100, as percent).
void image_import_colour_table(int value, guint8 table[256]);
void image_import_exposure_table(int brightness, int contrast, guint8 table[256]);

struct ImageImportResult {
    guint8* bytes;  // JPEG; the input's own bytes when `borrowed`
    gsize byte_count;
    guint32* pixels;  // the decoded result; the input's pixels when `borrowed`
    gint32 width;
    gint32 height;
    int borrowed;
    // Cairo failed to turn the image: the other steps ran on the whole
    // image and the error chain says why.
    int rotation_skipped;
};

// The input unprocessed: its bytes (none for a file that was not a JPEG
// file) and its decoded pixels.
ImageImportResult image_import_unprocessed_result(const ImageImportInput* input);
// Runs the steps in order and the JPEG round trip. 1 with `result` set, or
// 0 with the unprocessed result and "Error when applying image data
// transformations." in front of the error chain. A failed rotation skips
// rotation and crop alone (see `rotation_skipped`). With `no_changes` the
// result is the unprocessed input.
int image_import_compute_result(const ImageImportInput* input, ImageImportWork* work,
                                const ImageImportSettings* settings, int no_changes, ImageImportResult* result);
// Frees what the result owns.
void image_import_result_clear(ImageImportResult* result);

// A new image whose anonymous temporary file holds the bytes, or NULL with
// "I/O error creating temp file for image." or "I/O error writing to temp
// file for image." in front of the error chain.
KvImage* image_import_make_image(const guint8* bytes, gsize byte_count, gint32 width, gint32 height);
