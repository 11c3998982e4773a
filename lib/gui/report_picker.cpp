/*
 * A GtkBin holding a toggle button whose content is a label, two hidden padlock images and an
 * arrow. Pressing the button pops up the report list menu for the current report type and emits
 * "picked" with that type and the chosen report. kv_report_picker_set_current refills sensitivity,
 * label markup and padlock from kv_report_picker_compute_display. The picker keeps its own
 * references to these children and drops them in destroy.
 */
#include "gui/report_picker.h"

#include "gui/gui.h"
#include "gui/gui_style.h"
#include "gui/picker_button.h"
#include "gui/picker_text.h"
#include "gui/report_list_menu.h"

struct _KvReportPicker {
    GtkBin parent_instance;
    const KvSettings* settings;
    // Borrowed, like report; no reference is taken.
    KvReportType* report_type;
    KvReport* report;
    GtkWidget* toggle_button;
    GtkWidget* label;
    GtkWidget* closed_padlock;
    GtkWidget* open_padlock;
    // Kept so destroy can disconnect it before dropping the button.
    gulong clicked_handler;
};

G_DEFINE_TYPE(KvReportPicker, kv_report_picker, GTK_TYPE_BIN)

namespace {

guint picked_signal;

// Returns an extra reference, which destroy clears, so the field stays valid while the picker
// lives.
GtkWidget* pack_padlock(GtkWidget* box, const char* icon_name)
{
    GtkWidget* image = kv_gui_pack_image_from_icon_name(box, icon_name, GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
    kv_gui_style_transparent_image(image);
    gtk_widget_hide(image);
    return GTK_WIDGET(g_object_ref(image));
}

void on_clicked(GtkWidget* button, gpointer data)
{
    auto* picker = static_cast<KvReportPicker*>(data);
    // Setting the button inactive at the end emits "clicked" again; this check makes that pass
    // return at once, and without a report type no menu opens.
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) || !picker->report_type)
        return;
    // Holds picker and button across the menu and the "picked" handler, either of which may
    // destroy the picker.
    g_object_ref(picker);
    g_object_ref(button);
    // The emitted type is the one the menu listed, even if picker->report_type changes while the
    // menu runs.
    KvReportType* report_type = picker->report_type;
    KvReport* chosen = kv_report_list_menu_run(picker->settings, report_type, picker->report, button);
    if (chosen)
        g_signal_emit(picker, picked_signal, 0, report_type, chosen);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), FALSE);
    g_object_unref(button);
    g_object_unref(picker);
}

}  // namespace

static void kv_report_picker_destroy(GtkWidget* widget)
{
    auto* picker = KV_REPORT_PICKER(widget);
    // Disconnects while toggle_button is still held; the g_clear_* calls make a repeated destroy a
    // no-op.
    g_clear_signal_handler(&picker->clicked_handler, picker->toggle_button);
    g_clear_object(&picker->toggle_button);
    g_clear_object(&picker->label);
    g_clear_object(&picker->closed_padlock);
    g_clear_object(&picker->open_padlock);
    GTK_WIDGET_CLASS(kv_report_picker_parent_class)->destroy(widget);
}

static void kv_report_picker_class_init(KvReportPickerClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = kv_report_picker_destroy;
    // "picked" carries the report type and then the report as plain pointers, with no class
    // handler.
    picked_signal = g_signal_new("picked", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr,
                                 nullptr, G_TYPE_NONE, 2, G_TYPE_POINTER, G_TYPE_POINTER);
}

static void kv_report_picker_init(KvReportPicker* picker)
{
    picker->toggle_button = GTK_WIDGET(g_object_ref(kv_gui_add_toggle_button(GTK_WIDGET(picker), nullptr)));
    GtkWidget* box = nullptr;
    // box receives the button's inner box; the padlocks and arrow are packed after the label.
    picker->label = GTK_WIDGET(g_object_ref(kv_picker_button_add_label(picker->toggle_button, &box)));
    picker->closed_padlock = pack_padlock(box, "changes-prevent-symbolic");
    picker->open_padlock = pack_padlock(box, "changes-allow-symbolic");
    kv_picker_button_pack_arrow(box);
    picker->clicked_handler = g_signal_connect(picker->toggle_button, "clicked", G_CALLBACK(on_clicked), picker);
    // Stays insensitive until set_current provides a display.
    gtk_widget_set_sensitive(picker->toggle_button, FALSE);
}

GtkWidget* kv_report_picker_new(const KvSettings* settings)
{
    auto* picker = KV_REPORT_PICKER(g_object_new(KV_TYPE_REPORT_PICKER, nullptr));
    // Set after construction, so init cannot use the settings.
    picker->settings = settings;
    return GTK_WIDGET(picker);
}

void kv_report_picker_set_current(KvReportPicker* picker, KvReportType* report_type, KvReport* report)
{
    picker->report_type = report_type;
    picker->report = report;
    // After destroy the children are cleared; only the pointers are kept.
    if (!picker->toggle_button)
        return;
    KvReportPickerDisplay display;
    kv_report_picker_compute_display(picker->settings, report_type, report, &display);
    gtk_widget_set_sensitive(picker->toggle_button, display.sensitive);
    gtk_label_set_markup(GTK_LABEL(picker->label), display.markup);
    g_free(display.markup);
    // At most one padlock shows; any other padlock value hides both.
    gtk_widget_set_visible(picker->closed_padlock, display.padlock == KV_REPORT_PICKER_PADLOCK_CLOSED);
    gtk_widget_set_visible(picker->open_padlock, display.padlock == KV_REPORT_PICKER_PADLOCK_OPEN);
}
