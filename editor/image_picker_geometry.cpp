/*
 * Lays out the picker's slot grid with arithmetic alone. The column count derived from the area
 * width feeds the content height, the slot positions and the hit test, so for one width they all
 * agree on where each slot is. The hit test inverts the slot position and rejects the 10-pixel
 * gaps between slots. The adjustment turns the content and area heights into scroll-bar values.
 */
#include "editor/image_picker_geometry.h"

#include <math.h>

int image_picker_get_column_count(int area_width)
{
    // A slot follows while the next one's x + 319 stays inside the width.
    int columns = 1;
    // x is the current last slot's left edge, and another column fits while the next slot's x plus
    // 159 stays below the width. Width 330: 10 + 319 = 329 < 330 gives 2 columns, and 329 gives 1.
    // x is 64-bit, so the sum cannot overflow an int.
    for (gint64 x = IMAGE_PICKER_MARGIN; x + 2 * IMAGE_PICKER_SLOT_STEP - 1 < area_width;
         x += IMAGE_PICKER_SLOT_STEP)
        ++columns;
    return columns;
}

int image_picker_get_content_height(int area_width, int count)
{
    const int columns = image_picker_get_column_count(area_width);
    // Rounds up, so 5 images in 2 columns take 3 rows (height 10 + 480 = 490); no images leave
    // only the margin.
    const int rows = (count + columns - 1) / columns;
    return IMAGE_PICKER_MARGIN + IMAGE_PICKER_SLOT_STEP * rows;
}

void image_picker_get_slot_position(int area_width, int index, int* x, int* y)
{
    const int columns = image_picker_get_column_count(area_width);
    *x = IMAGE_PICKER_MARGIN + IMAGE_PICKER_SLOT_STEP * (index % columns);
    *y = IMAGE_PICKER_MARGIN + IMAGE_PICKER_SLOT_STEP * (index / columns);
}

int image_picker_find_slot(int area_width, int count, double x, double y)
{
    const double dx = x - IMAGE_PICKER_MARGIN;
    const double dy = y - IMAGE_PICKER_MARGIN;
    if (dx < 0 || dy < 0)
        return -1;
    const double column = floor(dx / IMAGE_PICKER_SLOT_STEP);
    const double row = floor(dy / IMAGE_PICKER_SLOT_STEP);
    // A point in the gap between slots is rejected: x = 165 gives dx 155, column 0 and a remainder
    // of 155 ≥ 150, so -1.
    if (dx - column * IMAGE_PICKER_SLOT_STEP >= IMAGE_PICKER_SLOT_SIZE ||
        dy - row * IMAGE_PICKER_SLOT_STEP >= IMAGE_PICKER_SLOT_SIZE)
        return -1;
    const int columns = image_picker_get_column_count(area_width);
    // With width 330 (2 columns) and count 3, the point (180, 180) is row 1, column 1, index 3,
    // which is past the last slot, so -1.
    if (column >= columns || row * columns + column >= count)
        return -1;
    return int(row) * columns + int(column);
}

void image_picker_get_thumbnail_position(int slot_x, int slot_y, int thumbnail_width, int thumbnail_height, int* x,
                                         int* y)
{
    *x = slot_x + (IMAGE_PICKER_SLOT_SIZE - thumbnail_width) / 2;
    *y = slot_y + (IMAGE_PICKER_SLOT_SIZE - thumbnail_height) / 2;
}

ImagePickerAdjustment image_picker_get_adjustment(int content_height, int area_height, int offset)
{
    // When the content fits, the page size equals the upper bound and nothing scrolls. Otherwise
    // the offset is clamped to 0 through content minus area: content 490, area 300 and offset 250
    // give 190.
    if (content_height <= area_height)
        return {0, 0, 10, 10, 10, 10};
    if (offset + area_height > content_height)
        offset = content_height - area_height;
    if (offset < 0)
        offset = 0;
    return {double(offset), 0, double(content_height), 10, double(area_height), double(area_height)};
}
