/*
 * Runs the window that manages the object file's images and, when a canvas is given and its report
 * is its type's working report, that report's views. Views are edited as copies kept in a list
 * store beside the appearance each came from. Images added here are listed in imported until OK.
 * The picker and the store hold the whole state of the edit. OK gathers the picker's images and
 * the store's rows into an ImageGuiChanges and hands them to image_gui_apply_changes; any other
 * close destroys the copies and the newly imported images.
 */
#include "editor/image_gui.h"

#include "editor/editor_session.h"
#include "editor/image_gui_image_picker.h"
#include "editor/image_gui_rules.h"
#include "editor/image_import_gui.h"
#include "editor/view_canvas.h"
#include "editor/view_copy.h"
#include "editor/view_gui.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/glist.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/settings.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/list_control_panel.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "model/workspace.h"

#include <algorithm>
#include <vector>

namespace {

// Columns of the view store: the display name, the edited appearance copy (owned by the window
// until OK), and the report's original appearance, which is NULL for a view created in this
// window.
enum { COLUMN_NAME, COLUMN_EDITED, COLUMN_SOURCE, COLUMN_COUNT };

// State shared by every callback of one run. It lives on run_manager's stack, so all handlers must
// be finished before run_manager returns. store is non-NULL exactly when views_editable is set,
// and create_view, tree_view and configure are only created then.
struct ManagerGui {
    EditorSession* session;
    ViewCanvas* canvas;  // views mode, else NULL
    KvReportType* report_type;
    KvReport* report;
    int views_editable;
    GtkListStore* store;  // views editable, else NULL
    std::vector<KvImage*> imported;  // imported here and still listed
    GtkWidget* window;
    ImageGuiImagePicker* picker;
    GtkTextBuffer* info;
    GtkWidget* erase_image;
    GtkWidget* create_view;
    GtkWidget* tree_view;
    GtkWidget* configure;
    // Set to 1 only by on_ok_clicked; it stays 0 for Cancel or any other close, which makes
    // run_manager drop the changes.
    int result;
};

// NULL when the session has no workspace; the language-string lookups receive it as it is.
KvSettings* settings_of(const ManagerGui* gui)
{
    return gui->session->workspace ? gui->session->workspace->settings : nullptr;
}

// Reads the edited and source pointers of every row in list order; an images-only window has no
// store and yields no rows.
std::vector<ImageGuiViewRow> rows_of(const ManagerGui* gui)
{
    std::vector<ImageGuiViewRow> rows;
    if (!gui->store)
        return rows;
    GtkTreeModel* model = GTK_TREE_MODEL(gui->store);
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        ImageGuiViewRow row{};
        gtk_tree_model_get(model, &iter, COLUMN_EDITED, &row.edited, COLUMN_SOURCE, &row.source, -1);
        rows.push_back(row);
    }
    return rows;
}

// Gives the rules the edited appearances in place of the report's own list, so in-use checks and
// the info text reflect unsaved view edits. Without a store the report stays NULL, and the rules
// then look only at the object file.
ImageGuiEdits edits_of(const ManagerGui* gui)
{
    ImageGuiEdits edits{gui->store ? gui->report : nullptr, {}};
    for (const ImageGuiViewRow& row : rows_of(gui))
        edits.appearances.push_back(row.edited);
    return edits;
}

// The Latin-1 name is converted to UTF-8 for GTK; a missing name shows as empty text.
void set_row_name(ManagerGui* gui, GtkTreeIter* iter, const KvViewAppearance* appearance)
{
    const char* name = kv_util_get_langstr_string(settings_of(gui), appearance->name);
    kv::GStr text(kv_convert_latin1_to_utf8(name ? name : ""));
    gtk_list_store_set(gui->store, iter, COLUMN_NAME, text.get(), -1);
}

bool get_selected_row(ManagerGui* gui, GtkTreeIter* iter)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->tree_view));
    return gtk_tree_selection_get_selected(selection, nullptr, iter);
}

// Recomputes button sensitivity and the info text from the picker selection and, in views mode,
// from the tree selection. It runs after each selection change, row deletion and view creation.
// The buffer is cleared and then refilled part by part at its end; bold parts use the tag created
// in pack_images_frame.
void update_widgets(ManagerGui* gui)
{
    KvImage* image = image_gui_image_picker_get_selection(gui->picker);
    gtk_widget_set_sensitive(gui->erase_image, image != nullptr);
    gtk_text_buffer_set_text(gui->info, "", 0);
    if (image) {
        GtkTextIter end;
        for (const ImageGuiInfoPart& part :
             image_gui_get_image_info(settings_of(gui), gui->session->object_file, image, edits_of(gui))) {
            gtk_text_buffer_get_end_iter(gui->info, &end);
            if (part.bold)
                gtk_text_buffer_insert_with_tags_by_name(gui->info, &end, part.text.c_str(), -1, "bold", nullptr);
            else
                gtk_text_buffer_insert(gui->info, &end, part.text.c_str(), -1);
        }
    }
    // The view buttons exist only in views mode.
    if (gui->store) {
        gtk_widget_set_sensitive(gui->create_view, image != nullptr);
        GtkTreeIter iter;
        gtk_widget_set_sensitive(gui->configure, get_selected_row(gui, &iter));
    }
}

void on_selection_changed(gpointer, gpointer data)
{
    update_widgets(static_cast<ManagerGui*>(data));
}

void show_thumbnail_failure(ManagerGui* gui)
{
    kv_error_make_more_informative_if_out_of_memory();
    kv_error_append("Error when creating thumbnail for image picker.");
    kv_message_show_error(gui->session->window_stack, kv_error_get());
}

// Imports the chosen files one at a time, and a cancelled or failed import stops the rest. Each
// image goes into imported so that Cancel can destroy it. It is still added and selected after a
// thumbnail error has been shown.
void on_add_images_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ManagerGui*>(data);
    KvWindowStack* stack = gui->session->window_stack;
    GList* paths = kv_file_dialog_get_multiple_file_paths_for_reading(
        stack, "Select one or more image files to load", "Raster image files", KV_FILE_TYPE_JPEG, KV_FILE_TYPE_PNG,
        KV_FILE_TYPE_TIFF);
    for (GList* item = paths; item; item = item->next) {
        KvImage* image = run_image_import_dialog(gui->session, static_cast<const char*>(item->data));
        if (!image)
            break;
        gui->imported.push_back(image);
        if (!kv_image_create_thumbnail(image))
            show_thumbnail_failure(gui);
        image_gui_image_picker_add_image(gui->picker, image, 1);
    }
    kv_util_free_glist_with_data(paths);
}

// Refuses an image that any report still shows, counting the edited views. For an object-file
// image, removing it from the picker is what erases it, at OK. Only an image imported in this run
// is destroyed at once.
void on_erase_image_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ManagerGui*>(data);
    KvImage* image = image_gui_image_picker_get_selection(gui->picker);
    if (!image)
        return;
    if (image_gui_is_image_in_use(gui->session->object_file, image, edits_of(gui))) {
        kv_message_show_error(gui->session->window_stack, "This image is in use and cannot be erased.");
        return;
    }
    image_gui_image_picker_remove_image(gui->picker, image);
    auto imported = std::find(gui->imported.begin(), gui->imported.end(), image);
    if (imported != gui->imported.end()) {
        gui->imported.erase(imported);
        kv_image_destroy(image);
    }
}

// Builds a new view on the selected image and configures it with framing editable; if configuring
// is declined, the appearance and its view are destroyed. A kept view becomes a selected row with
// no source, which apply_changes adds to the report type as a new view.
void on_create_view_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ManagerGui*>(data);
    KvImage* image = image_gui_image_picker_get_selection(gui->picker);
    if (!image)
        return;
    KvView* view = kv_view_new();
    view->image = image;
    KvViewAppearance* appearance = kv_view_appearance_new(view);
    if (!view_gui_configure(gui->session, gui->report_type, gui->report, appearance, 1)) {
        view_copy_destroy_appearance_with_view(appearance);
        return;
    }
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(gui->store, &iter, -1, COLUMN_EDITED, appearance, COLUMN_SOURCE, nullptr, -1);
    set_row_name(gui, &iter, appearance);
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->tree_view)), &iter);
    update_widgets(gui);
}

// Framing may be edited for new rows, and for original views that at most one appearance shows and
// that have no marks or closeups. The row name is refreshed only when configuring is accepted.
void on_configure_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ManagerGui*>(data);
    GtkTreeIter iter;
    if (!get_selected_row(gui, &iter))
        return;
    ImageGuiViewRow row{};
    gtk_tree_model_get(GTK_TREE_MODEL(gui->store), &iter, COLUMN_EDITED, &row.edited, COLUMN_SOURCE, &row.source,
                       -1);
    const int framing_editable = image_gui_is_framing_editable(gui->report_type, row.source);
    if (view_gui_configure(gui->session, gui->report_type, gui->report, row.edited, framing_editable))
        set_row_name(gui, &iter, row.edited);
}

// Remove hook of the list control panel. If the view has marks and the user declines, it returns 0
// and nothing changes. Otherwise the edited copy and its view are destroyed here before 1 is
// returned, so the row's pointer must not be used afterwards.
int confirm_erase_view(KvListControlPanel*, GtkTreeIter* iter, gpointer data)
{
    auto* gui = static_cast<ManagerGui*>(data);
    KvViewAppearance* edited = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(gui->store), iter, COLUMN_EDITED, &edited, -1);
    if (!kv::dlist::is_empty(edited->mark_appearances_head) &&
        !kv_message_ask_yes_no_question(
            gui->session->window_stack, 0, 0,
            "There are marks in this view. Are you sure that you want to erase the view and all its marks?"))
        return 0;
    view_copy_destroy_appearance_with_view(edited);
    return 1;
}

// Refreshes the buttons and the info text after the panel erases a row.
void on_row_deleted(GtkTreeModel*, GtkTreePath*, gpointer data)
{
    update_widgets(static_cast<ManagerGui*>(data));
}

// The picker's images, in order, become the object file's image list, so an object-file image that
// is no longer listed is erased.
void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ManagerGui*>(data);
    ImageGuiChanges changes{};
    for (int i = 0; i < image_gui_image_picker_get_image_count(gui->picker); ++i)
        changes.images.push_back(image_gui_image_picker_get_image(gui->picker, i));
    if (gui->store) {
        changes.report_type = gui->report_type;
        changes.report = gui->report;
        changes.rows = rows_of(gui);
        // Remembered so that apply_changes can move the canvas to the edited copy of the
        // appearance it shows, or to NULL if that view was erased, before the old appearances are
        // destroyed.
        if (view_canvas_has_view(gui->canvas))
            changes.shown = view_canvas_get_view_appearance(gui->canvas);
        changes.switch_canvas = [gui](KvViewAppearance* replacement) {
            view_canvas_set_contents(gui->canvas, gui->report_type, gui->report, replacement);
        };
        // The report takes the rows' appearances over.
        g_signal_handlers_disconnect_by_func(gui->store, reinterpret_cast<gpointer>(on_row_deleted), gui);
        // The store is emptied so that no row still points at an appearance the report now owns.
        // The handler was disconnected first so that clearing does not refresh the widgets once
        // per row.
        gtk_list_store_clear(gui->store);
    }
    image_gui_apply_changes(gui->session, &changes);
    // The imported images now sit in the object file's list, so they must not be destroyed as
    // unaccepted imports.
    gui->imported.clear();
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<ManagerGui*>(data)->window);
}

// Without OK nothing reaches the object file.
void drop_changes(ManagerGui* gui)
{
    // Each edited copy is destroyed together with its view; the originals are untouched.
    // Object-file images removed from the picker stay, since only OK erases them.
    for (const ImageGuiViewRow& row : rows_of(gui))
        view_copy_destroy_appearance_with_view(row.edited);
    for (KvImage* image : gui->imported)
        kv_image_destroy(image);
    gui->imported.clear();
}

// Runs before the widgets exist. Each appearance of the report is copied with its view, in the
// report's order, and stored beside its original.
void fill_rows(ManagerGui* gui)
{
    KV_DLIST_FOR(appearance, gui->report->view_appearances_head) {
        KvViewAppearance* edited = view_copy_appearance_with_view(appearance);
        GtkTreeIter iter;
        gtk_list_store_insert_with_values(gui->store, &iter, -1, COLUMN_EDITED, edited, COLUMN_SOURCE, appearance,
                                          -1);
        set_row_name(gui, &iter, edited);
    }
}

// Adds every object-file image unselected, even when its thumbnail fails. Errors other than
// running out of memory are shown once per image; out-of-memory failures are gathered into a
// single message after the loop.
void fill_picker(ManagerGui* gui)
{
    bool out_of_memory = false;
    KV_DLIST_FOR(image, gui->session->object_file->images_head) {
        if (!kv_image_create_thumbnail(image)) {
            if (kv_error_did_run_out_of_memory()) {
                out_of_memory = true;
            } else {
                kv_error_append("Error when creating thumbnail for image picker.");
                kv_message_show_error(gui->session->window_stack, kv_error_get());
            }
        }
        image_gui_image_picker_add_image(gui->picker, image, 0);
    }
    if (out_of_memory) {
        kv_error_set_informative_out_of_memory();
        kv_error_append("Error when creating thumbnail(s) for image picker.");
        kv_message_show_error(gui->session->window_stack, kv_error_get());
    }
}

void pack_images_frame(ManagerGui* gui, GtkWidget* vbox)
{
    GtkWidget* hbox = kv_gui_pack_hbox_in_frame(vbox, 1, "Images in this object file", 1);
    // The picker asks for three columns and one row of thumbnails in views mode, leaving room for
    // the views frame, and for two rows otherwise.
    gui->picker = IMAGE_GUI_IMAGE_PICKER(kv::gui::packed(hbox, image_gui_image_picker_new(3, gui->store ? 1 : 2), 1));
    g_signal_connect(gui->picker, "selection-changed", G_CALLBACK(on_selection_changed), gui);
    GtkWidget* column = kv_gui_pack_vbox(hbox, 0, 1);
    GtkWidget* add = kv_gui_pack_button(column, "Add image(s)", 0);
    g_signal_connect(add, "clicked", G_CALLBACK(on_add_images_clicked), gui);
    GtkWidget* scrolled = kv_gui_pack_scrolled_window(column, 200, 100, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC,
                                                      GTK_SHADOW_IN);
    GtkWidget* text_view = kv_gui_add_text_view(scrolled, 0);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text_view), GTK_WRAP_WORD);
    gui->info = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_view));
    // update_widgets inserts text with this "bold" tag by name, so the tag must exist before the
    // first update.
    gtk_text_buffer_create_tag(gui->info, "bold", "weight", 700, nullptr);
    gui->erase_image = kv_gui_pack_button(column, "Erase image", 0);
    g_signal_connect(gui->erase_image, "clicked", G_CALLBACK(on_erase_image_clicked), gui);
}

// Wires the store to the tree view and the list control panel. A panel erase goes through
// confirm_erase_view, and the resulting row-deleted signal refreshes the widgets.
void pack_views_frame(ManagerGui* gui, GtkWidget* vbox)
{
    gui->create_view = kv_gui_pack_button_in_alignment(vbox, 0, 0.0f, 0.5f, 0.0f, 0.0f,
                                                       "Create view from selected image", 0);
    g_signal_connect(gui->create_view, "clicked", G_CALLBACK(on_create_view_clicked), gui);
    const char* title = gui->report_type->ongoing ? "Views in the ongoing report" : "Views for this report type";
    GtkWidget* hbox = kv_gui_pack_hbox_in_frame(vbox, 1, title, 1);
    GtkWidget* scrolled = kv_gui_pack_scrolled_window(hbox, 250, 200, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC,
                                                      GTK_SHADOW_IN);
    gui->tree_view = kv_gui_add_tree_view(scrolled, 0, 0, 0);
    gtk_tree_view_set_model(GTK_TREE_VIEW(gui->tree_view), GTK_TREE_MODEL(gui->store));
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(gui->tree_view), -1, "Name",
                                                gtk_cell_renderer_text_new(), "text", COLUMN_NAME, nullptr);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->tree_view)), "changed",
                     G_CALLBACK(on_selection_changed), gui);
    g_signal_connect(gui->store, "row-deleted", G_CALLBACK(on_row_deleted), gui);
    GtkWidget* column = kv_gui_pack_vbox(hbox, 0, 1);
    gui->configure = kv_gui_pack_button(column, "Configure", 0);
    g_signal_connect(gui->configure, "clicked", G_CALLBACK(on_configure_clicked), gui);
    GtkWidget* panel = kv::gui::packed(column, kv_list_control_panel_new(gui->store, GTK_TREE_VIEW(gui->tree_view)), 0);
    kv_list_control_panel_pack_remove_button(KV_LIST_CONTROL_PANEL(panel), "Erase", confirm_erase_view, gui);
}

// Used when a canvas is given but its report is not the working report, so only the images part of
// the window can be used.
void pack_locked_views_frame(GtkWidget* vbox, const char* message)
{
    GtkWidget* frame = kv_gui_pack_vbox_in_frame(vbox, 0, "Views", 1);
    kv_gui_pack_label(frame, message, 0.0f, 0.5f);
    kv_gui_pack_label(frame,
                      "(You can work with images above, but not create views from them because the selected "
                      "report is locked.)",
                      0.0f, 0.5f);
}

// Views are editable only when the canvas shows a report that is its type's working report.
// Otherwise locked_message says whether another report is the working one or none exists: a canvas
// on an earlier report of a type with a working report gives "select the ongoing report". The
// store is filled before the window is built, and the picker after the widgets are shown. Without
// OK, every copy and every imported image is dropped.
int run_manager(EditorSession* session, ViewCanvas* canvas)
{
    ManagerGui gui = {};
    gui.session = session;
    gui.canvas = canvas;
    const char* locked_message = nullptr;
    if (canvas) {
        gui.report_type = view_canvas_get_report_type(canvas);
        gui.report = view_canvas_get_report(canvas);
        KvReport* working = gui.report_type ? get_working_report(gui.report_type) : nullptr;
        gui.views_editable = gui.report && working == gui.report;
        if (!gui.views_editable)
            locked_message = working ? "To make changes to views, first select the ongoing report."
                                     : "To make changes to views, first start a new report.";
    }
    // Holds the store's reference for the whole run; it is released on return, after the window
    // has been destroyed.
    kv::GObjectPtr<GtkListStore> store;
    if (gui.views_editable) {
        store.reset(gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_POINTER, G_TYPE_POINTER));
        gui.store = store.get();
        fill_rows(&gui);
    }

    gui.window = kv_gui_create_window(gui.views_editable ? "Manage views" : "Manage images");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    pack_images_frame(&gui, vbox);
    if (gui.views_editable)
        pack_views_frame(&gui, vbox);
    else if (canvas)
        pack_locked_views_frame(vbox, locked_message);
    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), &gui);
    gtk_widget_show_all(vbox);
    fill_picker(&gui);
    update_widgets(&gui);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, nullptr, nullptr, nullptr);
    if (!gui.result)
        drop_changes(&gui);
    return gui.result;
}

}  // namespace

// Images mode: with no canvas there is no store and no views frame.
int image_gui_manage_images(EditorSession* session)
{
    return run_manager(session, nullptr);
}

int image_gui_manage_views(EditorSession* session, ViewCanvas* canvas)
{
    return run_manager(session, canvas);
}
