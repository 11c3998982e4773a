#pragma once

#include <glib.h>

// An integer rectangle; a point (px, py) is inside when
// x <= px < x + width and y <= py < y + height.
struct KvRectangle {
    gint32 x;
    gint32 y;
    gint32 width;
    gint32 height;
};

int kv_rectangle_test(const KvRectangle* rectangle, int x, int y);
// All zeros: holds no point.
void kv_rectangle_set_empty(KvRectangle* rectangle);
void kv_rectangle_copy(KvRectangle* dest, const KvRectangle* source);
