#pragma once

// Multi-language strings: the same text in several content languages, plus
// texts that belong to no language yet. A NULL list is the empty string.
// Order matters: it is the order of display and storage, and the first node
// is the fallback text. Each non-empty language code occurs at most once.

struct KvLangstr {
    char* language;  // ASCII tag, owned; "" for a text assigned to no language
    char* text;      // Latin-1, owned
    KvLangstr* next;
};

// Sets the text of one language (a NULL language is the empty code).
// Returns 1 when the list changed, 0 when it already said so.
int kv_langstr_set_translation(KvLangstr** langstr, const char* language, const char* text);
// The text of the node whose code equals `language`; with `fallback`, else
// the first node whose code extends it by "-..." ("en" finds "en-uk").
// Borrowed; NULL when there is none.
const char* kv_langstr_get_string(const KvLangstr* langstr, const char* language, int fallback);
// Unlinks and frees the first node with that code; 1 when one was removed.
int kv_langstr_remove_lang(KvLangstr** langstr, const char* language);
KvLangstr* kv_langstr_clone(const KvLangstr* langstr);
void kv_langstr_free(KvLangstr* langstr);

// 1 when both hold the same nodes in the same order.
int kv_langstr_is_identical(const KvLangstr* a, const KvLangstr* b);
// 1 when every node of a is covered by b: a language's text by the same text
// in that language, an unassigned text by the same text in any language.
int kv_langstr_is_subset(const KvLangstr* a, const KvLangstr* b);
// 1 when no language has different texts in a and b and at least one text
// of a matches one of b.
int kv_langstr_is_mergeable(const KvLangstr* a, const KvLangstr* b);
// When mergeable, sets every node of b into a in b's order; 1 when a changed.
int kv_langstr_merge(KvLangstr** a, const KvLangstr* b);

#include <string>
#include <unordered_map>

namespace kv {

// Sets translations into a new list one after another, by the rules of
// kv_langstr_set_translation, in time linear in their number: readers of
// files, which may hold very many, build their lists with it.
class LangstrBuilder {
public:
    LangstrBuilder() = default;
    ~LangstrBuilder();
    LangstrBuilder(const LangstrBuilder&) = delete;
    LangstrBuilder& operator=(const LangstrBuilder&) = delete;

    // `language` NULL is the empty code; `text` is not NULL.
    void set(const char* language, const char* text);
    // The list built so far (the caller frees it); the builder starts over.
    KvLangstr* take();

private:
    void append(const char* language, const char* text);

    KvLangstr* head_ = nullptr;
    KvLangstr** tail_ = &head_;
    std::unordered_map<std::string, KvLangstr*> languages_;   // by non-empty code
    std::unordered_map<std::string, KvLangstr*> unassigned_;  // by text
    std::unordered_map<std::string, int> texts_;              // nodes holding each text
};

}  // namespace kv
