/*
 * Builds and runs the "Set up fields" window over a list store that holds, for each row, a type
 * name, a contents text and a pointer to the field. The store starts with the row's fields in
 * order, and the add buttons append new, unlinked fields. OK commits the store's order into the
 * row. Any other close ends in on_destroy, which destroys the new fields still listed. Every
 * handler shares one TextSheetFieldsGui that lives on the stack of kv_text_sheet_fields_gui_run,
 * and the handlers use it while kv_window_stack_run_window runs.
 */
#include "gui/text_sheet_fields_gui.h"

#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/langstr_window_gui.h"
#include "gui/list_control_panel.h"
#include "gui/text_sheet_fields.h"
#include "model/text_sheet.h"

#include <vector>

namespace {

// Columns of the list store. COLUMN_FIELD holds a field pointer that the store does not free, and
// COLUMN_COUNT gives the number of columns.
enum {
    COLUMN_TYPE,
    COLUMN_CONTENTS,
    COLUMN_FIELD,
    COLUMN_COUNT,
};

// State shared by the handlers of one window. result stays 0 until OK; on_destroy checks it to
// decide whether to keep or discard the listed fields.
struct TextSheetFieldsGui {
    KvWindowStack* stack;
    KvSettings* settings;
    KvTextSheetRow* row;
    GtkListStore* list_store;
    GtkWidget* window;
    GtkWidget* list_view;
    GtkWidget* edit_button;
    GtkWidget* list_control_panel;
    // Kept so that on_destroy can disconnect the handler, which stops selection changes during
    // teardown from reaching on_selection_changed and its edit_button.
    gulong selection_handler;
    int result;
};

KvTextSheetField* field_at(GtkTreeModel* model, GtkTreeIter* iter)
{
    gpointer field = nullptr;
    gtk_tree_model_get(model, iter, COLUMN_FIELD, &field, -1);
    return static_cast<KvTextSheetField*>(field);
}

// The fields in the store's current order, which is the order the row gets on commit.
std::vector<KvTextSheetField*> listed_fields(TextSheetFieldsGui* gui)
{
    std::vector<KvTextSheetField*> fields;
    GtkTreeModel* model = GTK_TREE_MODEL(gui->list_store);
    GtkTreeIter iter;
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
        fields.push_back(field_at(model, &iter));
    return fields;
}

void set_contents(TextSheetFieldsGui* gui, GtkTreeIter* iter, KvTextSheetField* field)
{
    kv::GStr contents(kv_text_sheet_fields_get_contents_text(gui->settings, field));
    gtk_list_store_set(gui->list_store, iter, COLUMN_TYPE, kv_text_sheet_fields_get_type_name(field->type),
                       COLUMN_CONTENTS, contents.get(), COLUMN_FIELD, field, -1);
}

void append_and_select(TextSheetFieldsGui* gui, KvTextSheetField* field)
{
    GtkTreeIter iter;
    gtk_list_store_append(gui->list_store, &iter);
    set_contents(gui, &iter, field);
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list_view)), &iter);
}

bool get_selected(TextSheetFieldsGui* gui, GtkTreeIter* iter)
{
    return gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list_view)), nullptr,
                                           iter);
}

// Only checkboxes have a label to edit, so Edit is off when nothing or a text field is selected.
void on_selection_changed(GtkTreeSelection*, gpointer data)
{
    auto* gui = static_cast<TextSheetFieldsGui*>(data);
    GtkTreeIter iter;
    bool checkbox = get_selected(gui, &iter) &&
                    field_at(GTK_TREE_MODEL(gui->list_store), &iter)->type == KV_TEXT_SHEET_FIELD_CHECKBOX;
    gtk_widget_set_sensitive(gui->edit_button, checkbox);
}

void on_add_text_field_clicked(GtkButton*, gpointer data)
{
    append_and_select(static_cast<TextSheetFieldsGui*>(data), kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT));
}

// A checkbox is listed only once its label is entered; cancelling the label window destroys the
// new field before it reaches the list.
void on_add_checkbox_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<TextSheetFieldsGui*>(data);
    KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_CHECKBOX);
    if (!kv_langstr_window_run(gui->stack, gui->settings, 0, &field->value, nullptr, 0, 0, "Add checkbox",
                               "Enter checkbox label", nullptr, nullptr)) {
        kv_text_sheet_field_destroy(field);
        return;
    }
    append_and_select(gui, field);
}

void on_edit_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<TextSheetFieldsGui*>(data);
    GtkTreeIter iter;
    if (!get_selected(gui, &iter))
        return;
    // The type is checked again because the handler can be reached only through the button, whose
    // sensitivity is the only guard.
    KvTextSheetField* field = field_at(GTK_TREE_MODEL(gui->list_store), &iter);
    if (field->type != KV_TEXT_SHEET_FIELD_CHECKBOX)
        return;
    // The label changes in the field itself, also when the window is
    // cancelled later.
    if (kv_langstr_window_run(gui->stack, gui->settings, 0, &field->value, nullptr, 0, 0, "Edit checkbox",
                              "Enter checkbox label", nullptr, nullptr))
        set_contents(gui, &iter, field);
}

// Deleting asks nothing; a field made in this window goes at once, a field
// of the row stays in it until OK.
int on_delete(KvListControlPanel*, GtkTreeIter* iter, gpointer data)
{
    auto* gui = static_cast<TextSheetFieldsGui*>(data);
    KvTextSheetField* field = field_at(GTK_TREE_MODEL(gui->list_store), iter);
    if (!kv_text_sheet_fields_is_linked(field))
        kv_text_sheet_field_destroy(field);
    return 1;
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<TextSheetFieldsGui*>(data);
    // The commit runs before the destroy below, and result is set before it too, so on_destroy
    // sees 1 and leaves the fields alone.
    kv_text_sheet_fields_commit(gui->row, listed_fields(gui));
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<TextSheetFieldsGui*>(data)->window);
}

// Runs on every close: OK, Cancel, or any other destroy of the window.
void on_destroy(GtkWidget*, gpointer data)
{
    auto* gui = static_cast<TextSheetFieldsGui*>(data);
    g_signal_handler_disconnect(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list_view)),
                                gui->selection_handler);
    // Without OK, only the new fields still listed are destroyed. The row's own fields are linked
    // and stay in the row, including those deleted from the list.
    if (!gui->result)
        kv_text_sheet_fields_discard(listed_fields(gui));
}

void append_text_column(GtkWidget* list_view, const char* title, int column)
{
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    gtk_tree_view_append_column(GTK_TREE_VIEW(list_view), gtk_tree_view_column_new_with_attributes(
                                                              title, renderer, "text", column, nullptr));
}

}  // namespace

int kv_text_sheet_fields_gui_run(KvWindowStack* stack, KvSettings* settings, KvTextSheetRow* row)
{
    // Zero-initialised, so result starts at 0 and a close without OK counts as cancelled.
    TextSheetFieldsGui gui = {};
    gui.stack = stack;
    gui.settings = settings;
    gui.row = row;
    // The GObjectPtr holds the creating reference and drops it when this function returns; the
    // tree view holds its own reference while it uses the model.
    kv::GObjectPtr<GtkListStore> store(
        gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_POINTER));
    gui.list_store = store.get();

    gui.window = kv_gui_create_window("Set up fields");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    GtkWidget* hbox = kv_gui_pack_hbox_in_frame(vbox, 1, "Fields in this row", 1);
    GtkWidget* scrolled = kv_gui_pack_scrolled_window(hbox, 450, 150, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC,
                                                      GTK_SHADOW_IN);
    gui.list_view = kv_gui_add_tree_view(scrolled, 1, 0, 0);
    gtk_tree_view_set_model(GTK_TREE_VIEW(gui.list_view), GTK_TREE_MODEL(gui.list_store));
    append_text_column(gui.list_view, "Type", COLUMN_TYPE);
    append_text_column(gui.list_view, "Contents", COLUMN_CONTENTS);
    // The row's fields lie between head and tail sentinel nodes. Each one gets a store row, and
    // none is selected, so Edit starts off.
    for (KvTextSheetField* field = row->fields_head->next; field != row->fields_tail; field = field->next) {
        GtkTreeIter iter;
        gtk_list_store_append(gui.list_store, &iter);
        set_contents(&gui, &iter, field);
    }

    GtkWidget* buttons = kv_gui_pack_vbox(hbox, 0, 1);
    GtkWidget* add_text_field = kv_gui_pack_button(buttons, "Add text field", 0);
    GtkWidget* add_checkbox = kv_gui_pack_button(buttons, "Add checkbox", 0);
    gui.edit_button = kv_gui_pack_button(buttons, "Edit", 0);
    // Off until a checkbox is selected; on_selection_changed keeps it up to date.
    gtk_widget_set_sensitive(gui.edit_button, FALSE);
    gui.list_control_panel =
        kv_gui_pack_list_control_panel(buttons, gui.list_store, GTK_TREE_VIEW(gui.list_view));
    // Deleting goes through on_delete, which destroys the field only when it was made in this
    // window.
    kv_list_control_panel_pack_remove_button(KV_LIST_CONTROL_PANEL(gui.list_control_panel), "Delete", on_delete,
                                             &gui);

    GtkWidget* bottom = kv_gui_pack_hbox_in_alignment(vbox, 0, 0.0f, 1.0f, 1.0f, 0.0f, 1);
    GtkWidget* ok = kv_gui_pack_button(bottom, "OK", 1);
    GtkWidget* cancel = kv_gui_pack_button_in_alignment(bottom, 1, 1.0f, 0.5f, 0.0f, 0.0f, "Cancel", 0);

    // The handler id is stored because on_destroy must disconnect exactly this connection.
    gui.selection_handler = g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui.list_view)),
                                             "changed", G_CALLBACK(on_selection_changed), &gui);
    g_signal_connect(add_text_field, "clicked", G_CALLBACK(on_add_text_field_clicked), &gui);
    g_signal_connect(add_checkbox, "clicked", G_CALLBACK(on_add_checkbox_clicked), &gui);
    g_signal_connect(gui.edit_button, "clicked", G_CALLBACK(on_edit_clicked), &gui);
    g_signal_connect(ok, "clicked", G_CALLBACK(on_ok_clicked), &gui);
    g_signal_connect(cancel, "clicked", G_CALLBACK(on_cancel_clicked), &gui);
    g_signal_connect(gui.window, "destroy", G_CALLBACK(on_destroy), &gui);

    // Returns once the window is destroyed. By then on_ok_clicked or on_destroy has settled the
    // fields, so gui.result is final.
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.list_view, nullptr, nullptr);
    return gui.result;
}
