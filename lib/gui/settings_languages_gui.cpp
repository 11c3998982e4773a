// The "Preferred languages" page of the Settings window.

#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/languages.h"
#include "foundation/settings.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/list_control_panel.h"
#include "gui/settings_gui.h"
#include "gui/settings_page_gui.h"
#include "gui/settings_page_rules.h"

#include <vector>

namespace {

// Columns of the list store: COLUMN_TEXT holds the string shown for a language and COLUMN_TAG
// holds its tag. COLUMN_COUNT is the number of columns the store is created with.
enum { COLUMN_TEXT, COLUMN_TAG, COLUMN_COUNT };

// State of the page, with the shared frame as its first member. It lives on the stack of
// kv_settings_gui_languages_run, and its address is both the store data and the data of the signal
// handlers.
struct LanguagesPage {
    KvSettingsPage page;
    GtkListStore* list_store;
    GtkWidget* tree_view;
    GtkWidget* combo_box;
    GtkWidget* add_button;
};

// Appends a row at the end (position -1) and leaves `iter` on it, so the caller can select the new
// row. The formatted string is freed when `text` goes out of scope.
void append_language(LanguagesPage* languages, const char* tag, GtkTreeIter* iter)
{
    kv::GStr text(kv_supported_languages_format_language_string(tag));
    gtk_list_store_insert_with_values(languages->list_store, iter, -1, COLUMN_TEXT, text.get(), COLUMN_TAG, tag,
                                      -1);
}

void on_combo_box_changed(GtkComboBox* combo_box, gpointer data)
{
    auto* languages = static_cast<LanguagesPage*>(data);
    // Add is enabled only while the combo box has an active item; gtk_combo_box_get_active gives
    // -1 when there is none.
    gtk_widget_set_sensitive(languages->add_button, gtk_combo_box_get_active(combo_box) >= 0);
}

void on_add_clicked(GtkButton*, gpointer data)
{
    auto* languages = static_cast<LanguagesPage*>(data);
    // The combo box index is also the supported-language index, because the combo box is filled in
    // that order. The tag is not checked against the list, so adding a language twice appends a
    // second row.
    const char* tag = kv_supported_languages_get_tag(gtk_combo_box_get_active(GTK_COMBO_BOX(languages->combo_box)));
    if (!tag)
        return;
    GtkTreeIter iter;
    append_language(languages, tag, &iter);
    // Selects the new row so that the list control panel acts on it next.
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(languages->tree_view)), &iter);
}

// Called twice: at open by kv_settings_page_run with the `shown` clone, and on OK with the live
// settings. It reads the tags in row order, which is the order of preference. It returns whatever
// kv_settings_gui_store_preferred_languages returns, which is always
// KV_SETTINGS_PREFERRED_LANGUAGES, so OK always reports that bit.
int store_languages(KvSettingsPage*, KvSettings* settings, gpointer data)
{
    auto* languages = static_cast<LanguagesPage*>(data);
    GtkTreeModel* model = GTK_TREE_MODEL(languages->list_store);
    std::vector<kv::GStr> tags;
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
        char* tag = nullptr;
        gtk_tree_model_get(model, &iter, COLUMN_TAG, &tag, -1);
        // `tags` takes ownership of each string that gtk_tree_model_get returned.
        tags.emplace_back(tag);
    }
    // These pointers borrow from `tags`, so `tags` must live until the store call below returns.
    std::vector<const char*> borrowed;
    for (const kv::GStr& tag : tags)
        borrowed.push_back(tag.get());
    return kv_settings_gui_store_preferred_languages(settings, borrowed.data(),
                                                     static_cast<int>(borrowed.size()));
}

}  // namespace

int kv_settings_gui_languages_run(KvWindowStack* stack, KvSettings* settings)
{
    LanguagesPage languages = {};
    KvSettingsPage* page = &languages.page;
    // init reads the page's group again from the file, so the rows added below show the values
    // just read.
    kv_settings_page_init(page, stack, settings, "Preferred languages", KV_SETTINGS_PREFERRED_LANGUAGES,
                          store_languages, &languages);
    // The guard keeps this function's reference to the store until the function returns, which is
    // after the window has closed.
    kv::GObjectPtr<GtkListStore> list_store(gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_STRING));
    languages.list_store = list_store.get();

    GtkWidget* frame_box = kv_gui_pack_hbox_in_frame(page->vbox, 1, "Languages in order of preference", 1);
    GtkWidget* left = kv_gui_pack_vbox(frame_box, 1, 1);
    GtkWidget* scrolled = kv_gui_pack_scrolled_window(left, 200, 150, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC,
                                                      GTK_SHADOW_IN);
    languages.tree_view = kv_gui_add_tree_view(scrolled, 0, 0, 0);
    gtk_tree_view_set_model(GTK_TREE_VIEW(languages.tree_view), GTK_TREE_MODEL(languages.list_store));
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(languages.tree_view), -1, "Language",
                                                gtk_cell_renderer_text_new(), "text", COLUMN_TEXT, nullptr);
    // The rows follow the order of the settings' list of preferred languages.
    KV_DLIST_FOR(language, settings->preferred_languages_head) {
        GtkTreeIter iter;
        append_language(&languages, language->tag, &iter);
    }
    languages.combo_box = kv_gui_pack_combo_box_text(left, 0);
    // Filled in index order, so the active index maps back to a tag in on_add_clicked.
    for (int i = 0; i < kv_supported_languages_get_count(); i++) {
        kv::GStr text(kv_supported_languages_format_language_string(kv_supported_languages_get_tag(i)));
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(languages.combo_box), text.get());
    }

    GtkWidget* right = kv_gui_pack_vbox(frame_box, 0, 1);
    GtkWidget* panel = kv_gui_pack_list_control_panel(right, languages.list_store,
                                                      GTK_TREE_VIEW(languages.tree_view));
    // The remove button is packed with no callback of its own.
    kv_list_control_panel_pack_remove_button(KV_LIST_CONTROL_PANEL(panel), "Remove", nullptr, nullptr);
    languages.add_button = kv_gui_pack_button_in_alignment(right, 1, 0.0f, 1.0f, 1.0f, 0.0f, "Add", 0);
    // Add starts disabled because the combo box has no active item yet.
    gtk_widget_set_sensitive(languages.add_button, FALSE);
    g_signal_connect(languages.combo_box, "changed", G_CALLBACK(on_combo_box_changed), &languages);
    g_signal_connect(languages.add_button, "clicked", G_CALLBACK(on_add_clicked), &languages);

    kv_settings_page_pack_buttons(page, 0);
    // Blocks until the window closes, so `languages`, on this stack, outlives every handler call
    // and every store call.
    return kv_settings_page_run(page, nullptr);
}
