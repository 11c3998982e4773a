#pragma once

// The settings module's own tables of the fields of each group, with the
// names they have in the file, and the walk over them that compares and
// copies records field by field. Not for use outside the module.

#include "foundation/settings.h"

#include <array>

namespace kv::settings_fields {

// Groups held in one attribute of one element.
enum class Kind { utf8_text, ascii_text, flag, mark_id_style };

struct SimpleGroup {
    int bit;
    const char* element;
    const char* attribute;
    Kind kind;
    char* KvSettings::*text;
    int KvSettings::*number;
};

constexpr SimpleGroup simple_groups[] = {
    {KV_SETTINGS_ARCHIVE, "archive", "path", Kind::utf8_text, &KvSettings::archive_path, nullptr},
    {KV_SETTINGS_AUTOMATICALLY_PLACE_ID, "automatically-place-id", "active", Kind::flag, nullptr,
     &KvSettings::automatically_place_id},
    {KV_SETTINGS_DEFAULT_MARK_ID_STYLE, "default-mark-id-style", "style", Kind::mark_id_style, nullptr,
     &KvSettings::default_mark_id_style},
    {KV_SETTINGS_LAST_USED_LAYOUT, "last-used-layout", "filename", Kind::utf8_text,
     &KvSettings::last_used_legacy_layout_file_name, nullptr},
    {KV_SETTINGS_LAST_USED_PAPER, "last-used-paper", "id", Kind::ascii_text,
     &KvSettings::last_used_legacy_paper_id, nullptr},
    {KV_SETTINGS_LEFT_HANDED, "left-handed", "active", Kind::flag, nullptr, &KvSettings::left_handed},
    {KV_SETTINGS_REMEMBER_TOOL_CHOICE, "remember-tool-choice", "active", Kind::flag, nullptr,
     &KvSettings::remember_tool_choice},
};

constexpr int max_mark_id_style = 2;

// Default printout settings: the children of the group in the order they
// are written, and their attributes.
constexpr const char* identifier_names[] = {"None", "Object ID", "Inventory ID",
                                            "Inventory ID or Object ID"};

struct PrintoutFlag {
    const char* element;
    const char* attribute;
    int KvSettings::*field;
};

constexpr PrintoutFlag printout_flags[] = {
    {"details", "show-on-text-page", &KvSettings::printout_show_details_on_text_page},
    {"details", "show-on-view-pages", &KvSettings::printout_show_details_on_view_pages},
    {"legend", "show-on-text-page", &KvSettings::printout_show_legend_on_text_page},
    {"legend", "show-on-view-pages", &KvSettings::printout_show_legend_on_view_pages},
    {"page-numbers", "show", &KvSettings::printout_show_page_numbers},
    {"report-type", "show", &KvSettings::printout_show_report_type},
};
constexpr const char* printout_flag_elements[] = {"details", "legend", "page-numbers", "report-type"};

// Filter levels 1..3 by name; any other text reads as the fallback level.
struct FilterLevelNames {
    std::array<const char*, 3> names;
    int fallback;
};

constexpr FilterLevelNames codeset_levels = {
    {"From all codesets", "From primary codeset only", "From no codeset"}, 2};
constexpr FilterLevelNames mark_levels = {{"From all views", "From this view only", "From no view"}, 1};

struct FilterLevel {
    const char* attribute;
    const FilterLevelNames* names;
    int KvSettings::*field;
};

constexpr const char* legend_element = "legend";
constexpr FilterLevel filter_levels[] = {
    {"text-page-codeset-filter-level", &codeset_levels,
     &KvSettings::printout_text_page_legend_codeset_filter_level},
    {"text-page-mark-filter-level", &mark_levels, &KvSettings::printout_text_page_legend_mark_filter_level},
    {"view-page-codeset-filter-level", &codeset_levels,
     &KvSettings::printout_view_page_legend_codeset_filter_level},
    {"view-page-mark-filter-level", &mark_levels, &KvSettings::printout_view_page_legend_mark_filter_level},
};

// The fields of the default printout settings beyond its flags and filter
// levels.
constexpr int KvSettings::*printout_numbers[] = {&KvSettings::printout_identifier_setting,
                                                 &KvSettings::printout_paper, &KvSettings::printout_orientation};

// Copies the fields of the groups in the mask from `from`; with `base`, only
// those in which `from` differs from it. The preferred languages and the
// recent custom remarks are one field each.
void copy_fields(KvSettings* to, const KvSettings* from, int mask, const KvSettings* base = nullptr);

}  // namespace kv::settings_fields
