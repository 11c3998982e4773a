#pragma once

// Where a dropdown panel opens: at the pointer, flipped to the pointer's
// other side on an axis where it would pass the far edge of the area (the
// monitor under the pointer), and never before the area's near edge.

struct KvDropdownArea {
    int x;
    int y;
    int width;
    int height;
};

// The panel's top-left corner for a panel of `width` by `height` pixels.
void kv_dropdown_panel_compute_position(int pointer_x, int pointer_y, int width, int height,
                                        const KvDropdownArea* area, int* x, int* y);
