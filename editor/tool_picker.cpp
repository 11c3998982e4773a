/*
 * Wraps a horizontal tool bar and filters its picks. Choosing the remark-tag or text-tag tool
 * first asks for the remarks or text that tool will place, and only an answered question re-emits
 * the pick on the picker. The picker owns the chosen remarks and text, which are read through the
 * getters. Marking the active cell is left to tool_picker_set_active_tool, so a pick by itself
 * highlights nothing.
 */
#include "editor/tool_picker.h"

#include "editor/bar_drawing.h"
#include "editor/remark_menu.h"
#include "editor/remark_menu_entries.h"
#include "editor/text_dialog.h"
#include "editor/tool_bar.h"

struct _ToolPicker {
    GtkBin parent_instance;
    EditorSession* session;
    ViewCanvas* canvas;
    int active_tool;
    KvRemarkList* selected_remarks;  // owned
    char* selected_text;             // owned
    GtkWidget* bar;                  // own reference
    gulong bar_picked_handler;
};

G_DEFINE_TYPE(ToolPicker, tool_picker, GTK_TYPE_BIN)

static guint picked_signal;

namespace {

// Indices in tool-bar order, matching draw_tool_icon's table.
constexpr int remark_tag_tool = 8;
constexpr int text_tag_tool = 9;

// Asks for the codes a remark tag will carry; 0 when none was chosen.
int pick_remarks(ToolPicker* picker)
{
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(picker->canvas);
    KvRemarkList* remarks = run_remark_menu(picker->session, appearance, 1);
    if (!remarks)
        return 0;
    // The old list is replaced only after a choice was made. The text is then replaced by the
    // joined codes of the new remarks.
    if (picker->selected_remarks)
        kv_remark_list_destroy(picker->selected_remarks);
    picker->selected_remarks = remarks;
    g_free(picker->selected_text);
    picker->selected_text = remark_list_join_codes(remarks);
    return 1;
}

// Asks for the text a text tag will carry; 0 when cancelled.
int pick_text(ToolPicker* picker)
{
    char* text = run_text_dialog(picker->session);
    if (!text)
        return 0;
    // Picking text leaves any chosen remarks in place.
    g_free(picker->selected_text);
    picker->selected_text = text;
    return 1;
}

void on_bar_picked(GtkWidget*, int tool, ToolPicker* picker)
{
    // A cancelled question keeps the previous tool, codes and text.
    if (tool == remark_tag_tool && !pick_remarks(picker))
        return;
    if (tool == text_tag_tool && !pick_text(picker))
        return;
    if (tool < 0)
        return;
    g_signal_emit(picker, picked_signal, 0, tool);
}

}  // namespace

static void tool_picker_destroy(GtkWidget* widget)
{
    ToolPicker* picker = EDITOR_TOOL_PICKER(widget);
    // destroy can run more than once, so each release clears its field. The handler is
    // disconnected before the unref, so no pick can reach a picker that is being torn down.
    if (picker->bar) {
        g_signal_handler_disconnect(picker->bar, picker->bar_picked_handler);
        GtkWidget* bar = picker->bar;
        picker->bar = nullptr;
        g_object_unref(bar);
    }
    if (picker->selected_remarks) {
        kv_remark_list_destroy(picker->selected_remarks);
        picker->selected_remarks = nullptr;
    }
    g_clear_pointer(&picker->selected_text, g_free);
    GTK_WIDGET_CLASS(tool_picker_parent_class)->destroy(widget);
}

static void tool_picker_init(ToolPicker* picker)
{
    picker->active_tool = -1;
}

static void tool_picker_class_init(ToolPickerClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = tool_picker_destroy;
    picked_signal = bar_add_picked_signal(TYPE_TOOL_PICKER);
}

GtkWidget* tool_picker_new(EditorSession* session, ViewCanvas* canvas)
{
    ToolPicker* picker = EDITOR_TOOL_PICKER(g_object_new(TYPE_TOOL_PICKER, nullptr));
    picker->session = session;
    picker->canvas = canvas;
    // ref_sink gives the picker its own reference to the floating bar, separate from the
    // container's; destroy drops the one stored here.
    picker->bar = GTK_WIDGET(g_object_ref_sink(tool_bar_new(session, 0)));
    gtk_widget_show(picker->bar);
    gtk_container_add(GTK_CONTAINER(picker), picker->bar);
    // The handler id is kept so destroy can disconnect it.
    picker->bar_picked_handler = g_signal_connect(picker->bar, "picked", G_CALLBACK(on_bar_picked), picker);
    return GTK_WIDGET(picker);
}

void tool_picker_set_active_tool(ToolPicker* picker, int tool)
{
    picker->active_tool = tool;
    tool_bar_set_active_tool(EDITOR_TOOL_BAR(picker->bar), tool);
}

KvRemarkList* tool_picker_get_selected_remarks(ToolPicker* picker) { return picker->selected_remarks; }

const char* tool_picker_get_selected_text(ToolPicker* picker) { return picker->selected_text; }
