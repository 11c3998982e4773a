/*
 * Defines the tags of a mark appearance: ownership traits for the record helpers, and a change
 * comparison for each tag kind. The comparisons look only at stored content: position, symbol,
 * text and remark codes. Hit rectangles are never compared, so a tag that was only laid out again
 * does not count as changed.
 */
#include "model/tag.h"

#include "model/record.h"

#include <string.h>

namespace kv::record {

// Only the code string is owned; the list links are managed by the list helpers.
template <>
struct Owned<KvRemarktagCode> : OwnsNothing {
    static constexpr std::tuple strings{&KvRemarktagCode::code};
};

template <>
struct Owned<KvRemarktag> : OwnsNothing {
    static constexpr std::tuple lists{List<KvRemarktag, KvRemarktagCode>{
        &KvRemarktag::codes_head, &KvRemarktag::codes_tail, kv_remarktag_code_clone, kv_remarktag_code_destroy}};
    static constexpr std::tuple rectangles{&KvRemarktag::rectangle};
};

template <>
struct Owned<KvSymboltag> : OwnsNothing {
    static constexpr std::tuple rectangles{&KvSymboltag::rectangle};
};

template <>
struct Owned<KvTexttag> : OwnsNothing {
    static constexpr std::tuple strings{&KvTexttag::text};
    static constexpr std::tuple rectangles{&KvTexttag::rectangle};
};

}  // namespace kv::record

// Doubles compare as numbers, so a NaN differs even from itself.
// g_strcmp0 keeps a missing text apart from the empty one.

KV_RECORD_FAMILY(kv_remarktag_code, KvRemarktagCode)

KvRemarktagCode* kv_remarktag_code_new(void)
{
    return kv::record::create<KvRemarktagCode>();
}

int kv_remarktag_code_is_different(const KvRemarktagCode* a, const KvRemarktagCode* b)
{
    return g_strcmp0(a->code, b->code) != 0;
}

KV_RECORD_FAMILY(kv_remarktag, KvRemarktag)

KvRemarktag* kv_remarktag_new(void)
{
    return kv::record::create<KvRemarktag>();
}

// Positions are compared exactly, then the code lists are compared pair by pair in order with the
// code comparison.
int kv_remarktag_is_different(const KvRemarktag* a, const KvRemarktag* b)
{
    return a->x != b->x || a->y != b->y
        || kv::dlist::lists_differ(a->codes_head, b->codes_head, kv_remarktag_code_is_different);
}

KV_RECORD_ADD(kv_remarktag_add_code, KvRemarktag, KvRemarktagCode, codes_tail)

int kv_remarktag_has_remark_code(const KvRemarktag* tag, const char* code)
{
    // A NULL query never matches. Codes with a NULL string are skipped, and matching is
    // case-sensitive.
    if (!code)
        return 0;
    KV_DLIST_FOR(p, tag->codes_head) {
        if (p->code && strcmp(p->code, code) == 0)
            return 1;
    }
    return 0;
}

KV_RECORD_FAMILY(kv_symboltag, KvSymboltag)

KvSymboltag* kv_symboltag_new(gint32 symbol, double x, double y)
{
    KvSymboltag* tag = kv::record::create<KvSymboltag>();
    tag->symbol = symbol;
    tag->x = x;
    tag->y = y;
    return tag;
}

int kv_symboltag_is_different(const KvSymboltag* a, const KvSymboltag* b)
{
    // The hit rectangle is left out of the comparison on purpose, since it only reflects layout.
    return a->symbol != b->symbol || a->x != b->x || a->y != b->y;
}

KV_RECORD_FAMILY(kv_texttag, KvTexttag)

KvTexttag* kv_texttag_new(void)
{
    return kv::record::create<KvTexttag>();
}

int kv_texttag_is_different(const KvTexttag* a, const KvTexttag* b)
{
    // g_strcmp0 makes a NULL text differ from "" but equal to another NULL text.
    return g_strcmp0(a->text, b->text) != 0 || a->x != b->x || a->y != b->y;
}
