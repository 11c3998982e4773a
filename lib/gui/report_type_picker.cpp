/*
 * The widget is itself a toggle button. Its class clicked handler opens the report type list menu
 * of the object file and emits "picked" with the chosen type. Only the label is kept, with a
 * reference that destroy drops. set_current rewrites the label from kv_report_type_picker_text.
 */
#include "gui/report_type_picker.h"

#include "foundation/guards.h"
#include "gui/picker_button.h"
#include "gui/picker_text.h"
#include "gui/report_list_menu.h"

struct _KvReportTypePicker {
    GtkToggleButton parent_instance;
    const KvSettings* settings;
    const KvObjectFile* object_file;
    KvReportType* report_type;
    GtkWidget* label;
};

G_DEFINE_TYPE(KvReportTypePicker, kv_report_type_picker, GTK_TYPE_TOGGLE_BUTTON)

namespace {

guint picked_signal;

}  // namespace

static void kv_report_type_picker_clicked(GtkButton* button)
{
    // The parent's handler runs first so the toggle state has flipped before it is read.
    GTK_BUTTON_CLASS(kv_report_type_picker_parent_class)->clicked(button);
    auto* picker = KV_REPORT_TYPE_PICKER(button);
    // Setting the button inactive at the end clicks it again; this check makes that pass return,
    // and no object file means no menu.
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) || !picker->object_file)
        return;
    // Keeps the picker alive while the menu and the "picked" handler run.
    g_object_ref(picker);
    KvReportType* chosen =
        kv_report_type_list_menu_run(picker->settings, picker->object_file, picker->report_type, GTK_WIDGET(button));
    if (chosen)
        g_signal_emit(picker, picked_signal, 0, chosen);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), FALSE);
    g_object_unref(picker);
}

static void kv_report_type_picker_destroy(GtkWidget* widget)
{
    g_clear_object(&KV_REPORT_TYPE_PICKER(widget)->label);
    GTK_WIDGET_CLASS(kv_report_type_picker_parent_class)->destroy(widget);
}

static void kv_report_type_picker_class_init(KvReportTypePickerClass* klass)
{
    GTK_BUTTON_CLASS(klass)->clicked = kv_report_type_picker_clicked;
    GTK_WIDGET_CLASS(klass)->destroy = kv_report_type_picker_destroy;
    // "picked" carries one plain pointer, the chosen report type.
    picked_signal = g_signal_new("picked", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr,
                                 nullptr, G_TYPE_NONE, 1, G_TYPE_POINTER);
}

static void kv_report_type_picker_init(KvReportTypePicker* picker)
{
    GtkWidget* box = nullptr;
    // box receives the button's inner box for the arrow; the reference is dropped in destroy.
    picker->label = GTK_WIDGET(g_object_ref(kv_picker_button_add_label(GTK_WIDGET(picker), &box)));
    kv_picker_button_pack_arrow(box);
}

GtkWidget* kv_report_type_picker_new(const KvSettings* settings, const KvObjectFile* object_file)
{
    auto* picker = KV_REPORT_TYPE_PICKER(g_object_new(KV_TYPE_REPORT_TYPE_PICKER, nullptr));
    picker->settings = settings;
    picker->object_file = object_file;
    return GTK_WIDGET(picker);
}

void kv_report_type_picker_set_current(KvReportTypePicker* picker, KvReportType* report_type)
{
    picker->report_type = report_type;
    // After destroy the label is cleared and only the pointer is stored.
    if (!picker->label)
        return;
    kv::GStr text(kv_report_type_picker_text(picker->settings, report_type));
    gtk_label_set_text(GTK_LABEL(picker->label), text.get());
}
