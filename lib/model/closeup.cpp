#include "model/closeup.h"

#include "model/record.h"

namespace kv::record {

template <>
struct Owned<KvCloseup> : OwnsNothing {
    static constexpr std::tuple langstrs{&KvCloseup::comment};
    static constexpr std::tuple rectangles{&KvCloseup::rectangle};
};

}  // namespace kv::record

KV_RECORD_FAMILY(kv_closeup, KvCloseup)

KvCloseup* kv_closeup_new(void)
{
    return kv::record::create<KvCloseup>();
}

int kv_closeup_is_different(const KvCloseup* a, const KvCloseup* b)
{
    // Clones with new item IDs still count as the same close-up.
    return a->x != b->x || a->y != b->y || a->width != b->width || a->height != b->height
        || !kv_langstr_is_identical(a->comment, b->comment);
}
