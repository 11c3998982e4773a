#pragma once

// For tests of the Editor's configuration windows: acting on the window
// that the code under test runs on the window stack, the stored parts of an
// object file for before-and-after comparisons, and a main window record
// with a canvas for the windows that notify the main window.

#include "editor/main_window_gui.h"
#include "editor/view_canvas.h"
#include "editor_test_helpers.h"
#include "foundation/gui_hooks.h"
#include "foundation/settings.h"
#include "gui/langstr_editor.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "model/object_file_test_helpers.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace kvtest {

// The object file's stored parts by name, as dump_object_file shows them.
inline std::map<std::string, std::string> object_file_parts(const KvObjectFile* f)
{
    std::map<std::string, std::string> parts;
    parts["id"] = dump_text(f->id);
    std::string inventory;
    for (guint i = 0; i < f->inventory_ids->len; ++i)
        inventory += std::string(static_cast<const char*>(g_ptr_array_index(f->inventory_ids, i))) + ";";
    parts["inventory"] = inventory;
    std::string images;
    KV_DLIST_FOR(image, f->images_head)
        images += dump_image(image) + ";";
    parts["images"] = images;
    parts["codesets"] = dump_list(f->codesets_head);
    std::string types;
    KV_DLIST_FOR(t, f->report_types_head)
        types += dump_report_type(t, f) + ";";
    parts["types"] = types;
    parts["basic"] = dump(f->basic_data_segment);
    parts["remarks"] = dump(f->remarks);
    parts["last item"] = std::to_string(f->last_item_id);
    parts["by height"] = std::to_string(f->font_size_by_height);
    parts["style"] = std::to_string(f->mark_id_style);
    return parts;
}

// The names of the parts that differ.
inline std::vector<std::string> changed_parts(const std::map<std::string, std::string>& before,
                                              const std::map<std::string, std::string>& after)
{
    std::vector<std::string> names;
    for (const auto& [name, text] : before) {
        auto found = after.find(name);
        if (found == after.end() || found->second != text)
            names.push_back(name);
    }
    return names;
}

// The topmost window of the stack once the code under test runs it.
inline GtkWidget* top_window(KvWindowStack* stack)
{
    KvWindowStackNode* node = stack->entries_tail->prev;
    return node == stack->entries_head ? nullptr : GTK_WIDGET(node->window);
}

// Calls `act` with the topmost window once the main loop is idle: the
// window that the code under test runs by then.
inline void act_on_window(KvWindowStack* stack, std::function<void(GtkWidget*)> act)
{
    call_when_idle([stack, act] {
        GtkWidget* window = top_window(stack);
        ASSERT_NE(window, nullptr);
        act(window);
    });
}

inline void click(GtkWidget* window, const char* label)
{
    GtkWidget* button = button_labelled(window, label);
    ASSERT_NE(button, nullptr) << label;
    gtk_button_clicked(GTK_BUTTON(button));
}

// Answers the multilingual text window that runs next: checks its title,
// types `text` (Latin-1) into its first row and presses OK, or presses
// Cancel when `text` is NULL.
inline void answer_langstr_window(KvWindowStack* stack, const char* title, const char* text)
{
    act_on_window(stack, [title, text](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), title);
        if (!text) {
            click(window, "Cancel");
            return;
        }
        auto editors = find_all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
        ASSERT_EQ(editors.size(), 1u);
        LangstrEditorRow* row = KV_LANGSTR_EDITOR(editors[0])->rows_head->next;
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(row->text_widget), text);
        click(window, "OK");
    });
}

// The one tree view under `root`.
inline GtkTreeView* tree_view_in(GtkWidget* root)
{
    auto views = find_all(root, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
    EXPECT_EQ(views.size(), 1u);
    return views.empty() ? nullptr : GTK_TREE_VIEW(views[0]);
}

// The texts of the first column of the tree view's rows.
inline std::vector<std::string> row_texts(GtkTreeView* view)
{
    std::vector<std::string> texts;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        texts.emplace_back(text ? text : "");
        g_free(text);
    }
    return texts;
}

// Selects the row at `index`.
inline void select_row(GtkTreeView* view, int index)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), path);
    gtk_tree_path_free(path);
}

// The selected row's index, -1 for none.
inline int selected_row(GtkTreeView* view)
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
}

// A session on a workspace whose preferred languages have no spelling
// dictionaries, with a main window record (window and canvas) set while the
// test runs, and the model's messages shown as the program shows them.
class ConfigWindowTest : public WorkspaceSessionTest {
protected:
    void SetUpGtk() override
    {
        WorkspaceSessionTest::SetUpGtk();
        KvSettings* settings = workspace_->settings;
        kv_settings_destroy_preferred_languages(settings);
        kv_settings_add_preferred_language(settings, kv_settings_language_new("fi"));
        kv_settings_add_preferred_language(settings, kv_settings_language_new("it"));
        main_window_.session = session();
        main_window_.window = new_window();
        main_window_.canvas = keep(view_canvas_new(session(), 0, 1));
        session()->main_window = &main_window_;
        saved_hooks_ = *kv_gui_hooks_get();
        KvGuiHooks hooks = saved_hooks_;
        hooks.show_message = [](KvWindowStack* stack, const char* text) { kv_message_show(stack, text); };
        kv_gui_hooks_set(&hooks);
    }
    void TearDownGtk() override
    {
        kv_gui_hooks_set(&saved_hooks_);
        session()->main_window = nullptr;
        WorkspaceSessionTest::TearDownGtk();
    }
    KvObjectFile* object_file() { return session()->object_file; }

    MainWindowGui main_window_ = {};
    KvGuiHooks saved_hooks_ = {};
};

}  // namespace kvtest
