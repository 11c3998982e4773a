#pragma once

// Remarks (a code with a multi-language description) and remark lists kept
// in the natural order of their codes.

#include "foundation/langstr.h"

#include <memory>

struct KvRemark {
    char* code;               // Latin-1, owned; NULL while under construction
    KvLangstr* description;   // owned
    KvRemark* prev;
    KvRemark* next;
};

// The remarks lie between a head and a tail sentinel owned by the list.
struct KvRemarkList {
    KvRemark* head;
    KvRemark* tail;
};

KvRemark* kv_remark_new(void);
// Deep copy, not linked into any list.
KvRemark* kv_remark_clone(const KvRemark* remark);
// Unlinks the remark from its list.
void kv_remark_remove(KvRemark* remark);
// Unlinks and frees the remark; NULL is allowed.
void kv_remark_destroy(KvRemark* remark);
// 0-based position; the tail sentinel's index is the number of remarks.
int kv_remark_get_index(const KvRemark* remark);

KvRemarkList* kv_remark_list_new(void);
void kv_remark_list_destroy(KvRemarkList* list);
void kv_remark_list_add_remark_first(KvRemarkList* list, KvRemark* remark);
void kv_remark_list_add_remark_last(KvRemarkList* list, KvRemark* remark);
// Links the remark in front of the first remark whose code sorts after its
// own; equal codes keep their order of insertion; no code goes last.
void kv_remark_list_add_remark_sorted(KvRemarkList* list, KvRemark* remark);
void kv_remark_list_destroy_remarks(KvRemarkList* list);
// Appends clones of the source's remarks to the destination, in order.
void kv_remark_list_copy_remarks(KvRemarkList* destination, const KvRemarkList* source);
// The first remark whose code equals `code` byte for byte, or NULL.
KvRemark* kv_remark_list_get_remark_for_code(const KvRemarkList* list, const char* code);
// 1 when the list has that code with an identical description.
int kv_remark_list_has_remark(const KvRemarkList* list, const char* code, const KvLangstr* description);
// 1 when every remark of a has a remark of the same code in b whose
// description covers it.
int kv_remark_list_is_subset(const KvRemarkList* a, const KvRemarkList* b);
// 1 when the list has no remark of that code or the descriptions merge.
int kv_remark_list_remark_is_mergeable(const KvRemarkList* list, const KvRemark* remark);
int kv_remark_list_remarks_are_mergeable(const KvRemarkList* list, const KvRemarkList* other);
// Merges the description into the remark of the same code, or inserts a
// clone in natural order when the code is new; non-zero when the list changed.
int kv_remark_list_merge_remark(KvRemarkList* list, const KvRemark* remark);

// Scope guards for use inside function bodies.
namespace kv {

struct RemarkListDeleter {
    void operator()(KvRemarkList* p) const { kv_remark_list_destroy(p); }
};

using RemarkListPtr = std::unique_ptr<KvRemarkList, RemarkListDeleter>;

}  // namespace kv
