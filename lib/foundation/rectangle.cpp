#include "foundation/rectangle.h"

int kv_rectangle_test(const KvRectangle* rectangle, int x, int y)
{
    // Sums in 64 bits: a rectangle near the end of the range must not wrap.
    const gint64 right = static_cast<gint64>(rectangle->x) + rectangle->width;
    const gint64 bottom = static_cast<gint64>(rectangle->y) + rectangle->height;
    return x >= rectangle->x && x < right && y >= rectangle->y && y < bottom;
}

void kv_rectangle_set_empty(KvRectangle* rectangle)
{
    *rectangle = KvRectangle{};
}

void kv_rectangle_copy(KvRectangle* dest, const KvRectangle* source)
{
    *dest = *source;
}
