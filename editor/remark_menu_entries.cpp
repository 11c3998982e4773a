/*
 * Plain helpers behind the remark menu, with no GTK in them; the text functions return g_strdup'd
 * strings that the caller frees with g_free.
 */
#include "editor/remark_menu_entries.h"

#include "foundation/dlist.h"
#include "foundation/settings.h"
#include "foundation/strnatcmp.h"
#include "model/codeset.h"
#include "model/object_file.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Returns true at the first codeset whose remark of the same code passes kv_langstr_is_subset
// against this remark's description.
bool covered_by_a_codeset(const KvObjectFile* object_file, const KvRemark* remark)
{
    KV_DLIST_FOR(codeset, object_file->codesets_head) {
        const KvRemark* entry = kv_remark_list_get_remark_for_code(codeset->remarks, remark->code);
        if (entry && kv_langstr_is_subset(remark->description, entry->description))
            return true;
    }
    return false;
}

}  // namespace

std::vector<const KvRemark*> remark_menu_other_remarks(const KvObjectFile* object_file)
{
    std::vector<const KvRemark*> remarks;
    KV_DLIST_FOR(remark, object_file->remarks->head) {
        // Remarks without a code never appear; for a repeated code, the first one in file order is
        // kept.
        if (!remark->code || covered_by_a_codeset(object_file, remark))
            continue;
        bool seen = std::any_of(remarks.begin(), remarks.end(),
                                [&](const KvRemark* r) { return std::strcmp(r->code, remark->code) == 0; });
        if (!seen)
            remarks.push_back(remark);
    }
    // Stable natural order: "2" comes before "10", and codes that compare equal keep their file
    // order.
    std::stable_sort(remarks.begin(), remarks.end(), [](const KvRemark* a, const KvRemark* b) {
        return kv_util_natural_compare(a->code, b->code) < 0;
    });
    return remarks;
}

int remark_menu_remark_is_selectable(const KvRemarkList* file_remarks, const KvRemarkList* edited_mark_remarks,
                                     const KvRemark* remark)
{
    // A NULL list skips its check, so with both lists NULL every remark is selectable.
    if (file_remarks && !kv_remark_list_remark_is_mergeable(file_remarks, remark))
        return 0;
    return !edited_mark_remarks || kv_remark_list_remark_is_mergeable(edited_mark_remarks, remark);
}

char* remark_menu_entry_label(const KvSettings* settings, const KvRemark* remark)
{
    const char* description = kv_util_get_langstr_string(settings, remark->description);
    return g_strdup_printf("%s. %s", remark->code ? remark->code : "", description ? description : "");
}

char* remark_list_join_codes(const KvRemarkList* list)
{
    // head and tail are sentinels, so head->next == tail means an empty list. A comma goes in only
    // once the text is non-empty; codes "A" and "B" give "A,B".
    if (list->head->next == list->tail)
        return g_strdup("X");
    std::string text;
    KV_DLIST_FOR(remark, list->head) {
        if (!text.empty())
            text += ',';
        text += remark->code ? remark->code : "";
    }
    return g_strdup(text.c_str());
}
