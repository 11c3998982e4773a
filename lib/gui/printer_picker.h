#pragma once

#include "gui/generic_picker.h"

struct KvPrinter;

// A picker of the printers the system offers. It owns its KvPrinter
// options; with none it shows "No available printers found".

#define KV_TYPE_PRINTER_PICKER (kv_printer_picker_get_type())
G_DECLARE_FINAL_TYPE(KvPrinterPicker, kv_printer_picker, KV, PRINTER_PICKER, KvGenericPicker)

// An empty picker.
GtkWidget* kv_printer_picker_new(void);
// Adds every available printer and selects the default one. Asking the
// printing system may take a moment: callers run it in the busy state.
void kv_printer_picker_populate(KvPrinterPicker* picker);
// Borrowed; NULL when nothing is selected.
KvPrinter* kv_printer_picker_get_current(KvPrinterPicker* picker);
