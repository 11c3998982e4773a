#pragma once

// Object files: the documentation of one physical object. The record owns
// the photographs, the included remark codesets, the report types with
// their views and reports, the live basic data and remarks that serve the
// working report of every type, and the counter and display style of the
// item IDs that marks and close-ups carry.

#include "foundation/formats.h"
#include "foundation/remark_list.h"

#include <glib.h>

struct KvCodeset;
struct KvImage;
struct KvReport;
struct KvReportType;
struct KvSettings;
struct KvTextSheetSegment;
struct KvWindowStack;

// Mark ID styles.
enum {
    KV_MARK_ID_STYLE_LETTERS = 0,  // A, B, ..., Y, AA, ...
    KV_MARK_ID_STYLE_M = 1,        // M1, M2, ...
    KV_MARK_ID_STYLE_HASH = 2,     // #1, #2, ...
};

struct KvObjectFile {
    char* id;                  // Latin-1, owned
    GPtrArray* inventory_ids;  // Latin-1 texts, owned
    KvImage* images_head;
    KvImage* images_tail;
    KvCodeset* codesets_head;
    KvCodeset* codesets_tail;
    KvReportType* report_types_head;
    KvReportType* report_types_tail;
    KvTextSheetSegment* basic_data_segment;  // live basic data, no header
    KvRemarkList* remarks;                   // live descriptions of the codes in use
    gint32 last_item_id;         // the greatest item ID given
    gint32 font_size_by_height;  // the view text size follows the height
    gint32 mark_id_style;        // KV_MARK_ID_STYLE_*
    guint32 format_version;      // of the file it was read from; 0 for a new one
};

// The quick-read form of an object file for folder listings.
struct KvObjectFileSummary {
    char* id;                  // Latin-1, owned
    GPtrArray* inventory_ids;  // Latin-1 texts, owned
    KvReport* latest_report;   // only date, description and signature; owned, or NULL
    guint32 format_version;
};

// Empty lists, a basic-data segment without header, no remarks, every
// number 0.
KvObjectFile* kv_object_file_new(void);
// NULL is allowed.
void kv_object_file_destroy(KvObjectFile* object_file);
// A new object file with a copy of the ID and the settings' default mark ID
// style (NULL settings: letters).
KvObjectFile* kv_util_create_object_file(const char* id, const KvSettings* settings);

// Copy the text.
void kv_object_file_set_id(KvObjectFile* object_file, const char* id);
void kv_object_file_add_inventory_id(KvObjectFile* object_file, const char* inventory_id);
void kv_object_file_destroy_all_inventory_ids(KvObjectFile* object_file);

// Append; the object file takes the element.
void kv_object_file_add_image(KvObjectFile* object_file, KvImage* image);
void kv_object_file_add_codeset(KvObjectFile* object_file, KvCodeset* codeset);
void kv_object_file_add_report_type(KvObjectFile* object_file, KvReportType* report_type);
// 0-based; NULL past the end.
KvImage* kv_object_file_get_image(const KvObjectFile* object_file, int index);
KvReportType* kv_object_file_get_report_type(const KvObjectFile* object_file, int index);

// The live segment when the type is embryonic or ongoing and the report is
// its latest, else the report's own frozen copy.
KvTextSheetSegment* kv_object_file_get_basic_data_segment_for_report(const KvObjectFile* object_file,
                                                                     const KvReportType* report_type,
                                                                     const KvReport* report);
// A new list of the remarks the report uses (and with `include_previous`
// those of the report before it), described from the live remarks when the
// report is its type's working report, else from its own. A code missing
// from that source keeps the previous report's description, or none.
KvRemarkList* kv_object_file_get_remark_list_for_report(const KvObjectFile* object_file,
                                                        const KvReportType* report_type, const KvReport* report,
                                                        int include_previous);

// The text size of the view's labels in view pixels.
double kv_object_file_get_view_font_size(const KvObjectFile* object_file, gint32 view_width, gint32 view_height);
// New text of the item ID in the file's mark ID style.
char* kv_object_file_get_item_id_string(const KvObjectFile* object_file, gint32 item_id);

// New path: the object ID in FAT-safe (reversible) or NTFS-safe (readable)
// form with the file type's extension, in the folder when one is given.
char* kv_object_file_create_fat_safe_file_path(const char* folder, const char* id, KvFileType file_type);
// The NTFS-safe form of a Latin-1 object ID followed by the file type's
// extension with its period, as new UTF-8 text: the name the save dialogs
// propose. NULL for a NULL ID.
char* kv_object_file_create_ntfs_safe_file_name(const char* id, KvFileType file_type);
char* kv_object_file_create_ntfs_safe_file_path(const char* folder, const char* id, KvFileType file_type);
// The object ID of an ASCII file name that is the FAT-safe form followed by
// the type's extension (any case), else NULL; the path form looks at the
// last element.
char* kv_object_file_extract_object_id_from_fat_safe_file_name(const char* name, KvFileType file_type);
char* kv_object_file_extract_object_id_from_fat_safe_file_path(const char* path, KvFileType file_type);

// Merges the included codesets' translations into the live remarks; with a
// window stack the user is told which codes gained some.
void kv_util_update_active_remark_list_with_codeset_translations(KvWindowStack* window_stack,
                                                                 const KvSettings* settings,
                                                                 KvObjectFile* object_file);

// Empty ID and inventory IDs, no latest report.
KvObjectFileSummary* kv_object_file_summary_new(void);
// NULL is allowed.
void kv_object_file_summary_destroy(KvObjectFileSummary* summary);
