/*
 * Checks the settings record end to end: defaults and setters, saving to settings.xml in a folder,
 * and loading by group mask. It also covers the loader's handling of bad values and entries,
 * failed saves and loads, clones, reloads and change detection. Further tests save only changed
 * fields over a file another program wrote and exercise the recent custom remarks list. snapshot
 * renders every field as text under a short name, so one map equality compares whole records and
 * changed_fields names the fields that moved. Each test gets a fresh record bound to a temporary
 * folder; load_fresh writes a file and loads it into another new record.
 */
#include "foundation/settings.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/printout_paper.h"
#include "foundation/remark_list.h"
#include "foundation/langstr_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kvtest::EnvVar;
using kvtest::Langstr;
using kvtest::Nodes;

using kv::SettingsPtr;

using kvtest::preferred_languages_of;

// Renders each remark as its code followed by " lang=text" per description, remarks joined by " |
// "; an empty language tag shows as " =text", as in "A =a".
std::string remarks_of(const KvSettings* settings)
{
    std::string text;
    KV_DLIST_FOR(remark, settings->recent_custom_remarks->head) {
        text += text.empty() ? "" : " | ";
        text += remark->code;
        for (const auto& [language, translation] : kvtest::nodes_of(remark->description))
            text += " " + language + "=" + translation;
    }
    return text;
}

// Comma-joined; an empty list gives "".
std::string join(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

// Every field of the record as text, keyed by a short name.
std::map<std::string, std::string> snapshot(const KvSettings* s)
{
    // or_null shows a null text as "<NULL>", so a null layout stays apart from an empty one.
    auto text = [](const char* value) { return kvtest::or_null(value); };
    auto number = [](int value) { return std::to_string(value); };
    return {
        {"archive", text(s->archive_path)},
        {"auto-id", number(s->automatically_place_id)},
        {"id-style", number(s->default_mark_id_style)},
        {"identifier", number(s->printout_identifier_setting)},
        {"layout", text(s->printout_layout_file_name)},
        {"paper", number(s->printout_paper)},
        {"orientation", number(s->printout_orientation)},
        {"details-text", number(s->printout_show_details_on_text_page)},
        {"details-view", number(s->printout_show_details_on_view_pages)},
        {"legend-text", number(s->printout_show_legend_on_text_page)},
        {"legend-view", number(s->printout_show_legend_on_view_pages)},
        {"page-numbers", number(s->printout_show_page_numbers)},
        {"report-type", number(s->printout_show_report_type)},
        {"text-codeset", number(s->printout_text_page_legend_codeset_filter_level)},
        {"text-mark", number(s->printout_text_page_legend_mark_filter_level)},
        {"view-codeset", number(s->printout_view_page_legend_codeset_filter_level)},
        {"view-mark", number(s->printout_view_page_legend_mark_filter_level)},
        {"export", text(s->export_folder_path)},
        {"legacy-layout", text(s->last_used_legacy_layout_file_name)},
        {"legacy-paper", text(s->last_used_legacy_paper_id)},
        {"left-handed", number(s->left_handed)},
        {"languages", join(preferred_languages_of(s))},
        {"remarks", remarks_of(s)},
        {"remember-tool", number(s->remember_tool_choice)},
    };
}

// The names of the fields whose values differ.
std::set<std::string> changed_fields(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after)
{
    // Uses at on after, so both maps need the same keys; two snapshots always carry the same 24.
    std::set<std::string> changed;
    for (const auto& [name, value] : before) {
        if (after.at(name) != value)
            changed.insert(name);
    }
    return changed;
}

// Names only, in whatever order the directory gives; the tests compare against a single name,
// where order cannot matter.
std::vector<std::string> folder_entries(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    return names;
}

// The XML declaration the saver writes before <settings>, shared by every expected file text.
constexpr const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Every group with values other than the defaults, hand-written and
// indented the way a person would.
constexpr const char* all_groups_file = R"(<?xml version="1.0" encoding="UTF-8"?>
<settings>
    <archive path="/srv/archive/objekt"/>
    <automatically-place-id active="true"/>
    <default-mark-id-style style="2"/>
    <default-printout-settings>
        <identifier setting="Inventory ID or Object ID"/>
        <layout filename="Museum.layout"/>
        <paper name="Letter" orientation="Landscape"/>
        <details show-on-text-page="false" show-on-view-pages="true"/>
        <legend show-on-text-page="true" show-on-view-pages="false"
                text-page-codeset-filter-level="From no codeset"
                text-page-mark-filter-level="From this view only"
                view-page-codeset-filter-level="From all codesets"
                view-page-mark-filter-level="From no view"/>
        <page-numbers show="false"/>
        <report-type show="false"/>
    </default-printout-settings>
    <export><folder path="/home/u/Export"/></export>
    <last-used-layout filename="Old.zip"/>
    <last-used-paper id="LETTER_L"/>
    <left-handed active="true"/>
    <preferred-languages><language tag="de"/><language tag="fr-ch"/></preferred-languages>
    <recent-custom-remarks>
        <remark><code>K1</code><description lang="sv">Spricka</description><description lang="en">Crack</description></remark>
        <remark><code>Z&#xE4;</code><description lang="">Bl&#xE5;</description></remark>
    </recent-custom-remarks>
    <remember-tool-choice active="true"/>
</settings>
)";

class Settings : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears any message an earlier test left, so a later kv_error_get shows only this test's
        // errors.
        kv_error_clear();
        // The record is bound to settings.xml in the temporary folder, which path names for
        // reading and writing the file directly.
        settings.reset(kv_settings_new(dir.path().c_str()));
        path = dir.file("settings.xml");
    }

    void write(const std::string& text) { kvtest::write_file(path, text); }
    std::string read() { return kvtest::read_file(path); }

    // Expects success and prints the saver's error otherwise; the result is also returned.
    int save(int mask)
    {
        int result = kv_settings_save(settings.get(), mask);
        EXPECT_EQ(result, 1) << kv_error_get();
        return result;
    }

    // Loads `mask` from `text` into fresh default settings.
    SettingsPtr load_fresh(const std::string& text, int mask, int expected_result = 1)
    {
        // The file is written before the record is made, so the new record loads exactly this
        // text.
        write(text);
        SettingsPtr fresh(kv_settings_new(dir.path().c_str()));
        // Cleared after the record is made, so kv_error_get then reports only this load.
        kv_error_clear();
        EXPECT_EQ(kv_settings_load(fresh.get(), mask), expected_result) << kv_error_get();
        return fresh;
    }

    kvtest::TempDir dir;
    std::string path;
    SettingsPtr settings;
};

// Defaults

TEST_F(Settings, DefaultsOfANewRecord)
{
    // LANGUAGE unset and LC_ALL fixed keep the default languages independent of the environment
    // the tests run in; with C.UTF-8 they are "en-uk,en".
    EnvVar language("LANGUAGE", nullptr);
    EnvVar all("LC_ALL", "C.UTF-8");
    SettingsPtr fresh(kv_settings_new(dir.path().c_str()));
    EXPECT_EQ(fresh->settings_file_path, path);
    // Numbers are the stored values: identifier 1 and paper 1 are written as "Object ID" and "A4",
    // codeset level 2 and mark level 1 as "From primary codeset only" and "From all views", as the
    // printout group written in a later test shows.
    std::map<std::string, std::string> expected = {
        {"archive", ""},
        {"auto-id", "0"},
        {"id-style", "0"},
        {"identifier", "1"},
        {"layout", "<NULL>"},
        {"paper", "1"},
        {"orientation", "0"},
        {"details-text", "1"},
        {"details-view", "0"},
        {"legend-text", "0"},
        {"legend-view", "1"},
        {"page-numbers", "1"},
        {"report-type", "1"},
        {"text-codeset", "2"},
        {"text-mark", "1"},
        {"view-codeset", "2"},
        {"view-mark", "1"},
        {"export", ""},
        {"legacy-layout", ""},
        {"legacy-paper", "A4_P"},
        {"left-handed", "0"},
        {"languages", "en-uk,en"},
        {"remarks", ""},
        {"remember-tool", "0"},
    };
    EXPECT_EQ(snapshot(fresh.get()), expected);

    // Without a folder the file path is the bare name, relative to the working directory.
    SettingsPtr without_folder(kv_settings_new(nullptr));
    EXPECT_STREQ(without_folder->settings_file_path, "settings.xml");
    // Destroying null is accepted.
    kv_settings_destroy(nullptr);
}

TEST(SettingsDefaultLanguages, FollowTheUserLanguage)
{
    struct Case {
        const char* locale;
        const char* languages;
    } cases[] = {
        {"sv_SE.UTF-8", "sv,en-uk,en"},
        {"de_DE.UTF-8", "de-de,de,en-uk,en"},
        {"en_US.UTF-8", "en-us,en"},
        {"en_GB.UTF-8", "en-uk,en"},
        {"en_IN.UTF-8", "en-uk,en"},  // plain English: its default dialect
        {"de_CH.UTF-8", "de-ch,de,en-uk,en"},
        {"sv_FI.UTF-8", "sv-fi,sv,en-uk,en"},
        {"nb_NO.UTF-8", "nb,en-uk,en"},
        {"ru_RU.UTF-8", "en-uk,en"},
        {"C", "en-uk,en"},
    };
    // LANGUAGE is unset so that only LC_ALL decides.
    EnvVar language("LANGUAGE", nullptr);
    // The cases show the pattern: a region-specific tag, then its base language, then en-uk and en
    // as fallback; sv_SE gives plain sv, and ru_RU and C give only the fallback.
    for (const auto& c : cases) {
        EnvVar all("LC_ALL", c.locale);
        // The record is made after LC_ALL is set, since the default languages are taken when the
        // record is created.
        SettingsPtr settings(kv_settings_new(nullptr));
        EXPECT_EQ(join(preferred_languages_of(settings.get())), c.languages) << c.locale;
    }
}

TEST_F(Settings, SettersCopyTextsAndCheckTheMarkIdStyle)
{
    std::string archive = "/mnt/archive";
    kv_settings_set_archive_path(settings.get(), archive.c_str());
    // Changing the caller's string afterwards leaves the record alone, so the setter stored its
    // own copy.
    archive[1] = 'X';
    EXPECT_STREQ(settings->archive_path, "/mnt/archive");
    kv_settings_set_export_folder_path(settings.get(), "/export");
    kv_settings_set_last_used_legacy_layout_file_name(settings.get(), "legacy.zip");
    kv_settings_set_last_used_legacy_paper_id(settings.get(), "A3_L");
    EXPECT_STREQ(settings->export_folder_path, "/export");
    EXPECT_STREQ(settings->last_used_legacy_layout_file_name, "legacy.zip");
    EXPECT_STREQ(settings->last_used_legacy_paper_id, "A3_L");
    // A null text is stored as the empty string.
    kv_settings_set_export_folder_path(settings.get(), nullptr);
    EXPECT_STREQ(settings->export_folder_path, "");

    kv_settings_set_automatically_place_id(settings.get(), 1);
    kv_settings_set_left_handed(settings.get(), 1);
    kv_settings_set_remember_tool_choice(settings.get(), 1);
    EXPECT_EQ(settings->automatically_place_id, 1);
    EXPECT_EQ(settings->left_handed, 1);
    EXPECT_EQ(settings->remember_tool_choice, 1);

    // The setter ignores 3, -1 and 7, so after the loop the last accepted value, 2, remains; 0 and
    // 1 are accepted too.
    for (int style : {2, 3, -1, 7})
        kv_settings_set_default_mark_id_style(settings.get(), style);
    EXPECT_EQ(settings->default_mark_id_style, 2);
    kv_settings_set_default_mark_id_style(settings.get(), 0);
    EXPECT_EQ(settings->default_mark_id_style, 0);
}

// Saving

TEST_F(Settings, MissingFileLoadsTheDefaultsAndASaveWritesOnlyTheSavedGroups)
{
    // A missing file is no error: load returns 1, changes nothing and creates no file.
    auto before = snapshot(settings.get());
    EXPECT_EQ(kv_settings_load(settings.get(), KV_SETTINGS_ALL), 1) << kv_error_get();
    EXPECT_EQ(snapshot(settings.get()), before);
    EXPECT_FALSE(kvtest::file_exists(path));

    kv_settings_set_left_handed(settings.get(), 1);
    // Saving one group into a missing file writes a file holding that group alone.
    save(KV_SETTINGS_LEFT_HANDED);
    EXPECT_EQ(read(), std::string(declaration) + "<settings>\n  <left-handed active=\"true\"/>\n</settings>\n");
}

TEST_F(Settings, SaveOfEveryGroupIntoANewFile)
{
    // Non-ASCII text is written as raw UTF-8, as the expected file shows, not as character
    // references.
    kv_settings_set_archive_path(settings.get(), "/srv/arkiv \xc3\xa5");
    kv_settings_set_automatically_place_id(settings.get(), 1);
    kv_settings_set_default_mark_id_style(settings.get(), 1);
    settings->printout_identifier_setting = KV_SETTINGS_IDENTIFIER_INVENTORY_ID;
    settings->printout_layout_file_name = g_strdup("A&B.layout");
    // As written below: paper 0 is A3 and orientation 1 Landscape; codeset levels 1 and 3 are
    // "From all codesets" and "From no codeset", mark levels 2 and 3 "From this view only" and
    // "From no view".
    settings->printout_paper = 0;
    settings->printout_orientation = 1;
    settings->printout_text_page_legend_codeset_filter_level = 1;
    settings->printout_text_page_legend_mark_filter_level = 3;
    settings->printout_view_page_legend_codeset_filter_level = 3;
    settings->printout_view_page_legend_mark_filter_level = 2;
    kv_settings_set_export_folder_path(settings.get(), "/export");
    // Empties the default languages so the file lists only "sv".
    kv_settings_destroy_preferred_languages(settings.get());
    kv_settings_add_preferred_language(settings.get(), kv_settings_language_new("sv"));
    // An empty language tag is written as lang="" and reads back the same way.
    Langstr description(Nodes{{"sv", "R\xe4tt"}, {"", "<plain>"}});
    kv_settings_set_most_recent_custom_remark(settings.get(), "R1", description.get());
    save(KV_SETTINGS_ALL);
    // A new file lists the groups in a fixed order, with the printout group after the flag groups;
    // special characters in texts are escaped.
    EXPECT_EQ(read(), std::string(declaration) + R"(<settings>
  <archive path="/srv/arkiv å"/>
  <automatically-place-id active="true"/>
  <default-mark-id-style style="1"/>
  <last-used-layout filename=""/>
  <last-used-paper id="A4_P"/>
  <left-handed active="false"/>
  <remember-tool-choice active="false"/>
  <default-printout-settings>
    <identifier setting="Inventory ID"/>
    <layout filename="A&amp;B.layout"/>
    <paper name="A3" orientation="Landscape"/>
    <details show-on-text-page="true" show-on-view-pages="false"/>
    <legend show-on-text-page="false" show-on-view-pages="true" text-page-codeset-filter-level="From all codesets" text-page-mark-filter-level="From no view" view-page-codeset-filter-level="From no codeset" view-page-mark-filter-level="From this view only"/>
    <page-numbers show="true"/>
    <report-type show="true"/>
  </default-printout-settings>
  <export>
    <folder path="/export"/>
  </export>
  <preferred-languages>
    <language tag="sv"/>
  </preferred-languages>
  <recent-custom-remarks>
    <remark>
      <code>R1</code>
      <description lang="sv">Rätt</description>
      <description lang="">&lt;plain&gt;</description>
    </remark>
  </recent-custom-remarks>
</settings>
)");

    // What was written reads back as the same record.
    SettingsPtr reread(kv_settings_new(dir.path().c_str()));
    // Reading the written file into a new record gives every field back unchanged.
    EXPECT_EQ(kv_settings_load(reread.get(), KV_SETTINGS_ALL), 1) << kv_error_get();
    EXPECT_EQ(snapshot(reread.get()), snapshot(settings.get()));
}

TEST_F(Settings, SaveMergesIntoTheFileItFinds)
{
    // The file holds a comment, a group this program does not know, a duplicate archive and a
    // duplicate left-handed, plus attributes and children this program never writes.
    write(R"(<?xml version="1.0" encoding="UTF-8"?>
<settings>
  <!-- kept -->
  <archive path="/old" owner="someone"><note>first</note></archive>
  <plugin-state xmlns:p="urn:x" level="3"><p:item>mixed <b>content</b> here</p:item></plugin-state>
  <archive path="/second"/>
  <left-handed active="true" extra="kept"/>
  <left-handed active="true"/>
</settings>
)");
    kv_settings_set_archive_path(settings.get(), "/new");
    // Three groups are saved: archive and left-handed exist in the file, remember-tool-choice does
    // not.
    save(KV_SETTINGS_ARCHIVE | KV_SETTINGS_LEFT_HANDED | KV_SETTINGS_REMEMBER_TOOL_CHOICE);
    // The first of each saved group is updated in place, keeping its other attributes and
    // children, and its later duplicates are dropped. A group missing from the file is appended at
    // the end. Comments and unknown groups stay, and the whole file is reindented.
    EXPECT_EQ(read(), std::string(declaration) + R"(<settings>
  <!-- kept -->
  <archive path="/new" owner="someone">
    <note>first</note>
  </archive>
  <plugin-state xmlns:p="urn:x" level="3">
    <p:item>mixed <b>content</b> here</p:item>
  </plugin-state>
  <left-handed active="false" extra="kept"/>
  <remember-tool-choice active="false"/>
</settings>
)");
}

TEST_F(Settings, PrintoutGroupIsRewrittenAtTheEndEachTime)
{
    // Two printout groups, one with a child this program does not write, come before other groups.
    write(R"(<settings>
  <default-printout-settings><identifier setting="None"/><custom/></default-printout-settings>
  <archive path="/a"/>
  <default-printout-settings/>
  <unknown/>
</settings>
)");
    const std::string printout_group = R"(  <default-printout-settings>
    <identifier setting="Object ID"/>
    <layout/>
    <paper name="A4" orientation="Portrait"/>
    <details show-on-text-page="true" show-on-view-pages="false"/>
    <legend show-on-text-page="false" show-on-view-pages="true" text-page-codeset-filter-level="From primary codeset only" text-page-mark-filter-level="From all views" view-page-codeset-filter-level="From primary codeset only" view-page-mark-filter-level="From all views"/>
    <page-numbers show="true"/>
    <report-type show="true"/>
  </default-printout-settings>
)";
    // Both old printout groups, custom child included, are gone and one new group closes the file.
    const std::string expected = std::string(declaration) +
                                 "<settings>\n  <archive path=\"/a\"/>\n  <unknown/>\n" + printout_group +
                                 "</settings>\n";
    // No layout chosen: the element has no file name.
    ASSERT_EQ(settings->printout_layout_file_name, nullptr);
    save(KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS);
    EXPECT_EQ(read(), expected);

    // Another program appends a group after it; the next save moves it last.
    std::string text = read();
    // Adds a group after the printout group, as another program might.
    text.replace(text.find("</settings>"), std::string::npos, "<later/></settings>\n");
    write(text);
    save(KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS);
    // The printout group is removed and written again last, so <later/> now comes before it.
    EXPECT_EQ(read(), std::string(declaration) + "<settings>\n  <archive path=\"/a\"/>\n  <unknown/>\n  <later/>\n" +
                          printout_group + "</settings>\n");

    // The saved "no layout" reads back as no layout.
    settings->printout_layout_file_name = g_strdup("chosen.layout");
    // The saved <layout/> has no file name, so loading it replaces the layout set above with null.
    EXPECT_EQ(kv_settings_load(settings.get(), KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS), 1) << kv_error_get();
    EXPECT_EQ(settings->printout_layout_file_name, nullptr);
}

TEST_F(Settings, SavingOneGroupLeavesTheGroupsOfAnotherProgram)
{
    // Written by another program: values differ from this record's.
    const std::string others = R"(  <archive path="/theirs"/>
  <default-printout-settings>
    <identifier setting="None"/>
  </default-printout-settings>
  <export>
    <folder path="/their-export"/>
  </export>
  <preferred-languages>
    <language tag="fi"/>
  </preferred-languages>
  <recent-custom-remarks>
    <remark>
      <code>X</code>
      <description lang="fi">Halkeama</description>
    </remark>
  </recent-custom-remarks>
  <remember-tool-choice active="true"/>
)";
    // The other program's groups hold values other than this record's, and none of them is in the
    // saved mask.
    write("<settings>\n" + others + "</settings>\n");
    kv_settings_set_automatically_place_id(settings.get(), 1);
    // Only auto-id is saved; the other program's groups come back byte for byte and the new group
    // is appended after them.
    save(KV_SETTINGS_AUTOMATICALLY_PLACE_ID);
    EXPECT_EQ(read(), std::string(declaration) + "<settings>\n" + others +
                          "  <automatically-place-id active=\"true\"/>\n</settings>\n");
}

TEST_F(Settings, ListGroupsKeepTheirOtherChildren)
{
    // Each list group mixes its entries with children this program does not write.
    write(R"(<settings>
  <export><note/><folder path="/a" kind="main"/><folder path="/b"/></export>
  <preferred-languages><language tag="fi"/><comment>mine</comment><language tag="en"/></preferred-languages>
  <recent-custom-remarks><remark><code>Old</code><description lang="">x</description></remark><pinned/></recent-custom-remarks>
</settings>
)");
    kv_settings_set_export_folder_path(settings.get(), "/new");
    kv_settings_destroy_preferred_languages(settings.get());
    kv_settings_add_preferred_language(settings.get(), kv_settings_language_new("sv"));
    kv_settings_add_preferred_language(settings.get(), kv_settings_language_new("en-uk"));
    // For export only the first folder takes the new path, keeping its other attributes. For
    // languages and remarks every entry is removed and the record's entries are appended after the
    // children that stay. The record has no remarks, so only <pinned/> remains.
    save(KV_SETTINGS_EXPORT | KV_SETTINGS_PREFERRED_LANGUAGES | KV_SETTINGS_RECENT_CUSTOM_REMARKS);
    EXPECT_EQ(read(), std::string(declaration) + R"(<settings>
  <export>
    <note/>
    <folder path="/new" kind="main"/>
    <folder path="/b"/>
  </export>
  <preferred-languages>
    <comment>mine</comment>
    <language tag="sv"/>
    <language tag="en-uk"/>
  </preferred-languages>
  <recent-custom-remarks>
    <pinned/>
  </recent-custom-remarks>
</settings>
)");

    // An export group without a folder gets one.
    write("<settings><export><note/></export></settings>");
    save(KV_SETTINGS_EXPORT);
    EXPECT_EQ(read(), std::string(declaration) +
                          "<settings>\n  <export>\n    <note/>\n    <folder path=\"/new\"/>\n  </export>\n</settings>\n");
}

// Loading

TEST_F(Settings, LoadReadsEveryGroup)
{
    // all_groups_file gives every field a value other than the defaults, so each text-to-number
    // mapping shows in the expected values, e.g. "Letter" as paper 3.
    SettingsPtr loaded = load_fresh(all_groups_file, KV_SETTINGS_ALL);
    std::map<std::string, std::string> expected = {
        {"archive", "/srv/archive/objekt"},
        {"auto-id", "1"},
        {"id-style", "2"},
        {"identifier", "3"},
        {"layout", "Museum.layout"},
        {"paper", "3"},
        {"orientation", "1"},
        {"details-text", "0"},
        {"details-view", "1"},
        {"legend-text", "1"},
        {"legend-view", "0"},
        {"page-numbers", "0"},
        {"report-type", "0"},
        {"text-codeset", "3"},
        {"text-mark", "2"},
        {"view-codeset", "1"},
        {"view-mark", "3"},
        {"export", "/home/u/Export"},
        {"legacy-layout", "Old.zip"},
        {"legacy-paper", "LETTER_L"},
        {"left-handed", "1"},
        {"languages", "de,fr-ch"},
        {"remarks", "K1 sv=Spricka en=Crack | Z\xe4 =Bl\xe5"},
        {"remember-tool", "1"},
    };
    EXPECT_EQ(snapshot(loaded.get()), expected);
}

TEST_F(Settings, LoadReadsOnlyTheGroupsInTheMask)
{
    struct Case {
        int mask;
        std::set<std::string> fields;
    } cases[] = {
        {KV_SETTINGS_ARCHIVE, {"archive"}},
        {KV_SETTINGS_AUTOMATICALLY_PLACE_ID, {"auto-id"}},
        {KV_SETTINGS_DEFAULT_MARK_ID_STYLE, {"id-style"}},
        {KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         {"identifier", "layout", "paper", "orientation", "details-text", "details-view", "legend-text",
          "legend-view", "page-numbers", "report-type", "text-codeset", "text-mark", "view-codeset",
          "view-mark"}},
        {KV_SETTINGS_EXPORT, {"export"}},
        {KV_SETTINGS_LAST_USED_LAYOUT, {"legacy-layout"}},
        {KV_SETTINGS_LAST_USED_PAPER, {"legacy-paper"}},
        {KV_SETTINGS_LEFT_HANDED, {"left-handed"}},
        {KV_SETTINGS_PREFERRED_LANGUAGES, {"languages"}},
        {KV_SETTINGS_RECENT_CUSTOM_REMARKS, {"remarks"}},
        {KV_SETTINGS_REMEMBER_TOOL_CHOICE, {"remember-tool"}},
        {KV_SETTINGS_ARCHIVE | KV_SETTINGS_LEFT_HANDED, {"archive", "left-handed"}},
        {0, {}},
    };
    // Since all_groups_file gives every field a value other than its default, a field shows as
    // changed exactly when its group was read.
    auto defaults = snapshot(settings.get());
    for (const auto& c : cases) {
        SettingsPtr loaded = load_fresh(all_groups_file, c.mask);
        // The mask is printed in hex so that combined bits read easily.
        EXPECT_EQ(changed_fields(defaults, snapshot(loaded.get())), c.fields) << std::hex << c.mask;
    }
}

// One tolerance rule of the loader: the field's value before and after
// loading the group from `body`, and the load's result.
struct BadValueCase {
    const char* name;
    int mask;
    // The inner XML of <settings>, written as the whole file.
    std::string body;
    // The snapshot key whose value is checked.
    std::string field;
    std::string before;  // set through set_field first; empty keeps the default
    std::string after;
    // What kv_settings_load must return.
    int result;
};

// Sets only the fields the cases below use; any other name fails the test. The archive goes
// through its setter, the rest are stored directly.
void set_field(KvSettings* s, const std::string& field, const std::string& value)
{
    if (field == "archive")
        kv_settings_set_archive_path(s, value.c_str());
    else if (field == "id-style")
        s->default_mark_id_style = std::stoi(value);
    else if (field == "left-handed")
        s->left_handed = std::stoi(value);
    else if (field == "paper")
        s->printout_paper = std::stoi(value);
    else if (field == "orientation")
        s->printout_orientation = std::stoi(value);
    else if (field == "identifier")
        s->printout_identifier_setting = std::stoi(value);
    else if (field == "details-view")
        s->printout_show_details_on_view_pages = std::stoi(value);
    else if (field == "text-codeset")
        s->printout_text_page_legend_codeset_filter_level = std::stoi(value);
    else if (field == "view-mark")
        s->printout_view_page_legend_mark_filter_level = std::stoi(value);
    else
        ADD_FAILURE() << "no setter for " << field;
}

TEST_F(Settings, LoadToleratesBadValues)
{
    // Rules the cases show: a missing attribute keeps the value; of duplicate groups the later one
    // with a value wins; a flag is true only for exactly "true", and any other present text makes
    // it false; a style out of range or not a number keeps the value; an unknown identifier keeps
    // its value, but an unknown paper name becomes A4 (1) and any orientation other than
    // "Landscape" becomes portrait (0).
    const BadValueCase cases[] = {
        {"missing attribute keeps", KV_SETTINGS_ARCHIVE, "<archive/>", "archive", "/kept", "/kept", 1},
        {"both duplicates read", KV_SETTINGS_ARCHIVE, "<archive path='/1'/><archive path='/2'/>", "archive", "",
         "/2", 1},
        {"duplicate without value", KV_SETTINGS_ARCHIVE, "<archive path='/1'/><archive/>", "archive", "", "/1", 1},
        {"flag true", KV_SETTINGS_LEFT_HANDED, "<left-handed active='true'/>", "left-handed", "0", "1", 1},
        {"flag TRUE is false", KV_SETTINGS_LEFT_HANDED, "<left-handed active='TRUE'/>", "left-handed", "1", "0", 1},
        {"flag yes is false", KV_SETTINGS_LEFT_HANDED, "<left-handed active='yes'/>", "left-handed", "1", "0", 1},
        {"flag missing keeps", KV_SETTINGS_LEFT_HANDED, "<left-handed/>", "left-handed", "1", "1", 1},
        {"style 7", KV_SETTINGS_DEFAULT_MARK_ID_STYLE, "<default-mark-id-style style='7'/>", "id-style", "1",
         "1", 1},
        {"style -1", KV_SETTINGS_DEFAULT_MARK_ID_STYLE, "<default-mark-id-style style='-1'/>", "id-style", "1",
         "1", 1},
        {"style text", KV_SETTINGS_DEFAULT_MARK_ID_STYLE, "<default-mark-id-style style='two'/>", "id-style",
         "1", "1", 1},
        {"style 2", KV_SETTINGS_DEFAULT_MARK_ID_STYLE, "<default-mark-id-style style='2'/>", "id-style", "1",
         "2", 1},
        {"unknown identifier", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><identifier setting='Barcode'/></default-printout-settings>", "identifier",
         "2", "2", 1},
        {"identifier None", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><identifier setting='None'/></default-printout-settings>", "identifier",
         "2", "0", 1},
        {"unknown paper is A4", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><paper name='Tabloid' orientation='Portrait'/></default-printout-settings>",
         "paper", "0", "1", 1},
        {"orientation landscape lower case", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><paper name='A4' orientation='landscape'/></default-printout-settings>",
         "orientation", "1", "0", 1},
        {"flag in a printout child", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><details show-on-view-pages='1'/></default-printout-settings>",
         "details-view", "1", "0", 1},
        {"codeset level whatever", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><legend text-page-codeset-filter-level='whatever'/>"
         "</default-printout-settings>",
         "text-codeset", "3", "2", 1},
        {"codeset level missing keeps", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><legend/></default-printout-settings>", "text-codeset", "3", "3", 1},
        {"mark level whatever", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><legend view-page-mark-filter-level='From this view'/>"
         "</default-printout-settings>",
         "view-mark", "3", "1", 1},
        {"unknown printout children", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         "<default-printout-settings><margins top='3'/>text</default-printout-settings>", "paper", "3", "3", 1},
    };
    // An unknown legend level falls back to 2 for codesets and 1 for marks while a missing one
    // keeps its value; unknown printout children and text are skipped. Every case still loads with
    // result 1.
    for (const auto& c : cases) {
        write("<settings>" + c.body + "</settings>");
        SettingsPtr loaded(kv_settings_new(dir.path().c_str()));
        // An empty before keeps the record as created, so the case checks against the default.
        if (!c.before.empty())
            set_field(loaded.get(), c.field, c.before);
        auto before = snapshot(loaded.get());
        EXPECT_EQ(kv_settings_load(loaded.get(), c.mask), c.result) << c.name << ": " << kv_error_get();
        auto after = snapshot(loaded.get());
        EXPECT_EQ(after.at(c.field), c.after) << c.name;
        // Nothing else moves.
        after[c.field] = before.at(c.field);
        // With the checked field copied back from before, this equality fails only when some other
        // field moved.
        EXPECT_EQ(after, before) << c.name;
    }
}

TEST_F(Settings, LoadSkipsBadListEntriesAndReportsFailureAtTheEnd)
{
    // A value the file will fail to replace, so that keeping it shows.
    kv_settings_set_last_used_legacy_paper_id(settings.get(), "KEPT");
    write(R"(<settings>
  <preferred-languages><language tag="sv"/><language tag="fr-ç"/><language/><language tag="en"/></preferred-languages>
  <last-used-paper id="A4_Ü"/>
  <recent-custom-remarks>
    <remark><code>A</code><description lang="">a</description></remark>
    <remark><description lang="">no code</description></remark>
    <remark><code>B</code><description lang="en">b</description></remark>
  </recent-custom-remarks>
  <archive path="/read"/>
  <export><folder path="/1"/><folder/><folder path="/2"/></export>
</settings>)");
    // The load returns 0 yet keeps every good value it read, unlike a reload.
    EXPECT_EQ(kv_settings_load(settings.get(), KV_SETTINGS_ALL), 0);
    // The first failure's message, not the later missing attributes'.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Invalid XML attribute content.", 0), 0u) << kv_error_get();
    // The non-ASCII tag and the tag-less entry are skipped; the remaining languages keep their
    // order.
    EXPECT_EQ(join(preferred_languages_of(settings.get())), "sv,en");
    // The paper ID with a non-ASCII letter is refused, and the value from before the load stays.
    EXPECT_STREQ(settings->last_used_legacy_paper_id, "KEPT");
    // The remark without a code is dropped; the others keep their order.
    EXPECT_EQ(remarks_of(settings.get()), "A =a | B en=b");
    EXPECT_STREQ(settings->archive_path, "/read");
    // Of the folders the last one with a path is taken, and the tag-less one between them is
    // skipped.
    EXPECT_STREQ(settings->export_folder_path, "/2");

    // Each kind of bad entry fails the load on its own.
    SettingsPtr remarks = load_fresh(
        "<settings><recent-custom-remarks><remark><code>A</code></remark></recent-custom-remarks></settings>",
        KV_SETTINGS_RECENT_CUSTOM_REMARKS, 0);
    // A remark with a code but no description fails with a message of its own, and the list stays
    // empty.
    EXPECT_STREQ(kv_error_get(), "Missing remark content in XML data.");
    EXPECT_EQ(remarks_of(remarks.get()), "");
    // As above, this paper ID is refused and the default A4_P stays.
    SettingsPtr paper = load_fresh("<settings><last-used-paper id='\xc3\x9c'/></settings>", KV_SETTINGS_LAST_USED_PAPER, 0);
    EXPECT_STREQ(paper->last_used_legacy_paper_id, "A4_P");
    // A missing paper ID is no failure.
    load_fresh("<settings><last-used-paper/></settings>", KV_SETTINGS_LAST_USED_PAPER, 1);
    // An empty list group empties the list.
    SettingsPtr none = load_fresh("<settings><preferred-languages/></settings>", KV_SETTINGS_ALL, 1);
    EXPECT_EQ(preferred_languages_of(none.get()), std::vector<std::string>{});
}

TEST_F(Settings, LoadOfABrokenOrForeignFileFails)
{
    // Neither failing load may change the record, which the last line checks.
    auto before = snapshot(settings.get());
    // A well-formed file with another root is refused as a whole.
    write("<layout><archive path='/x'/></layout>");
    EXPECT_EQ(kv_settings_load(settings.get(), KV_SETTINGS_ALL), 0);
    EXPECT_STREQ(kv_error_get(), "The settings file has an unknown root element.");
    // An unclosed root is a parse error.
    write("<settings><archive path='/x'/>");
    EXPECT_EQ(kv_settings_load(settings.get(), KV_SETTINGS_ALL), 0);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not parse XML data.", 0), 0u) << kv_error_get();
    EXPECT_EQ(snapshot(settings.get()), before);
}

// Failed saves

TEST_F(Settings, SaveOfABrokenOrForeignFileFailsAndLeavesIt)
{
    // A truncated file and one with a foreign root: the save must refuse to replace either.
    for (const char* text : {"<settings><archive path='/x'/>", "<layout><archive path='/x'/></layout>\n"}) {
        write(text);
        kv_error_clear();
        EXPECT_EQ(kv_settings_save(settings.get(), KV_SETTINGS_ALL), 0) << text;
        EXPECT_STRNE(kv_error_get(), "");
        // The file keeps its exact text and nothing new appears beside it.
        EXPECT_EQ(read(), text);
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"settings.xml"});
    }
}

TEST_F(Settings, FailedSaveInAReadOnlyFolderKeepsTheOldFile)
{
    const std::string old = "<settings>\n\t<archive path=\"/old\"/>\n</settings>\n";
    write(old);
    // The folder loses write permission while settings.xml itself stays writable.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    int result;
    {
        kvtest::WithoutAccessOverride as_plain_user;
        // The probe confirms that the folder refuses new files under these conditions; otherwise
        // the save could not fail the way this test needs.
        std::string probe = dir.file("probe");
        int fd = open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0)
            close(fd);
        ASSERT_LT(fd, 0) << "the read-only folder takes new files";
        kv_settings_set_archive_path(settings.get(), "/new");
        // settings.xml is still writable, yet the save fails on opening a file, so it writes a new
        // file in the folder and not into the old one.
        result = kv_settings_save(settings.get(), KV_SETTINGS_ARCHIVE);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot open file.", 0), 0u) << kv_error_get();
    EXPECT_EQ(read(), old);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"settings.xml"});
}

TEST_F(Settings, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const std::string old = "<settings>\n\t<archive path=\"/old\"/>\n</settings>\n";
    write(old);
    kv_settings_set_archive_path(settings.get(), "/new");
    int result;
    {
        // With the limit at 0 the written data cannot be stored; the message shows the failure
        // surfaces when the file is closed.
        kvtest::FileSizeLimit limit(0);
        result = kv_settings_save(settings.get(), KV_SETTINGS_ALL);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot close file.", 0), 0u) << kv_error_get();
    // The old text stays and the folder holds only settings.xml, so nothing partial remains.
    EXPECT_EQ(read(), old);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"settings.xml"});

    // The next save goes through.
    save(KV_SETTINGS_ARCHIVE);
    // Outside the limit the same record saves normally, so the failure left nothing behind that
    // blocks a later save.
    EXPECT_NE(read().find("<archive path=\"/new\"/>"), std::string::npos);
}

// Copies, reloads and saves of changes

void set_languages(KvSettings* s, std::initializer_list<const char*> tags)
{
    // Replaces the whole list with the given tags, in order.
    kv_settings_destroy_preferred_languages(s);
    for (const char* tag : tags)
        kv_settings_add_preferred_language(s, kv_settings_language_new(tag));
}

void set_layout(KvSettings* s, const char* file_name)
{
    // g_strdup of null gives null, so set_layout(s, nullptr) selects no layout file.
    g_free(s->printout_layout_file_name);
    s->printout_layout_file_name = g_strdup(file_name);
}

TEST_F(Settings, ACloneHoldsEveryFieldAndSharesNothing)
{
    SettingsPtr loaded = load_fresh(all_groups_file, KV_SETTINGS_ALL);
    SettingsPtr clone(kv_settings_clone(loaded.get()));
    auto expected = snapshot(loaded.get());
    // The original is freed before the clone is read, so memory the two shared would already be
    // gone.
    loaded.reset();
    EXPECT_EQ(snapshot(clone.get()), expected);
    // The clone stays bound to the same file.
    EXPECT_EQ(clone->settings_file_path, path);
}

TEST_F(Settings, AFailedReloadLeavesTheRecordAsItWas)
{
    SettingsPtr loaded = load_fresh(all_groups_file, KV_SETTINGS_ALL);
    auto before = snapshot(loaded.get());
    // A bad entry after good values, a broken file, a foreign one.
    for (const char* text :
         {"<settings><left-handed active='false'/><preferred-languages><language tag='sv'/>"
          "<language tag='fr-\xc3\xa7'/></preferred-languages></settings>",
          "<settings><left-handed active='false'/>", "<layout><left-handed active='false'/></layout>"}) {
        // Each text starts with a valid left-handed value, which the record must not take because
        // the reload as a whole fails.
        write(text);
        // Unlike kv_settings_load, a failed reload leaves every field as it was before the call.
        EXPECT_EQ(kv_settings_reload(loaded.get(), KV_SETTINGS_ALL), 0) << text;
        EXPECT_EQ(snapshot(loaded.get()), before) << text;
    }
    // A good read takes the groups of the mask and nothing else.
    write("<settings><left-handed active='false'/><archive path='/other'/></settings>");
    // The file's archive differs as well, but only the masked group is taken.
    EXPECT_EQ(kv_settings_reload(loaded.get(), KV_SETTINGS_LEFT_HANDED), 1) << kv_error_get();
    EXPECT_EQ(changed_fields(before, snapshot(loaded.get())), std::set<std::string>{"left-handed"});
}

TEST_F(Settings, ChangedGroupsAreTheGroupsOfTheFieldsThatDiffer)
{
    // Same Swedish text as K1's description in all_groups_file, another English one.
    Langstr other_crack(Nodes{{"sv", "Spricka"}, {"en", "Split"}});
    struct Case {
        const char* name;
        std::function<void(KvSettings*)> change;
        int group;
    };
    const Case cases[] = {
        {"archive", [](KvSettings* s) { kv_settings_set_archive_path(s, "/x"); }, KV_SETTINGS_ARCHIVE},
        {"paper", [](KvSettings* s) { s->printout_paper = 0; }, KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS},
        {"built-in layout", [](KvSettings* s) { set_layout(s, nullptr); }, KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS},
        {"legend level", [](KvSettings* s) { s->printout_view_page_legend_mark_filter_level = 1; },
         KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS},
        {"export", [](KvSettings* s) { kv_settings_set_export_folder_path(s, "/x"); }, KV_SETTINGS_EXPORT},
        {"language order", [](KvSettings* s) { set_languages(s, {"fr-ch", "de"}); },
         KV_SETTINGS_PREFERRED_LANGUAGES},
        {"remark description",
         [&](KvSettings* s) {
             KvRemark* first = s->recent_custom_remarks->head->next;
             kv_langstr_free(first->description);
             first->description = kv_langstr_clone(other_crack.get());
         },
         KV_SETTINGS_RECENT_CUSTOM_REMARKS},
        {"left-handed", [](KvSettings* s) { kv_settings_set_left_handed(s, 0); }, KV_SETTINGS_LEFT_HANDED},
    };
    SettingsPtr loaded = load_fresh(all_groups_file, KV_SETTINGS_ALL);
    for (const Case& c : cases) {
        // Each case starts from an unchanged clone, so earlier changes do not carry over.
        SettingsPtr changed(kv_settings_clone(loaded.get()));
        // A fresh clone differs in no group.
        EXPECT_EQ(kv_settings_get_changed_groups(loaded.get(), changed.get(), KV_SETTINGS_ALL), 0) << c.name;
        c.change(changed.get());
        // Exactly the bit of the group holding the changed field is reported.
        EXPECT_EQ(kv_settings_get_changed_groups(loaded.get(), changed.get(), KV_SETTINGS_ALL), c.group) << c.name;
        // With that group masked out nothing is reported, so the mask limits the comparison.
        EXPECT_EQ(kv_settings_get_changed_groups(loaded.get(), changed.get(), KV_SETTINGS_ALL & ~c.group), 0)
            << c.name;
    }
}

TEST_F(Settings, SaveOfChangesWritesTheChangedFieldsOntoTheFileAsItIsNow)
{
    Langstr fresh(Nodes{{"en", "Fresh"}});
    Langstr theirs(Nodes{{"en", "Theirs"}});
    // For a side that leaves the record as loaded.
    auto nothing = [](KvSettings*) {};
    struct Case {
        const char* name;
        int mask;
        std::function<void(KvSettings*)> other;  // saved by another program after the start
        std::function<void(KvSettings*)> user;   // changed since the start
        std::map<std::string, std::string> saved;  // the fields of the file that differ from the start
    };
    // Within a group, saving goes field by field: the other program's paper stays beside the
    // user's page numbers, and where both set the paper the user's value wins. A list, and the
    // remark list, counts as one value, so a changed one replaces the other's whole. Groups
    // outside the mask keep what the other program wrote.
    const Case cases[] = {
        {"another's paper, the user's page numbers", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         [](KvSettings* s) { s->printout_paper = 1; }, [](KvSettings* s) { s->printout_show_page_numbers = 1; },
         {{"paper", "1"}, {"page-numbers", "1"}}},
        {"the user's paper wins", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         [](KvSettings* s) {
             s->printout_paper = 1;
             s->printout_orientation = 0;
         },
         [](KvSettings* s) { s->printout_paper = 2; }, {{"paper", "2"}, {"orientation", "0"}}},
        {"a layout left alone", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         [](KvSettings* s) { set_layout(s, "Other.layout"); }, nothing, {{"layout", "Other.layout"}}},
        {"the built-in layout chosen", KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS,
         [](KvSettings* s) { set_layout(s, "Other.layout"); }, [](KvSettings* s) { set_layout(s, nullptr); },
         {{"layout", "<NULL>"}}},
        {"the editing groups field by field",
         KV_SETTINGS_AUTOMATICALLY_PLACE_ID | KV_SETTINGS_REMEMBER_TOOL_CHOICE,
         [](KvSettings* s) { kv_settings_set_automatically_place_id(s, 0); },
         [](KvSettings* s) { kv_settings_set_remember_tool_choice(s, 0); },
         {{"auto-id", "0"}, {"remember-tool", "0"}}},
        {"texts", KV_SETTINGS_ARCHIVE | KV_SETTINGS_EXPORT,
         [](KvSettings* s) {
             kv_settings_set_archive_path(s, "/theirs");
             kv_settings_set_export_folder_path(s, "/their-export");
         },
         [](KvSettings* s) { kv_settings_set_export_folder_path(s, "/mine"); },
         {{"archive", "/theirs"}, {"export", "/mine"}}},
        {"other groups stay another's", KV_SETTINGS_LEFT_HANDED,
         [](KvSettings* s) {
             kv_settings_set_archive_path(s, "/theirs");
             set_languages(s, {"fi"});
             s->printout_paper = 0;
         },
         [](KvSettings* s) { kv_settings_set_left_handed(s, 0); },
         {{"archive", "/theirs"}, {"languages", "fi"}, {"paper", "0"}, {"left-handed", "0"}}},
        {"a list left alone", KV_SETTINGS_PREFERRED_LANGUAGES, [](KvSettings* s) { set_languages(s, {"fi", "sv"}); },
         nothing, {{"languages", "fi,sv"}}},
        {"a list changed is one value", KV_SETTINGS_PREFERRED_LANGUAGES,
         [](KvSettings* s) { set_languages(s, {"fi", "sv"}); }, [](KvSettings* s) { set_languages(s, {"de"}); },
         {{"languages", "de"}}},
        {"recent remarks changed are one value", KV_SETTINGS_RECENT_CUSTOM_REMARKS,
         [&](KvSettings* s) { kv_settings_set_most_recent_custom_remark(s, "T", theirs.get()); },
         [&](KvSettings* s) { kv_settings_set_most_recent_custom_remark(s, "F", fresh.get()); },
         {{"remarks", "F en=Fresh | K1 sv=Spricka en=Crack | Z\xe4 =Bl\xe5"}}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same file, loaded as the record at the start.
        SettingsPtr start = load_fresh(all_groups_file, KV_SETTINGS_ALL);
        SettingsPtr other(kv_settings_clone(start.get()));
        c.other(other.get());
        // The other program saves its changes over the whole file before the user's save.
        ASSERT_EQ(kv_settings_save(other.get(), KV_SETTINGS_ALL), 1) << kv_error_get();
        SettingsPtr changed(kv_settings_clone(start.get()));
        c.user(changed.get());
        // A copy of the user's record; loading the masked groups into it later gives what the
        // record must hold after saving.
        SettingsPtr expected(kv_settings_clone(changed.get()));

        // Writes onto the file as it is now only the fields within mask where changed differs from
        // start.
        EXPECT_EQ(kv_settings_save_changes(changed.get(), start.get(), c.mask), 1) << c.name << ": " << kv_error_get();
        SettingsPtr file(kv_settings_new(dir.path().c_str()));
        ASSERT_EQ(kv_settings_load(file.get(), KV_SETTINGS_ALL), 1) << kv_error_get();
        auto before = snapshot(start.get());
        std::map<std::string, std::string> saved;
        // Collects the fields where the file now differs from the start; they must match the
        // case's saved map exactly.
        for (const auto& [name, value] : snapshot(file.get())) {
            if (before.at(name) != value)
                saved[name] = value;
        }
        EXPECT_EQ(saved, c.saved) << c.name;
        // The record holds the saved groups as the file does, and its own
        // values elsewhere.
        ASSERT_EQ(kv_settings_load(expected.get(), c.mask), 1) << kv_error_get();
        EXPECT_EQ(snapshot(changed.get()), snapshot(expected.get())) << c.name;
    }
}

TEST_F(Settings, AFailedSaveOfChangesLeavesTheFileAndTheRecord)
{
    SettingsPtr start = load_fresh(all_groups_file, KV_SETTINGS_ALL);
    SettingsPtr other(kv_settings_clone(start.get()));
    other->printout_show_page_numbers = 1;
    // The file now holds a change this record does not know, which a failed save must keep as
    // well.
    ASSERT_EQ(kv_settings_save(other.get(), KV_SETTINGS_ALL), 1) << kv_error_get();
    const std::string old = read();
    SettingsPtr changed(kv_settings_clone(start.get()));
    changed->printout_paper = 0;
    auto before = snapshot(changed.get());
    int result;
    {
        // The size limit makes writing fail, as in the earlier failed write.
        kvtest::FileSizeLimit limit(0);
        result = kv_settings_save_changes(changed.get(), start.get(), KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read(), old);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"settings.xml"});
    // The record takes none of the file's groups when the save fails.
    EXPECT_EQ(snapshot(changed.get()), before);
}

// Recent custom remarks

TEST_F(Settings, RecentCustomRemarksKeepTheFiveMostRecent)
{
    Langstr crack(Nodes{{"en", "Crack"}});
    Langstr crack_sv(Nodes{{"sv", "Spricka"}});
    // Five adds fill the list, newest first.
    for (const char* code : {"A", "B", "C", "D", "E"})
        kv_settings_set_most_recent_custom_remark(settings.get(), code, crack.get());
    EXPECT_EQ(remarks_of(settings.get()), "E en=Crack | D en=Crack | C en=Crack | B en=Crack | A en=Crack");

    // A sixth drops the oldest.
    kv_settings_set_most_recent_custom_remark(settings.get(), "F", crack.get());
    // At five entries the oldest, A, drops out.
    EXPECT_EQ(remarks_of(settings.get()), "F en=Crack | E en=Crack | D en=Crack | C en=Crack | B en=Crack");

    // Re-adding the third moves it to the front and keeps the count.
    KvRemark* third = kv_remark_list_get_remark_for_code(settings->recent_custom_remarks, "D");
    // The remark for D was found before it is re-added, so the node can be compared afterwards.
    kv_settings_set_most_recent_custom_remark(settings.get(), "D", crack.get());
    EXPECT_EQ(remarks_of(settings.get()), "D en=Crack | F en=Crack | E en=Crack | C en=Crack | B en=Crack");
    // head->next now points to the node found before, so the remark was moved and not remade.
    EXPECT_EQ(settings->recent_custom_remarks->head->next, third);

    // The same code with another description is another remark.
    kv_settings_set_most_recent_custom_remark(settings.get(), "C", crack_sv.get());
    // C with a Swedish description counts as new: it goes in front, the oldest, B, drops out, and
    // the older C stays.
    EXPECT_EQ(remarks_of(settings.get()), "C sv=Spricka | D en=Crack | F en=Crack | E en=Crack | C en=Crack");

    // The list holds copies.
    EXPECT_NE(settings->recent_custom_remarks->head->next->description, crack_sv.get());
    // Re-adding an identical remark that is already newest leaves the list unchanged.
    kv_settings_set_most_recent_custom_remark(settings.get(), "C", crack_sv.get());
    EXPECT_EQ(remarks_of(settings.get()), "C sv=Spricka | D en=Crack | F en=Crack | E en=Crack | C en=Crack");

    // They survive a save and a reload in the same order.
    save(KV_SETTINGS_RECENT_CUSTOM_REMARKS);
    SettingsPtr reread(kv_settings_new(dir.path().c_str()));
    EXPECT_EQ(kv_settings_load(reread.get(), KV_SETTINGS_RECENT_CUSTOM_REMARKS), 1) << kv_error_get();
    // The reloaded list has the same remarks in the same order.
    EXPECT_EQ(remarks_of(reread.get()), remarks_of(settings.get()));
}

}  // namespace
