#pragma once

// Builder functions for the multi-language text display and editor, made
// and placed like the builder family of gui.h: created widgets are shown at
// once; the packed display expands, the packed editor does not.

#include "foundation/langstr.h"
#include "gui/window_stack.h"

#include <gtk/gtk.h>

struct KvSettings;

// Display: size request.
GtkWidget* kv_gui_create_langstr_display(int width, int height);
GtkWidget* kv_gui_pack_langstr_display(GtkWidget* box, int width, int height);

// Editor: as kv_langstr_editor_new.
GtkWidget* kv_gui_create_langstr_editor(KvWindowStack* stack, KvSettings* settings, int multi_line,
                                        const KvLangstr* langstr, const KvLangstr* locked_langstr,
                                        int activates_default);
GtkWidget* kv_gui_pack_langstr_editor(GtkWidget* box, KvWindowStack* stack, KvSettings* settings, int multi_line,
                                      const KvLangstr* langstr, const KvLangstr* locked_langstr,
                                      int activates_default);
