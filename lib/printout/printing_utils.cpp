/*
 * Picks a language tag to print in by passing candidate tags through the preferred-language lookup
 * of multi-language strings. The layout variant gathers the candidates from a custom markup
 * transform's languages, or uses a fixed pair when there are none.
 */
#include "printout/printing_utils.h"

#include "foundation/dlist.h"
#include "foundation/langstr.h"
#include "foundation/settings.h"
#include "model/layout.h"

#include <glib.h>

#include <vector>

char* kv_printing_utils_pick_langtag(const KvSettings* settings, const char* const* tags, int count)
{
    // Each candidate tag as its own text, so that the preferred-language
    // lookup of multi-language strings picks the tag.
    KvLangstr* candidates = nullptr;
    for (int i = 0; i < count; i++)
        kv_langstr_set_translation(&candidates, tags[i], tags[i]);
    // Copied before the candidates are freed, since the returned text may point into them.
    char* tag = g_strdup(kv_util_get_langstr_string(settings, candidates));
    kv_langstr_free(candidates);
    return tag;
}

char* kv_printing_utils_get_preferred_layout_langtag(const KvSettings* settings, const KvLayoutSummary* layout)
{
    std::vector<const char*> tags;
    if (layout && layout->type == KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM) {
        KV_DLIST_FOR(language, layout->languages_head)
            tags.push_back(language->tag);
    }
    // Also reached by a custom markup transform that lists no languages.
    if (tags.empty())
        tags = {"en-uk", "sv"};
    return kv_printing_utils_pick_langtag(settings, tags.data(), static_cast<int>(tags.size()));
}
