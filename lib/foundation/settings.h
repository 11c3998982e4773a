#pragma once

// Personal settings. For now only the preferred content languages, which the
// display text of multi-language strings follows.

struct KvSettingsLanguage {
    char* tag;  // ASCII language tag, owned
    KvSettingsLanguage* prev;
    KvSettingsLanguage* next;
};

struct KvSettings {
    // Preferred languages in order, between two sentinels.
    KvSettingsLanguage* preferred_languages_head;
    KvSettingsLanguage* preferred_languages_tail;
};

KvSettings* kv_settings_new(const char* workspace_folder_path);
void kv_settings_destroy(KvSettings* settings);

KvSettingsLanguage* kv_settings_language_new(const char* tag);
void kv_settings_language_remove(KvSettingsLanguage* language);
void kv_settings_language_destroy(KvSettingsLanguage* language);
void kv_settings_add_preferred_language(KvSettings* settings, KvSettingsLanguage* language);
void kv_settings_destroy_preferred_languages(KvSettings* settings);
