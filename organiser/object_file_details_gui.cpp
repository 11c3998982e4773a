/*
 * Collects an object file's details as label and value lines and shows them in two columns of a
 * window. object_file_details_lines builds the lines and converts the Latin-1 IDs and inventory
 * IDs to UTF-8. The window packs each label in the left column and its value, ellipsized, in the
 * right one, then frees the lines.
 */
#include "organiser/object_file_details_gui.h"

#include "foundation/convert.h"
#include "gui/gui.h"
#include "gui/window_stack.h"
#include "model/object_file.h"
#include "model/report.h"

#include <string.h>

namespace {

void free_line(gpointer data)
{
    auto* line = static_cast<ObjectFileDetailsLine*>(data);
    g_free(line->label);
    g_free(line->value);
    g_free(line);
}

// Takes ownership of value; a null value, such as a failed conversion, becomes an empty string.
void add_line(GPtrArray* lines, const char* label, char* value)
{
    auto* line = g_new0(ObjectFileDetailsLine, 1);
    line->label = g_strdup(label);
    line->value = value ? value : g_strdup("");
    g_ptr_array_add(lines, line);
}

}  // namespace

GPtrArray* object_file_details_lines(const KvSettings* settings, const char* id, const KvObjectFileSummary* summary)
{
    GPtrArray* lines = g_ptr_array_new_with_free_func(free_line);
    // A summary without an ID compares as empty, so any non-empty file-name ID then produces two
    // ID lines.
    const char* contents_id = summary->id ? summary->id : "";
    if (strcmp(id, contents_id) == 0) {
        add_line(lines, "Object ID:", kv_convert_latin1_to_utf8(id));
    } else {
        add_line(lines, "ID in file name:", kv_convert_latin1_to_utf8(id));
        add_line(lines, "ID in object file contents:", kv_convert_latin1_to_utf8(contents_id));
    }
    if (summary->latest_report)
        add_line(lines, "Latest report:", kv_util_get_report_string(settings, summary->latest_report));
    if (summary->inventory_ids) {
        // Only the first inventory ID line has a label; the others get an empty one so they line
        // up beneath it.
        for (guint i = 0; i < summary->inventory_ids->len; i++)
            add_line(lines, i == 0 ? "Inventory IDs:" : "",
                     kv_convert_latin1_to_utf8(static_cast<const char*>(summary->inventory_ids->pdata[i])));
    }
    return lines;
}

void run_object_file_details_window(KvWindowStack* stack, const KvSettings* settings, const char* id,
                                    const KvObjectFileSummary* summary)
{
    GPtrArray* lines = object_file_details_lines(settings, id, summary);
    GtkWidget* window = kv_gui_create_window("Object file details");
    GtkWidget* hbox = kv_gui_add_hbox(window, kv_gui_get_default_margin());
    GtkWidget* left = kv_gui_pack_vbox(hbox, FALSE, 1);
    GtkWidget* right = kv_gui_pack_vbox(hbox, TRUE, 1);
    for (guint i = 0; i < lines->len; i++) {
        auto* line = static_cast<ObjectFileDetailsLine*>(lines->pdata[i]);
        kv_gui_pack_label(left, line->label, 0.0f, 0.5f);
        kv_gui_set_label_ellipsizing(kv_gui_pack_label(right, line->value, 0.0f, 0.5f));
    }
    // The lines can be freed here because GTK labels keep their own copy of the text.
    g_ptr_array_unref(lines);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    kv_window_stack_run_window(stack, GTK_WINDOW(window), 0, nullptr, nullptr, nullptr);
}
