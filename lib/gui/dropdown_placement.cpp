#include "gui/dropdown_placement.h"

namespace {

// One axis: the pointer position, or the position that puts the panel's far
// edge on the pointer when the panel would pass the area's far edge.
int place(int pointer, int size, int area_start, int area_size)
{
    if (pointer + size <= area_start + area_size)
        return pointer;
    int flipped = pointer - size + 1;
    return flipped < area_start ? area_start : flipped;
}

}  // namespace

void kv_dropdown_panel_compute_position(int pointer_x, int pointer_y, int width, int height,
                                        const KvDropdownArea* area, int* x, int* y)
{
    *x = place(pointer_x, width, area->x, area->width);
    *y = place(pointer_y, height, area->y, area->height);
}
