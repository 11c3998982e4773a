#pragma once

// Where the ImageDisplay draws its image: scaled to fit the allocation less
// a 10-pixel border on each side, keeping its aspect ratio, centred.

struct ImageDisplayPlacement {
    double x;
    double y;
    double width;
    double height;
    double scale;  // 0: nothing to draw
};

// The scale is (width - 20) / image width, or (height - 20) / image height
// when that is smaller. An image without area, or an allocation with no
// room inside the border, gives scale 0.
ImageDisplayPlacement image_display_compute_placement(int width, int height, double image_width,
                                                      double image_height);
