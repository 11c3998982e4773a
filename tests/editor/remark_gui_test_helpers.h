#pragma once

// Driving the remark-code menu and the report windows in tests: popup menu
// items by label, windows on the stack by title, and a session fixture
// with a shown window to click in and the workspace's settings on disk.

#include "editor/remark_menu.h"

#include "editor_test_helpers.h"
#include "foundation/settings.h"
#include "gui/spacifying_entry.h"
#include "model/model_test_helpers.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace editortest {

// The visible items of a menu, separators included.
inline std::vector<GtkWidget*> menu_items(GtkWidget* menu)
{
    std::vector<GtkWidget*> items;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)))
            items.push_back(GTK_WIDGET(l->data));
    g_list_free(children);
    return items;
}

// The items' labels, "-" for a separator.
inline std::vector<std::string> menu_labels(GtkWidget* menu)
{
    std::vector<std::string> labels;
    for (GtkWidget* item : menu_items(menu)) {
        const char* label = GTK_IS_SEPARATOR_MENU_ITEM(item) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(item));
        labels.emplace_back(label ? label : "");
    }
    return labels;
}

inline GtkWidget* item_labelled(GtkWidget* menu, const char* label)
{
    for (GtkWidget* item : menu_items(menu)) {
        const char* text = GTK_IS_SEPARATOR_MENU_ITEM(item) ? nullptr : gtk_menu_item_get_label(GTK_MENU_ITEM(item));
        if (text && std::string(text) == label)
            return item;
    }
    ADD_FAILURE() << "no menu item " << label;
    return nullptr;
}

// Chooses the item (of the menu or one of its submenus) and closes the menu.
inline void activate_in_menu(GtkWidget* menu, GtkWidget* item)
{
    if (item)
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
}

class RemarkGuiTest : public kvtest::WorkspaceSessionTest {
protected:
    void SetUpGtk() override
    {
        WorkspaceSessionTest::SetUpGtk();
        // A language without a spelling dictionary keeps the editors quick.
        kv_settings_destroy_preferred_languages(settings());
        kv_settings_add_preferred_language(settings(), kv_settings_language_new("fi"));
        window = new_window();
        gtk_widget_show(window);
        kvtest::wait_until([&] { return gtk_widget_get_mapped(window); });
    }

    void TearDownGtk() override
    {
        if (pending_wait_)
            g_source_remove(pending_wait_);
        WorkspaceSessionTest::TearDownGtk();
    }

    KvObjectFile* object_file() { return record_.session.object_file; }
    KvSettings* settings() { return workspace_->settings; }
    void add_file_remark(KvRemark* remark) { kv_remark_list_add_remark_sorted(object_file()->remarks, remark); }

    // Stores the recent custom remarks, most recent first, in the settings
    // file; takes the remarks.
    void store_recent(std::initializer_list<KvRemark*> remarks)
    {
        std::vector<KvRemark*> order(remarks);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            kv_settings_set_most_recent_custom_remark(settings(), (*it)->code, (*it)->description);
            kv_remark_destroy(*it);
        }
        ASSERT_EQ(kv_settings_save(settings(), KV_SETTINGS_RECENT_CUSTOM_REMARKS), 1) << kv_error_get();
    }

    // The recent custom remarks as the settings file holds them.
    std::string recent_on_disk()
    {
        kv::SettingsPtr fresh(kv_settings_new(workspace_->folder_path));
        EXPECT_EQ(kv_settings_load(fresh.get(), KV_SETTINGS_RECENT_CUSTOM_REMARKS), 1) << kv_error_get();
        return kvtest::dump(fresh->recent_custom_remarks);
    }

    // Runs the menu from a click in the window; `choose` acts on it once shown.
    KvRemarkList* run_menu(int offer_multiple, std::function<void(GtkWidget*)> choose,
                           KvMarkAppearance* appearance = nullptr)
    {
        KvRemarkList* result = nullptr;
        kvtest::call_when_menu_shown(std::move(choose));
        kvtest::call_in_click(window, [&] { result = run_remark_menu(session(), appearance, offer_multiple); });
        return result;
    }

    // Calls `act` once a window with the title is the topmost of the stack.
    void when_window(const char* title, std::function<void(GtkWidget*)> act)
    {
        struct Wait {
            RemarkGuiTest* test;
            std::string title;
            std::function<void(GtkWidget*)> act;
        };
        auto poll = +[](gpointer data) -> gboolean {
            auto* wait = static_cast<Wait*>(data);
            KvWindowStackNode* node = wait->test->top();
            if (!node || !node->window || !gtk_widget_get_mapped(GTK_WIDGET(node->window)) ||
                wait->title != gtk_window_get_title(node->window))
                return G_SOURCE_CONTINUE;
            wait->test->pending_wait_ = 0;
            wait->act(GTK_WIDGET(node->window));
            return G_SOURCE_REMOVE;
        };
        pending_wait_ = g_timeout_add_full(G_PRIORITY_DEFAULT, 10, poll, new Wait{this, title, std::move(act)},
                           +[](gpointer data) { delete static_cast<Wait*>(data); });
    }

    // The window's spacifying entries, in order.
    static std::vector<GtkWidget*> entries_of(GtkWidget* window)
    {
        return kvtest::find_all(window, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
    }

    // Fills in the remark window's code and description and presses OK.
    static void fill_remark(GtkWidget* window, const char* code, const char* description)
    {
        std::vector<GtkWidget*> entries = entries_of(window);
        ASSERT_GE(entries.size(), 2u);
        gtk_entry_set_text(GTK_ENTRY(entries[0]), code);
        gtk_entry_set_text(GTK_ENTRY(entries[1]), description);
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "OK")));
    }

    static void click(GtkWidget* window, const char* label)
    {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, label)));
    }

    GtkWidget* window = nullptr;

private:
    guint pending_wait_ = 0;  // the source of a when_window still waiting
};

}  // namespace editortest
