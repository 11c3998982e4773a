// The small pages of the Settings window: the two folder pages, the default
// mark ID style, the editing and the user interface settings.

#include "foundation/settings.h"
#include "gui/gui.h"
#include "gui/settings_gui.h"
#include "gui/settings_page_gui.h"
#include "gui/settings_page_rules.h"

#include <array>

namespace {

// Reads the entry that kv_settings_page_pack_folder_row put in `folder_entry`; no store data is
// needed.
int store_archive(KvSettingsPage* page, KvSettings* settings, gpointer)
{
    return kv_settings_gui_store_archive_path(settings, kv_gui_get_entry_text(page->folder_entry));
}

// Same as store_archive, but for the export folder entry packed by
// kv_settings_gui_integrations_run.
int store_export(KvSettingsPage* page, KvSettings* settings, gpointer)
{
    return kv_settings_gui_store_export_folder_path(settings, kv_gui_get_entry_text(page->folder_entry));
}

// The radio buttons in style order, so a button's index is the style value it stands for.
struct MarkIdStylePage {
    KvSettingsPage page;
    std::array<GtkWidget*, 3> radios;
};

// Label index i is the style value i handed to kv_settings_gui_store_default_mark_id_style.
constexpr std::array<const char*, 3> mark_id_style_labels = {
    "A, B, C... AA, AB...", "M1, M2, M3... M10, M11...", "#1, #2, #3... #10, #11..."};

// The index of the first active radio button is stored as the style. When no button is active, 0
// is returned and nothing is stored.
int store_mark_id_style(KvSettingsPage*, KvSettings* settings, gpointer data)
{
    auto* style_page = static_cast<MarkIdStylePage*>(data);
    for (int style = 0; style < static_cast<int>(style_page->radios.size()); style++) {
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(style_page->radios[style])))
            return kv_settings_gui_store_default_mark_id_style(settings, style);
    }
    return 0;
}

// The two check buttons of the editing page, read by store_editing.
struct EditingPage {
    KvSettingsPage page;
    GtkWidget* automatically_place_id;
    GtkWidget* remember_tool_choice;
};

// Both check buttons are passed in one call, which returns the bit of each one that changed.
int store_editing(KvSettingsPage*, KvSettings* settings, gpointer data)
{
    auto* editing = static_cast<EditingPage*>(data);
    return kv_settings_gui_store_editing(
        settings, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(editing->automatically_place_id)),
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(editing->remember_tool_choice)));
}

// `data` is the check button itself, set as store data after the page was initialized.
int store_left_handed(KvSettingsPage*, KvSettings* settings, gpointer data)
{
    return kv_settings_gui_store_left_handed(settings, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(data)));
}

}  // namespace

int kv_settings_gui_archive_run(KvWindowStack* stack, KvSettings* settings)
{
    KvSettingsPage page = {};
    // There is no store data: store_archive reads the entry through the page.
    kv_settings_page_init(&page, stack, settings, "Archive folder", KV_SETTINGS_ARCHIVE, store_archive, nullptr);
    GtkWidget* entry = kv_settings_page_pack_folder_row(&page, page.vbox, "Archive folder", settings->archive_path,
                                                        "Select the archive folder");
    kv_settings_page_pack_buttons(&page, 0);
    // The folder entry gets the focus when the window opens.
    return kv_settings_page_run(&page, entry);
}

int kv_settings_gui_integrations_run(KvWindowStack* stack, KvSettings* settings)
{
    KvSettingsPage page = {};
    // Only the KV_SETTINGS_EXPORT group is read again and saved.
    kv_settings_page_init(&page, stack, settings, "Integration settings", KV_SETTINGS_EXPORT, store_export,
                          nullptr);
    GtkWidget* frame_box = kv_gui_pack_vbox_in_frame(page.vbox, 0, "Export", 1);
    GtkWidget* entry = kv_settings_page_pack_folder_row(&page, frame_box, "Export folder",
                                                        settings->export_folder_path, "Select the export folder");
    kv_settings_page_pack_buttons(&page, 0);
    return kv_settings_page_run(&page, entry);
}

int kv_settings_gui_object_file_defaults_run(KvWindowStack* stack, KvSettings* settings)
{
    // Zero-initialized, so every radio pointer is null until the loop below sets it.
    MarkIdStylePage style_page = {};
    KvSettingsPage* page = &style_page.page;
    kv_settings_page_init(page, stack, settings, "Object file defaults", KV_SETTINGS_DEFAULT_MARK_ID_STYLE,
                          store_mark_id_style, &style_page);
    GtkWidget* frame_box = kv_gui_pack_vbox_in_frame(page->vbox, 0, "Default mark ID style", 1);
    GtkWidget* first = nullptr;
    for (int style = 0; style < static_cast<int>(mark_id_style_labels.size()); style++) {
        // A button starts active when its index equals the stored style.
        int active = style == settings->default_mark_id_style;
        // The first button starts the group and every later one joins it through `first`.
        style_page.radios[style] = first ? kv_gui_pack_radio_button_from_widget(frame_box, first,
                                                                                mark_id_style_labels[style], active)
                                         : kv_gui_pack_radio_button(frame_box, nullptr,
                                                                    mark_id_style_labels[style], active);
        if (!first)
            first = style_page.radios[style];
    }
    // This page's bottom row has the blank label between OK and Cancel.
    kv_settings_page_pack_buttons(page, 1);
    return kv_settings_page_run(page, nullptr);
}

int kv_settings_gui_editing_run(KvWindowStack* stack, KvSettings* settings)
{
    EditingPage editing = {};
    KvSettingsPage* page = &editing.page;
    // Both groups are read again at init and both are saved on OK.
    kv_settings_page_init(page, stack, settings, "Editing settings",
                          KV_SETTINGS_AUTOMATICALLY_PLACE_ID | KV_SETTINGS_REMEMBER_TOOL_CHOICE, store_editing,
                          &editing);
    GtkWidget* frame_box = kv_gui_pack_vbox_in_frame(page->vbox, 0, "Drawing tools", 1);
    editing.automatically_place_id = kv_gui_pack_check_button(
        frame_box, "Automatically place mark ID when a new mark is drawn", settings->automatically_place_id);
    editing.remember_tool_choice = kv_gui_pack_check_button(
        frame_box, "Remember the tool choice between drawing sessions", settings->remember_tool_choice);
    kv_settings_page_pack_buttons(page, 0);
    return kv_settings_page_run(page, nullptr);
}

int kv_settings_gui_user_interface_run(KvWindowStack* stack, KvSettings* settings)
{
    KvSettingsPage page = {};
    kv_settings_page_init(&page, stack, settings, "User interface settings", KV_SETTINGS_LEFT_HANDED,
                          store_left_handed, nullptr);
    GtkWidget* frame_box = kv_gui_pack_vbox_in_frame(page.vbox, 0, "Left-handed", 1);
    GtkWidget* check = kv_gui_pack_check_button(frame_box, "Enable left-handed user interface",
                                                settings->left_handed);
    // Set after init and before run, because run makes the first store call.
    page.store_data = check;
    kv_settings_page_pack_buttons(&page, 0);
    return kv_settings_page_run(&page, nullptr);
}
