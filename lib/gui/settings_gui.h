#pragma once

// The Settings window: one section per group of personal settings, each with
// a sentence and a button that opens a small page window. Each page saves its
// own settings groups on OK and reports which settings changed as the
// kv_settings_save group bits (settings.h); the Settings window returns the
// OR of them all, so that its caller can react.

#include "gui/window_stack.h"

struct KvSettings;
struct KvWorkspace;

// The sections, chosen with a mask and always shown in this order.
enum : int {
    KV_SETTINGS_GUI_SECTION_ARCHIVE = 0x01,
    KV_SETTINGS_GUI_SECTION_PRINTING = 0x02,
    KV_SETTINGS_GUI_SECTION_INTEGRATIONS = 0x04,
    KV_SETTINGS_GUI_SECTION_OBJECT_FILE_DEFAULTS = 0x08,
    KV_SETTINGS_GUI_SECTION_EDITING = 0x10,
    KV_SETTINGS_GUI_SECTION_USER_INTERFACE = 0x20,
    KV_SETTINGS_GUI_SECTION_LANGUAGES = 0x40,
    KV_SETTINGS_GUI_SECTION_WORKSPACE_LOCATION = 0x80,
};

// Runs the window "Settings" with the sections of the mask until the window
// manager closes it; returns the change bits of every page accepted.
int kv_settings_gui_run(KvWindowStack* stack, KvWorkspace* workspace, int section_mask);

// The page windows; each returns its change bits.
int kv_settings_gui_archive_run(KvWindowStack* stack, KvSettings* settings);
// Saves the default printout settings; reports nothing (0).
int kv_settings_gui_default_printout_settings_run(KvWindowStack* stack, KvWorkspace* workspace);
int kv_settings_gui_integrations_run(KvWindowStack* stack, KvSettings* settings);
int kv_settings_gui_object_file_defaults_run(KvWindowStack* stack, KvSettings* settings);
int kv_settings_gui_editing_run(KvWindowStack* stack, KvSettings* settings);
int kv_settings_gui_user_interface_run(KvWindowStack* stack, KvSettings* settings);
int kv_settings_gui_languages_run(KvWindowStack* stack, KvSettings* settings);
