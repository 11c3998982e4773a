/*
 * Holds a template: its codeset file names, a basic-data text segment and its report types with
 * their text segments. It also holds the list of a folder's templates with display text, and the
 * steps that apply a template to an object file. Applying first reads every named codeset from the
 * codesets folder and stops with an error before touching the object file if any name is not bare
 * or any read fails. Only then does it hand over the codesets, copy the basic data and add one
 * embryonic report type per template report type.
 */
#include "model/template.h"

#include "model/workspace.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/object_file.h"
#include "model/record.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/text_sheet.h"

#include <string.h>

#include <memory>
#include <vector>

namespace kv::record {

template <>
struct Owned<KvTemplateCodeset> : OwnsNothing {
    static constexpr std::tuple strings{&KvTemplateCodeset::file_name};
};

template <>
struct Owned<KvTemplateReportType> : OwnsNothing {
    using T = KvTemplateReportType;
    static constexpr std::tuple langstrs{&T::name};
    static constexpr std::tuple lists{List<T, KvTextSheetSegment>{
        &T::segments_head, &T::segments_tail, kv_text_sheet_segment_clone, kv_text_sheet_segment_destroy}};
};

template <>
struct Owned<KvTemplateListEntry> : OwnsNothing {
    static constexpr std::tuple strings{&KvTemplateListEntry::path, &KvTemplateListEntry::ui_text};
};

}  // namespace kv::record

// Templates.

KvTemplate* kv_template_new(void)
{
    // Allocated with g_new0 rather than the record helpers, so the sentinel lists are set up here
    // and kv_template_destroy frees each member by hand.
    KvTemplate* templ = g_new0(KvTemplate, 1);
    kv::dlist::init(templ->codesets_head, templ->codesets_tail);
    templ->basic_data_segment = kv_text_sheet_segment_new(nullptr);
    kv::dlist::init(templ->report_types_head, templ->report_types_tail);
    return templ;
}

void kv_template_destroy(KvTemplate* templ)
{
    if (!templ)
        return;
    kv_langstr_free(templ->name);
    kv_langstr_free(templ->author);
    g_free(templ->version);
    kv::dlist::free_list(templ->codesets_head, templ->codesets_tail, kv_template_codeset_destroy);
    kv_text_sheet_segment_destroy(templ->basic_data_segment);
    kv::dlist::free_list(templ->report_types_head, templ->report_types_tail, kv_template_report_type_destroy);
    g_free(templ);
}

KV_RECORD_ADD(kv_template_add_codeset, KvTemplate, KvTemplateCodeset, codesets_tail)
KV_RECORD_ADD(kv_template_add_report_type, KvTemplate, KvTemplateReportType, report_types_tail)

// Codeset entries.

KvTemplateCodeset* kv_template_codeset_new(const char* file_name)
{
    KvTemplateCodeset* codeset = kv::record::create<KvTemplateCodeset>();
    codeset->file_name = g_strdup(file_name);
    return codeset;
}

void kv_template_codeset_remove(KvTemplateCodeset* codeset)
{
    kv::dlist::unlink(codeset);
}

void kv_template_codeset_destroy(KvTemplateCodeset* codeset)
{
    kv::record::destroy(codeset);
}

// Report types.

KvTemplateReportType* kv_template_report_type_new(const KvLangstr* name)
{
    KvTemplateReportType* report_type = kv::record::create<KvTemplateReportType>();
    report_type->name = kv_langstr_clone(name);
    return report_type;
}

// Deep clone through the Owned traits: the name and every segment are copied.
KvTemplateReportType* kv_template_report_type_clone(const KvTemplateReportType* report_type)
{
    return kv::record::clone(report_type);
}

void kv_template_report_type_remove(KvTemplateReportType* report_type)
{
    kv::dlist::unlink(report_type);
}

void kv_template_report_type_destroy(KvTemplateReportType* report_type)
{
    kv::record::destroy(report_type);
}

KV_RECORD_ADD(kv_template_report_type_add_segment, KvTemplateReportType, KvTextSheetSegment, segments_tail)

// The list of a folder's templates.

KvTemplateList* kv_template_list_new(void)
{
    KvTemplateList* list = g_new0(KvTemplateList, 1);
    kv::dlist::init(list->entries_head, list->entries_tail);
    return list;
}

void kv_template_list_destroy(KvTemplateList* list)
{
    if (!list)
        return;
    kv::dlist::free_list(list->entries_head, list->entries_tail, kv_template_list_entry_destroy);
    g_free(list);
}

KvTemplateListEntry* kv_template_list_entry_new(const char* path, const char* ui_text)
{
    KvTemplateListEntry* entry = kv::record::create<KvTemplateListEntry>();
    entry->path = g_strdup(path);
    entry->ui_text = g_strdup(ui_text);
    return entry;
}

void kv_template_list_entry_remove(KvTemplateListEntry* entry)
{
    kv::dlist::unlink(entry);
}

void kv_template_list_entry_destroy(KvTemplateListEntry* entry)
{
    kv::record::destroy(entry);
}

KV_RECORD_ADD(kv_template_list_add_entry, KvTemplateList, KvTemplateListEntry, entries_tail)

KvTemplateListEntry* kv_template_list_get_entry(const KvTemplateList* list, int index)
{
    return kv::dlist::get(list->entries_head, index);
}

// Applying a template.

void kv_util_add_segments_from_template(KvTextSheet* text_sheet, const KvTemplateReportType* report_type)
{
    kv::dlist::append_clones(text_sheet->segments_tail, report_type->segments_head, kv_text_sheet_segment_clone);
}

// The new type is marked embryonic and gets one report whose text sheet holds clones of the
// template's segments. The report is attached before the type goes into the object file.
void kv_util_add_report_type_from_template(KvObjectFile* object_file, const KvTemplateReportType* report_type)
{
    KvReportType* added = kv_report_type_new(report_type->name);
    added->embryonic = 1;
    KvReport* report = kv_report_new();
    kv_util_add_segments_from_template(report->text_sheet, report_type);
    kv_report_type_add_report(added, report);
    kv_object_file_add_report_type(object_file, added);
}

namespace {

using CodesetPtr = std::unique_ptr<KvCodeset, decltype(&kv_codeset_destroy)>;

}  // namespace

int kv_util_apply_template_to_object_file_with_codesets_folder(KvObjectFile* object_file, const KvTemplate* templ,
                                                               const char* codesets_folder)
{
    // Everything is read before the object file changes.
    std::vector<CodesetPtr> codesets;
    KV_DLIST_FOR(entry, templ->codesets_head) {
        // A NULL file name is treated as "". The UTF-8 form is used for both the lookup and the
        // messages, while the bare-name check runs on the stored Latin-1 name.
        kv::GStr name(kv_convert_latin1_to_utf8(entry->file_name ? entry->file_name : ""));
        // Templates travel between people: a codeset is only ever looked up
        // by a plain name inside the codesets folder, never by a path.
        if (!kv_fs_utils_is_bare_file_name(entry->file_name)) {
            kv_error_set_utf8_printf("Error for codeset file: %s", name.get());
            return 0;
        }
        // Each codeset is held by a unique_ptr in the vector, so on any early return the codesets
        // already read are freed and the object file is left as it was.
        CodesetPtr codeset(kv_codeset_io_read_from_file_in_folder(name.get(), codesets_folder), kv_codeset_destroy);
        if (!codeset) {
            // Appends rather than sets, so the reader's own message stays ahead of this one.
            kv_error_append_utf8_printf("Error for codeset file: %s", name.get());
            return 0;
        }
        codesets.push_back(std::move(codeset));
    }

    // Ownership passes to the object file here; release keeps the vector from freeing them.
    for (CodesetPtr& codeset : codesets)
        kv_object_file_add_codeset(object_file, codeset.release());
    // The template's basic data is copied into the object file's existing segment rather than
    // replacing the segment.
    kv_text_sheet_segment_copy_contents(object_file->basic_data_segment, templ->basic_data_segment);
    KV_DLIST_FOR(report_type, templ->report_types_head)
        kv_util_add_report_type_from_template(object_file, report_type);
    return 1;
}

int kv_util_apply_template_to_object_file(KvObjectFile* object_file, const KvTemplate* templ,
                                          const KvWorkspace* workspace)
{
    // Same as the variant above, using the workspace's codesets folder. Returns 1 on success and 0
    // on failure.
    return kv_util_apply_template_to_object_file_with_codesets_folder(object_file, templ,
                                                                      workspace->codesets_folder_path);
}
