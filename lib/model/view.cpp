/*
 * Defines how views and view appearances own their parts, and the few operations on them beyond
 * the generic record ones. The two `Owned` specialisations tell the record framework which lists,
 * and for appearances which texts, belong to each record, with the clone and destroy function for
 * each list's items. A view's width and height are computed from its referenced image and its
 * three framing bands. The appearance lookups each scan one owned list from its head and return
 * the first hit.
 */
#include "model/view.h"

#include "foundation/image.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/record.h"

namespace kv::record {

template <>
struct Owned<KvView> : OwnsNothing {
    // A view owns only its list of marks; the image pointer is not listed here, so it is left
    // alone when a view is cloned or destroyed.
    static constexpr std::tuple lists{
        List<KvView, KvMark>{&KvView::marks_head, &KvView::marks_tail, kv_mark_clone, kv_mark_destroy}};
};

template <>
struct Owned<KvViewAppearance> : OwnsNothing {
    using A = KvViewAppearance;
    // The name and comment texts are owned by the appearance; the view pointer is not listed, so
    // it stays shared.
    static constexpr std::tuple langstrs{&A::name, &A::comment};
    static constexpr std::tuple lists{
        List<A, KvMarkAppearance>{&A::mark_appearances_head, &A::mark_appearances_tail, kv_mark_appearance_clone,
                                  kv_mark_appearance_destroy},
        List<A, KvCloseup>{&A::closeups_head, &A::closeups_tail, kv_closeup_clone, kv_closeup_destroy},
    };
};

}  // namespace kv::record

namespace {

// Damaged files can hold any band sizes: add in 64 bits and keep the result
// within 32.
gint32 framed(gint32 image_side, const KvView* view)
{
    // Example: a 100-pixel side with bands 5, 3 and 2 gives 100 + 2 × 10 = 120; with no image the
    // same bands give 20.
    gint64 side = gint64{image_side} + 2 * (gint64{view->sides_size} + view->frame_size + view->mount_size);
    return static_cast<gint32>(CLAMP(side, G_MININT32, G_MAXINT32));
}

// Clones before freeing, so that a text may be set from itself.
void replace_langstr(KvLangstr*& field, const KvLangstr* value)
{
    // When `value` is `field` itself, the clone is made before the old text is freed, so the copy
    // never reads freed memory.
    KvLangstr* old = field;
    field = kv_langstr_clone(value);
    kv_langstr_free(old);
}

}  // namespace

KV_RECORD_FAMILY(kv_view, KvView)

KvView* kv_view_new(void)
{
    return kv::record::create<KvView>();
}

KV_RECORD_ADD(kv_view_add_mark, KvView, KvMark, marks_tail)

KvMark* kv_view_get_mark(KvView* view, int index)
{
    return kv::dlist::get(view->marks_head, index);
}

gint32 kv_view_get_width(const KvView* view)
{
    // A view without an image counts as 0 wide, leaving just the bands.
    return framed(view->image ? view->image->width : 0, view);
}

gint32 kv_view_get_height(const KvView* view)
{
    return framed(view->image ? view->image->height : 0, view);
}

KV_RECORD_FAMILY(kv_view_appearance, KvViewAppearance)

KvViewAppearance* kv_view_appearance_new(KvView* view)
{
    // The appearance refers to `view` without owning it.
    return kv::record::create_referring(&KvViewAppearance::view, view);
}

KV_RECORD_ADD(kv_view_appearance_add_mark_appearance, KvViewAppearance, KvMarkAppearance, mark_appearances_tail)
KV_RECORD_ADD(kv_view_appearance_add_closeup, KvViewAppearance, KvCloseup, closeups_tail)

void kv_view_appearance_set_name(KvViewAppearance* appearance, const KvLangstr* name)
{
    replace_langstr(appearance->name, name);
}

void kv_view_appearance_set_comment(KvViewAppearance* appearance, const KvLangstr* comment)
{
    replace_langstr(appearance->comment, comment);
}

KvMarkAppearance* kv_view_appearance_get_mark_appearance_for_mark(const KvViewAppearance* appearance,
                                                                  const KvMark* mark)
{
    KV_DLIST_FOR(p, appearance->mark_appearances_head) {
        // Marks are matched by pointer, not by content.
        if (p->mark == mark)
            return p;
    }
    return nullptr;
}

KvCloseup* kv_view_appearance_get_closeup(const KvViewAppearance* appearance, gint32 item_id)
{
    // Close-ups are matched by their item ID.
    KV_DLIST_FOR(p, appearance->closeups_head) {
        if (p->item_id == item_id)
            return p;
    }
    return nullptr;
}

int kv_view_appearance_has_remark_code(const KvViewAppearance* appearance, const char* code)
{
    KV_DLIST_FOR(p, appearance->mark_appearances_head) {
        // Stops at the first mark appearance that has the code; an empty list gives 0.
        if (kv_mark_appearance_has_remark_code(p, code))
            return 1;
    }
    return 0;
}
