#pragma once

// The image picker's thumbnail grid without a display: slots of 150 x 150
// pixels, 160 apart, the first at (10, 10); the scroll bar's range; the
// frame around the selected thumbnail.

#include <glib.h>

inline constexpr int IMAGE_PICKER_SLOT_SIZE = 150;
inline constexpr int IMAGE_PICKER_SLOT_STEP = 160;
inline constexpr int IMAGE_PICKER_MARGIN = 10;

// The slots per row in a drawing area of that width (at least one).
int image_picker_get_column_count(int area_width);
// The height of the content holding `count` images.
int image_picker_get_content_height(int area_width, int count);
// The top-left corner of slot `index`, in content coordinates.
void image_picker_get_slot_position(int area_width, int index, int* x, int* y);
// The slot under (x, y) in content coordinates, or -1 for a place outside
// every slot or past the last of `count`.
int image_picker_find_slot(int area_width, int count, double x, double y);

// Where a thumbnail of that size sits, centred in the slot at (x, y).
void image_picker_get_thumbnail_position(int slot_x, int slot_y, int thumbnail_width, int thumbnail_height, int* x,
                                         int* y);

// The scroll bar's adjustment for the content and area heights; `offset`
// is the current offset and comes back clamped so that nothing past the end
// shows.
struct ImagePickerAdjustment {
    double value;
    double lower;
    double upper;
    double step_increment;
    double page_increment;
    double page_size;
};
ImagePickerAdjustment image_picker_get_adjustment(int content_height, int area_height, int offset);
