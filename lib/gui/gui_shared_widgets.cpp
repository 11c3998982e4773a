/*
 * Builds the shared widgets in up to four ways: create makes the widget and returns it shown; add
 * puts a created one into a container; pack puts one into a box; and the in-alignment variants
 * pack a new alignment into the box and add the widget to it. The steps added, packed and shown
 * come from gui_build_steps.h, in_alignment and with_default from gui_internal.h. Packing passes
 * FALSE as the expand argument except for the CSV view, which passes TRUE, and the spacifying
 * entry, which passes the caller's choice. Icon buttons alone take a default flag, which
 * with_default applies after placing.
 */
#include "gui/gui_shared_widgets.h"

#include "gui/csv_status_bar.h"
#include "gui/csv_view.h"
#include "gui/date_button.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_internal.h"
#include "gui/icon_button.h"
#include "gui/langstr_picker.h"
#include "gui/layout_picker.h"
#include "gui/list_control_panel.h"
#include "gui/report_picker.h"
#include "gui/report_type_picker.h"
#include "gui/spacifying_entry.h"
#include "gui/spacifying_text_view.h"
#include "gui/string_picker.h"

namespace {

using kv::gui::added;
using kv::gui::packed;
using kv::gui::shown;
using kv::gui::internal::in_alignment;
using kv::gui::internal::with_default;

}  // namespace

// CSV status bar and view

GtkWidget* kv_gui_create_csv_status_bar(KvCsvTable* table)
{
    return shown(kv_csv_status_bar_new(table));
}

GtkWidget* kv_gui_pack_csv_status_bar(GtkWidget* box, KvCsvTable* table)
{
    // FALSE as packed's expand argument, so the status bar does not take the box's spare room.
    return packed(box, kv_gui_create_csv_status_bar(table), FALSE);
}

GtkWidget* kv_gui_create_csv_view(KvCsvTable* table)
{
    return shown(kv_csv_view_new(table));
}

GtkWidget* kv_gui_pack_csv_view(GtkWidget* box, KvCsvTable* table)
{
    // TRUE as the expand argument: the view is the part of the box that grows.
    return packed(box, kv_gui_create_csv_view(table), TRUE);
}

// Date button

GtkWidget* kv_gui_create_date_button(KvWindowStack* stack, GtkWindow* parent, const KvDate* date)
{
    // date may be NULL, as the header allows; it is passed on to kv_date_button_new unchanged.
    return shown(kv_date_button_new(stack, parent, date));
}

GtkWidget* kv_gui_pack_date_button(GtkWidget* box, KvWindowStack* stack, GtkWindow* parent, const KvDate* date)
{
    return packed(box, kv_gui_create_date_button(stack, parent, date), FALSE);
}

// Icon button

GtkWidget* kv_gui_create_icon_button(const char* label, const char* image_name)
{
    // label and image_name are passed on unchanged, and either may be NULL.
    return shown(kv_icon_button_new(label, image_name));
}

GtkWidget* kv_gui_add_icon_button(GtkWidget* container, const char* label, const char* image_name)
{
    return added(container, kv_gui_create_icon_button(label, image_name));
}

GtkWidget* kv_gui_pack_icon_button(GtkWidget* box, const char* label, const char* image_name, int is_default)
{
    // Packed first, so the button already sits in the box when with_default makes it the default;
    // a zero flag leaves it an ordinary button.
    return with_default(packed(box, kv_gui_create_icon_button(label, image_name), FALSE), is_default);
}

GtkWidget* kv_gui_pack_icon_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                float x_scale, float y_scale, const char* label,
                                                const char* image_name, int is_default)
{
    // The button is created, then in_alignment packs a new alignment into the box with the given
    // expand and alignment values and adds the button to it; the default flag is applied last, to
    // what in_alignment hands back.
    return with_default(in_alignment(box, expand, x_align, y_align, x_scale, y_scale,
                                     kv_gui_create_icon_button(label, image_name)),
                        is_default);
}

// List control panel

GtkWidget* kv_gui_create_list_control_panel(GtkListStore* list_store, GtkTreeView* tree_view)
{
    // The panel is given both the store and the view that shows it; nothing here checks that they
    // belong together.
    return shown(kv_list_control_panel_new(list_store, tree_view));
}

GtkWidget* kv_gui_pack_list_control_panel(GtkWidget* box, GtkListStore* list_store, GtkTreeView* tree_view)
{
    return packed(box, kv_gui_create_list_control_panel(list_store, tree_view), FALSE);
}

// Pickers

GtkWidget* kv_gui_create_string_picker(void)
{
    return shown(kv_string_picker_new());
}

GtkWidget* kv_gui_pack_string_picker(GtkWidget* box)
{
    return packed(box, kv_gui_create_string_picker(), FALSE);
}

GtkWidget* kv_gui_create_langstr_picker(const KvSettings* settings)
{
    return shown(kv_langstr_picker_new(settings));
}

GtkWidget* kv_gui_pack_langstr_picker(GtkWidget* box, const KvSettings* settings)
{
    return packed(box, kv_gui_create_langstr_picker(settings), FALSE);
}

GtkWidget* kv_gui_create_layout_picker(const KvWorkspace* workspace)
{
    return shown(kv_layout_picker_new(workspace));
}

GtkWidget* kv_gui_pack_layout_picker(GtkWidget* box, const KvWorkspace* workspace)
{
    return packed(box, kv_gui_create_layout_picker(workspace), FALSE);
}

GtkWidget* kv_gui_create_report_picker(const KvSettings* settings)
{
    return shown(kv_report_picker_new(settings));
}

GtkWidget* kv_gui_add_report_picker(GtkWidget* container, const KvSettings* settings)
{
    return added(container, kv_gui_create_report_picker(settings));
}

GtkWidget* kv_gui_pack_report_picker_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                  float x_scale, float y_scale, const KvSettings* settings)
{
    // Unlike the icon button variant, no default flag is taken or applied.
    return in_alignment(box, expand, x_align, y_align, x_scale, y_scale, kv_gui_create_report_picker(settings));
}

GtkWidget* kv_gui_create_report_type_picker(const KvSettings* settings, const KvObjectFile* object_file)
{
    return shown(kv_report_type_picker_new(settings, object_file));
}

GtkWidget* kv_gui_add_report_type_picker(GtkWidget* container, const KvSettings* settings,
                                         const KvObjectFile* object_file)
{
    return added(container, kv_gui_create_report_type_picker(settings, object_file));
}

GtkWidget* kv_gui_pack_report_type_picker_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                       float x_scale, float y_scale, const KvSettings* settings,
                                                       const KvObjectFile* object_file)
{
    return in_alignment(box, expand, x_align, y_align, x_scale, y_scale,
                        kv_gui_create_report_type_picker(settings, object_file));
}

// Spacifying entry

GtkWidget* kv_gui_create_spacifying_entry(int compact, const char* text, int activates_default)
{
    // compact goes to the constructor; the text, when given, is set afterwards through the entry's
    // own setter, and a NULL text skips that call.
    GtkWidget* entry = kv_spacifying_entry_new(compact);
    if (text)
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(entry), text);
    // Any nonzero activates_default becomes TRUE, so Enter in the entry activates the window's
    // default widget.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), activates_default != 0);
    return shown(entry);
}

GtkWidget* kv_gui_pack_spacifying_entry(GtkWidget* box, int expand, int compact, const char* text,
                                        int activates_default)
{
    // The only pack builder here whose expand argument comes from the caller.
    return packed(box, kv_gui_create_spacifying_entry(compact, text, activates_default), expand);
}

// Spacifying text view

GtkWidget* kv_gui_create_spacifying_text_view(void)
{
    GtkWidget* view = kv_spacifying_text_view_new();
    // Wraps at word boundaries, and inside a word only when the word alone is wider than the view.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    return shown(view);
}

GtkWidget* kv_gui_add_spacifying_text_view(GtkWidget* container)
{
    return added(container, kv_gui_create_spacifying_text_view());
}
