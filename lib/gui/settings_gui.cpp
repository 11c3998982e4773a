/*
 * Builds the Settings window from a fixed table of sections, showing those in the mask in table
 * order. Each shown section gets a frame with its sentence, or the workspace folder path when it
 * has none. If it names a button, a SectionButton record ties that button to the shared
 * SettingsGui and its table entry. A click runs the section's page and ORs the returned bits into
 * changes, which is returned after the window run.
 */
#include "gui/settings_gui.h"

#include "gui/gui.h"
#include "model/workspace.h"

#include <array>

namespace {

typedef int (*SectionRunFunc)(KvWindowStack* stack, KvWorkspace* workspace);

struct Section {
    // One KV_SETTINGS_GUI_SECTION_* bit, tested against the mask.
    int bit;
    const char* title;
    const char* explanation;  // NULL: the workspace folder's path
    const char* button;       // NULL: no button
    // A click calls this unchecked, so it must be set wherever button is.
    SectionRunFunc run;
};

// Capture-less lambdas convert to SectionRunFunc and adapt the pages that take settings to the
// workspace signature.
constexpr std::array<Section, 8> sections = {{
    {KV_SETTINGS_GUI_SECTION_ARCHIVE, "Archive",
     "Click this button to specify the folder used for storing the archive contents.", "Archive folder",
     [](KvWindowStack* stack, KvWorkspace* workspace) {
         return kv_settings_gui_archive_run(stack, workspace->settings);
     }},
    {KV_SETTINGS_GUI_SECTION_PRINTING, "Printing", "Set your personal defaults for printouts.",
     "Default printout settings", kv_settings_gui_default_printout_settings_run},
    {KV_SETTINGS_GUI_SECTION_INTEGRATIONS, "Integrations", "Click this button to edit integration settings.",
     "Integration settings",
     [](KvWindowStack* stack, KvWorkspace* workspace) {
         return kv_settings_gui_integrations_run(stack, workspace->settings);
     }},
    {KV_SETTINGS_GUI_SECTION_OBJECT_FILE_DEFAULTS, "Object file defaults",
     "Click this button to set defaults for when creating new object files.", "Object file defaults",
     [](KvWindowStack* stack, KvWorkspace* workspace) {
         return kv_settings_gui_object_file_defaults_run(stack, workspace->settings);
     }},
    {KV_SETTINGS_GUI_SECTION_EDITING, "Editing",
     "These settings control the behaviour of program functions related to\nthe editing of marks.",
     "Editing settings",
     [](KvWindowStack* stack, KvWorkspace* workspace) {
         return kv_settings_gui_editing_run(stack, workspace->settings);
     }},
    {KV_SETTINGS_GUI_SECTION_USER_INTERFACE, "User interface", "Left-handed?", "User interface settings",
     [](KvWindowStack* stack, KvWorkspace* workspace) {
         return kv_settings_gui_user_interface_run(stack, workspace->settings);
     }},
    {KV_SETTINGS_GUI_SECTION_LANGUAGES, "Languages",
     "Click this button to select in which languages you would prefer to\nhave object file contents presented.",
     "Preferred languages",
     [](KvWindowStack* stack, KvWorkspace* workspace) {
         return kv_settings_gui_languages_run(stack, workspace->settings);
     }},
    {KV_SETTINGS_GUI_SECTION_WORKSPACE_LOCATION, "Workspace location", nullptr, nullptr, nullptr},
}};

struct SettingsGui;

// What a section's button needs to run its page.
struct SectionButton {
    SettingsGui* gui;
    const Section* section;
};

struct SettingsGui {
    KvWindowStack* stack;
    KvWorkspace* workspace;
    // One slot per table entry, indexed like sections; slots of hidden or buttonless sections stay
    // zeroed.
    std::array<SectionButton, sections.size()> buttons;
    int changes;
};

void on_section_clicked(GtkButton*, gpointer data)
{
    auto* button = static_cast<SectionButton*>(data);
    // Bits accumulate across clicks: pages returning 0x1 and then 0x4 leave changes at 0x5.
    button->gui->changes |= button->section->run(button->gui->stack, button->gui->workspace);
}

}  // namespace

int kv_settings_gui_run(KvWindowStack* stack, KvWorkspace* workspace, int section_mask)
{
    // Buttons get addresses inside gui, which lives on this frame, so the window must be gone
    // before the function returns.
    SettingsGui gui = {};
    gui.stack = stack;
    gui.workspace = workspace;
    GtkWidget* window = kv_gui_create_window("Settings");
    GtkWidget* vbox = kv_gui_add_vbox(window, 1);
    for (size_t i = 0; i < sections.size(); i++) {
        const Section& section = sections[i];
        if (!(section_mask & section.bit))
            continue;
        GtkWidget* frame_box = kv_gui_pack_vbox_in_frame(vbox, 0, section.title, 1);
        GtkWidget* label = kv_gui_pack_label(
            frame_box, section.explanation ? section.explanation : workspace->folder_path, 0.0f, 0.0f);
        // A long folder path is cut in the middle.
        kv_gui_set_label_ellipsizing(label);
        if (!section.button)
            continue;
        GtkWidget* row = kv_gui_pack_hbox(frame_box, 0, 1);
        GtkWidget* button = kv_gui_pack_button(row, section.button, 0);
        // &section points into the constant table, and the slot's place in gui.buttons does not
        // move, so both addresses stay valid for the window.
        gui.buttons[i] = {&gui, &section};
        g_signal_connect(button, "clicked", G_CALLBACK(on_section_clicked), &gui.buttons[i]);
    }
    kv_window_stack_run_window(stack, GTK_WINDOW(window), 0, nullptr, nullptr, nullptr);
    return gui.changes;
}
