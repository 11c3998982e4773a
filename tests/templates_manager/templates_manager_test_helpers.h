#pragma once

// The set-up that the Templates Manager's window tests share: a workspace
// with its templates and codesets folders and the "fi" language, the
// program's start-up record on the test's window stack, and the popup
// menus driven from the main loop.

#include "foundation/langstr_test_helpers.h"
#include "gui/text_sheet_gui_test_helpers.h"
#include "model/workspace.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"
#include "templates_manager/templates_manager.h"

#include <glib/gstdio.h>

#include <string>
#include <vector>

namespace kvtest {

class TemplatesManagerTest : public WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        settings = settings_with({"fi"});
        templates_folder = folder.file("templates");
        codesets_folder = folder.file("codesets");
        g_mkdir(templates_folder.c_str(), 0700);
        g_mkdir(codesets_folder.c_str(), 0700);
        workspace.templates_folder_path = const_cast<char*>(templates_folder.c_str());
        workspace.codesets_folder_path = const_cast<char*>(codesets_folder.c_str());
        workspace.settings = settings.get();
        startup.window_stack = stack;
        startup.workspace = &workspace;
    }

    TempDir folder;
    std::string templates_folder;
    std::string codesets_folder;
    SettingsPtr settings;
    KvWorkspace workspace = {};
    KvComponentsManager startup = {};
};

// The entries of a popup menu in order: "--" for a separator, " (off)"
// behind an insensitive entry.
inline std::vector<std::string> menu_entries(GtkWidget* menu)
{
    std::vector<std::string> entries;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = items; l; l = l->next) {
        GtkWidget* item = GTK_WIDGET(l->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(item))
            entries.emplace_back("--");
        else
            entries.push_back(std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(item))) +
                              (gtk_widget_get_sensitive(item) ? "" : " (off)"));
    }
    g_list_free(items);
    return entries;
}

// Once the next popup menu is shown: records its entries into `entries`,
// then activates the entry labelled `choice`, or dismisses the menu when
// `choice` is NULL.
inline void answer_menu(std::vector<std::string>* entries, const char* choice)
{
    call_when_menu_shown([entries, choice](GtkWidget* menu) {
        *entries = menu_entries(menu);
        GtkWidget* chosen = nullptr;
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* l = items; l; l = l->next) {
            GtkWidget* item = GTK_WIDGET(l->data);
            if (choice && !GTK_IS_SEPARATOR_MENU_ITEM(item) &&
                g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(item)), choice) == 0)
                chosen = item;
        }
        g_list_free(items);
        if (chosen)
            gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), chosen, TRUE);
        else
            gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
        EXPECT_TRUE(!choice || chosen) << choice;
    });
}

}  // namespace kvtest
