#pragma once

// The picker of a simple layout's logo placement: the five placements in
// index order (KV_LAYOUT_LOGO_PLACEMENT_*), each shown by its display text.

#include "gui/generic_picker.h"

#define LAYOUTS_TYPE_LOGO_PLACEMENT_PICKER (logo_placement_picker_get_type())
G_DECLARE_FINAL_TYPE(LogoPlacementPicker, logo_placement_picker, LAYOUTS, LOGO_PLACEMENT_PICKER, KvGenericPicker)

// Index 0 ("Align left") selected.
GtkWidget* logo_placement_picker_new(void);
int logo_placement_picker_get_current(LogoPlacementPicker* picker);
void logo_placement_picker_set_current(LogoPlacementPicker* picker, int placement);
