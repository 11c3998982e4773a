#pragma once

// The text-sheet editor's logic apart from its widget: which element of a
// drawn sheet a click hits (by the hit rectangles the last drawing wrote)
// and how its scroll adjustments are set.

struct KvTextSheetSegment;
struct KvTextSheetBlock;
struct KvTextSheetRow;

// The element hit: a row (with its block and segment), a block (with its
// segment) or a segment; no segment when nothing was hit.
struct TextSheetEditorHit {
    KvTextSheetSegment* segment;
    KvTextSheetBlock* block;
    KvTextSheetRow* row;
};

// The rows of each block first, then the block, then after all blocks the
// segment itself.
TextSheetEditorHit text_sheet_editor_find_in_segment(KvTextSheetSegment* segment, int x, int y);
// The segments of a list (from its head sentinel) in order; the first hit
// wins.
TextSheetEditorHit text_sheet_editor_find_in_segments(KvTextSheetSegment* segments_head, int x, int y);

struct TextSheetEditorAdjustment {
    double value;
    double lower;
    double upper;
    double step_increment;
    double page_increment;
    double page_size;
};

// The sheet always fits the allocated width.
TextSheetEditorAdjustment text_sheet_editor_compute_hadjustment(int width);
// The page is the allocated height; the value is kept unless it would show
// past the end of the content.
TextSheetEditorAdjustment text_sheet_editor_compute_vadjustment(int height, int content_height, double value);
