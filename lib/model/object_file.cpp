/*
 * Implements the object-file record and its quick-read summary. The record holds the ID, the
 * inventory IDs, the lists of images, codesets and report types, and the live basic data and
 * remarks. These live copies, rather than a report's frozen ones, are used for the working report
 * of a type. The file also turns item IDs into display text in the file's style, and turns object
 * IDs into file names and paths and back again.
 */
#include "model/object_file.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/settings.h"
#include "model/codeset.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <string.h>

#include <algorithm>
#include <string>

namespace {

GPtrArray* new_text_list()
{
    // The array frees each text with g_free, so clearing it or dropping its last reference also
    // frees the strings.
    return g_ptr_array_new_with_free_func(g_free);
}

}  // namespace

KvObjectFile* kv_object_file_new(void)
{
    // Zeroed storage makes the counters and the format version 0, and makes the mark ID style 0,
    // which is letters.
    KvObjectFile* object_file = g_new0(KvObjectFile, 1);
    object_file->id = g_strdup("");
    object_file->inventory_ids = new_text_list();
    kv::dlist::init(object_file->images_head, object_file->images_tail);
    kv::dlist::init(object_file->codesets_head, object_file->codesets_tail);
    kv::dlist::init(object_file->report_types_head, object_file->report_types_tail);
    object_file->basic_data_segment = kv_text_sheet_segment_new(nullptr);
    object_file->remarks = kv_remark_list_new();
    return object_file;
}

void kv_object_file_destroy(KvObjectFile* object_file)
{
    if (!object_file)
        return;
    g_free(object_file->id);
    g_ptr_array_unref(object_file->inventory_ids);
    // The report types' views refer to the images.
    kv::dlist::free_list(object_file->report_types_head, object_file->report_types_tail, kv_report_type_destroy);
    kv::dlist::free_list(object_file->images_head, object_file->images_tail, kv_image_destroy);
    kv::dlist::free_list(object_file->codesets_head, object_file->codesets_tail, kv_codeset_destroy);
    kv_text_sheet_segment_destroy(object_file->basic_data_segment);
    kv_remark_list_destroy(object_file->remarks);
    g_free(object_file);
}

KvObjectFile* kv_util_create_object_file(const char* id, const KvSettings* settings)
{
    KvObjectFile* object_file = kv_object_file_new();
    kv_object_file_set_id(object_file, id);
    // Without settings the zeroed style stays letters.
    if (settings)
        object_file->mark_id_style = settings->default_mark_id_style;
    return object_file;
}

void kv_object_file_set_id(KvObjectFile* object_file, const char* id)
{
    // The old text is freed only after the copy is made, so passing the record's current ID back
    // in still works.
    char* old = object_file->id;
    object_file->id = g_strdup(id ? id : "");
    g_free(old);
}

void kv_object_file_add_inventory_id(KvObjectFile* object_file, const char* inventory_id)
{
    // A NULL inventory ID is stored as empty text, so the array never holds NULL.
    g_ptr_array_add(object_file->inventory_ids, g_strdup(inventory_id ? inventory_id : ""));
}

void kv_object_file_destroy_all_inventory_ids(KvObjectFile* object_file)
{
    // Shrinking to zero runs the free function on every text.
    g_ptr_array_set_size(object_file->inventory_ids, 0);
}

void kv_object_file_add_image(KvObjectFile* object_file, KvImage* image)
{
    kv::dlist::append(object_file->images_tail, image);
}

void kv_object_file_add_codeset(KvObjectFile* object_file, KvCodeset* codeset)
{
    kv::dlist::append(object_file->codesets_tail, codeset);
}

void kv_object_file_add_report_type(KvObjectFile* object_file, KvReportType* report_type)
{
    kv::dlist::append(object_file->report_types_tail, report_type);
}

KvImage* kv_object_file_get_image(const KvObjectFile* object_file, int index)
{
    return kv::dlist::get(object_file->images_head, index);
}

KvReportType* kv_object_file_get_report_type(const KvObjectFile* object_file, int index)
{
    return kv::dlist::get(object_file->report_types_head, index);
}

namespace {

// The report that the live basic data and remarks serve.
bool is_working_report(const KvReportType* report_type, const KvReport* report)
{
    // A report counts as working only when its type is still embryonic or ongoing and the report
    // is that type's latest. Older reports, and reports of a finished type, use their own frozen
    // data.
    return (report_type->embryonic || report_type->ongoing) &&
           report == kv_report_type_get_latest_report(report_type);
}

}  // namespace

KvTextSheetSegment* kv_object_file_get_basic_data_segment_for_report(const KvObjectFile* object_file,
                                                                     const KvReportType* report_type,
                                                                     const KvReport* report)
{
    if (is_working_report(report_type, report))
        return object_file->basic_data_segment;
    return report->text_sheet->basic_data_segment;
}

KvRemarkList* kv_object_file_get_remark_list_for_report(const KvObjectFile* object_file,
                                                        const KvReportType* report_type, const KvReport* report,
                                                        int include_previous)
{
    // The caller owns the new list, and its remarks are merged copies whose descriptions come from
    // `source`.
    KvRemarkList* list = kv_remark_list_new();
    const KvRemarkList* source = is_working_report(report_type, report) ? object_file->remarks : report->remarks;
    // Merges the source's description of the code; a damaged file may lack
    // it, and then the code is still listed.
    auto merge = [&](const char* code, const KvRemark* fallback) {
        // Order of choice: the source's remark for the code, then the fallback (the previous
        // report's remark), then a bare entry. A damaged file may lack a description and still
        // have its code listed.
        if (const KvRemark* remark = kv_remark_list_get_remark_for_code(source, code)) {
            kv_remark_list_merge_remark(list, remark);
        } else if (fallback) {
            kv_remark_list_merge_remark(list, fallback);
        } else {
            // A zeroed remark carrying only the code, borrowed for the merge, so the code appears
            // with no description.
            KvRemark bare{};
            bare.code = const_cast<char*>(code);
            kv_remark_list_merge_remark(list, &bare);
        }
    };
    const KvReport* previous = kv::dlist::previous(report);
    if (include_previous && previous) {
        // The previous report's codes are merged first, each with its own remark as the fallback.
        KV_DLIST_FOR(remark, previous->remarks->head)
            merge(remark->code, remark);
    }
    KV_DLIST_FOR(view_appearance, report->view_appearances_head) {
        KV_DLIST_FOR(mark_appearance, view_appearance->mark_appearances_head) {
            KV_DLIST_FOR(tag, mark_appearance->remarktags_head) {
                KV_DLIST_FOR(code, tag->codes_head)
                    merge(code->code ? code->code : "", nullptr);
            }
        }
    }
    return list;
}

double kv_object_file_get_view_font_size(const KvObjectFile* object_file, gint32 view_width, gint32 view_height)
{
    // Worked numbers: in height mode a 550-pixel-high view gives 550/55×1.1333 ≈ 11.33. In the
    // other mode a 1400×700 view uses the larger side, so 1400/70×1.1333 ≈ 22.67.
    constexpr double scale = 1.1333333333333333;
    if (object_file->font_size_by_height)
        return view_height / 55.0 * scale;
    return std::max(view_width, view_height) / 70.0 * scale;
}

char* kv_object_file_get_item_id_string(const KvObjectFile* object_file, gint32 item_id)
{
    // Item 7 becomes "M7" in this style. The hash style, and any ID of 0 or less in every other
    // style, gives text such as "#0" or "#-3".
    if (object_file->mark_id_style == KV_MARK_ID_STYLE_M)
        return g_strdup_printf("M%d", item_id);
    if (object_file->mark_id_style == KV_MARK_ID_STYLE_HASH || item_id <= 0)
        return g_strdup_printf("#%d", item_id);
    // Bijective base 20, without the letters that look like digits or each
    // other.
    static constexpr char alphabet[] = "ABCDEFGHJKLMNPRTUVWY";
    std::string letters;
    // item_id is positive here, so the unsigned cast cannot wrap. Trace: 1 gives n=0 and "A"; 20
    // gives "Y"; 21 gives n=20, then 'A', then n=0 and 'A', so "AA". There are 400 two-letter IDs,
    // so 421 is the first with three letters, "AAA".
    guint32 n = static_cast<guint32>(item_id) - 1;
    letters.push_back(alphabet[n % 20]);
    while (n / 20 != 0) {
        n = n / 20 - 1;
        letters.push_back(alphabet[n % 20]);
    }
    // Letters are produced least significant first, so they are reversed for display.
    std::reverse(letters.begin(), letters.end());
    return g_strdup(letters.c_str());
}

namespace {

// Takes the converted name; the file type's extension is appended and the
// result placed in the folder, when one is given. NULL stays NULL.
char* file_path_of(const char* folder, char* name, KvFileType file_type)
{
    // A NULL name means the conversion gave nothing, and that carries through as a NULL path.
    if (!name)
        return nullptr;
    // The wrapper owns the joined name, so the converted name can be freed at once, and the join
    // is freed on every return.
    kv::GStr file(g_strconcat(name, kv_file_type_get_default_file_name_extension_with_period(file_type), nullptr));
    g_free(name);
    if (!folder)
        return file.release();
    return kv_fs_utils_create_path_in_folder(folder, file.get());
}

bool is_ascii(const char* text)
{
    // Any byte of 0x80 or above, as in Latin-1 or UTF-8 multibyte text, makes the name non-ASCII.
    for (const char* p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

char* kv_object_file_create_fat_safe_file_path(const char* folder, const char* id, KvFileType file_type)
{
    return file_path_of(folder, kv_convert_object_id_to_fat_safe_file_name_format(id), file_type);
}

char* kv_object_file_create_ntfs_safe_file_name(const char* id, KvFileType file_type)
{
    return file_path_of(nullptr, kv_convert_object_id_to_ntfs_safe_file_name_format(id), file_type);
}

char* kv_object_file_create_ntfs_safe_file_path(const char* folder, const char* id, KvFileType file_type)
{
    return file_path_of(folder, kv_convert_object_id_to_ntfs_safe_file_name_format(id), file_type);
}

char* kv_object_file_extract_object_id_from_fat_safe_file_name(const char* name, KvFileType file_type)
{
    const char* extension = kv_file_type_get_default_file_name_extension_with_period(file_type);
    const gsize length = strlen(name);
    const gsize extension_length = strlen(extension);
    // The strict length test rejects a name that is only the extension, instead of giving an empty
    // ID; the extension itself is matched without regard to case.
    if (!is_ascii(name) || length <= extension_length ||
        g_ascii_strcasecmp(name + length - extension_length, extension) != 0)
        return nullptr;
    // Only the part before the extension is converted, because the length passed stops there.
    return kv_convert_fat_safe_file_name_format_to_object_id(name, length - extension_length);
}

char* kv_object_file_extract_object_id_from_fat_safe_file_path(const char* path, KvFileType file_type)
{
    // Only the last element of the path is looked at, so the folder part never affects the ID.
    return kv_object_file_extract_object_id_from_fat_safe_file_name(kv_fs_utils_find_entry_name_in_path(path),
                                                                    file_type);
}

void kv_util_update_active_remark_list_with_codeset_translations(KvWindowStack* window_stack,
                                                                 const KvSettings* settings,
                                                                 KvObjectFile* object_file)
{
    // Only the live remarks are updated; the remark lists of frozen reports stay as they are.
    kv_util_update_remark_list_with_codeset_translations(window_stack, settings, object_file->codesets_head,
                                                         object_file->remarks);
}

KvObjectFileSummary* kv_object_file_summary_new(void)
{
    // The latest report starts NULL and every number starts at zero.
    KvObjectFileSummary* summary = g_new0(KvObjectFileSummary, 1);
    summary->id = g_strdup("");
    summary->inventory_ids = new_text_list();
    return summary;
}

void kv_object_file_summary_destroy(KvObjectFileSummary* summary)
{
    if (!summary)
        return;
    g_free(summary->id);
    g_ptr_array_unref(summary->inventory_ids);
    kv_report_destroy(summary->latest_report);
    g_free(summary);
}
