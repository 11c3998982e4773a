/*
 * Runs the template editing window over a template loaded from the path, or a new one. The
 * notebook's page 0 holds the basic data and each further page holds one report type's text sheet
 * editor. Each report-type tab has a menu icon whose menu renames, moves or erases that report
 * type. Report types are linked into or destroyed in the template as soon as they are added or
 * erased. Save copies the name, author, version, tab order and codesets into the template, asks
 * about outside changes to the file, then writes it. The EditingWindow lives on
 * run_editing_window's stack for the whole run.
 */
#include "templates_manager/template_editing_gui.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/file_stamp.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "components/components_manager.h"
#include "gui/changed_file_question.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/gui_menu.h"
#include "gui/gui_shared_widgets.h"
#include "gui/langstr_editor.h"
#include "gui/langstr_window_gui.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "gui/template_gui.h"
#include "model/template.h"
#include "model/template_io.h"
#include "model/workspace.h"
#include "templates_manager/tab_menu_icon.h"
#include "templates_manager/template_editing.h"
#include "templates_manager/text_sheet_editor.h"

#include <string.h>

#include <vector>

namespace {

// State shared by every callback through the data pointer; result stays 0 unless a save succeeds.
struct EditingWindow {
    KvComponentsManager* startup;
    const char* path;
    KvFileStamp* stamp;  // the file as the window read it
    KvTemplate* templ;
    GtkWidget* window;
    GtkWidget* name_editor;
    GtkWidget* author_editor;
    GtkWidget* version_entry;
    GtkWidget* notebook;
    GtkWidget* codesets_entry;
    int result;
};

// The page that a report-type menu runs for.
struct TabMenu {
    EditingWindow* w;
    GtkWidget* page;
};

KvWindowStack* stack_of(const EditingWindow* w)
{
    return w->startup->window_stack;
}

KvSettings* settings_of(const EditingWindow* w)
{
    return w->startup->workspace->settings;
}

KvTemplateReportType* report_type_of_page(GtkWidget* page)
{
    // Each page is a scrolled window whose single child is the text sheet editor, as append_page
    // builds it.
    return text_sheet_editor_get_report_type(TEXT_SHEET_EDITOR(gtk_bin_get_child(GTK_BIN(page))));
}

// The report type's name in the preferred language (new UTF-8).
char* name_of(const EditingWindow* w, const KvTemplateReportType* report_type)
{
    const char* name = kv_util_get_langstr_string(settings_of(w), report_type->name);
    // A report type without a name gets an empty label rather than NULL; the stored name is
    // Latin-1.
    return kv_convert_latin1_to_utf8(name ? name : "");
}

void set_tab_name(EditingWindow* w, GtkWidget* page)
{
    kv::GStr name(name_of(w, report_type_of_page(page)));
    GtkWidget* tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(w->notebook), page);
    // The tab box holds the label first and the icon second, as append_page packs them, so the
    // first child is the label.
    kv::GListPtr children(gtk_container_get_children(GTK_CONTAINER(tab)));
    gtk_label_set_text(GTK_LABEL(children->data), name.get());
    kv_gui_set_notebook_menu_label_text(w->notebook, page, name.get());
}

void on_tab_menu_icon_clicked(GtkWidget* icon, gpointer data);

// A scrolled page with the editor; for a report type the tab is its name
// with the menu icon. The page index, or a negative value after setting the
// error chain.
int append_page(EditingWindow* w, KvTemplateReportType* report_type)
{
    GtkWidget* editor = report_type
                            ? text_sheet_editor_new_for_report_type(w->startup, w->templ, report_type)
                            : text_sheet_editor_new_for_basic_data(w->startup, w->templ);
    gtk_widget_show(editor);
    // Scrolls only vertically, so the editor keeps the page's width.
    GtkWidget* page = kv_gui_create_scrolled_window(300, 100, GTK_POLICY_NEVER, GTK_POLICY_ALWAYS, GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(page), editor);
    if (!report_type)
        return kv_gui_append_notebook_page(w->notebook, page, "Basic data", 1);
    kv::GStr name(name_of(w, report_type));
    // The page is appended with a plain label first; the label is then replaced by a box holding
    // the name and the menu icon.
    const int index = kv_gui_append_notebook_page(w->notebook, page, name.get(), 1);
    if (index < 0)
        return index;
    GtkWidget* tab = kv_gui_create_hbox(1);
    kv_gui_pack_label(tab, name.get(), 0.0f, 0.5f);
    GtkWidget* icon = tab_menu_icon_new();
    gtk_widget_show(icon);
    gtk_box_pack_start(GTK_BOX(tab), icon, FALSE, FALSE, 0);
    // The window, not the page, is passed: the handler finds the page by searching for the icon,
    // which stays correct after tabs are reordered.
    g_signal_connect(icon, "clicked", G_CALLBACK(on_tab_menu_icon_clicked), w);
    gtk_notebook_set_tab_label(GTK_NOTEBOOK(w->notebook), page, tab);
    return index;
}

void append_page_or_show_error(EditingWindow* w, KvTemplateReportType* report_type)
{
    if (append_page(w, report_type) < 0)
        kv_message_show_error(stack_of(w), kv_error_get());
}

void on_rename(GtkMenuItem*, gpointer data)
{
    auto* menu = static_cast<TabMenu*>(data);
    KvTemplateReportType* report_type = report_type_of_page(menu->page);
    // The dialog edits the name in place; the tab and menu labels are refreshed only when it
    // reports acceptance.
    if (kv_langstr_window_run(stack_of(menu->w), settings_of(menu->w), 0, &report_type->name, nullptr, 0, 0,
                              "Rename the report type", "Report type", nullptr, nullptr))
        set_tab_name(menu->w, menu->page);
}

void move_page(TabMenu* menu, int step)
{
    GtkNotebook* notebook = GTK_NOTEBOOK(menu->w->notebook);
    // The menu disables moves past page 1 or past the last page, so the target stays within the
    // report-type pages.
    gtk_notebook_reorder_child(notebook, menu->page, gtk_notebook_page_num(notebook, menu->page) + step);
}

void on_move_left(GtkMenuItem*, gpointer data)
{
    move_page(static_cast<TabMenu*>(data), -1);
}

void on_move_right(GtkMenuItem*, gpointer data)
{
    move_page(static_cast<TabMenu*>(data), 1);
}

void on_erase(GtkMenuItem*, gpointer data)
{
    auto* menu = static_cast<TabMenu*>(data);
    if (!kv_message_ask_yes_no_question(stack_of(menu->w), 0, 0,
                                        "Do you really want to delete this entire report type?"))
        return;
    KvTemplateReportType* report_type = report_type_of_page(menu->page);
    GtkNotebook* notebook = GTK_NOTEBOOK(menu->w->notebook);
    // The page holding this report type's editor is removed before the report type is destroyed.
    gtk_notebook_remove_page(notebook, gtk_notebook_page_num(notebook, menu->page));
    kv_template_report_type_destroy(report_type);
}

void run_report_type_menu(EditingWindow* w, GtkWidget* page)
{
    // Every item's callback receives a pointer to this local, which is valid only while the menu
    // runs here.
    TabMenu menu_data = {w, page};
    const int index = gtk_notebook_page_num(GTK_NOTEBOOK(w->notebook), page);
    const int count = gtk_notebook_get_n_pages(GTK_NOTEBOOK(w->notebook));
    GtkWidget* menu = gtk_menu_new();
    kv_gui_menu_append_item_with_activate_callback(menu, "Rename", nullptr, 0, G_CALLBACK(on_rename), &menu_data);
    kv_gui_menu_append_separator(menu);
    // The fourth argument disables the item, hence the negated rules. With 3 pages, page 1 has
    // only Move right and page 2 only Move left.
    kv_gui_menu_append_item_with_activate_callback(menu, "Move left", nullptr,
                                                   !template_editing_can_move_left(index),
                                                   G_CALLBACK(on_move_left), &menu_data);
    kv_gui_menu_append_item_with_activate_callback(menu, "Move right", nullptr,
                                                   !template_editing_can_move_right(index, count),
                                                   G_CALLBACK(on_move_right), &menu_data);
    kv_gui_menu_append_item_with_activate_callback(menu, "Erase", nullptr, 0, G_CALLBACK(on_erase), &menu_data);
    kv_gui_menu_run_and_destroy(menu, nullptr);
}

void on_tab_menu_icon_clicked(GtkWidget* icon, gpointer data)
{
    auto* w = static_cast<EditingWindow*>(data);
    GtkNotebook* notebook = GTK_NOTEBOOK(w->notebook);
    // Starts at 1 because the basic-data tab has no icon. The page is found by ancestry, so the
    // current tab order does not matter.
    for (int n = 1; n < gtk_notebook_get_n_pages(notebook); n++) {
        GtkWidget* page = gtk_notebook_get_nth_page(notebook, n);
        GtkWidget* tab = gtk_notebook_get_tab_label(notebook, page);
        if (tab && gtk_widget_is_ancestor(icon, tab)) {
            run_report_type_menu(w, page);
            return;
        }
    }
    // Shown when no report-type tab contains the clicked icon.
    kv_message_show_error(stack_of(w), "Report type menu error.");
}

void on_new_clicked(GtkButton*, gpointer data)
{
    auto* w = static_cast<EditingWindow*>(data);
    KvLangstr* name = nullptr;
    if (!kv_langstr_window_run(stack_of(w), settings_of(w), 0, &name, nullptr, 0, 0, "Name the new report type",
                               "Report type", nullptr, nullptr))
        return;
    KvTemplateReportType* report_type = kv_template_report_type_new(name);
    kv_langstr_free(name);
    // Linked into the template at once. On Save, relinking puts it in tab order with the others.
    kv_template_add_report_type(w->templ, report_type);
    append_page_or_show_error(w, report_type);
}

void on_from_template_clicked(GtkButton*, gpointer data)
{
    auto* w = static_cast<EditingWindow*>(data);
    if (kv_template_gui_apply_template_to_template(stack_of(w), w->startup->workspace, 8, w->templ, nullptr,
                                                   nullptr, nullptr))
        append_page_or_show_error(w, w->templ->report_types_tail->prev);
}

// The name, author, version, report types and codesets from the window into
// the template; false with the refusal in the error chain.
bool take_window_contents(EditingWindow* w)
{
    KvLangstr* name = nullptr;
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(w->name_editor), &name))
        return false;
    // The template's name is replaced before the check, so an emptied editor leaves NULL in the
    // template and the save is refused.
    kv_langstr_free(w->templ->name);
    w->templ->name = name;
    if (!name) {
        kv_error_set("The template must have a name.");
        return false;
    }
    KvLangstr* author = nullptr;
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(w->author_editor), &author))
        return false;
    kv_langstr_free(w->templ->author);
    w->templ->author = author;
    char* version = kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(w->version_entry));
    // An empty version is stored as NULL rather than as "".
    if (version && !*version)
        g_clear_pointer(&version, g_free);
    g_free(w->templ->version);
    w->templ->version = version;
    GtkNotebook* notebook = GTK_NOTEBOOK(w->notebook);
    const int count = gtk_notebook_get_n_pages(notebook);
    // Page 0 is the basic data, so fewer than 2 pages means there is no report type.
    if (count < 2) {
        kv_error_set("The template must have at least one report type.");
        return false;
    }
    std::vector<KvTemplateReportType*> order;
    for (int n = 1; n < count; n++)
        order.push_back(report_type_of_page(gtk_notebook_get_nth_page(notebook, n)));
    // Relinking in tab order makes any moves done in the notebook the stored order.
    template_editing_relink_report_types(w->templ, order);
    kv::GStr codesets(kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(w->codesets_entry)));
    // Codesets come last, so a refused codeset name returns false after the other fields are
    // already in the template.
    return template_editing_replace_codesets(w->templ, codesets.get());
}

void on_save_clicked(GtkButton*, gpointer data)
{
    auto* w = static_cast<EditingWindow*>(data);
    if (!take_window_contents(w)) {
        kv_message_show_error(stack_of(w), kv_error_get());
        return;
    }
    // Checked only after the contents are accepted, against the stamp taken before the file was
    // read.
    if (!kv_changed_file_question_allows_save(stack_of(w), w->stamp, "Kavelstrom Templates Manager"))
        return;
    if (!kv_template_io_write_to_file(w->templ, w->path)) {
        kv_message_show_error(stack_of(w), kv_error_get());
        return;
    }
    w->result = 1;
    // Destroying the window ends the run, and run_editing_window then returns result.
    gtk_widget_destroy(w->window);
}

void ask_and_close(EditingWindow* w)
{
    if (kv_components_ask_close_without_saving(stack_of(w),
                                               "Are you sure you want to close the template without saving?"))
        gtk_widget_destroy(w->window);
}

void on_close_clicked(GtkButton*, gpointer data)
{
    ask_and_close(static_cast<EditingWindow*>(data));
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
{
    ask_and_close(static_cast<EditingWindow*>(data));
    // TRUE stops GTK's own destroy, so closing only happens through ask_and_close's confirmation.
    return TRUE;
}

void on_shrunk(KvLangstrEditor*, gpointer data)
{
    // Called when either language-string editor shrinks.
    kv_gui_resize_window_to_minimum_unless_maximized(static_cast<EditingWindow*>(data)->window);
}

// "Add report type:" with "New" and "From template" at the end of the tabs.
void add_action_area(EditingWindow* w)
{
    const int margin = kv_gui_get_default_margin();
    GtkWidget* area = kv_gui_create_hbox(1);
    kv_gui_set_margins(area, margin / 2, margin, margin / 2, 0);
    kv_gui_pack_space(area, 3 * margin, 1);
    kv_gui_pack_label(area, "Add report type:", 0.0f, 0.5f);
    g_signal_connect(kv_gui_pack_button(area, "New", 0), "clicked", G_CALLBACK(on_new_clicked), w);
    g_signal_connect(kv_gui_pack_button(area, "From template", 0), "clicked", G_CALLBACK(on_from_template_clicked),
                     w);
    // Placed at the end of the tab row.
    gtk_notebook_set_action_widget(GTK_NOTEBOOK(w->notebook), area, GTK_PACK_END);
}

// The window's widgets and pages; false with the error chain set when a
// page cannot be added.
bool build_window(EditingWindow* w)
{
    const char* slash = strrchr(w->path, '/');
    // Only the last path component is shown: "x/a.tpl" gives "Edit template - a.tpl".
    kv::GStr title(g_strdup_printf("Edit template - %s", slash ? slash + 1 : w->path));
    w->window = kv_gui_create_window(title.get());
    g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete_event), w);
    GtkWidget* vbox = kv_gui_add_vbox(w->window, 1);
    KvWindowStack* stack = stack_of(w);
    KvSettings* settings = settings_of(w);

    GtkWidget* box = kv_gui_pack_vbox_in_frame_with_input_field_label(vbox, 0, "Template name", 1, 0);
    w->name_editor = kv_gui_pack_langstr_editor(box, stack, settings, 0, w->templ->name, nullptr, 0);
    box = kv_gui_pack_vbox_in_frame(vbox, 0, "Author", 0);
    w->author_editor = kv_gui_pack_langstr_editor(box, stack, settings, 0, w->templ->author, nullptr, 0);
    for (GtkWidget* editor : {w->name_editor, w->author_editor})
        g_signal_connect(editor, "shrunk", G_CALLBACK(on_shrunk), w);
    box = kv_gui_pack_vbox_in_frame(vbox, 0, "Version", 0);
    w->version_entry = kv_gui_pack_spacifying_entry(box, 0, 0, w->templ->version, 0);

    w->notebook = kv_gui_pack_notebook(vbox);
    add_action_area(w);
    // The basic-data page is appended first so that it is always page 0, which the tab rules and
    // the Save loop rely on.
    if (append_page(w, nullptr) < 0)
        return false;
    KV_DLIST_FOR(report_type, w->templ->report_types_head) {
        if (append_page(w, report_type) < 0)
            return false;
    }

    box = kv_gui_pack_vbox_in_frame(vbox, 0, "Codeset file name(s), comma-separated", 0);
    kv::GStr codesets(template_editing_join_codesets(w->templ));
    w->codesets_entry = kv_gui_pack_spacifying_entry(box, 0, 0, codesets.get(), 0);

    kv::gui::pack_two_button_row(vbox, "Save template", "Close", G_CALLBACK(on_save_clicked),
                                 G_CALLBACK(on_close_clicked), w);
    return true;
}

// The template at the path, or a new one when there is no file; NULL after
// showing why.
KvTemplate* load_template(KvWindowStack* stack, const char* path)
{
    // Zero-initialized, so exists reads false unless the call sets it.
    KvFileInfo info = {};
    if (!kv_fs_utils_get_info(path, &info)) {
        kv_message_show_error_utf8_printf(stack, "Something went wrong when accessing the template file:\n\n%s",
                                          path);
        return nullptr;
    }
    if (!info.exists)
        return kv_template_new();
    KvTemplate* templ = kv_template_io_read_from_file(path);
    if (!templ) {
        // Appends the path to whatever error the reader set before it is shown.
        kv_error_append_utf8_printf("Error when loading the template file:\n\n%s", path);
        kv_message_show_error(stack, kv_error_get());
    }
    return templ;
}

}  // namespace

int run_editing_window(KvComponentsManager* startup, const char* path)
{
    // Zero-initialized so that result is 0 unless Save succeeds.
    EditingWindow w = {};
    w.startup = startup;
    w.path = path;
    // Stamped first: a save that lands during the read shows as a change.
    kv::ScopedFileStamp stamp;
    kv_components_stamp_file(&stamp, path);
    w.stamp = &stamp;
    // Owns the template for the whole run; it is released when this function returns, whether or
    // not it was saved.
    kv::TemplatePtr templ(load_template(startup->window_stack, path));
    if (!templ)
        return 0;
    w.templ = templ.get();
    if (!build_window(&w)) {
        // build_window creates the window first, so it exists even when a page failed to be added.
        gtk_widget_destroy(w.window);
        kv_error_append("Failed creating window.");
        kv_message_show_error(startup->window_stack, kv_error_get());
        return 0;
    }
    // Returns after the window is destroyed by Save or by a confirmed close; w.result tells which.
    kv_window_stack_run_window(startup->window_stack, GTK_WINDOW(w.window), 1, w.name_editor, nullptr, nullptr);
    return w.result;
}
