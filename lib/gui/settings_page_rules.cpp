/*
 * Puts the values of a page's controls into the settings. Each setter is called only when the
 * value differs from the stored one, and the result is that group's change bit. Controls left as
 * they were therefore report 0. Paths are compared after trimming, check boxes by truth value, and
 * the preferred languages are replaced outright.
 */
#include "gui/settings_page_rules.h"

#include "foundation/guards.h"
#include "foundation/settings.h"

#include <string.h>

namespace {

// Stores the trimmed text through `set` when it differs from `stored`.
int store_path(KvSettings* settings, const char* text, const char* stored,
               void (*set)(KvSettings*, const char*), int bit)
{
    // A null text counts as empty. The copy is stripped in place, so "  /data/x \n" against a
    // stored "/data/x" is equal and returns 0.
    kv::GStr trimmed(g_strstrip(g_strdup(text ? text : "")));
    // A null stored path counts as empty, so a blank entry over no stored path reports nothing.
    if (strcmp(trimmed.get(), stored ? stored : "") == 0)
        return 0;
    set(settings, trimmed.get());
    return bit;
}

bool differs(int a, int b)
{
    // Compares truth values only: 2 and 1 are both true and do not differ.
    return !a != !b;
}

}  // namespace

int kv_settings_gui_store_archive_path(KvSettings* settings, const char* text)
{
    return store_path(settings, text, settings->archive_path, kv_settings_set_archive_path, KV_SETTINGS_ARCHIVE);
}

int kv_settings_gui_store_export_folder_path(KvSettings* settings, const char* text)
{
    return store_path(settings, text, settings->export_folder_path, kv_settings_set_export_folder_path,
                      KV_SETTINGS_EXPORT);
}

int kv_settings_gui_store_default_mark_id_style(KvSettings* settings, int style)
{
    if (style == settings->default_mark_id_style)
        return 0;
    kv_settings_set_default_mark_id_style(settings, style);
    // The bit is set only when the setter actually took the style, so a style the setter leaves
    // unchanged gives 0.
    return settings->default_mark_id_style == style ? KV_SETTINGS_DEFAULT_MARK_ID_STYLE : 0;
}

int kv_settings_gui_store_editing(KvSettings* settings, int automatically_place_id, int remember_tool_choice)
{
    int changes = 0;
    if (differs(automatically_place_id, settings->automatically_place_id)) {
        kv_settings_set_automatically_place_id(settings, automatically_place_id);
        changes |= KV_SETTINGS_AUTOMATICALLY_PLACE_ID;
    }
    if (differs(remember_tool_choice, settings->remember_tool_choice)) {
        kv_settings_set_remember_tool_choice(settings, remember_tool_choice);
        changes |= KV_SETTINGS_REMEMBER_TOOL_CHOICE;
    }
    return changes;
}

int kv_settings_gui_store_left_handed(KvSettings* settings, int left_handed)
{
    if (!differs(left_handed, settings->left_handed))
        return 0;
    kv_settings_set_left_handed(settings, left_handed);
    return KV_SETTINGS_LEFT_HANDED;
}

int kv_settings_gui_store_preferred_languages(KvSettings* settings, const char* const* tags, int count)
{
    // The list is always cleared and rebuilt, so the bit is returned even when the order is the
    // same. Null and empty tags are skipped, while duplicates are kept.
    kv_settings_destroy_preferred_languages(settings);
    for (int i = 0; i < count; i++) {
        if (tags[i] && *tags[i])
            kv_settings_add_preferred_language(settings, kv_settings_language_new(tags[i]));
    }
    return KV_SETTINGS_PREFERRED_LANGUAGES;
}
