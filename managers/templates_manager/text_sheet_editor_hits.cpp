/*
 * Finds the sheet element under a point from the rectangles the last drawing recorded, and
 * computes the values for the editor's scroll adjustments.
 */
#include "templates_manager/text_sheet_editor_hits.h"

#include "foundation/dlist.h"
#include "foundation/rectangle.h"
#include "model/text_sheet.h"

#include <algorithm>

// Inner elements are tested first, so a row inside its block's rectangle wins over the block, and
// a block wins over its segment.
TextSheetEditorHit text_sheet_editor_find_in_segment(KvTextSheetSegment* segment, int x, int y)
{
    KV_DLIST_FOR(block, segment->blocks_head) {
        KV_DLIST_FOR(row, block->rows_head) {
            if (kv_rectangle_test(&row->rectangle, x, y))
                return {segment, block, row};
        }
        if (kv_rectangle_test(&block->rectangle, x, y))
            return {segment, block, nullptr};
    }
    if (kv_rectangle_test(&segment->rectangle, x, y))
        return {segment, nullptr, nullptr};
    return {};
}

TextSheetEditorHit text_sheet_editor_find_in_segments(KvTextSheetSegment* segments_head, int x, int y)
{
    KV_DLIST_FOR(segment, segments_head) {
        const TextSheetEditorHit hit = text_sheet_editor_find_in_segment(segment, x, y);
        if (hit.segment)
            return hit;
    }
    return {};
}

TextSheetEditorAdjustment text_sheet_editor_compute_hadjustment(int width)
{
    return {0.0, 0.0, double(width), 0.1 * width, 0.9 * width, double(width)};
}

// Example: height 300 and content 500 give upper 500 and a last value of 200, so a value of 250
// becomes 200. With content 200, the upper is 300 and the value becomes 0.
TextSheetEditorAdjustment text_sheet_editor_compute_vadjustment(int height, int content_height, double value)
{
    const double upper = std::max(height, content_height);
    const double last = upper - height;
    return {value < last ? value : last, 0.0, upper, 0.1 * height, 0.9 * height, double(height)};
}
