/*
 * Runs the template choosers as windows on the window stack. The template chooser lists the
 * workspace's template files, reads the chosen one, and asks the nested choosers (report type,
 * segment, block, row) for the part the mode needs. It then applies that part to the object file
 * or template. Each chooser keeps its state in a local struct whose address its OK handler gets,
 * and it returns that struct's result once kv_window_stack_run_window returns. Nested choosers
 * recurse through run_level and descend, so a deeper chooser runs while the outer one stays open.
 */
#include "gui/template_gui.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "model/template.h"
#include "model/template_io.h"
#include "model/text_sheet.h"
#include "model/workspace.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "gui/template_application.h"
#include "gui/template_choosers.h"

#include <vector>

namespace {

// List store columns: the shown text, then what a row stands for (a
// template's path, or a pointer into the template being chosen from).
enum { COLUMN_TEXT = 0, COLUMN_ITEM = 1 };

// Widgets of a built chooser window that callers connect handlers to.
struct ListWindow {
    GtkWidget* window;
    GtkWidget* list;
    GtkWidget* ok;
};

// Texts and list size of one chooser window; width and height size the scrolled window.
struct ListWindowLook {
    const char* title;
    const char* label;
    int width;
    int height;
    const char* column;
};

// Indexed by KV_TEMPLATE_LEVEL_*; the empty first entry keeps the index equal to the level.
constexpr ListWindowLook nested_looks[] = {
    {},
    {"Choose report type", "Select a report type:", 300, 300, "Name"},
    {"Choose segment", "Select a segment:", 300, 300, "Header"},
    {"Choose block", "Select a block:", 300, 300, "Header"},
    {"Choose row", "Select a row:", 300, 300, "Header"},
};

// OK can be pressed only while a row is selected.
void on_selection_changed(GtkTreeSelection* selection, gpointer ok)
{
    gtk_widget_set_sensitive(GTK_WIDGET(ok), gtk_tree_selection_get_selected(selection, nullptr, nullptr));
}

// Closing without setting a result is how a chooser ends up returning its empty result.
void on_cancel_clicked(GtkButton*, gpointer window)
{
    gtk_widget_destroy(GTK_WIDGET(window));
}

// The selected row's item, as its store holds it (a pointer, or a path the
// caller frees); false when no row is selected.
template <typename Item>
bool get_selected_item(GtkWidget* list, Item* item)
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), &model, &iter))
        return false;
    // For the G_TYPE_STRING path column this gives a new copy the caller frees; for the
    // G_TYPE_POINTER column it gives the stored pointer.
    gtk_tree_model_get(model, &iter, COLUMN_ITEM, item, -1);
    return true;
}

// The chooser window over the store (which it takes): label, list, OK and
// Cancel. OK starts insensitive and follows the selection; Cancel closes.
ListWindow build_list_window(const ListWindowLook& look, GtkListStore* store, const char* ok_text,
                             const char* cancel_text)
{
    ListWindow w = {};
    w.window = kv_gui_create_window(look.title);
    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkWidget* vbox = kv_gui_add_vbox(w.window, 1);
    kv_gui_pack_label(vbox, look.label, 0.0f, 0.5f);

    GtkWidget* scrolled = kv_gui_pack_scrolled_window(vbox, look.width, look.height, GTK_POLICY_NEVER,
                                                      GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    w.list = kv_gui_add_tree_view(scrolled, 0, 0, 0);
    gtk_tree_view_set_model(GTK_TREE_VIEW(w.list), GTK_TREE_MODEL(store));
    // The tree view holds its own reference after set_model, so dropping this one leaves the
    // store's lifetime to the view.
    g_object_unref(store);
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(w.list), -1, look.column,
                                                gtk_cell_renderer_text_new(), "text", COLUMN_TEXT, nullptr);

    GtkWidget* buttons = kv_gui_pack_hbox_in_alignment(vbox, 0, 0.0f, 1.0f, 1.0f, 0.0f, 1);
    w.ok = kv_gui_pack_button(buttons, ok_text, 1);
    GtkWidget* cancel = kv_gui_pack_button_in_alignment(buttons, 1, 1.0f, 0.5f, 0.0f, 0.0f, cancel_text, 0);
    g_signal_connect(cancel, "clicked", G_CALLBACK(on_cancel_clicked), w.window);

    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(w.list));
    g_signal_connect(selection, "changed", G_CALLBACK(on_selection_changed), w.ok);
    // Sets OK's starting sensitivity, since no changed signal fires before the first selection.
    on_selection_changed(selection, w.ok);
    return w;
}

// The nested choosers.

struct ChooserGui {
    KvWindowStack* stack;
    const KvSettings* settings;
    int level;  // KV_TEMPLATE_LEVEL_*
    int mode;
    GtkListStore* store;
    GtkWidget* window;
    GtkWidget* list;
    GtkWidget* ok;
    // Stored by the OK handler for run_level to return; stays NULL when the window is cancelled or
    // closed.
    gpointer result;
};

// Declared ahead because descend and run_level call each other.
gpointer run_level(KvWindowStack* stack, const KvSettings* settings, int level, const void* parent, int mode);

// The pick itself when it is the answer, else what the next chooser gives.
gpointer descend(KvWindowStack* stack, const KvSettings* settings, int level, gpointer picked, int mode)
{
    // Example: at the segment level in mode 7 the next level is none, so the segment itself is
    // returned; in mode 5 the block chooser runs on it.
    int next = kv_template_gui_get_next_level(level, mode);
    if (next == KV_TEMPLATE_LEVEL_NONE)
        return picked;
    return run_level(stack, settings, next, picked, mode);
}

template <class T>
std::vector<gpointer> list_items(const T* head)
{
    // The nodes in list order, counted before any window exists so that a single entry can be
    // passed straight down.
    std::vector<gpointer> items;
    KV_DLIST_FOR(item, head)
        items.push_back(item);
    return items;
}

// The parent's type must match the level: a template for report types, a report type for segments,
// a segment for blocks, a block for rows.
std::vector<gpointer> children_of(int level, const void* parent)
{
    switch (level) {
    case KV_TEMPLATE_LEVEL_REPORT_TYPE:
        return list_items(static_cast<const KvTemplate*>(parent)->report_types_head);
    case KV_TEMPLATE_LEVEL_SEGMENT:
        return list_items(static_cast<const KvTemplateReportType*>(parent)->segments_head);
    case KV_TEMPLATE_LEVEL_BLOCK:
        return list_items(static_cast<const KvTextSheetSegment*>(parent)->blocks_head);
    case KV_TEMPLATE_LEVEL_ROW:
        return list_items(static_cast<const KvTextSheetBlock*>(parent)->rows_head);
    default:
        return {};
    }
}

void on_chooser_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ChooserGui*>(data);
    gpointer picked = nullptr;
    // A click with no selected row does nothing.
    if (!get_selected_item(gui->list, &picked))
        return;
    // A deeper chooser that is cancelled or finds nothing keeps this one open.
    gpointer result = descend(gui->stack, gui->settings, gui->level, picked, gui->mode);
    if (!result)
        return;
    // Set before destroying, because run_level returns gui.result once the window is gone.
    gui->result = result;
    gtk_widget_destroy(gui->window);
}

gpointer run_level(KvWindowStack* stack, const KvSettings* settings, int level, const void* parent, int mode)
{
    std::vector<gpointer> items = children_of(level, parent);
    // The count decides before any window is built: none shows a message and returns NULL, and one
    // entry that is not yet the result is passed down without a window.
    switch (kv_template_gui_get_chooser_action(level, mode, static_cast<int>(items.size()))) {
    case KV_TEMPLATE_CHOOSER_NOTHING:
        kv_message_show(stack, "No available content.");
        return nullptr;
    case KV_TEMPLATE_CHOOSER_SKIP:
        // items[0] exists because SKIP is given only for a count of 1.
        return descend(stack, settings, level, items[0], mode);
    default:
        break;
    }

    ChooserGui gui = {};
    gui.stack = stack;
    gui.settings = settings;
    gui.level = level;
    gui.mode = mode;
    // The pointer column holds nodes of the template being chosen from; the store does not own
    // them.
    gui.store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_POINTER);
    for (gpointer item : items) {
        kv::GStr text(kv_template_gui_get_list_text(settings, level, item));
        gtk_list_store_insert_with_values(gui.store, nullptr, -1, COLUMN_TEXT, text.get(), COLUMN_ITEM, item, -1);
    }
    // level is 1 to 4 here, because children_of returns an empty list for any other level, and
    // NOTHING returns before nested_looks is indexed.
    ListWindow w = build_list_window(nested_looks[level], gui.store, "OK", "Cancel");
    gui.window = w.window;
    gui.list = w.list;
    gui.ok = w.ok;
    // The handler gets the address of the local gui, which is read again only after the window has
    // run.
    g_signal_connect(gui.ok, "clicked", G_CALLBACK(on_chooser_ok_clicked), &gui);
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.list, nullptr, nullptr);
    return gui.result;
}

// The template chooser.

struct TemplateChooserGui {
    KvWindowStack* stack;
    KvWorkspace* workspace;
    const char* label_text;
    const char* ok_text;
    const char* cancel_text;
    int mode;
    // Copied from the caller, and handed to apply_pick unchanged.
    KvTemplateGuiTargets targets;
    GtkListStore* store;
    GtkWidget* window;
    GtkWidget* list;
    GtkWidget* ok;
    // 1 once a pick has been applied; stays 0 when the window closes any other way.
    int result;
};

// The part of the template the mode applies: the template itself, or what
// the nested choosers return (NULL when they give nothing).
const void* pick_from_template(TemplateChooserGui* gui, const KvTemplate* templ)
{
    const KvSettings* settings = gui->workspace->settings;
    // Modes 0 and 1 have no first level, so the whole template is the pick and apply_pick reads
    // what it needs from it.
    switch (kv_template_gui_get_first_level(gui->mode)) {
    case KV_TEMPLATE_LEVEL_REPORT_TYPE:
        return kv_template_gui_report_type_window_run(gui->stack, settings, templ, gui->mode);
    case KV_TEMPLATE_LEVEL_BLOCK:
        return kv_template_gui_block_window_run(gui->stack, settings, templ->basic_data_segment, gui->mode);
    default:
        return templ;
    }
}

void on_template_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<TemplateChooserGui*>(data);
    char* path_text = nullptr;
    if (!get_selected_item(gui->list, &path_text))
        return;
    // Takes ownership of the path copy that get_selected_item returned.
    kv::GStr path(path_text);

    // The nested choosers and apply_pick work on this read template, and picked points into it.
    kv::TemplatePtr templ(kv_template_io_read_from_file(path.get()));
    // A failed read appends to the error chain, shows it, and leaves the chooser open for another
    // choice.
    if (!templ) {
        kv_error_append_utf8_printf("Error when loading template file:\n%s", path.get());
        kv_message_show_error(gui->stack, kv_error_get());
        return;
    }
    const void* picked = pick_from_template(gui, templ.get());
    // Cancelled or empty nested choosers also leave the template chooser open.
    if (!picked)
        return;
    // A failed apply is reported the same way, with result still 0 and the window still open.
    if (!kv_template_gui_apply_pick(&gui->targets, gui->mode, templ.get(), picked, gui->workspace)) {
        kv_error_append_utf8_printf("Error when applying template file:\n%s", path.get());
        kv_message_show_error(gui->stack, kv_error_get());
        return;
    }
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

int run_template_chooser(KvWindowStack* stack, KvWorkspace* workspace, const char* label_text, const char* ok_text,
                         const char* cancel_text, int mode, const KvTemplateGuiTargets& targets)
{
    // Unknown modes or missing targets return 0 without showing any window.
    if (!kv_template_gui_targets_fit_mode(&targets, mode))
        return 0;
    TemplateChooserGui gui = {};
    gui.stack = stack;
    gui.workspace = workspace;
    // NULL texts fall back to defaults; the plain apply functions always pass NULL.
    gui.label_text = label_text ? label_text : "Select a template:";
    gui.ok_text = ok_text ? ok_text : "OK";
    gui.cancel_text = cancel_text ? cancel_text : "Cancel";
    gui.mode = mode;
    gui.targets = targets;

    // Both columns are strings, so the store keeps its own copies and does not rely on the
    // template list that gave them.
    gui.store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
    kv::TemplateListPtr templates(kv_template_list_load(workspace));
    KV_DLIST_FOR(entry, templates->entries_head)
        gtk_list_store_insert_with_values(gui.store, nullptr, -1, COLUMN_TEXT, entry->ui_text, COLUMN_ITEM,
                                          entry->path, -1);
    const ListWindowLook look = {"Choose template", gui.label_text, 400, 300, "Description"};
    ListWindow w = build_list_window(look, gui.store, gui.ok_text, gui.cancel_text);
    gui.window = w.window;
    gui.list = w.list;
    gui.ok = w.ok;
    g_signal_connect(gui.ok, "clicked", G_CALLBACK(on_template_ok_clicked), &gui);
    // Focusing a list without a cursor selects its first row: give it the
    // cursor first, then clear the selection.
    GtkTreePath* first = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(gui.list), first, nullptr, FALSE);
    gtk_tree_path_free(first);
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui.list)));
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.list, nullptr, nullptr);
    return gui.result;
}

}  // namespace

int kv_template_gui_apply_template_to_object_file(KvWindowStack* stack, KvWorkspace* workspace, int mode,
                                                  KvObjectFile* object_file, KvTextSheet* text_sheet,
                                                  KvTextSheetSegment* target_segment,
                                                  KvTextSheetBlock* target_block)
{
    // The default window texts; templ stays NULL, so the targets name the object file.
    return kv_template_gui_apply_template_to_object_file_with_custom_gui_text(
        stack, workspace, nullptr, nullptr, nullptr, mode, object_file, text_sheet, target_segment, target_block);
}

int kv_template_gui_apply_template_to_object_file_with_custom_gui_text(
    KvWindowStack* stack, KvWorkspace* workspace, const char* label_text, const char* ok_text,
    const char* cancel_text, int mode, KvObjectFile* object_file, KvTextSheet* text_sheet,
    KvTextSheetSegment* target_segment, KvTextSheetBlock* target_block)
{
    // Zeroed first, so templ and report_type stay NULL and fit_mode treats the target as the
    // object file.
    KvTemplateGuiTargets targets = {};
    targets.object_file = object_file;
    targets.text_sheet = text_sheet;
    targets.segment = target_segment;
    targets.block = target_block;
    return run_template_chooser(stack, workspace, label_text, ok_text, cancel_text, mode, targets);
}

int kv_template_gui_apply_template_to_template(KvWindowStack* stack, KvWorkspace* workspace, int mode,
                                               KvTemplate* templ, KvTemplateReportType* target_report_type,
                                               KvTextSheetSegment* target_segment,
                                               KvTextSheetBlock* target_block)
{
    // Returns 0 for a NULL template before any window is shown.
    if (!templ)
        return 0;
    KvTemplateGuiTargets targets = {};
    targets.templ = templ;
    targets.report_type = target_report_type;
    targets.segment = target_segment;
    targets.block = target_block;
    return run_template_chooser(stack, workspace, nullptr, nullptr, nullptr, mode, targets);
}

gpointer kv_template_gui_report_type_window_run(KvWindowStack* stack, const KvSettings* settings,
                                                const KvTemplate* templ, int mode)
{
    // Each run function starts the nested chain at its own level, and the mode decides where the
    // chain stops.
    return run_level(stack, settings, KV_TEMPLATE_LEVEL_REPORT_TYPE, templ, mode);
}

gpointer kv_template_gui_segment_window_run(KvWindowStack* stack, const KvSettings* settings,
                                            const KvTemplateReportType* report_type, int mode)
{
    return run_level(stack, settings, KV_TEMPLATE_LEVEL_SEGMENT, report_type, mode);
}

gpointer kv_template_gui_block_window_run(KvWindowStack* stack, const KvSettings* settings,
                                          const KvTextSheetSegment* segment, int mode)
{
    return run_level(stack, settings, KV_TEMPLATE_LEVEL_BLOCK, segment, mode);
}

gpointer kv_template_gui_row_window_run(KvWindowStack* stack, const KvSettings* settings,
                                        const KvTextSheetBlock* block)
{
    // The row is always the answer, whatever the mode.
    return run_level(stack, settings, KV_TEMPLATE_LEVEL_ROW, block, KV_TEMPLATE_MODE_ROW);
}
