#pragma once

#include "gui/generic_picker.h"

// A picker of the papers of the paper table; the option index is the paper
// index. It starts at the default paper (A4).

#define KV_TYPE_PRINTOUT_PAPER_PICKER (kv_printout_paper_picker_get_type())
G_DECLARE_FINAL_TYPE(KvPrintoutPaperPicker, kv_printout_paper_picker, KV, PRINTOUT_PAPER_PICKER, KvGenericPicker)

GtkWidget* kv_printout_paper_picker_new(void);
// The paper index; -1 for none.
int kv_printout_paper_picker_get_current(KvPrintoutPaperPicker* picker);
void kv_printout_paper_picker_set_current(KvPrintoutPaperPicker* picker, int index);
