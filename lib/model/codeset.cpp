/*
 * Gives the codeset record its ownership list for the record templates and adds two helpers: the
 * picker text of a codeset and the merging of codeset translations into a live remark list. The
 * Owned specialization names the fields the codeset owns: version, name and author, and remarks.
 */
#include "model/codeset.h"

#include "foundation/convert.h"
#include "foundation/guards.h"
#include "foundation/gui_hooks.h"
#include "foundation/settings.h"
#include "model/record.h"
#include "model/xml_file.h"

#include <string>

namespace kv::record {

template <>
struct Owned<KvCodeset> : OwnsNothing {
    static constexpr std::tuple strings{&KvCodeset::version};
    static constexpr std::tuple langstrs{&KvCodeset::name, &KvCodeset::author};
    static constexpr std::tuple remark_lists{&KvCodeset::remarks};
};

}  // namespace kv::record

KV_RECORD_FAMILY(kv_codeset, KvCodeset)

KvCodeset* kv_codeset_new(void)
{
    return kv::record::create<KvCodeset>();
}

char* kv_util_get_codeset_string(const KvSettings* settings, const KvCodeset* codeset)
{
    // The description joins the name, author and version that are present. An outdated codeset
    // gets a suffix, e.g. "Name 2" becomes "Name 2 (outdated?)".
    char* text = kv::model::description_text(settings, codeset->name, codeset->author, codeset->version);
    if (!codeset->outdated)
        return text;
    char* marked = g_strconcat(text, " (outdated?)", nullptr);
    g_free(text);
    return marked;
}

void kv_util_update_remark_list_with_codeset_translations(KvWindowStack* window_stack,
                                                          const KvSettings* settings,
                                                          const KvCodeset* codesets_head,
                                                          KvRemarkList* remarks)
{
    KV_DLIST_FOR(codeset, codesets_head) {
        // The codes are gathered anew for each codeset, so each message names only that codeset's
        // additions.
        std::string codes;  // Latin-1, joined by ", "
        KV_DLIST_FOR(remark, codeset->remarks->head) {
            KvRemark* live = kv_remark_list_get_remark_for_code(remarks, remark->code);
            // A code is skipped when the live list lacks it or when kv_langstr_merge returns 0, so
            // only codes whose descriptions were merged into are listed.
            if (!live || !kv_langstr_merge(&live->description, remark->description))
                continue;
            if (!codes.empty())
                codes += ", ";
            codes += remark->code;
        }
        // The merge has already happened; a missing window stack or empty list only suppresses the
        // message.
        if (!window_stack || codes.empty())
            continue;
        const char* name = kv_util_get_langstr_string(settings, codeset->name);
        // The name may be NULL and then shows as "". The name and the codes are Latin-1 and are
        // converted to UTF-8 for the message.
        kv::GStr name_utf8(kv_convert_latin1_to_utf8(name ? name : ""));
        kv::GStr codes_utf8(kv_convert_latin1_to_utf8(codes.c_str()));
        kv::GStr message(g_strdup_printf("The following remark codes have had translations into new "
                                         "languages added from the remark codeset \"%s\":\n\n%s",
                                         name_utf8.get(), codes_utf8.get()));
        kv_gui_hooks_show_message(window_stack, message.get());
    }
}
