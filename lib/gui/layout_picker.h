#pragma once

#include "gui/generic_picker.h"

struct KvLayoutSummary;
struct KvWorkspace;

// A picker of printout layouts: the built-in layout (index 0, option NULL),
// then, once populated, a separator and the workspace's layouts.

#define KV_TYPE_LAYOUT_PICKER (kv_layout_picker_get_type())
G_DECLARE_FINAL_TYPE(KvLayoutPicker, kv_layout_picker, KV, LAYOUT_PICKER, KvGenericPicker)

// A picker holding "Kavelstrom default layout", selected. The workspace is
// borrowed and outlives the picker.
GtkWidget* kv_layout_picker_new(const KvWorkspace* workspace);
// Adds the workspace's layouts and selects the one the settings name as
// default printout layout (else the built-in one). 1, or 0 when the layouts
// cannot be read (the error chain holds why).
int kv_layout_picker_populate(KvLayoutPicker* picker);
// The chosen layout, borrowed; NULL for the built-in layout or no choice.
KvLayoutSummary* kv_layout_picker_get_current(KvLayoutPicker* picker);
