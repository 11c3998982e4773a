#pragma once

#include "gui/generic_picker.h"

// A picker of the paper orientation: index 0 "Portrait" (the start), 1
// "Landscape".

#define KV_TYPE_PRINTOUT_PAPER_ORIENTATION_PICKER (kv_printout_paper_orientation_picker_get_type())
G_DECLARE_FINAL_TYPE(KvPrintoutPaperOrientationPicker, kv_printout_paper_orientation_picker, KV,
                     PRINTOUT_PAPER_ORIENTATION_PICKER, KvGenericPicker)

GtkWidget* kv_printout_paper_orientation_picker_new(void);
// 0 portrait, 1 landscape; -1 for none.
int kv_printout_paper_orientation_picker_get_current(KvPrintoutPaperOrientationPicker* picker);
void kv_printout_paper_orientation_picker_set_current(KvPrintoutPaperOrientationPicker* picker, int orientation);
