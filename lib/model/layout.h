#pragma once

// Layout summaries: the descriptive data of layout packages (simple layouts
// and custom markup transforms) and of legacy layout archives, as pickers,
// the printing windows and the Layouts Manager use it.

#include "foundation/formats.h"
#include "foundation/langstr.h"

#include <glib.h>
#include <libxml/tree.h>
#include <zip.h>

struct KvSettings;
struct KvWorkspace;

enum {
    KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM = 0,
    KV_LAYOUT_TYPE_SIMPLE = 1,
};

enum {
    KV_LAYOUT_LOGO_PLACEMENT_ALIGN_LEFT = 0,
    KV_LAYOUT_LOGO_PLACEMENT_ALIGN_RIGHT = 1,
    KV_LAYOUT_LOGO_PLACEMENT_CENTERED = 2,
    KV_LAYOUT_LOGO_PLACEMENT_FLOAT_LEFT = 3,
    KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT = 4,
};

// A language a custom markup transform can print in.
struct KvLayoutLanguage {
    char* tag;  // ASCII, owned
    KvLayoutLanguage* prev;
    KvLayoutLanguage* next;
};

struct KvLayoutSummary {
    char* path;          // UTF-8, owned
    gint32 type;         // KV_LAYOUT_TYPE_*
    KvLangstr* name;     // owned
    KvLangstr* author;   // owned; may be empty
    char* version;       // Latin-1, owned; NULL for none
    // Custom markup transforms.
    KvLayoutLanguage* languages_head;
    KvLayoutLanguage* languages_tail;
    // Simple layouts.
    gint32 logo_placement;            // KV_LAYOUT_LOGO_PLACEMENT_*
    char* logo_width;                 // UTF-8 as written, owned; NULL for none
    char* logo_height;                // UTF-8 as written, owned; NULL for none
    char* logo_image_file_name;       // archive member (UTF-8), owned; NULL: no logo
    KvFileType logo_image_file_type;
    KvLangstr* footer;                // owned
    KvLayoutSummary* prev;
    KvLayoutSummary* next;
};

struct KvLayoutSummaryList {
    KvLayoutSummary* head;
    KvLayoutSummary* tail;
};

struct KvLegacyLayoutLanguage {
    char* tag;  // ASCII, owned
    KvLegacyLayoutLanguage* next;
};

struct KvLegacyLayoutPaper {
    char* id;         // ASCII, owned
    KvLangstr* name;  // owned
    KvLegacyLayoutPaper* next;
};

struct KvLegacyLayoutSummary {
    char* path;                        // UTF-8, owned
    KvLangstr* name;                   // owned
    KvLangstr* author;                 // owned
    char* version;                     // Latin-1, owned; NULL for none
    char* start_commands_file;         // ASCII member name, owned
    KvLegacyLayoutLanguage* languages;  // in document order, owned
    KvLegacyLayoutPaper* papers;        // in document order, owned
};

// The layout package at `path` as a read-only zip archive or zip source;
// `is_signed` (may be NULL) tells whether it was signed. The package
// reader's messages.
zip_t* kv_layout_open_zip_archive_for_reading(const char* path, int* is_signed);
zip_source_t* kv_layout_create_zip_source_for_reading(const char* path, int* is_signed);

// Static texts; "Unknown" and "unknown" for a number not in the table.
const char* kv_layout_logo_placement_get_name(int placement);
const char* kv_layout_logo_placement_get_identifier(int placement);
// An identifier of the table, compared exactly. "Invalid logo placement."
int kv_layout_logo_placement_parse(int* placement, const char* identifier);
// The same on a required attribute: "Missing XML attribute: %s".
int kv_layout_logo_placement_parse_from_required_attribute(int* placement, xmlNode* element,
                                                           const char* name);

// The tag is copied.
KvLayoutLanguage* kv_layout_language_new(const char* tag);
KvLayoutLanguage* kv_layout_language_clone(const KvLayoutLanguage* language);
void kv_layout_language_remove(KvLayoutLanguage* language);
// Unlinks and frees; NULL is allowed.
void kv_layout_language_destroy(KvLayoutLanguage* language);
int kv_layout_language_get_index(const KvLayoutLanguage* language);

// Empty texts, no languages, placement 0 and no logo; the path is copied.
KvLayoutSummary* kv_layout_summary_new(const char* path, gint32 type);
// Deep and unlinked.
KvLayoutSummary* kv_layout_summary_clone(const KvLayoutSummary* summary);
void kv_layout_summary_remove(KvLayoutSummary* summary);
// Unlinks and frees; NULL is allowed.
void kv_layout_summary_destroy(KvLayoutSummary* summary);
int kv_layout_summary_get_index(const KvLayoutSummary* summary);
void kv_layout_summary_add_language(KvLayoutSummary* summary, KvLayoutLanguage* language);
// The summary of the layout package at `path`. "Could not read layout
// file.", "Could not parse layout file.", "Broken layout file.",
// "Incompatible layout file.", "The layout file needs more recent
// software.", "Missing languages.", "Invalid layout file."
KvLayoutSummary* kv_layout_summary_read_from_file(const char* path);

KvLayoutSummaryList* kv_layout_summary_list_new(void);
// NULL is allowed.
void kv_layout_summary_list_destroy(KvLayoutSummaryList* list);
void kv_layout_summary_list_add_layout_summary(KvLayoutSummaryList* list, KvLayoutSummary* summary);
// The summaries of the "*.layout" files (suffix in any case) of the folder,
// in the folder's order; files that do not read as layout packages are
// left out. NULL when the folder cannot be listed.
KvLayoutSummaryList* kv_layout_summary_list_read_from_folder(const char* folder_path);
// The same for the workspace's layouts folder.
KvLayoutSummaryList* kv_layout_summary_list_read_from_workspace(const KvWorkspace* workspace);

// The legacy layout archive at `path`; NULL for anything else (the zip and
// XML layers' messages stay in the error chain).
KvLegacyLayoutSummary* kv_legacy_layout_read_summary(const char* path);
KvLegacyLayoutSummary* kv_legacy_layout_clone_summary(const KvLegacyLayoutSummary* summary);
// NULL is allowed.
void kv_legacy_layout_free_summary(KvLegacyLayoutSummary* summary);

// The display text, a new UTF-8 text: the name in the preferred language,
// " (author)" when there is one, " version" when there is one.
char* kv_util_get_layout_string(const KvSettings* settings, const KvLayoutSummary* summary);
char* kv_util_get_legacy_layout_string(const KvSettings* settings, const KvLegacyLayoutSummary* summary);

#include <memory>

namespace kv {
struct LegacyLayoutSummaryDeleter {
    void operator()(KvLegacyLayoutSummary* p) const { kv_legacy_layout_free_summary(p); }
};
using LegacyLayoutSummaryPtr = std::unique_ptr<KvLegacyLayoutSummary, LegacyLayoutSummaryDeleter>;
}  // namespace kv
