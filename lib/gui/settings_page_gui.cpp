/*
 * Drives the frame that every settings page shares. kv_settings_page_init clones the settings as
 * `before`, reads the page's groups again and creates the window. The caller then packs its
 * controls, and kv_settings_page_pack_buttons connects OK and Cancel. kv_settings_page_run stores
 * the controls into a `shown` clone, runs the window, and then adds to `changes` the groups that
 * differ from `before`. OK stores the controls into the live settings and saves against `shown`.
 */
#include "gui/settings_page_gui.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/message.h"

namespace {

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* page = static_cast<KvSettingsPage*>(data);
    // The store bits are added before the save is tried, so they stay in `changes` even when the
    // save fails and the window stays open.
    page->changes |= page->store(page, page->settings, page->store_data);
    // Passing `shown` lets the save write only the values the user altered on the page.
    if (!kv_settings_save_changes(page->settings, page->shown, page->groups)) {
        kv_error_append("Could not save the settings.");
        kv_message_show_warning(page->stack, kv_error_get());
        return;
    }
    gtk_widget_destroy(page->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<KvSettingsPage*>(data)->window);
}

void on_browse_clicked(GtkButton*, gpointer data)
{
    auto* page = static_cast<KvSettingsPage*>(data);
    // A null path, from a cancelled dialog, leaves the entry as it is.
    if (kv::GStr path{kv_file_dialog_get_folder_path(page->stack, page->folder_dialog_text)})
        kv_gui_set_entry_text(page->folder_entry, path.get());
}

}  // namespace

void kv_settings_page_init(KvSettingsPage* page, KvWindowStack* stack, KvSettings* settings, const char* title,
                           int groups, KvSettingsPageStoreFunc store, gpointer store_data)
{
    page->stack = stack;
    page->settings = settings;
    page->groups = groups;
    page->store = store;
    page->store_data = store_data;
    // The clone is taken before the reload, so values read from the file count as changes in
    // kv_settings_page_run.
    page->before = kv_settings_clone(settings);
    if (!kv_settings_reload(settings, groups))
        kv_message_show_warning(stack, "Something went wrong when reading your personal settings.");
    page->window = kv_gui_create_window(title);
    page->vbox = kv_gui_add_vbox(page->window, 1);
}

GtkWidget* kv_settings_page_pack_folder_row(KvSettingsPage* page, GtkWidget* box, const char* field_name,
                                            const char* path, const char* dialog_text)
{
    GtkWidget* row = kv_gui_pack_hbox(box, 0, 1);
    kv_gui_pack_label_for_input_field(row, field_name, 0, 0.0f, 0.5f);
    // A page has one folder entry: a second call replaces `folder_entry` and the dialog text. The
    // text pointer is kept as given, not copied.
    page->folder_entry = kv_gui_pack_entry(row, 1, path, 1);
    gtk_entry_set_width_chars(GTK_ENTRY(page->folder_entry), 70);
    page->folder_dialog_text = dialog_text;
    GtkWidget* browse = kv_gui_pack_button(row, "Browse...", 0);
    g_signal_connect(browse, "clicked", G_CALLBACK(on_browse_clicked), page);
    return page->folder_entry;
}

void kv_settings_page_pack_buttons(KvSettingsPage* page, int spaced)
{
    GtkWidget* row = kv_gui_pack_hbox_in_alignment(page->vbox, 0, 0.0f, 1.0f, 1.0f, 0.0f, 1);
    GtkWidget* ok = kv_gui_pack_button(row, "OK", 1);
    if (spaced)
        kv_gui_pack_label(row, "                    ", 0.0f, 0.5f);
    GtkWidget* cancel = kv_gui_pack_button_in_alignment(row, 1, 1.0f, 0.5f, 0.0f, 0.0f, "Cancel", 0);
    g_signal_connect(ok, "clicked", G_CALLBACK(on_ok_clicked), page);
    g_signal_connect(cancel, "clicked", G_CALLBACK(on_cancel_clicked), page);
}

int kv_settings_page_run(KvSettingsPage* page, GtkWidget* focus)
{
    // What the controls show, in the settings' terms: OK saves only what
    // differs from it.
    page->shown = kv_settings_clone(page->settings);
    // The controls are compared in the settings' own terms; the bits this call returns are
    // ignored.
    page->store(page, page->shown, page->store_data);
    kv_window_stack_run_window(page->stack, GTK_WINDOW(page->window), 0, focus, nullptr, nullptr);
    // This covers both the groups read again at init and those saved on OK.
    page->changes |= kv_settings_get_changed_groups(page->before, page->settings, page->groups);
    kv_settings_destroy(page->before);
    kv_settings_destroy(page->shown);
    // Cleared so that the page keeps no pointers to the destroyed clones.
    page->before = page->shown = nullptr;
    return page->changes;
}
