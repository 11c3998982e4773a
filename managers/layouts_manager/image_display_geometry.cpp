/*
 * Computes the fitted, centred rectangle for an image. Example: a 200 by 100 allocation and a 90
 * by 40 image leave room of 180 by 80. The width gives scale 2, and the height of 80 fits, so the
 * image is drawn 180 by 80 at (10, 10).
 */
#include "layouts_manager/image_display_geometry.h"

namespace {

constexpr double border = 10;

}  // namespace

ImageDisplayPlacement image_display_compute_placement(int width, int height, double image_width,
                                                      double image_height)
{
    ImageDisplayPlacement placement = {};
    const double room_width = width - 2 * border;
    const double room_height = height - 2 * border;
    // The negated tests also turn away NaN image sizes.
    if (!(image_width > 0) || !(image_height > 0) || room_width <= 0 || room_height <= 0)
        return placement;
    double scale = room_width / image_width;
    if (image_height * scale > room_height)
        scale = room_height / image_height;
    placement.scale = scale;
    placement.width = image_width * scale;
    placement.height = image_height * scale;
    placement.x = (width - placement.width) / 2;
    placement.y = (height - placement.height) / 2;
    return placement;
}
