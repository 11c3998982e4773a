/*
 * Pure geometry for the rotation-and-crop display. The crop rectangle lives in image pixels, but
 * it may extend into the square of side diagonal centred on the image. It is mapped to the screen
 * as (crop − image centre)·k + allocation centre, with k = display size / diagonal.
 * rotation_crop_drag inverts that mapping, then clamps the moved edges to the square and to the
 * minimum side.
 */
#include "editor/rotation_crop_geometry.h"

#include "editor/editor_gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The order matters: hit testing returns the first match, so corners win over middle handles when
// they are close.
const int crop_handle_modes[crop_handle_count] = {
    crop_edge_top | crop_edge_left,
    crop_edge_top,
    crop_edge_top | crop_edge_right,
    crop_edge_left,
    crop_edge_right,
    crop_edge_bottom | crop_edge_left,
    crop_edge_bottom,
    crop_edge_bottom | crop_edge_right,
};

double rotation_crop_diagonal(int width, int height)
{
    // Converting to long double before multiplying keeps large int sides from overflowing when
    // squared; 4000×3000 gives 5000.
    const long double w = width, h = height;
    return static_cast<double>(std::sqrt(w * w + h * h));
}

void rotation_crop_preview_size(int width, int height, int scale_factor, int* preview_width, int* preview_height)
{
    const int limit = 500 * scale_factor;
    // The loop stops as soon as either side is at or below the limit; integer division truncates
    // odd sides.
    while (width > limit && height > limit) {
        width /= 2;
        height /= 2;
    }
    *preview_width = width;
    *preview_height = height;
}

double rotation_crop_display_size(const RotationCropView& view)
{
    // Under 20 allocated pixels this is zero or negative, which the display's draw checks for.
    return std::min(view.alloc_width, view.alloc_height) - 20;
}

// For a 4000×3000 image, diagonal 5000, in a 520×520 allocation, k is 0.1. Crop x 0 maps to (0 −
// 2000)·0.1 + 260 = 60, and a width of 4000 maps to 400.
CropScreenRect rotation_crop_screen_rect(const RotationCropView& view, const CropRect& crop)
{
    const double k = rotation_crop_display_size(view) / view.diagonal;
    return {(crop.x - view.image_width * 0.5) * k + view.alloc_width * 0.5,
            (crop.y - view.image_height * 0.5) * k + view.alloc_height * 0.5, crop.width * k, crop.height * k};
}

void rotation_crop_handle_position(const CropScreenRect& screen, int mode, double* x, double* y)
{
    *x = (mode & crop_edge_left)    ? screen.x
         : (mode & crop_edge_right) ? screen.x + screen.width
                                    : screen.x + screen.width / 2;
    *y = (mode & crop_edge_top)      ? screen.y
         : (mode & crop_edge_bottom) ? screen.y + screen.height
                                     : screen.y + screen.height / 2;
}

int rotation_crop_hit_handle(const CropScreenRect& screen, double pointer_x, double pointer_y)
{
    for (int mode : crop_handle_modes) {
        double x, y;
        rotation_crop_handle_position(screen, mode, &x, &y);
        if (gfx_test_position_for_knob(x, y, pointer_x, pointer_y))
            return mode;
    }
    return 0;
}

// A middle handle sets only one offset; the other stays 0.
void rotation_crop_grab_offsets(const CropScreenRect& screen, int mode, double pointer_x, double pointer_y,
                                double* offset_x, double* offset_y)
{
    *offset_x = 0;
    *offset_y = 0;
    if (mode & crop_edge_left)
        *offset_x = pointer_x - screen.x;
    if (mode & crop_edge_right)
        *offset_x = pointer_x - (screen.x + screen.width);
    if (mode & crop_edge_top)
        *offset_y = pointer_y - screen.y;
    if (mode & crop_edge_bottom)
        *offset_y = pointer_y - (screen.y + screen.height);
}

double rotation_crop_pointer_direction(const RotationCropView& view, double pointer_x, double pointer_y)
{
    return std::atan2(pointer_x - view.alloc_width / 2, pointer_y - view.alloc_height / 2);
}

namespace
{

// Moves the low edge (top or left) to `to`, the high edge staying unless
// the side would fall below the minimum.
void move_low_edge(int to, double image_side, double diagonal, int* start, int* side)
{
    // The lower bound is the square's low edge relative to the image origin. A height of 3000 with
    // diagonal 5000 gives −1000.
    to = std::max(to, static_cast<int>((image_side - diagonal) * 0.5));
    const int new_side = *start + *side - to;
    // When the side would fall below the minimum, the high edge stays put and the start is pinned
    // at high edge − minimum.
    if (new_side >= crop_minimum_side) {
        *start = to;
        *side = new_side;
    } else {
        *start = *start + *side - crop_minimum_side;
        *side = crop_minimum_side;
    }
}

void move_high_edge(int to, double image_side, double diagonal, int start, int* side)
{
    *side = std::max(crop_minimum_side, std::min(to, static_cast<int>((image_side + diagonal) * 0.5)) - start);
}

}  // namespace

void rotation_crop_drag(const RotationCropView& view, int mode, double pointer_x, double pointer_y,
                        double offset_x, double offset_y, CropRect* crop)
{
    const double k = rotation_crop_display_size(view) / view.diagonal;
    // This inverts rotation_crop_screen_rect. Pointer x 60 with offset 0 in the example above
    // gives (60 − 260)/0.1 + 2000 = 0.
    const int x = static_cast<int>((pointer_x - offset_x - view.alloc_width * 0.5) / k + view.image_width * 0.5);
    const int y = static_cast<int>((pointer_y - offset_y - view.alloc_height * 0.5) / k + view.image_height * 0.5);
    if (mode & crop_edge_top)
        move_low_edge(y, view.image_height, view.diagonal, &crop->y, &crop->height);
    if (mode & crop_edge_left)
        move_low_edge(x, view.image_width, view.diagonal, &crop->x, &crop->width);
    if (mode & crop_edge_right)
        move_high_edge(x, view.image_width, view.diagonal, crop->x, &crop->width);
    if (mode & crop_edge_bottom)
        move_high_edge(y, view.image_height, view.diagonal, crop->y, &crop->height);
}

std::string rotation_crop_angle_text(double angle)
{
    // Rounds to tenths of a degree. −0.05 rad is −2.8648°, which rounds to −2.9 and prints as
    // 357.1; values over 360 are left as they are.
    double degrees = std::floor(angle * 180 / M_PI * 10 + 0.5) * 0.1;
    while (degrees < 0)
        degrees += 360;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f degrees", degrees);
    return text;
}
