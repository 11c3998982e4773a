#pragma once

#include "foundation/date.h"
#include "gui/window_stack.h"

#include <gtk/gtk.h>

// Builder functions for the shared widgets, made and placed like the
// builder family of gui.h (variants create, add, pack, pack ... in
// alignment): created widgets are shown at once; packed ones expand only
// where a comment says so; a set default flag makes a button the window's
// default.

struct KvCsvTable;
struct KvObjectFile;
struct KvSettings;
struct KvWorkspace;

// CSV status bar and CSV view; the packed view expands.
GtkWidget* kv_gui_create_csv_status_bar(KvCsvTable* table);
GtkWidget* kv_gui_pack_csv_status_bar(GtkWidget* box, KvCsvTable* table);
GtkWidget* kv_gui_create_csv_view(KvCsvTable* table);
GtkWidget* kv_gui_pack_csv_view(GtkWidget* box, KvCsvTable* table);

// Date button: window stack, parent window, date or NULL.
GtkWidget* kv_gui_create_date_button(KvWindowStack* stack, GtkWindow* parent, const KvDate* date);
GtkWidget* kv_gui_pack_date_button(GtkWidget* box, KvWindowStack* stack, GtkWindow* parent, const KvDate* date);

// Icon button: label or NULL, image resource name or NULL.
GtkWidget* kv_gui_create_icon_button(const char* label, const char* image_name);
GtkWidget* kv_gui_add_icon_button(GtkWidget* container, const char* label, const char* image_name);
GtkWidget* kv_gui_pack_icon_button(GtkWidget* box, const char* label, const char* image_name, int is_default);
GtkWidget* kv_gui_pack_icon_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                float x_scale, float y_scale, const char* label,
                                                const char* image_name, int is_default);

// List control panel beside the tree view that shows the list store.
GtkWidget* kv_gui_create_list_control_panel(GtkListStore* list_store, GtkTreeView* tree_view);
GtkWidget* kv_gui_pack_list_control_panel(GtkWidget* box, GtkListStore* list_store, GtkTreeView* tree_view);

// Pickers.
GtkWidget* kv_gui_create_string_picker(void);
GtkWidget* kv_gui_pack_string_picker(GtkWidget* box);
GtkWidget* kv_gui_create_langstr_picker(const KvSettings* settings);
GtkWidget* kv_gui_pack_langstr_picker(GtkWidget* box, const KvSettings* settings);
GtkWidget* kv_gui_create_layout_picker(const KvWorkspace* workspace);
GtkWidget* kv_gui_pack_layout_picker(GtkWidget* box, const KvWorkspace* workspace);
GtkWidget* kv_gui_create_report_picker(const KvSettings* settings);
GtkWidget* kv_gui_add_report_picker(GtkWidget* container, const KvSettings* settings);
GtkWidget* kv_gui_pack_report_picker_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                  float x_scale, float y_scale, const KvSettings* settings);
GtkWidget* kv_gui_create_report_type_picker(const KvSettings* settings, const KvObjectFile* object_file);
GtkWidget* kv_gui_add_report_type_picker(GtkWidget* container, const KvSettings* settings,
                                         const KvObjectFile* object_file);
GtkWidget* kv_gui_pack_report_type_picker_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                       float x_scale, float y_scale, const KvSettings* settings,
                                                       const KvObjectFile* object_file);

// Spacifying entry: compact flag, initial ISO-8859-1 text or NULL; Enter
// activates the window's default when `activates_default` is set. The
// packed entry expands as asked.
GtkWidget* kv_gui_create_spacifying_entry(int compact, const char* text, int activates_default);
GtkWidget* kv_gui_pack_spacifying_entry(GtkWidget* box, int expand, int compact, const char* text,
                                        int activates_default);

// Spacifying text view, wrapping at words and characters.
GtkWidget* kv_gui_create_spacifying_text_view(void);
GtkWidget* kv_gui_add_spacifying_text_view(GtkWidget* container);
