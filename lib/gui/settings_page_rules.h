#pragma once

// What the pages of the Settings window store: each function puts the values
// of a page's controls into the settings and returns the change bits of the
// groups whose values changed (the kv_settings_save groups, settings.h).

struct KvSettings;

// The archive folder path, trimmed at both ends: KV_SETTINGS_ARCHIVE when it
// differs from the stored one.
int kv_settings_gui_store_archive_path(KvSettings* settings, const char* text);
// The export folder path, trimmed: KV_SETTINGS_EXPORT when it differs.
int kv_settings_gui_store_export_folder_path(KvSettings* settings, const char* text);
// KV_SETTINGS_DEFAULT_MARK_ID_STYLE when the style (0..2) differs.
int kv_settings_gui_store_default_mark_id_style(KvSettings* settings, int style);
// KV_SETTINGS_AUTOMATICALLY_PLACE_ID and KV_SETTINGS_REMEMBER_TOOL_CHOICE
// for the check boxes that differ.
int kv_settings_gui_store_editing(KvSettings* settings, int automatically_place_id, int remember_tool_choice);
// KV_SETTINGS_LEFT_HANDED when the check box differs.
int kv_settings_gui_store_left_handed(KvSettings* settings, int left_handed);
// Replaces the preferred languages by the tags in order, leaving out empty
// ones; always KV_SETTINGS_PREFERRED_LANGUAGES.
int kv_settings_gui_store_preferred_languages(KvSettings* settings, const char* const* tags, int count);
