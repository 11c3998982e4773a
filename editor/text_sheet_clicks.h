#pragma once

// A click in a text-sheet segment on the canvas: which block, row or field
// it hits and what that does (edit, show, or the text-sheet menu).

struct EditorSession;
struct KvTextSheet;
struct KvTextSheetSegment;

// 1 when the click was in the segment and so taken.
int mouse_down_in_text_sheet_segment(EditorSession* session, int embryonic, KvTextSheet* text_sheet, int basic,
                                     KvTextSheetSegment* segment, double x, double y, int locked,
                                     const char* lock_text);
