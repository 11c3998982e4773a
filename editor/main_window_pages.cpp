// The notebook's pages: the text sheet and one page per view of the shown
// report, all showing the one grid with the canvas, which moves into the
// current page. Page switches are refused while something is edited.

#include "editor/main_window_gui.h"
#include "editor/main_window_private.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "gfx/gfx_display_list.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "model/view.h"
#include "model/workspace.h"

namespace {

// The key under which each page's table stores its view appearance. The text sheet's page stores
// null.
constexpr const char* page_view_key = "kavelstrom_page_view_appearance";

// A page's table gives the grid back when it goes.
void on_page_destroy(GtkWidget* table, MainWindowGui* gui)
{
    // The grid is detached only when this table is its parent; destroying any other page leaves
    // the grid alone.
    if (gtk_widget_get_parent(gui->grid) == table)
        gtk_container_remove(GTK_CONTAINER(table), gui->grid);
}

// Each page is an empty 1×1 table. The shared grid is attached into it later, when the page
// becomes current.
GtkWidget* new_page(MainWindowGui* gui, KvViewAppearance* appearance)
{
    GtkWidget* table = gtk_table_new(1, 1, FALSE);
    g_object_set_data(G_OBJECT(table), page_view_key, appearance);
    g_signal_connect(table, "destroy", G_CALLBACK(on_page_destroy), gui);
    gtk_widget_show(table);
    return table;
}

void append_view_page(MainWindowGui* gui, KvViewDisplayListItem* item)
{
    kv::GStr markup(view_item_markup(gui->session->workspace->settings, item));
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(label), markup.get());
    gtk_notebook_append_page(GTK_NOTEBOOK(gui->notebook), new_page(gui, item->view_appearance), label);
}

// Runs once from a timeout and returns G_SOURCE_REMOVE. notebook_updating is set around the page
// change, so on_switch_page ignores this turn back.
gboolean turn_notebook_back(gpointer data)
{
    auto* gui = static_cast<MainWindowGui*>(data);
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    gui->notebook_updating = 1;
    gtk_notebook_set_current_page(GTK_NOTEBOOK(gui->notebook), page_of_canvas_view(gui));
    gui->notebook_updating = 0;
    kv_message_show_utf8_printf(gui->session->window_stack,
                                "You cannot switch tab while drawing. Please finish the %s first.",
                                view_canvas_is_editing_closeup(canvas) ? "close-up" : "mark");
    return G_SOURCE_REMOVE;
}

}  // namespace

char* view_item_markup(const KvSettings* settings, const KvViewDisplayListItem* item)
{
    // A missing name gives empty text. The name is converted from Latin-1 to UTF-8 and escaped
    // before being wrapped in markup.
    const char* name = kv_util_get_langstr_string(settings, item->view_appearance->name);
    kv::GStr utf8(name ? kv_convert_latin1_to_utf8(name) : nullptr);
    const char* text = utf8 ? utf8.get() : "";
    return item->earlier ? g_markup_printf_escaped("<s>%s</s>", text) : g_markup_printf_escaped("%s", text);
}

// Page 0 is the text sheet, and the view pages count from 1 in display-list order. The result is
// also 0 when the canvas's appearance is not in the list.
int page_of_canvas_view(MainWindowGui* gui)
{
    KvViewAppearance* appearance = view_canvas_get_view_appearance(VIEW_CANVAS(gui->canvas));
    if (!appearance || !gui->view_display_list)
        return 0;
    int page = 1;
    KV_DLIST_FOR(item, gui->view_display_list->items_head) {
        if (item->view_appearance == appearance)
            return page;
        page++;
    }
    return 0;
}

// Rebuilds the pages for the report: every page after the first is removed, the text sheet is
// created if missing, and the display list is made anew with one page per item. The shown view is
// found again by its view, not its appearance, so a report change stays on the same view; the
// first match wins, and with no match the text sheet is selected.
void update_notebook_pages_and_layout_gui(EditorSession* session, KvReportType* report_type, KvReport* report)
{
    MainWindowGui* gui = session->main_window;
    GtkNotebook* notebook = GTK_NOTEBOOK(gui->notebook);
    KvViewAppearance* shown = view_canvas_get_view_appearance(VIEW_CANVAS(gui->canvas));
    KvView* shown_view = shown ? shown->view : nullptr;
    // Set for the whole rebuild, so page removals and the page change do not reach on_switch_page.
    gui->notebook_updating = 1;
    // Removes the last page each time until only the text sheet remains.
    while (gtk_notebook_get_n_pages(notebook) > 1)
        gtk_notebook_remove_page(notebook, -1);
    if (gtk_notebook_get_n_pages(notebook) == 0)
        gtk_notebook_append_page(notebook, new_page(gui, nullptr), gtk_label_new("Text sheet"));
    kv_view_display_list_destroy(gui->view_display_list);
    gui->view_display_list = kv_view_display_list_new();
    // With no report the list stays empty, and only the text sheet remains.
    if (report)
        kv_view_display_list_populate(gui->view_display_list, report, gui->show_erased_views);
    int page = 0;
    int n = 1;
    KV_DLIST_FOR(item, gui->view_display_list->items_head) {
        append_view_page(gui, item);
        if (shown_view && item->view_appearance->view == shown_view && page == 0)
            page = n;
        n++;
    }
    gtk_notebook_set_current_page(notebook, page);
    gui->notebook_updating = 0;
    // Because on_switch_page was silenced, the canvas contents and the grid are updated here
    // explicitly.
    update_notebook_page_contents_and_layout_gui(session, report_type, report, page);
}

void update_notebook_page_contents_and_layout_gui(EditorSession* session, KvReportType* report_type,
                                                  KvReport* report, int page)
{
    MainWindowGui* gui = session->main_window;
    KvWindowStack* stack = session->window_stack;
    kv_window_stack_busy_begin(stack, 0);
    GtkWidget* table = gtk_notebook_get_nth_page(GTK_NOTEBOOK(gui->notebook), page);
    // A page index past the end gives no table, and then no appearance, so the canvas shows the
    // text sheet contents.
    auto* appearance = table ? static_cast<KvViewAppearance*>(g_object_get_data(G_OBJECT(table), page_view_key))
                             : nullptr;
    view_canvas_set_contents(VIEW_CANVAS(gui->canvas), report_type, report, appearance);
    GtkWidget* parent = gtk_widget_get_parent(gui->grid);
    // The shared grid moves into the current page's table only when it sits somewhere else.
    if (table && parent != table) {
        if (parent)
            gtk_container_remove(GTK_CONTAINER(parent), gui->grid);
        gtk_table_attach(GTK_TABLE(table), gui->grid, 0, 1, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                         GtkAttachOptions(GTK_EXPAND | GTK_FILL), 0, 0);
    }
    kv_window_stack_busy_end(stack);
    layout_gui(session);
}

// The notebook has already switched when this runs. While anything is being edited, the old page
// is restored from a 1 ms timeout, not from inside this handler.
void on_switch_page(GtkNotebook*, GtkWidget*, guint number, MainWindowGui* gui)
{
    if (gui->notebook_updating)
        return;
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    if (view_canvas_is_editing_anything(canvas)) {
        g_timeout_add(1, turn_notebook_back, gui);
        return;
    }
    update_notebook_page_contents_and_layout_gui(gui->session, view_canvas_get_report_type(canvas),
                                                 view_canvas_get_report(canvas), static_cast<int>(number));
}
