#pragma once

// Builds multi-language strings node by node (without the setter's rules)
// and reads them back as (language, text) pairs; settings with preferred
// languages.

#include "foundation/dlist.h"
#include "foundation/langstr.h"
#include "foundation/settings.h"

#include <glib.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

using Nodes = std::vector<std::pair<std::string, std::string>>;

inline Nodes nodes_of(const KvLangstr* langstr)
{
    Nodes nodes;
    for (const KvLangstr* node = langstr; node; node = node->next)
        nodes.emplace_back(node->language, node->text);
    return nodes;
}

using SettingsPtr = kv::SettingsPtr;

// Settings with the given preferred languages, in order.
inline SettingsPtr settings_with(const std::vector<const char*>& languages)
{
    SettingsPtr settings(kv_settings_new(nullptr));
    // kv_settings_new fills the list from the user's language.
    kv_settings_destroy_preferred_languages(settings.get());
    for (const char* tag : languages)
        kv_settings_add_preferred_language(settings.get(), kv_settings_language_new(tag));
    return settings;
}

// The tags of the settings' preferred languages, in order.
inline std::vector<std::string> preferred_languages_of(const KvSettings* settings)
{
    std::vector<std::string> tags;
    KV_DLIST_FOR(language, settings->preferred_languages_head)
        tags.emplace_back(language->tag);
    return tags;
}

// Owns a KvLangstr for the length of a test.
class Langstr {
public:
    Langstr() = default;
    Langstr(const Nodes& nodes)
    {
        KvLangstr** link = &list_;
        for (const auto& [language, text] : nodes) {
            *link = g_new0(KvLangstr, 1);
            (*link)->language = g_strdup(language.c_str());
            (*link)->text = g_strdup(text.c_str());
            link = &(*link)->next;
        }
    }
    ~Langstr() { kv_langstr_free(list_); }
    Langstr(const Langstr&) = delete;
    Langstr& operator=(const Langstr&) = delete;

    KvLangstr* get() const { return list_; }
    KvLangstr** out() { return &list_; }
    // Hands the list over to the caller.
    KvLangstr* release() { return std::exchange(list_, nullptr); }
    Nodes nodes() const { return nodes_of(list_); }

private:
    KvLangstr* list_ = nullptr;
};

}  // namespace kvtest
