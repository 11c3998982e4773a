/*
 * Wraps the CSV status text in a sunken frame. The markup is computed once, when the bar is built,
 * so the bar keeps showing the table as it was then and does not follow later edits.
 */
#include "gui/csv_status_bar.h"

#include "foundation/guards.h"
#include "gui/css.h"
#include "gui/csv_status_text.h"
#include "gui/gui.h"

struct _KvCsvStatusBar {
    GtkFrame parent_instance;
};

G_DEFINE_TYPE(KvCsvStatusBar, kv_csv_status_bar, GTK_TYPE_FRAME)

static void kv_csv_status_bar_class_init(KvCsvStatusBarClass*) {}

static void kv_csv_status_bar_init(KvCsvStatusBar*) {}

GtkWidget* kv_csv_status_bar_new(KvCsvTable* table)
{
    GtkWidget* bar = GTK_WIDGET(g_object_new(KV_TYPE_CSV_STATUS_BAR, "shadow-type", GTK_SHADOW_IN, nullptr));
    kv::GStr markup(kv_csv_status_text(table));
    GtkWidget* label = kv_gui_create_label_with_markup(markup.get(), 0.0f, 0.5f);
    // The padding keeps the text off the frame's edge.
    kv_css_style_widget(label, "label { padding: 2px 4px; }");
    gtk_container_add(GTK_CONTAINER(bar), label);
    return bar;
}
