/*
 * Works out KvIconButton's integer sizes without any GTK call: the reserved image area, the
 * one-time corrections after the first allocations, and the drawing offset.
 */
#include "gui/icon_button_geometry.h"

#include <cmath>

KvIconButtonSize kv_icon_button_image_area(double image_width, double image_height, int has_label)
{
    int width = static_cast<int>(std::ceil(image_width));
    // Only an exact height of 16 takes this case. A 16 by 16 icon beside a label gets 20 by 24.
    if (image_height == 16)
        return {width + (has_label ? 4 : 8), 24};
    return {width, static_cast<int>(std::ceil(image_height))};
}

int kv_icon_button_square_request(int allocated_width, int allocated_height, KvIconButtonSize* request)
{
    if (allocated_width >= allocated_height)
        return 0;
    *request = {allocated_height, allocated_height};
    return 1;
}

int kv_icon_button_placeholder_request(KvIconButtonSize requested, int allocated_width, int allocated_height,
                                       int has_label, KvIconButtonSize* request)
{
    if (allocated_width != requested.width || allocated_height <= requested.height)
        return 0;
    int extra = allocated_height - requested.height;
    *request = {requested.width + (has_label ? extra / 2 : extra), allocated_height};
    return 1;
}

int kv_icon_button_image_offset(int allocated_height, double image_height)
{
    // Subtracts in double and truncates before halving: height 30 and image 15.5 give 14, then 7.
    // An image taller than the button gives a negative offset.
    return static_cast<int>(allocated_height - image_height) / 2;
}
