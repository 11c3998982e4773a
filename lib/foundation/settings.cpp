#include "foundation/settings.h"

#include "foundation/dlist.h"

#include <glib.h>

KvSettings* kv_settings_new(const char* /*workspace_folder_path*/)
{
    KvSettings* settings = g_new0(KvSettings, 1);
    kv::dlist::init(settings->preferred_languages_head, settings->preferred_languages_tail);
    return settings;
}

void kv_settings_destroy(KvSettings* settings)
{
    if (!settings)
        return;
    kv::dlist::free_list(settings->preferred_languages_head, settings->preferred_languages_tail,
                         kv_settings_language_destroy);
    g_free(settings);
}

KvSettingsLanguage* kv_settings_language_new(const char* tag)
{
    KvSettingsLanguage* language = g_new0(KvSettingsLanguage, 1);
    language->tag = g_strdup(tag);
    return language;
}

void kv_settings_language_remove(KvSettingsLanguage* language)
{
    kv::dlist::unlink(language);
}

void kv_settings_language_destroy(KvSettingsLanguage* language)
{
    if (!language)
        return;
    kv::dlist::unlink(language);
    g_free(language->tag);
    g_free(language);
}

void kv_settings_add_preferred_language(KvSettings* settings, KvSettingsLanguage* language)
{
    kv::dlist::append(settings->preferred_languages_tail, language);
}

void kv_settings_destroy_preferred_languages(KvSettings* settings)
{
    kv::dlist::clear(settings->preferred_languages_head, kv_settings_language_destroy);
}
