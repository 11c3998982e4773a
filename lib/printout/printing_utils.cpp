#include "printout/printing_utils.h"

#include "foundation/dlist.h"
#include "foundation/langstr.h"
#include "foundation/settings.h"
#include "model/layout.h"

#include <glib.h>

char* kv_printing_utils_get_preferred_layout_langtag(const KvSettings* settings, const KvLayoutSummary* layout)
{
    // Each candidate tag as its own text, so that the preferred-language
    // lookup of multi-language strings picks the tag.
    KvLangstr* candidates = nullptr;
    if (layout && layout->type == KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM) {
        KV_DLIST_FOR(language, layout->languages_head)
            kv_langstr_set_translation(&candidates, language->tag, language->tag);
    }
    if (!candidates) {
        kv_langstr_set_translation(&candidates, "en-uk", "en-uk");
        kv_langstr_set_translation(&candidates, "sv", "sv");
    }
    char* tag = g_strdup(kv_util_get_langstr_string(settings, candidates));
    kv_langstr_free(candidates);
    return tag;
}
