#pragma once

// The sizes of an icon button: the area its image reserves, the one-time
// adjustments after the first allocations, and where the image is drawn.

struct KvIconButtonSize {
    int width;
    int height;
};

// The area reserved for an image: a 16-pixel-high icon gets a 24-pixel-high
// area 4 pixels wider than the icon beside a label, 8 without; any other
// image its own size (rounded up to whole pixels).
KvIconButtonSize kv_icon_button_image_area(double image_width, double image_height, int has_label);
// A button allocated narrower than high becomes a square of its height: 1
// and the new size request, else 0.
int kv_icon_button_square_request(int allocated_width, int allocated_height, KvIconButtonSize* request);
// A placeholder allocated exactly its requested width but higher than
// requested widens by the extra height (half of it beside a label) and takes
// the allocated height: 1 and the new size request, else 0.
int kv_icon_button_placeholder_request(KvIconButtonSize requested, int allocated_width, int allocated_height,
                                       int has_label, KvIconButtonSize* request);
// The image's offset from the button's top-left corner on both axes.
int kv_icon_button_image_offset(int allocated_height, double image_height);
