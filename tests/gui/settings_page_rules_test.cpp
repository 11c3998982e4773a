/*
 * Tests the settings-page store functions, which copy a value entered on a page into a KvSettings
 * and return a bit mask naming what changed. Each entry starts from fresh settings built by
 * settings_with and seeds the prior value with the matching setter. It then calls the store
 * function with the widget's value and checks both the returned bits and the field left behind.
 * Folder paths are trimmed before comparing, check boxes report independently, and preferred
 * languages report on every call.
 */
#include "gui/settings_page_rules.h"

#include "foundation/langstr_test_helpers.h"
#include "foundation/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::preferred_languages_of;
using kvtest::settings_with;

// One row per folder-path page: set seeds the prior value, store is the function under test, field
// is a pointer-to-member used to read the result back, and bit is the flag store must return on a
// change.
struct PathCase {
    const char* name;
    int (*store)(KvSettings*, const char*);
    void (*set)(KvSettings*, const char*);
    char* KvSettings::*field;
    int bit;
};

// Both pages follow the same trimming rules, so every path entry below runs against each of them.
const PathCase path_pages[] = {
    {"archive", kv_settings_gui_store_archive_path, kv_settings_set_archive_path, &KvSettings::archive_path,
     KV_SETTINGS_ARCHIVE},
    {"export", kv_settings_gui_store_export_folder_path, kv_settings_set_export_folder_path,
     &KvSettings::export_folder_path, KV_SETTINGS_EXPORT},
};

TEST(SettingsPageRulesTest, FolderPathsAreTrimmedAndReportedOnlyWhenTheyDiffer)
{
    struct Entry {
        const char* stored;
        const char* typed;
        bool changed;
        const char* expected;
    };
    // Whitespace around the typed text, including tabs and newlines, is trimmed before comparing,
    // so " \t/srv/archive  " matches the stored path and reports 0. An all-whitespace entry trims
    // to "" and counts as a change, and non-ASCII text is kept byte for byte.
    const Entry entries[] = {
        {"/srv/archive", "/srv/archive", false, "/srv/archive"},
        {"/srv/archive", " \t/srv/archive  ", false, "/srv/archive"},
        {"/srv/archive", "/srv/other", true, "/srv/other"},
        {"/srv/archive", "  /srv/other\n", true, "/srv/other"},
        {"/srv/archive", "   ", true, ""},
        {"", "", false, ""},
        {"", "/home/ann/Arkiv ä", true, "/home/ann/Arkiv ä"},
    };
    for (const PathCase& page : path_pages) {
        for (const Entry& e : entries) {
            auto settings = settings_with({});
            page.set(settings.get(), e.stored);
            // On a change, exactly the page's own bit is expected, and 0 otherwise; the streamed
            // page name and typed text identify a failing entry.
            EXPECT_EQ(page.store(settings.get(), e.typed), e.changed ? page.bit : 0) << page.name << " " << e.typed;
            // The ->* operator reads the field through the member pointer, so one check covers
            // both archive_path and export_folder_path.
            EXPECT_STREQ(settings.get()->*page.field, e.expected) << page.name << " " << e.typed;
        }
    }
}

TEST(SettingsPageRulesTest, MarkIdStyleIsReportedWhenItDiffers)
{
    struct Entry {
        int stored;
        int chosen;
        int bits;
        int expected;
    };
    // A stored 2 differs from a chosen 0, so it reports. The expected field equals the chosen
    // style in every row except the rejected one, where the stored 1 survives.
    const Entry entries[] = {
        {0, 0, 0, 0},
        {0, 1, KV_SETTINGS_DEFAULT_MARK_ID_STYLE, 1},
        {2, 0, KV_SETTINGS_DEFAULT_MARK_ID_STYLE, 0},
        {1, 1, 0, 1},
        {1, 3, 0, 1},  // not a style: nothing stored, nothing reported
    };
    for (const Entry& e : entries) {
        auto settings = settings_with({});
        kv_settings_set_default_mark_id_style(settings.get(), e.stored);
        EXPECT_EQ(kv_settings_gui_store_default_mark_id_style(settings.get(), e.chosen), e.bits) << e.chosen;
        EXPECT_EQ(settings->default_mark_id_style, e.expected) << e.chosen;
    }
}

TEST(SettingsPageRulesTest, EditingReportsEachCheckBoxThatDiffers)
{
    struct Entry {
        int stored_place_id;
        int stored_remember;
        int place_id;
        int remember;
        int bits;
    };
    // Each check box is compared only with its own stored value, so the last row, where both flip,
    // expects both bits OR-ed together. In every row the fields afterwards equal the new check-box
    // values.
    const Entry entries[] = {
        {0, 0, 0, 0, 0},
        {1, 1, 1, 1, 0},
        {0, 0, 0, 1, KV_SETTINGS_REMEMBER_TOOL_CHOICE},
        {1, 1, 1, 0, KV_SETTINGS_REMEMBER_TOOL_CHOICE},
        {0, 1, 1, 1, KV_SETTINGS_AUTOMATICALLY_PLACE_ID},
        {1, 0, 0, 1, KV_SETTINGS_AUTOMATICALLY_PLACE_ID | KV_SETTINGS_REMEMBER_TOOL_CHOICE},
    };
    for (const Entry& e : entries) {
        auto settings = settings_with({});
        kv_settings_set_automatically_place_id(settings.get(), e.stored_place_id);
        kv_settings_set_remember_tool_choice(settings.get(), e.stored_remember);
        EXPECT_EQ(kv_settings_gui_store_editing(settings.get(), e.place_id, e.remember), e.bits)
            << e.stored_place_id << e.stored_remember << e.place_id << e.remember;
        EXPECT_EQ(settings->automatically_place_id, e.place_id);
        EXPECT_EQ(settings->remember_tool_choice, e.remember);
    }
}

TEST(SettingsPageRulesTest, LeftHandedIsReportedWhenTheCheckBoxDiffers)
{
    struct Entry {
        int stored;
        int checked;
        int bits;
    };
    // All four stored/checked combinations: a difference in either direction reports the bit, and
    // equality reports 0.
    const Entry entries[] = {
        {0, 0, 0},
        {1, 1, 0},
        {0, 1, KV_SETTINGS_LEFT_HANDED},
        {1, 0, KV_SETTINGS_LEFT_HANDED},
    };
    for (const Entry& e : entries) {
        auto settings = settings_with({});
        kv_settings_set_left_handed(settings.get(), e.stored);
        EXPECT_EQ(kv_settings_gui_store_left_handed(settings.get(), e.checked), e.bits) << e.stored << e.checked;
        EXPECT_EQ(settings->left_handed, e.checked);
    }
}

TEST(SettingsPageRulesTest, PreferredLanguagesAreReplacedInOrderAndAlwaysReported)
{
    struct Entry {
        std::vector<const char*> stored;
        std::vector<const char*> rows;
        std::vector<std::string> expected;
    };
    // Rows replace the stored list in order, and empty strings are dropped while duplicates stay:
    // "fi", "", "fi", "it" becomes fi, fi, it. No rows, or only an empty one, leaves an empty
    // list, and the first entry shows the bit is returned even when nothing differs.
    const Entry entries[] = {
        {{"sv", "en"}, {"sv", "en"}, {"sv", "en"}},
        {{"sv", "en"}, {"en", "sv"}, {"en", "sv"}},
        {{"sv"}, {"fi", "", "fi", "it"}, {"fi", "fi", "it"}},
        {{"sv", "en"}, {}, {}},
        {{}, {""}, {}},
    };
    for (const Entry& e : entries) {
        auto settings = settings_with(e.stored);
        // Passes the row array with its length narrowed to int, the count type the store function
        // takes.
        EXPECT_EQ(kv_settings_gui_store_preferred_languages(settings.get(), e.rows.data(),
                                                            static_cast<int>(e.rows.size())),
                  KV_SETTINGS_PREFERRED_LANGUAGES);
        EXPECT_EQ(preferred_languages_of(settings.get()), e.expected);
    }
}

}  // namespace
