/*
 * Builds and runs the mark history window: a heading that names the mark by its item ID string,
 * then a fixed-size scrolled text view filled from kv_mark_history_build_text. fill_buffer turns
 * that list of runs into buffer text and gives the runs marked bold one shared tag.
 */
#include "gui/mark_gui_history_window.h"

#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/mark_history_text.h"
#include "model/mark.h"
#include "model/object_file.h"

namespace {

struct MarkHistoryWindowGui {
    GtkWidget* window;
    GtkWidget* text_view;
};

// Appends the runs in order at the buffer's end. It creates the tag "bold" (Pango weight 700), and
// a tag name can exist only once in a tag table, so this runs once per buffer.
void fill_buffer(GtkTextBuffer* buffer, const std::vector<KvMarkHistoryRun>& runs)
{
    gtk_text_buffer_create_tag(buffer, "bold", "weight", 700, nullptr);
    GtkTextIter end;
    for (const KvMarkHistoryRun& run : runs) {
        gtk_text_buffer_get_end_iter(buffer, &end);
        if (run.bold)
            gtk_text_buffer_insert_with_tags_by_name(buffer, &end, run.text.c_str(), -1, "bold", nullptr);
        else
            gtk_text_buffer_insert(buffer, &end, run.text.c_str(), -1);
    }
}

}  // namespace

void kv_mark_gui_history_window_run(KvWindowStack* stack, const KvSettings* settings,
                                    const KvObjectFile* object_file, const KvReportType* report_type,
                                    const KvMark* mark)
{
    MarkHistoryWindowGui gui = {};
    gui.window = kv_gui_create_window("Mark history");
    gtk_window_set_position(GTK_WINDOW(gui.window), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    // The ID string may be NULL, and then the heading ends with an empty name.
    kv::GStr id(kv_object_file_get_item_id_string(object_file, mark->item_id));
    kv::GStr heading(g_strdup_printf("Complete history for mark %s:", id ? id.get() : ""));
    kv_gui_pack_label(vbox, heading.get(), 0.0f, 0.5f);
    GtkWidget* scrolled =
        kv_gui_pack_scrolled_window(vbox, 350, 350, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    gui.text_view = kv_gui_add_text_view(scrolled, 0);
    fill_buffer(gtk_text_view_get_buffer(GTK_TEXT_VIEW(gui.text_view)),
                kv_mark_history_build_text(settings, report_type, mark));
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, nullptr, nullptr, nullptr);
}
