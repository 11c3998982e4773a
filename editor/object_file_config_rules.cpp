/*
 * Holds the display-free rules that the configuration windows call. The ID, inventory-ID, erase
 * and count checks each return an error text, or NULL when the input is accepted.
 * gather_locked_translations walks each report type's latest locked report and then each codeset.
 * For every remark list that has a remark with the edited remark's code and a description that
 * merges with it, it copies the translations the two descriptions share into one new langstr. The
 * two text helpers build newly allocated UTF-8 strings from the Latin-1 remark fields.
 */
#include "editor/object_file_config_rules.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"
#include "model/codeset.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"

#include <glib.h>

#include <cstring>

namespace {

// 1 when the langstr holds the text in that language.
bool holds(const KvLangstr* langstr, const KvLangstr* translation)
{
    // Walks the linked langstr. A match needs both the language and the text to be equal byte for
    // byte, so the same language with another text does not count.
    for (const KvLangstr* node = langstr; node; node = node->next) {
        if (strcmp(node->language, translation->language) == 0 && strcmp(node->text, translation->text) == 0)
            return true;
    }
    return false;
}

// Sets every translation of the description of the list's remark with the
// remark's code into `locked`, when the two descriptions merge. Only the
// texts the remark's description holds can be locked in its editor.
void lock_translations_of(KvLangstr** locked, const KvRemarkList* list, const KvRemark* remark)
{
    // A list with no remark of that code, or whose description cannot merge with the edited one,
    // locks nothing.
    const KvRemark* other = kv_remark_list_get_remark_for_code(list, remark->code);
    if (!other || !kv_langstr_is_mergeable(other->description, remark->description))
        return;
    // Only translations that also stand unchanged in the edited description are locked. For
    // example, if the other remark has en "Crack" and de "Riss" and the edited one has en "Crack"
    // and de "Spalt", only en "Crack" is locked.
    for (const KvLangstr* node = other->description; node; node = node->next) {
        if (holds(remark->description, node))
            kv_langstr_set_translation(locked, node->language, node->text);
    }
}

}  // namespace

const char* entered_id_error(const char* id)
{
    return !id || !*id ? "Missing ID in field." : nullptr;
}

const char* inventory_id_error(std::span<const std::string> ids, const std::string& id, int own_index)
{
    // The entry at own_index is the ID being edited, so keeping it unchanged is no duplicate. With
    // own_index -1 no index is skipped.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (static_cast<int>(i) != own_index && ids[i] == id)
            return "The entered inventory ID already exists for this object.";
    }
    return nullptr;
}

int compare_inventory_ids(const char* a, const char* b)
{
    // NULL compares as the empty string, so it sorts before any non-empty ID.
    return strcmp(a ? a : "", b ? b : "");
}

const char* report_type_erase_error(const KvReportType* report_type)
{
    return report_type->embryonic ? nullptr : "There are reports of this type, so it cannot be erased.";
}

const char* report_type_count_error(int count)
{
    return count < 1 ? "The object file must have at least one report type." : nullptr;
}

const KvReport* latest_locked_report(const KvReportType* report_type)
{
    const KvReport* latest = kv_report_type_get_latest_report(report_type);
    // While the type is embryonic or ongoing its latest report can still change, so the report
    // before it is taken instead.
    if (latest && (report_type->embryonic || report_type->ongoing))
        return kv::dlist::previous(latest);
    return latest;
}

KvLangstr* gather_locked_translations(const KvObjectFile* object_file, const KvRemark* remark)
{
    KvLangstr* locked = nullptr;
    // Report types first, then codesets, all adding to the same new list, which the caller frees.
    KV_DLIST_FOR(report_type, object_file->report_types_head) {
        if (const KvReport* report = latest_locked_report(report_type))
            lock_translations_of(&locked, report->remarks, remark);
    }
    KV_DLIST_FOR(codeset, object_file->codesets_head)
        lock_translations_of(&locked, codeset->remarks, remark);
    return locked;
}

char* remark_row_text(const KvSettings* settings, const KvRemark* remark)
{
    // The description is picked in the settings' preferred languages. A missing code or
    // description becomes empty text, so code "A3" with description "Dent" gives "A3. Dent".
    const char* description = kv_util_get_langstr_string(settings, remark->description);
    kv::GStr text(g_strdup_printf("%s. %s", remark->code ? remark->code : "", description ? description : ""));
    // The text is built in Latin-1 and converted as a whole; the GStr frees the intermediate copy.
    return kv_convert_latin1_to_utf8(text.get());
}

char* remark_description_label(const KvRemark* remark)
{
    // The code is converted before formatting because the label is returned as UTF-8.
    kv::GStr code(kv_convert_latin1_to_utf8(remark->code ? remark->code : ""));
    return g_strdup_printf("Description for %s", code.get());
}
