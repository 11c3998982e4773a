/*
 * Implements marks and their per-report appearances. The Owned specializations list the fields
 * each record owns (langstrs, rectangles and the four child lists with their clone and destroy
 * functions) for the generic record helpers behind the family macros. The remaining functions
 * append drawn items, compare appearances, and add a remark tag only after a trial merge shows
 * that every given remark fits the list.
 */
#include "model/mark.h"

#include "foundation/remark_list.h"
#include "model/figure.h"
#include "model/record.h"
#include "model/tag.h"


namespace kv::record {

template <>
struct Owned<KvMark> : OwnsNothing {
    // The removal comment is the only owned langstr of a mark; the mark's item ID and positions
    // are plain values.
    static constexpr std::tuple langstrs{&KvMark::removal_comment};
    static constexpr std::tuple rectangles{&KvMark::id_label_rectangle};
};

template <>
struct Owned<KvMarkAppearance> : OwnsNothing {
    using A = KvMarkAppearance;
    static constexpr std::tuple langstrs{&A::description};
    // Each entry pairs a head and tail pointer with the element type's clone and destroy
    // functions, so the four drawn-item lists are copied and freed element by element.
    static constexpr std::tuple lists{
        List<A, KvRemarktag>{&A::remarktags_head, &A::remarktags_tail, kv_remarktag_clone, kv_remarktag_destroy},
        List<A, KvFigure>{&A::figures_head, &A::figures_tail, kv_figure_clone, kv_figure_destroy},
        List<A, KvSymboltag>{&A::symboltags_head, &A::symboltags_tail, kv_symboltag_clone, kv_symboltag_destroy},
        List<A, KvTexttag>{&A::texttags_head, &A::texttags_tail, kv_texttag_clone, kv_texttag_destroy},
    };
};

}  // namespace kv::record

KV_RECORD_FAMILY(kv_mark, KvMark)

KvMark* kv_mark_new(void)
{
    return kv::record::create<KvMark>();
}

KV_RECORD_FAMILY(kv_mark_appearance, KvMarkAppearance)

KvMarkAppearance* kv_mark_appearance_new(KvMark* mark)
{
    // The new appearance refers to the given mark but does not own it; destroying the appearance
    // leaves the mark alone.
    return kv::record::create_referring(&KvMarkAppearance::mark, mark);
}

KV_RECORD_ADD(kv_mark_appearance_add_remarktag, KvMarkAppearance, KvRemarktag, remarktags_tail)
KV_RECORD_ADD(kv_mark_appearance_add_figure, KvMarkAppearance, KvFigure, figures_tail)
KV_RECORD_ADD(kv_mark_appearance_add_symboltag, KvMarkAppearance, KvSymboltag, symboltags_tail)
KV_RECORD_ADD(kv_mark_appearance_add_texttag, KvMarkAppearance, KvTexttag, texttags_tail)

int kv_mark_appearance_has_remark_code(const KvMarkAppearance* appearance, const char* code)
{
    // Linear scan that stops at the first tag holding the code; with no remark tags the result is
    // 0.
    KV_DLIST_FOR(tag, appearance->remarktags_head) {
        if (kv_remarktag_has_remark_code(tag, code))
            return 1;
    }
    return 0;
}

int kv_mark_appearance_drawing_is_different(const KvMarkAppearance* a, const KvMarkAppearance* b)
{
    using kv::dlist::lists_differ;
    // Colour and description are left out here, so a recolour alone is not a drawing change; the
    // full comparison adds them on top of this one.
    return a->id_placed != b->id_placed || a->x != b->x || a->y != b->y
        || lists_differ(a->remarktags_head, b->remarktags_head, kv_remarktag_is_different)
        || lists_differ(a->figures_head, b->figures_head, kv_figure_is_different)
        || lists_differ(a->symboltags_head, b->symboltags_head, kv_symboltag_is_different)
        || lists_differ(a->texttags_head, b->texttags_head, kv_texttag_is_different);
}

int kv_mark_appearance_is_different(const KvMarkAppearance* a, const KvMarkAppearance* b)
{
    // The langstr test is negated because it reports sameness, while this function reports a
    // difference.
    return a->color != b->color || !kv_langstr_is_identical(a->description, b->description)
        || kv_mark_appearance_drawing_is_different(a, b);
}

namespace {

// Whether the remarks merge into the list one after the other, so that two
// given remarks of one code that contradict each other are caught too.
bool all_merge(const KvRemarkList* list, const KvRemarkList* remarks)
{
    // Trial copy: the real list is never touched here. Because each remark is merged into the
    // trial before the next one is checked, two remarks of one code in `remarks` that contradict
    // each other fail as well.
    kv::RemarkListPtr trial(kv_remark_list_new());
    kv_remark_list_copy_remarks(trial.get(), list);
    KV_DLIST_FOR(remark, remarks->head) {
        if (!kv_remark_list_remark_is_mergeable(trial.get(), remark))
            return false;
        kv_remark_list_merge_remark(trial.get(), remark);
    }
    return true;
}

}  // namespace

KvRemarktag* kv_remark_list_add_remarktag(KvRemarkList* list, KvMarkAppearance* appearance,
                                          const KvRemarkList* remarks, double x, double y)
{
    // Since the whole set was proven mergeable, the loop below can merge without checking again,
    // and a failure leaves both the list and the appearance unchanged.
    if (!all_merge(list, remarks))
        return nullptr;
    KvRemarktag* tag = kv_remarktag_new();
    tag->x = x;
    tag->y = y;
    // Each remark gives one code to the tag, in the order of `remarks`, and the tag keeps its own
    // copy of the code text.
    KV_DLIST_FOR(remark, remarks->head) {
        kv_remark_list_merge_remark(list, remark);
        KvRemarktagCode* code = kv_remarktag_code_new();
        code->code = g_strdup(remark->code);
        kv_remarktag_add_code(tag, code);
    }
    kv_mark_appearance_add_remarktag(appearance, tag);
    return tag;
}
