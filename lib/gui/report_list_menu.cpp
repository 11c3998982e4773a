/*
 * Builds and runs popup menus over a report type's reports or an object file's report types. Each
 * item's activate handler writes that item's data into a local pointer of the running function.
 * The choice is read back after kv_gui_menu_run_and_destroy returns. The current entry gets the
 * selected style.
 */
#include "gui/report_list_menu.h"

#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "gui/gui_menu.h"
#include "gui/gui_style.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"

namespace {

// data is the address of the caller's chosen pointer, and item data is the record added with the
// item.
void on_item_activate(GtkWidget* item, gpointer data)
{
    *static_cast<gpointer*>(data) = kv_gui_menu_get_item_data(item);
}

void mark_current(GtkWidget* item, bool is_current)
{
    if (is_current)
        kv_gui_style_selected_menu_item(item);
}

}  // namespace

KvReport* kv_report_list_menu_run(const KvSettings* settings, const KvReportType* report_type,
                                  const KvReport* current, GtkWidget* widget)
{
    // Must start NULL: a dismissed menu activates no item, so NULL is what is returned.
    gpointer chosen = nullptr;
    GtkWidget* menu = gtk_menu_new();
    KV_DLIST_FOR(report, report_type->reports_head) {
        // The text is freed when the GStr leaves scope at the end of each pass.
        kv::GStr text(kv_util_get_report_string(settings, report));
        mark_current(kv_gui_menu_append_item_with_activate_callback(menu, text.get(), report, 0,
                                                                    G_CALLBACK(on_item_activate), &chosen),
                     report == current);
    }
    kv_gui_menu_run_and_destroy(menu, widget);
    return static_cast<KvReport*>(chosen);
}

KvReportType* kv_report_type_list_menu_run(const KvSettings* settings, const KvObjectFile* object_file,
                                           const KvReportType* current, GtkWidget* widget)
{
    gpointer chosen = nullptr;
    GtkWidget* menu = gtk_menu_new();
    KV_DLIST_FOR(report_type, object_file->report_types_head) {
        // A report type with no name for the settings gives an empty item instead of a NULL text.
        const char* name = kv_util_get_langstr_string(settings, report_type->name);
        mark_current(kv_gui_menu_append_latin1_item_with_activate_callback(
                         menu, name ? name : "", report_type, 0, G_CALLBACK(on_item_activate), &chosen),
                     report_type == current);
    }
    kv_gui_menu_run_and_destroy(menu, widget);
    return static_cast<KvReportType*>(chosen);
}
