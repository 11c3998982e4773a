/*
 * Compares and copies settings records field by field, using the field tables of
 * settings_fields.h; kv_settings_clone and kv_settings_get_changed_groups are built on the same
 * walk. for_each_field hands each field of the masked groups to a generic lambda, either as a
 * member pointer or as the PreferredLanguages tag. Overload resolution on that argument then picks
 * the int, text, language list or remark list version of same and copy. copy_fields with a base
 * copies only the fields in which the source differs from the base.
 */
#include "foundation/settings_fields.h"

#include "foundation/dlist.h"

#include <glib.h>

namespace kv::settings_fields {

namespace {

// The preferred languages, which live in two members.
struct PreferredLanguages {};

// Calls `visit` (group bit, field) for every field of the groups in the
// mask; a field is a member pointer or PreferredLanguages.
template <class Visit>
void for_each_field(int mask, Visit&& visit)
{
    // In the table, each simple group sets exactly one of text and number and leaves the other
    // nullptr, so the test on text decides which member pointer type, and so which overloads, the
    // lambda sees.
    for (const SimpleGroup& group : simple_groups) {
        if (!(mask & group.bit))
            continue;
        if (group.text)
            visit(group.bit, group.text);
        else
            visit(group.bit, group.number);
    }
    // The printout group has no row in simple_groups; its fields are the three printout_numbers,
    // the layout file name, the six flags and the four filter levels.
    if (mask & KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS) {
        constexpr int bit = KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS;
        for (int KvSettings::*field : printout_numbers)
            visit(bit, field);
        visit(bit, &KvSettings::printout_layout_file_name);
        for (const PrintoutFlag& flag : printout_flags)
            visit(bit, flag.field);
        for (const FilterLevel& level : filter_levels)
            visit(bit, level.field);
    }
    if (mask & KV_SETTINGS_EXPORT)
        visit(KV_SETTINGS_EXPORT, &KvSettings::export_folder_path);
    if (mask & KV_SETTINGS_PREFERRED_LANGUAGES)
        visit(KV_SETTINGS_PREFERRED_LANGUAGES, PreferredLanguages{});
    if (mask & KV_SETTINGS_RECENT_CUSTOM_REMARKS)
        visit(KV_SETTINGS_RECENT_CUSTOM_REMARKS, &KvSettings::recent_custom_remarks);
}

bool same(const KvSettings* a, const KvSettings* b, int KvSettings::*field)
{
    return a->*field == b->*field;
}

// g_strcmp0 counts two NULLs as equal but NULL and "" as different, so a NULL layout file name
// differs from an empty one.
bool same(const KvSettings* a, const KvSettings* b, char* KvSettings::*field)
{
    return g_strcmp0(a->*field, b->*field) == 0;
}

// The lists count as the same when lists_differ finds no pair of nodes whose tags differ.
bool same(const KvSettings* a, const KvSettings* b, PreferredLanguages)
{
    return !kv::dlist::lists_differ(a->preferred_languages_head, b->preferred_languages_head,
                                    [](const KvSettingsLanguage* x, const KvSettingsLanguage* y) {
                                        return g_strcmp0(x->tag, y->tag) != 0;
                                    });
}

// Remarks are compared on both the code and the description; a change in either marks the list as
// changed.
bool same(const KvSettings* a, const KvSettings* b, KvRemarkList* KvSettings::*field)
{
    return !kv::dlist::lists_differ((a->*field)->head, (b->*field)->head, [](const KvRemark* x, const KvRemark* y) {
        return g_strcmp0(x->code, y->code) != 0 || !kv_langstr_is_identical(x->description, y->description);
    });
}

void copy(KvSettings* to, const KvSettings* from, int KvSettings::*field)
{
    to->*field = from->*field;
}

// The old text is freed before the copy is stored; g_strdup of NULL gives NULL, so a NULL source
// stays NULL in the target.
void copy(KvSettings* to, const KvSettings* from, char* KvSettings::*field)
{
    g_free(to->*field);
    to->*field = g_strdup(from->*field);
}

// The target's list is emptied first and then rebuilt with a new node for each tag, so the two
// records share no nodes.
void copy(KvSettings* to, const KvSettings* from, PreferredLanguages)
{
    kv_settings_destroy_preferred_languages(to);
    KV_DLIST_FOR(language, from->preferred_languages_head)
        kv_settings_add_preferred_language(to, kv_settings_language_new(language->tag));
}

void copy(KvSettings* to, const KvSettings* from, KvRemarkList* KvSettings::*field)
{
    kv_remark_list_destroy_remarks(to->*field);
    kv_remark_list_copy_remarks(to->*field, from->*field);
}

}  // namespace

// Without base, every field of the masked groups is copied. With base, a field that `from` left as
// it was in base keeps the value `to` already has.
void copy_fields(KvSettings* to, const KvSettings* from, int mask, const KvSettings* base)
{
    for_each_field(mask, [&](int, auto field) {
        if (!base || !same(from, base, field))
            copy(to, from, field);
    });
}

}  // namespace kv::settings_fields

using namespace kv::settings_fields;

// The file path, the empty language list and the empty remark list are set up first, because the
// list copies empty the target and then append to it.
KvSettings* kv_settings_clone(const KvSettings* settings)
{
    KvSettings* clone = g_new0(KvSettings, 1);
    clone->settings_file_path = g_strdup(settings->settings_file_path);
    kv::dlist::init(clone->preferred_languages_head, clone->preferred_languages_tail);
    clone->recent_custom_remarks = kv_remark_list_new();
    // Every field but the file path belongs to a group.
    copy_fields(clone, settings, KV_SETTINGS_ALL);
    return clone;
}

// A group's bit is set as soon as any one of its fields differs. Example: with mask
// KV_SETTINGS_ALL and only left_handed differing, the result is 0x080.
int kv_settings_get_changed_groups(const KvSettings* a, const KvSettings* b, int mask)
{
    int changed = 0;
    for_each_field(mask, [&](int bit, auto field) {
        if (!same(a, b, field))
            changed |= bit;
    });
    return changed;
}
