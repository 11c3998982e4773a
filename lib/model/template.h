#pragma once

// Templates: the starting form of an object file. A template names the
// remark codesets to include, holds basic-data blocks with their values and
// report types with the text-sheet segments that each of their reports
// starts from. Templates are files of the workspace (see template_io.h) and
// are applied to object files when these are created or reconfigured.

#include "foundation/langstr.h"

#include <glib.h>

#include <memory>

struct KvWorkspace;

struct KvObjectFile;
struct KvTextSheet;
struct KvTextSheetSegment;

struct KvTemplateCodeset {
    char* file_name;  // Latin-1, a file of the workspace's codesets folder; owned
    KvTemplateCodeset* prev;
    KvTemplateCodeset* next;
};

struct KvTemplateReportType {
    KvLangstr* name;  // owned
    KvTextSheetSegment* segments_head;  // headers and blocks; fields carry no values
    KvTextSheetSegment* segments_tail;
    KvTemplateReportType* prev;
    KvTemplateReportType* next;
};

struct KvTemplate {
    KvLangstr* name;    // owned
    KvLangstr* author;  // owned; may be empty
    char* version;      // Latin-1, owned; NULL for none
    KvTemplateCodeset* codesets_head;
    KvTemplateCodeset* codesets_tail;
    KvTextSheetSegment* basic_data_segment;  // no header; its blocks carry values
    KvTemplateReportType* report_types_head;
    KvTemplateReportType* report_types_tail;
};

struct KvTemplateListEntry {
    char* path;     // UTF-8, owned
    char* ui_text;  // UTF-8, owned
    KvTemplateListEntry* prev;
    KvTemplateListEntry* next;
};

struct KvTemplateList {
    KvTemplateListEntry* entries_head;
    KvTemplateListEntry* entries_tail;
};

// No name, no codesets, an empty basic-data segment, no report types.
KvTemplate* kv_template_new(void);
// Frees everything; NULL is allowed.
void kv_template_destroy(KvTemplate* templ);
// Append; the template takes the element.
void kv_template_add_codeset(KvTemplate* templ, KvTemplateCodeset* codeset);
void kv_template_add_report_type(KvTemplate* templ, KvTemplateReportType* report_type);

// A copy of the file name.
KvTemplateCodeset* kv_template_codeset_new(const char* file_name);
void kv_template_codeset_remove(KvTemplateCodeset* codeset);
// Unlinks and frees; NULL is allowed.
void kv_template_codeset_destroy(KvTemplateCodeset* codeset);

// A clone of the name (NULL is the empty name) and no segments.
KvTemplateReportType* kv_template_report_type_new(const KvLangstr* name);
// The name and deep clones of the segments; unlinked.
KvTemplateReportType* kv_template_report_type_clone(const KvTemplateReportType* report_type);
void kv_template_report_type_remove(KvTemplateReportType* report_type);
// Unlinks and frees with the segments; NULL is allowed.
void kv_template_report_type_destroy(KvTemplateReportType* report_type);
// Append; the report type takes the segment.
void kv_template_report_type_add_segment(KvTemplateReportType* report_type, KvTextSheetSegment* segment);

// The list of a folder's templates.
KvTemplateList* kv_template_list_new(void);
// NULL is allowed.
void kv_template_list_destroy(KvTemplateList* list);
// Copies of both texts.
KvTemplateListEntry* kv_template_list_entry_new(const char* path, const char* ui_text);
void kv_template_list_entry_remove(KvTemplateListEntry* entry);
// Unlinks and frees; NULL is allowed.
void kv_template_list_entry_destroy(KvTemplateListEntry* entry);
void kv_template_list_add_entry(KvTemplateList* list, KvTemplateListEntry* entry);
// 0-based; NULL past the end.
KvTemplateListEntry* kv_template_list_get_entry(const KvTemplateList* list, int index);

// Appends clones of the report type's segments to the sheet.
void kv_util_add_segments_from_template(KvTextSheet* text_sheet, const KvTemplateReportType* report_type);
// Appends to the object file a new embryonic report type with a clone of
// the name and one working report whose sheet holds clones of the segments.
void kv_util_add_report_type_from_template(KvObjectFile* object_file, const KvTemplateReportType* report_type);

// Applies the template with the codeset files of `codesets_folder` (UTF-8):
// every named codeset is read first, then the codesets, clones of the
// basic-data blocks and the report types are appended to the object file.
// A codeset file name must be a bare file name. 0 and "Error for codeset
// file: %s" in front of the cause when a codeset cannot be had; the object
// file is then unchanged.
int kv_util_apply_template_to_object_file_with_codesets_folder(KvObjectFile* object_file, const KvTemplate* templ,
                                                               const char* codesets_folder);
// The same with the workspace's codesets folder.
int kv_util_apply_template_to_object_file(KvObjectFile* object_file, const KvTemplate* templ,
                                          const KvWorkspace* workspace);

namespace kv {

struct TemplateDeleter {
    void operator()(KvTemplate* p) const { kv_template_destroy(p); }
};
struct TemplateListDeleter {
    void operator()(KvTemplateList* p) const { kv_template_list_destroy(p); }
};

using TemplatePtr = std::unique_ptr<KvTemplate, TemplateDeleter>;
using TemplateListPtr = std::unique_ptr<KvTemplateList, TemplateListDeleter>;

}  // namespace kv
