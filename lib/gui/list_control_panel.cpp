/*
 * A vertical box of Move up, Move down and an optional Remove button that act on a borrowed
 * GtkListStore through its tree view's selection. The panel holds references to the store, view,
 * selection and buttons, and stores the handler IDs so that destroy can disconnect them before
 * dropping the references. update_states runs after each selection change, move and packing. It
 * enables each button only when exactly one row is selected and the action has somewhere to go.
 */
#include "gui/list_control_panel.h"

#include "gui/gui.h"

struct _KvListControlPanel {
    GtkBox parent_instance;
    GtkListStore* list_store;
    GtkWidget* tree_view;
    GtkTreeSelection* selection;
    GtkWidget* move_up_button;
    GtkWidget* move_down_button;
    GtkWidget* remove_button;
    // When NULL, Remove deletes the selected row without asking.
    KvListControlPanelRemoveConfirmFunc confirm;
    gpointer confirm_data;
    // Kept so that destroy can disconnect each handler from the object that emits it.
    gulong selection_changed_handler;
    gulong move_up_handler;
    gulong move_down_handler;
    gulong remove_handler;
};

G_DEFINE_TYPE(KvListControlPanel, kv_list_control_panel, GTK_TYPE_BOX)

namespace {

// The one selected row; several selected rows count as none.
bool get_selected(KvListControlPanel* panel, GtkTreeIter* iter)
{
    GList* rows = gtk_tree_selection_get_selected_rows(panel->selection, nullptr);
    // A `next` link means several rows are selected, which counts as none.
    bool one = rows && !rows->next &&
               gtk_tree_model_get_iter(GTK_TREE_MODEL(panel->list_store), iter,
                                       static_cast<GtkTreePath*>(rows->data));
    // The selected paths are newly allocated and freed here on every path.
    g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return one;
}

void update_states(KvListControlPanel* panel)
{
    GtkTreeIter iter;
    bool selected = get_selected(panel, &iter);
    bool before = false;
    bool after = false;
    if (selected) {
        // Copies are needed because the step functions move the iterator they are given and
        // invalidate it at either end.
        GtkTreeIter other = iter;
        before = gtk_tree_model_iter_previous(GTK_TREE_MODEL(panel->list_store), &other);
        other = iter;
        after = gtk_tree_model_iter_next(GTK_TREE_MODEL(panel->list_store), &other);
    }
    gtk_widget_set_sensitive(panel->move_up_button, before);
    gtk_widget_set_sensitive(panel->move_down_button, after);
    // NULL until kv_list_control_panel_pack_remove_button adds it.
    if (panel->remove_button)
        gtk_widget_set_sensitive(panel->remove_button, selected);
}

void on_selection_changed(GtkTreeSelection*, gpointer data)
{
    update_states(static_cast<KvListControlPanel*>(data));
}

void move(KvListControlPanel* panel, bool up)
{
    GtkTreeIter iter;
    if (!get_selected(panel, &iter))
        return;
    GtkTreeModel* model = GTK_TREE_MODEL(panel->list_store);
    GtkTreeIter other = iter;
    if (up ? gtk_tree_model_iter_previous(model, &other) : gtk_tree_model_iter_next(model, &other))
        gtk_list_store_swap(panel->list_store, &iter, &other);
    // The selected row's neighbours changed, so the button states are recomputed.
    update_states(panel);
}

void on_move_up(GtkButton*, gpointer data)
{
    move(static_cast<KvListControlPanel*>(data), true);
}

void on_move_down(GtkButton*, gpointer data)
{
    move(static_cast<KvListControlPanel*>(data), false);
}

void on_remove(GtkButton*, gpointer data)
{
    auto* panel = static_cast<KvListControlPanel*>(data);
    GtkTreeIter iter;
    if (!get_selected(panel, &iter))
        return;
    // The confirm callback gets the selected row and may veto the removal by returning 0.
    if (!panel->confirm || panel->confirm(panel, &iter, panel->confirm_data))
        gtk_list_store_remove(panel->list_store, &iter);
}

}  // namespace

static void kv_list_control_panel_destroy(GtkWidget* widget)
{
    auto* panel = KV_LIST_CONTROL_PANEL(widget);
    // Clearing zeroes IDs and pointers, so a second destroy does nothing; handlers are
    // disconnected before their emitters are unreferenced.
    g_clear_signal_handler(&panel->selection_changed_handler, panel->selection);
    g_clear_signal_handler(&panel->move_up_handler, panel->move_up_button);
    g_clear_signal_handler(&panel->move_down_handler, panel->move_down_button);
    g_clear_signal_handler(&panel->remove_handler, panel->remove_button);
    g_clear_object(&panel->list_store);
    g_clear_object(&panel->tree_view);
    g_clear_object(&panel->selection);
    g_clear_object(&panel->move_up_button);
    g_clear_object(&panel->move_down_button);
    g_clear_object(&panel->remove_button);
    GTK_WIDGET_CLASS(kv_list_control_panel_parent_class)->destroy(widget);
}

static void kv_list_control_panel_class_init(KvListControlPanelClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = kv_list_control_panel_destroy;
}

static void kv_list_control_panel_init(KvListControlPanel*) {}

GtkWidget* kv_list_control_panel_new(GtkListStore* list_store, GtkTreeView* tree_view)
{
    // Spacing follows the application's default margin.
    auto* panel = KV_LIST_CONTROL_PANEL(g_object_new(KV_TYPE_LIST_CONTROL_PANEL, "orientation",
                                                     GTK_ORIENTATION_VERTICAL, "spacing",
                                                     kv_gui_get_default_margin(), nullptr));
    GtkWidget* box = GTK_WIDGET(panel);
    panel->list_store = GTK_LIST_STORE(g_object_ref(list_store));
    panel->tree_view = GTK_WIDGET(g_object_ref(tree_view));
    panel->selection = GTK_TREE_SELECTION(g_object_ref(gtk_tree_view_get_selection(tree_view)));
    panel->move_up_button = GTK_WIDGET(g_object_ref(kv_gui_pack_button(box, "Move up", 0)));
    panel->move_down_button = GTK_WIDGET(g_object_ref(kv_gui_pack_button(box, "Move down", 0)));
    panel->selection_changed_handler =
        g_signal_connect(panel->selection, "changed", G_CALLBACK(on_selection_changed), panel);
    panel->move_up_handler = g_signal_connect(panel->move_up_button, "clicked", G_CALLBACK(on_move_up), panel);
    panel->move_down_handler =
        g_signal_connect(panel->move_down_button, "clicked", G_CALLBACK(on_move_down), panel);
    // With no selection yet, both move buttons start insensitive.
    update_states(panel);
    return box;
}

void kv_list_control_panel_pack_remove_button(KvListControlPanel* panel, const char* label,
                                              KvListControlPanelRemoveConfirmFunc confirm, gpointer data)
{
    // Only one Remove button is ever packed; later calls are ignored and keep the first callback.
    if (panel->remove_button)
        return;
    panel->confirm = confirm;
    panel->confirm_data = data;
    panel->remove_button = GTK_WIDGET(g_object_ref(kv_gui_pack_button(GTK_WIDGET(panel), label, 0)));
    panel->remove_handler = g_signal_connect(panel->remove_button, "clicked", G_CALLBACK(on_remove), panel);
    update_states(panel);
}
