#pragma once

// Personal settings: the in-memory form of a workspace's settings.xml, read
// and written by groups chosen with a bit mask. A save rewrites only the
// chosen groups and keeps everything else in the file as it finds it, so
// programs that run side by side do not undo each other's changes in other
// groups; kv_settings_save_changes writes single fields, so that they do not
// within a group either.

#include "foundation/langstr.h"
#include "foundation/remark_list.h"

#include <memory>

// The settings groups: one child element of the root "settings" each.
enum : int {
    KV_SETTINGS_ARCHIVE = 0x001,
    KV_SETTINGS_AUTOMATICALLY_PLACE_ID = 0x002,
    KV_SETTINGS_DEFAULT_MARK_ID_STYLE = 0x004,
    KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS = 0x008,
    KV_SETTINGS_EXPORT = 0x010,
    KV_SETTINGS_LAST_USED_LAYOUT = 0x020,
    KV_SETTINGS_LAST_USED_PAPER = 0x040,
    KV_SETTINGS_LEFT_HANDED = 0x080,
    KV_SETTINGS_PREFERRED_LANGUAGES = 0x100,
    KV_SETTINGS_RECENT_CUSTOM_REMARKS = 0x200,
    KV_SETTINGS_REMEMBER_TOOL_CHOICE = 0x400,
    KV_SETTINGS_ALL = 0x7FF,
};

// Printout identifier settings.
enum : int {
    KV_SETTINGS_IDENTIFIER_NONE = 0,
    KV_SETTINGS_IDENTIFIER_OBJECT_ID = 1,
    KV_SETTINGS_IDENTIFIER_INVENTORY_ID = 2,
    KV_SETTINGS_IDENTIFIER_INVENTORY_ID_OR_OBJECT_ID = 3,
};

// At most this many recent custom remarks are kept.
inline constexpr int KV_SETTINGS_RECENT_CUSTOM_REMARK_COUNT = 5;

struct KvSettingsLanguage {
    char* tag;  // ASCII language tag, owned
    KvSettingsLanguage* prev;
    KvSettingsLanguage* next;
};

struct KvSettings {
    char* settings_file_path;  // UTF-8
    char* archive_path;        // UTF-8, "" when not set
    int automatically_place_id;
    int default_mark_id_style;  // 0..2

    // Default printout settings.
    int printout_identifier_setting;  // KV_SETTINGS_IDENTIFIER_*
    char* printout_layout_file_name;  // UTF-8, NULL for the built-in layout
    int printout_paper;               // index into the paper table
    int printout_orientation;         // 0 portrait, 1 landscape
    int printout_show_details_on_text_page;
    int printout_show_details_on_view_pages;
    int printout_show_legend_on_text_page;
    int printout_show_legend_on_view_pages;
    int printout_show_page_numbers;
    int printout_show_report_type;
    // Codeset levels: 1 all codesets, 2 primary codeset only, 3 no codeset.
    // Mark levels: 1 all views, 2 this view only, 3 no view.
    int printout_text_page_legend_codeset_filter_level;
    int printout_text_page_legend_mark_filter_level;
    int printout_view_page_legend_codeset_filter_level;
    int printout_view_page_legend_mark_filter_level;

    char* export_folder_path;                 // UTF-8
    char* last_used_legacy_layout_file_name;  // UTF-8
    char* last_used_legacy_paper_id;          // ASCII
    int left_handed;

    // Preferred languages in order, between two sentinels.
    KvSettingsLanguage* preferred_languages_head;
    KvSettingsLanguage* preferred_languages_tail;

    // Most recent first.
    KvRemarkList* recent_custom_remarks;

    int remember_tool_choice;
};

// The defaults; the settings file is "settings.xml" in the workspace folder,
// and the preferred languages follow the user's language.
KvSettings* kv_settings_new(const char* workspace_folder_path);
// NULL is allowed.
void kv_settings_destroy(KvSettings* settings);
// A deep copy.
KvSettings* kv_settings_clone(const KvSettings* settings);

// Setters; texts are copied (NULL stores "").
void kv_settings_set_archive_path(KvSettings* settings, const char* path);
void kv_settings_set_automatically_place_id(KvSettings* settings, int value);
// Styles outside 0..2 are ignored.
void kv_settings_set_default_mark_id_style(KvSettings* settings, int style);
void kv_settings_set_export_folder_path(KvSettings* settings, const char* path);
void kv_settings_set_last_used_legacy_layout_file_name(KvSettings* settings, const char* file_name);
void kv_settings_set_last_used_legacy_paper_id(KvSettings* settings, const char* paper_id);
void kv_settings_set_left_handed(KvSettings* settings, int value);
void kv_settings_set_remember_tool_choice(KvSettings* settings, int value);

KvSettingsLanguage* kv_settings_language_new(const char* tag);
// Unlinks the node from its list.
void kv_settings_language_remove(KvSettingsLanguage* language);
// Unlinks and frees; NULL is allowed.
void kv_settings_language_destroy(KvSettingsLanguage* language);
// Appends the node at the end of the list, which takes it.
void kv_settings_add_preferred_language(KvSettings* settings, KvSettingsLanguage* language);
// Empties the list.
void kv_settings_destroy_preferred_languages(KvSettings* settings);

// The display text: the first text found for the settings' preferred
// languages (with fallback), else the first node's text; NULL for the empty
// string. NULL settings have no preferred languages. Borrowed.
const char* kv_util_get_langstr_string(const KvSettings* settings, const KvLangstr* langstr);

// Puts the remark (Latin-1 code, copied with the description) at the front
// of the recent custom remarks: an identical remark already in the list is
// moved there; the list keeps at most five.
void kv_settings_set_most_recent_custom_remark(KvSettings* settings, const char* code,
                                               const KvLangstr* description);

// Reads the groups in the mask from the settings file. A missing file is
// success and keeps the record as it is. Bad values are skipped; the groups
// that could be read stay read even when the call fails.
int kv_settings_load(KvSettings* settings, int mask);
// Reads the groups in the mask from the settings file, all or nothing: when
// the call fails, the record is left as it was.
int kv_settings_reload(KvSettings* settings, int mask);
// Writes the groups in the mask into the settings file, keeping every other
// element of the file. A failed save leaves the file as it was.
int kv_settings_save(KvSettings* settings, int mask);
// Writes into the groups in the mask, as the settings file holds them now,
// only the fields in which the record differs from `base` (the values its
// changes started from); the other fields of those groups keep what the file
// holds. The preferred languages and the recent custom remarks count as one
// field each. On success the record holds the saved values of those groups;
// a failed save leaves the file and the record as they were.
int kv_settings_save_changes(KvSettings* settings, const KvSettings* base, int mask);
// The groups of the mask in which the two records differ.
int kv_settings_get_changed_groups(const KvSettings* a, const KvSettings* b, int mask);

// Scope guards for use inside function bodies.
namespace kv {

struct SettingsDeleter {
    void operator()(KvSettings* p) const { kv_settings_destroy(p); }
};

using SettingsPtr = std::unique_ptr<KvSettings, SettingsDeleter>;

}  // namespace kv
