/*
 * Keeps multi-language strings as singly linked lists of owned nodes and edits them through
 * pointers to links, so the head and inner nodes are appended or unlinked the same way.
 * kv_langstr_set_translation holds the one rule for adding a text, and kv_langstr_merge replays it
 * node by node once kv_langstr_is_mergeable agrees. LangstrBuilder follows the same rule but keeps
 * hash maps that point into the list it owns, so it never rescans the list. Those maps stay valid
 * only until take hands the list over and clears them.
 */
#include "foundation/langstr.h"

#include <glib.h>
#include <string.h>

namespace {

// Turns a NULL code into "" so that later comparisons and g_strdup always get a real string;
// unassigned nodes are stored with "".
const char* code_of(const char* language)
{
    return language ? language : "";
}

// Whole-string, case-sensitive comparison; neither argument may be NULL.
bool equal(const char* a, const char* b)
{
    return strcmp(a, b) == 0;
}

// Copies both strings, so the node owns them and the caller's buffers may go; g_new0 leaves next
// NULL.
KvLangstr* node_new(const char* language, const char* text)
{
    KvLangstr* node = g_new0(KvLangstr, 1);
    node->language = g_strdup(language);
    node->text = g_strdup(text);
    return node;
}

void node_free(KvLangstr* node)
{
    g_free(node->language);
    g_free(node->text);
    g_free(node);
}

// Walks to the final NULL link, so appending costs the list's length; on an empty list the node
// becomes the head.
void append_node(KvLangstr** langstr, KvLangstr* node)
{
    KvLangstr** link = langstr;
    while (*link)
        link = &(*link)->next;
    *link = node;
}

// The node with exactly this code; const or not as the list is.
template <class Node>
Node* find_language(Node* langstr, const char* language)
{
    for (Node* node = langstr; node; node = node->next) {
        if (equal(node->language, language))
            return node;
    }
    return nullptr;
}

// True when any node, with or without a language, holds exactly this text.
bool has_text(const KvLangstr* langstr, const char* text)
{
    for (const KvLangstr* node = langstr; node; node = node->next) {
        if (equal(node->text, text))
            return true;
    }
    return false;
}

}  // namespace

// Example: setting "sv" to "Hej" on [""="Hej"] finds no "sv" node, then claims the unassigned
// "Hej", and the list stays one node, ["sv"="Hej"].
int kv_langstr_set_translation(KvLangstr** langstr, const char* language, const char* text)
{
    g_return_val_if_fail(langstr && text, 0);
    language = code_of(language);

    if (!*language) {
        // An unassigned text never replaces another one: it is kept once,
        // unless some language already says it.
        if (has_text(*langstr, text))
            return 0;
        append_node(langstr, node_new(language, text));
        return 1;
    }

    // An existing language keeps its place and only its text changes; 0 when it already had this
    // text.
    if (KvLangstr* node = find_language(*langstr, language)) {
        if (equal(node->text, text))
            return 0;
        g_free(node->text);
        node->text = g_strdup(text);
        return 1;
    }
    // Claiming the first unassigned node with the same text avoids keeping that text twice.
    for (KvLangstr* node = *langstr; node; node = node->next) {
        if (!*node->language && equal(node->text, text)) {
            g_free(node->language);
            node->language = g_strdup(language);
            return 1;
        }
    }
    // A new language goes to the end, so it never displaces the first node, the fallback text.
    append_node(langstr, node_new(language, text));
    return 1;
}

const char* kv_langstr_get_string(const KvLangstr* langstr, const char* language, int fallback)
{
    language = code_of(language);
    if (const KvLangstr* node = find_language(langstr, language))
        return node->text;
    size_t length = strlen(language);
    // Codes shorter than two characters never fall back, so "" cannot match every coded node by
    // prefix.
    if (!fallback || length < 2)
        return nullptr;
    for (const KvLangstr* node = langstr; node; node = node->next) {
        // A successful strncmp means the node's code is at least `length` long, so reading index
        // `length` stays inside it; "en" matches "en-uk" but not "eng".
        if (strncmp(node->language, language, length) == 0 && node->language[length] == '-')
            return node->text;
    }
    return nullptr;
}

// Only the first matching node goes; "" removes the first unassigned text.
int kv_langstr_remove_lang(KvLangstr** langstr, const char* language)
{
    language = code_of(language);
    for (KvLangstr** link = langstr; *link; link = &(*link)->next) {
        KvLangstr* node = *link;
        if (equal(node->language, language)) {
            *link = node->next;
            node_free(node);
            return 1;
        }
    }
    return 0;
}

// Keeps a pointer to the last next field so the copy is built in order in one pass; NULL gives
// NULL.
KvLangstr* kv_langstr_clone(const KvLangstr* langstr)
{
    KvLangstr* copy = nullptr;
    KvLangstr** link = &copy;
    for (const KvLangstr* node = langstr; node; node = node->next) {
        *link = node_new(node->language, node->text);
        link = &(*link)->next;
    }
    return copy;
}

void kv_langstr_free(KvLangstr* langstr)
{
    while (langstr) {
        KvLangstr* next = langstr->next;
        node_free(langstr);
        langstr = next;
    }
}

// Order counts: ["en"="A","sv"="B"] and ["sv"="B","en"="A"] give 0; if one list is longer, the
// final check gives 0.
int kv_langstr_is_identical(const KvLangstr* a, const KvLangstr* b)
{
    for (; a && b; a = a->next, b = b->next) {
        if (!equal(a->language, b->language) || !equal(a->text, b->text))
            return 0;
    }
    return !a && !b;
}

int kv_langstr_is_subset(const KvLangstr* a, const KvLangstr* b)
{
    for (const KvLangstr* node = a; node; node = node->next) {
        // An unassigned text of a is covered by the same text in any node of b, whatever its
        // language.
        if (!*node->language) {
            if (!has_text(b, node->text))
                return 0;
            continue;
        }
        bool covered = false;
        for (const KvLangstr* other = b; other; other = other->next) {
            if (!equal(other->language, node->language))
                continue;
            if (!equal(other->text, node->text))
                return 0;
            covered = true;
        }
        if (!covered)
            return 0;
    }
    return 1;
}

// Example: a = ["en"="Hi"], b = [""="Hi","sv"="Hej"]: the pair with "" compares only texts and
// sets the match, "sv" is skipped as another language, so 1; an "en"="Hello" in b would give 0.
int kv_langstr_is_mergeable(const KvLangstr* a, const KvLangstr* b)
{
    bool match = false;
    for (const KvLangstr* x = a; x; x = x->next) {
        for (const KvLangstr* y = b; y; y = y->next) {
            bool same_text = equal(x->text, y->text);
            if (*x->language && *y->language) {
                if (!equal(x->language, y->language))
                    continue;
                if (!same_text)
                    return 0;
            }
            match = match || same_text;
        }
    }
    return match;
}

// 0 both when the lists cannot merge and when every node of b was already there.
int kv_langstr_merge(KvLangstr** a, const KvLangstr* b)
{
    if (!kv_langstr_is_mergeable(*a, b))
        return 0;
    int changed = 0;
    for (const KvLangstr* node = b; node; node = node->next)
        changed |= kv_langstr_set_translation(a, node->language, node->text);
    return changed;
}

namespace kv {

// Frees whatever list take has not handed over.
LangstrBuilder::~LangstrBuilder()
{
    kv_langstr_free(head_);
}

// Links at tail_ in constant time and records the node: texts_ counts it, and it is indexed by
// code or, when unassigned, by text; `language` must already be non-NULL.
void LangstrBuilder::append(const char* language, const char* text)
{
    KvLangstr* node = node_new(language, text);
    *tail_ = node;
    tail_ = &node->next;
    ++texts_[text];
    if (*language)
        languages_[language] = node;
    else
        unassigned_.emplace(text, node);
}

void LangstrBuilder::set(const char* language, const char* text)
{
    language = code_of(language);
    if (!*language) {
        if (texts_[text] == 0)
            append(language, text);
        return;
    }
    if (auto found = languages_.find(language); found != languages_.end()) {
        KvLangstr* node = found->second;
        if (equal(node->text, text))
            return;
        // Keeps texts_ a count of nodes per text, so an unassigned set of the old text is skipped
        // only while some node still holds it.
        --texts_[node->text];
        ++texts_[text];
        g_free(node->text);
        node->text = g_strdup(text);
        return;
    }
    if (auto found = unassigned_.find(text); found != unassigned_.end()) {
        KvLangstr* node = found->second;
        // The claimed node moves from the unassigned index to the language index; its text is
        // unchanged, so texts_ needs no update.
        unassigned_.erase(found);
        g_free(node->language);
        node->language = g_strdup(language);
        languages_[language] = node;
        return;
    }
    append(language, text);
}

// Resetting tail_ to &head_ makes the next set start a fresh list; the maps are cleared because
// they point into the list the caller now owns.
KvLangstr* LangstrBuilder::take()
{
    KvLangstr* list = head_;
    head_ = nullptr;
    tail_ = &head_;
    languages_.clear();
    unassigned_.clear();
    texts_.clear();
    return list;
}

}  // namespace kv
