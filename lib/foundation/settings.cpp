/*
 * Holds the user's settings and keeps them in settings.xml in the workspace folder, with a bit
 * mask choosing which groups a load or save touches. The tables from settings_fields describe the
 * simple groups, printout flags and legend filter levels, so loading and saving walk the same
 * tables. Loading sends each element child of the root to its group and keeps going past bad
 * values, reporting the first failure through LoadOutcome. Saving reopens the file, edits only the
 * masked groups and writes the whole document back, so other groups and unknown elements stay. The
 * file also stores the ordered preferred-language list and the most-recent-first list of custom
 * remarks.
 */
#include "foundation/settings.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/languages.h"
#include "foundation/platform_locale.h"
#include "foundation/printout_paper.h"
#include "foundation/settings_fields.h"
#include "foundation/util.h"
#include "foundation/xml.h"

#include <glib.h>
#include <string.h>

#include <array>
#include <string>
#include <string_view>

namespace {

using namespace kv::settings_fields;

// Element names in the file; root_name must match the document root, or the file is rejected on
// load and left unwritten on save.
constexpr const char* root_name = "settings";
constexpr const char* printout_group_name = "default-printout-settings";
constexpr const char* export_group_name = "export";
constexpr const char* languages_group_name = "preferred-languages";
constexpr const char* remarks_group_name = "recent-custom-remarks";


// Maps a stored level name to its 1-based position in the table, e.g. a match with names[1] gives
// 2; an unknown name gives the table's fallback, so a bad file value never leaves the level out of
// range.
int filter_level_for_name(const FilterLevelNames& levels, std::string_view name)
{
    for (size_t i = 0; i < levels.names.size(); i++) {
        if (name == levels.names[i])
            return static_cast<int>(i) + 1;
    }
    return levels.fallback;
}

const char* filter_level_name(const FilterLevelNames& levels, int level)
{
    // A level outside 1..size is written as the fallback's name, e.g. 0 becomes names[fallback -
    // 1]; the fallback itself must lie in that range.
    if (level < 1 || level > static_cast<int>(levels.names.size()))
        level = levels.fallback;
    return levels.names[static_cast<size_t>(level) - 1];
}

// Frees the old string and stores a copy; NULL becomes an empty string, so fields set here are
// never NULL.
void replace_text(char*& field, const char* text)
{
    g_free(field);
    field = g_strdup(text ? text : "");
}

bool is_element(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && kv_xml_node_has_name(node, name);
}

// Only the exact text "true" counts; "1", "TRUE" or anything else reads as false.
bool parse_flag(const char* text)
{
    return strcmp(text, "true") == 0;
}

void add_language(KvSettings* settings, const char* tag)
{
    kv_settings_add_preferred_language(settings, kv_settings_language_new(tag));
}

// The user's language (its default dialect when it has one) and the part
// before its hyphen, then British and plain English unless the user's
// language is English already.
void add_default_preferred_languages(KvSettings* settings)
{
    // E.g. a user tag "pt-br" gives pt-br, pt, en-uk, en; "en-us" gives en-us, en and stops; with
    // a negative index only en-uk and en are added.
    int index = kv_platform_get_user_language_index();
    if (index >= 0) {
        const char* tag = kv_supported_languages_get_default_dialect_tag(index);
        // Languages without a default dialect use their own tag.
        if (!tag)
            tag = kv_supported_languages_get_tag(index);
        add_language(settings, tag);
        if (const char* hyphen = strchr(tag, '-'))
            add_language(settings, std::string(tag, hyphen).c_str());
        if (g_str_has_prefix(tag, "en"))
            return;
    }
    add_language(settings, "en-uk");
    add_language(settings, "en");
}


// Loading.

// Remembers the first failure's message, since later reads may replace the
// error chain.
class LoadOutcome {
public:
    // Only the first failure's message is kept; later failures still mark the load as failed.
    void fail()
    {
        if (!failed_)
            first_error_ = kv_error_get();
        failed_ = true;
    }
    // Puts the first message back as the current error so the caller sees it rather than a later
    // one; 0 when any step failed.
    int result() const
    {
        if (failed_)
            kv_error_set(first_error_.c_str());
        return failed_ ? 0 : 1;
    }

private:
    bool failed_ = false;
    std::string first_error_;
};

// The attribute as UTF-8; NULL when it is missing (the message stays in the
// error chain, but the load goes on).
kv::GStr required_attribute(xmlNode* element, const char* name)
{
    return kv::GStr(kv_xml_get_required_attribute_value_as_utf8(element, name));
}

// Applies one attribute of a simple group to its field through the member pointer in the table; a
// missing or unusable value leaves the field as it was.
void load_simple_group(KvSettings* settings, const SimpleGroup& group, xmlNode* element,
                       LoadOutcome& outcome)
{
    if (group.kind == Kind::ascii_text) {
        // Text that is not ASCII fails the load; a missing attribute does not.
        char* text = nullptr;
        if (!kv_xml_get_attribute_value_as_ascii(&text, element, group.attribute)) {
            outcome.fail();
            return;
        }
        // NULL here means the attribute is absent, which keeps the current text.
        kv::GStr owned(text);
        if (owned)
            replace_text(settings->*group.text, owned.get());
        return;
    }
    kv::GStr text = required_attribute(element, group.attribute);
    if (!text)
        return;
    switch (group.kind) {
    case Kind::utf8_text:
        replace_text(settings->*group.text, text.get());
        break;
    case Kind::flag:
        settings->*group.number = parse_flag(text.get());
        break;
    case Kind::mark_id_style: {
        int style = 0;
        // A non-integer or a style outside 0..max_mark_id_style is ignored.
        if (kv_util_parse_int_in_range(&style, text.get(), 0, max_mark_id_style))
            settings->*group.number = style;
        break;
    }
    case Kind::ascii_text:
        break;
    }
}

// Reads one child of the printout group; a child matching none of the named cases is checked
// against the flag table and the legend element.
void load_printout_child(KvSettings* settings, xmlNode* child)
{
    if (is_element(child, "identifier")) {
        kv::GStr setting = required_attribute(child, "setting");
        // The position of the matching name becomes the setting; an unknown or missing name leaves
        // it unchanged.
        for (size_t i = 0; setting && i < std::size(identifier_names); i++) {
            if (strcmp(setting.get(), identifier_names[i]) == 0)
                settings->printout_identifier_setting = static_cast<int>(i);
        }
    } else if (is_element(child, "layout")) {
        // A layout element without a file name stands for the built-in layout.
        kv::GStr file_name = required_attribute(child, "filename");
        // Ownership of the attribute string passes to the field; a missing file name sets it to
        // NULL.
        g_free(settings->printout_layout_file_name);
        settings->printout_layout_file_name = file_name.release();
    } else if (is_element(child, "paper")) {
        if (kv::GStr name = required_attribute(child, "name"))
            settings->printout_paper = kv_printout_paper_get_for_name(name.get());
        // Any orientation other than "Landscape" reads as 0.
        if (kv::GStr orientation = required_attribute(child, "orientation"))
            settings->printout_orientation = strcmp(orientation.get(), "Landscape") == 0 ? 1 : 0;
    } else {
        // Several flags can share one element, so every table entry is checked rather than
        // stopping at the first match.
        for (const PrintoutFlag& flag : printout_flags) {
            if (!is_element(child, flag.element))
                continue;
            if (kv::GStr text = required_attribute(child, flag.attribute))
                settings->*flag.field = parse_flag(text.get());
        }
        // Only the legend element also carries the filter levels.
        if (!is_element(child, legend_element))
            return;
        for (const FilterLevel& level : filter_levels) {
            if (kv::GStr text = required_attribute(child, level.attribute))
                settings->*level.field = filter_level_for_name(*level.names, text.get());
        }
    }
}

void load_export(KvSettings* settings, xmlNode* element)
{
    // Each folder child with a path overwrites the one before, so the last one wins.
    for (xmlNode* child = element->children; child; child = child->next) {
        if (!is_element(child, "folder"))
            continue;
        if (kv::GStr path = required_attribute(child, "path"))
            replace_text(settings->export_folder_path, path.get());
    }
}

void load_preferred_languages(KvSettings* settings, xmlNode* element, LoadOutcome& outcome)
{
    // The stored list replaces the current one, so an empty group leaves no preferred languages.
    kv_settings_destroy_preferred_languages(settings);
    for (xmlNode* child = element->children; child; child = child->next) {
        if (!is_element(child, "language"))
            continue;
        char* tag = nullptr;
        // A non-ASCII tag fails the load but the remaining entries are still read; a missing tag
        // is skipped.
        if (!kv_xml_get_attribute_value_as_ascii(&tag, child, "tag")) {
            outcome.fail();
            continue;
        }
        kv::GStr owned(tag);
        if (owned)
            add_language(settings, owned.get());
    }
}

void load_recent_custom_remarks(KvSettings* settings, xmlDoc* document, xmlNode* element,
                                LoadOutcome& outcome)
{
    // The remarks in the file replace the current list and keep their file order.
    kv_remark_list_destroy_remarks(settings->recent_custom_remarks);
    for (xmlNode* child = element->children; child; child = child->next) {
        if (!is_element(child, "remark"))
            continue;
        // An unparsable remark fails the load and is left out.
        KvRemark* remark = kv_xml_parse_remark(document, child);
        if (!remark) {
            outcome.fail();
            continue;
        }
        kv_remark_list_add_remark_last(settings->recent_custom_remarks, remark);
    }
}

// Routes one root child to its group's loader; groups outside the mask and unknown elements are
// ignored.
void load_element(KvSettings* settings, int mask, xmlDoc* document, xmlNode* element,
                  LoadOutcome& outcome)
{
    for (const SimpleGroup& group : simple_groups) {
        if (is_element(element, group.element)) {
            if (mask & group.bit)
                load_simple_group(settings, group, element, outcome);
            // A matching simple group ends the search even when masked out, so the element is
            // never tried as another group.
            return;
        }
    }
    if (is_element(element, printout_group_name)) {
        if (!(mask & KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS))
            return;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                load_printout_child(settings, child);
        }
    } else if (is_element(element, export_group_name)) {
        if (mask & KV_SETTINGS_EXPORT)
            load_export(settings, element);
    } else if (is_element(element, languages_group_name)) {
        if (mask & KV_SETTINGS_PREFERRED_LANGUAGES)
            load_preferred_languages(settings, element, outcome);
    } else if (is_element(element, remarks_group_name)) {
        if (mask & KV_SETTINGS_RECENT_CUSTOM_REMARKS)
            load_recent_custom_remarks(settings, document, element, outcome);
    }
}

// The root element of the settings document; it must be "settings".
xmlNode* get_settings_root(xmlDoc* document)
{
    // A document without a root yields NULL without setting a message here.
    xmlNode* root = kv_xml_get_root_element(document);
    if (root && !kv_xml_node_has_name(root, root_name)) {
        kv_error_set("The settings file has an unknown root element.");
        return nullptr;
    }
    return root;
}

void load_groups(KvSettings* settings, int mask, xmlDoc* document, xmlNode* root, LoadOutcome& outcome)
{
    // Only element children are read; text and comments between groups are skipped.
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            load_element(settings, mask, document, child, outcome);
    }
}

// Saving.

// Frees the children of `parent` named `name`, all of them or all but the
// first; returns the first when it is kept.
xmlNode* remove_children(xmlNode* parent, const char* name, bool keep_first)
{
    xmlNode* first = nullptr;
    for (xmlNode* child = parent->children; child;) {
        // The next sibling is taken before the child may be freed.
        xmlNode* next = child->next;
        if (is_element(child, name)) {
            if (keep_first && !first) {
                first = child;
            } else {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            }
        }
        child = next;
    }
    return first;
}

// The first child of that name with any later ones deleted, or a new child
// at the end.
xmlNode* find_or_create_group(xmlNode* root, const char* name)
{
    // Duplicates are removed so the group is written once.
    if (xmlNode* group = remove_children(root, name, true))
        return group;
    return kv_xml_add_child_element(root, name);
}

// Blank text left from the old indentation would stop the writer from
// indenting afresh.
void remove_blank_text_nodes(xmlNode* element)
{
    for (xmlNode* child = element->children; child;) {
        xmlNode* next = child->next;
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            // Nested elements are cleaned too, since group children carry the old indentation as
            // well.
            remove_blank_text_nodes(child);
        }
        child = next;
    }
}

// Sets the group's attribute on its existing element or a new one; other attributes on that
// element are left as they are. 0 when any step fails.
int save_simple_group(const KvSettings* settings, const SimpleGroup& group, xmlNode* root)
{
    xmlNode* element = find_or_create_group(root, group.element);
    if (!element)
        return 0;
    switch (group.kind) {
    case Kind::utf8_text:
    case Kind::ascii_text:
        return kv_xml_set_attribute(element, group.attribute, settings->*group.text);
    case Kind::flag:
        return kv_xml_set_attribute_to_boolean(element, group.attribute, settings->*group.number);
    case Kind::mark_id_style:
        return kv_xml_set_attribute_to_int(element, group.attribute, settings->*group.number);
    }
    // Reached only for a kind the switch does not handle.
    return 0;
}

// Adds a fresh element for one flag element name and writes every flag the table places on it; the
// legend element also gets each filter level as its name.
int save_printout_flags(const KvSettings* settings, xmlNode* group, const char* name)
{
    xmlNode* element = kv_xml_add_child_element(group, name);
    if (!element)
        return 0;
    for (const PrintoutFlag& flag : printout_flags) {
        if (strcmp(flag.element, name) == 0 &&
            !kv_xml_set_attribute_to_boolean(element, flag.attribute, settings->*flag.field))
            return 0;
    }
    if (strcmp(name, legend_element) != 0)
        return 1;
    for (const FilterLevel& level : filter_levels) {
        if (!kv_xml_set_attribute(element, level.attribute,
                                  filter_level_name(*level.names, settings->*level.field)))
            return 0;
    }
    return 1;
}

// Unlike the other groups, the printout group is dropped whole and rebuilt, so only the children
// written here remain.
int save_printout_group(const KvSettings* settings, xmlNode* root)
{
    remove_children(root, printout_group_name, false);
    xmlNode* group = kv_xml_add_child_element(root, printout_group_name);
    if (!group)
        return 0;

    int identifier = settings->printout_identifier_setting;
    // An out-of-range identifier is written as the object-id name, so the file always names a
    // known setting.
    if (identifier < 0 || identifier >= static_cast<int>(std::size(identifier_names)))
        identifier = KV_SETTINGS_IDENTIFIER_OBJECT_ID;
    xmlNode* element = kv_xml_add_child_element(group, "identifier");
    if (!element || !kv_xml_set_attribute(element, "setting", identifier_names[identifier]))
        return 0;

    // No file name: the built-in layout.
    element = kv_xml_add_child_element(group, "layout");
    if (!element || (settings->printout_layout_file_name &&
                     !kv_xml_set_attribute(element, "filename", settings->printout_layout_file_name)))
        return 0;

    element = kv_xml_add_child_element(group, "paper");
    if (!element || !kv_xml_set_attribute(element, "name", kv_printout_paper_get_name(settings->printout_paper)) ||
        !kv_xml_set_attribute(element, "orientation",
                              kv_printout_paper_orientation_get_name(settings->printout_orientation)))
        return 0;

    // Flag elements follow in printout_flag_elements order after identifier, layout and paper.
    for (const char* name : printout_flag_elements) {
        if (!save_printout_flags(settings, group, name))
            return 0;
    }
    return 1;
}

int save_export(const KvSettings* settings, xmlNode* root)
{
    // Only the first folder child is updated; any other children of the group stay.
    xmlNode* group = find_or_create_group(root, export_group_name);
    if (!group)
        return 0;
    xmlNode* folder = nullptr;
    for (xmlNode* child = group->children; child && !folder; child = child->next) {
        if (is_element(child, "folder"))
            folder = child;
    }
    if (!folder && !(folder = kv_xml_add_child_element(group, "folder")))
        return 0;
    return kv_xml_set_attribute(folder, "path", settings->export_folder_path);
}

// The group element of a list with the list's entries removed; its other
// children stay.
xmlNode* empty_list_group(xmlNode* root, const char* name, const char* entry_name)
{
    xmlNode* group = find_or_create_group(root, name);
    if (group)
        remove_children(group, entry_name, false);
    return group;
}

int save_preferred_languages(const KvSettings* settings, xmlNode* root)
{
    xmlNode* group = empty_list_group(root, languages_group_name, "language");
    if (!group)
        return 0;
    // List order is kept, which is the order kv_util_get_langstr_string tries languages in.
    KV_DLIST_FOR(language, settings->preferred_languages_head) {
        xmlNode* element = kv_xml_add_child_element(group, "language");
        if (!element || !kv_xml_set_attribute_with_ascii_content(element, "tag", language->tag))
            return 0;
    }
    return 1;
}

int save_recent_custom_remarks(const KvSettings* settings, xmlNode* root)
{
    xmlNode* group = empty_list_group(root, remarks_group_name, "remark");
    if (!group)
        return 0;
    KV_DLIST_FOR(remark, settings->recent_custom_remarks->head) {
        xmlNode* element = kv_xml_add_child_element(group, "remark");
        // Each remark becomes a code element with Latin-1 text and a description element.
        if (!element || !kv_xml_add_child_element_with_latin1_text_content(element, "code", remark->code) ||
            !kv_xml_add_langstr(element, "description", remark->description))
            return 0;
    }
    return 1;
}

int save_groups(const KvSettings* settings, int mask, xmlNode* root)
{
    // Stops at the first failure; the callers then return 0 without writing the file, though the
    // in-memory document is already partly changed.
    for (const SimpleGroup& group : simple_groups) {
        if ((mask & group.bit) && !save_simple_group(settings, group, root))
            return 0;
    }
    if ((mask & KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS) && !save_printout_group(settings, root))
        return 0;
    if ((mask & KV_SETTINGS_EXPORT) && !save_export(settings, root))
        return 0;
    if ((mask & KV_SETTINGS_PREFERRED_LANGUAGES) && !save_preferred_languages(settings, root))
        return 0;
    if ((mask & KV_SETTINGS_RECENT_CUSTOM_REMARKS) && !save_recent_custom_remarks(settings, root))
        return 0;
    return 1;
}

// The settings file as it is now, its blank text removed, or a new document
// when there is none; `root` gets its root element.
kv::XmlDocPtr open_for_saving(const char* path, xmlNode** root)
{
    *root = nullptr;
    xmlDoc* parsed = nullptr;
    // 0 means the file exists but could not be read; a missing file gives success with a NULL
    // document.
    if (!kv_xml_parse_file_if_exists(&parsed, path))
        return nullptr;
    kv::XmlDocPtr document(parsed);
    if (document) {
        *root = get_settings_root(document.get());
        // A file with another root is neither edited nor overwritten.
        if (!*root)
            return nullptr;
        remove_blank_text_nodes(*root);
    } else {
        // No file yet: start from an empty document with a settings root.
        document.reset(kv_xml_new_doc());
        if (!document || !(*root = kv_xml_add_root_element(document.get(), root_name)))
            return nullptr;
    }
    return document;
}

}  // namespace

// Fills the fields with their defaults; fields not set here stay zero from g_new0, so
// printout_layout_file_name starts as NULL, the built-in layout, and automatically_place_id,
// left_handed and remember_tool_choice start at 0.
KvSettings* kv_settings_new(const char* workspace_folder_path)
{
    KvSettings* settings = g_new0(KvSettings, 1);
    settings->settings_file_path = kv_fs_utils_create_path_in_folder(workspace_folder_path, "settings.xml");
    settings->archive_path = g_strdup("");
    settings->default_mark_id_style = 0;
    settings->printout_identifier_setting = KV_SETTINGS_IDENTIFIER_OBJECT_ID;
    settings->printout_paper = kv_printout_paper_get_default();
    settings->printout_orientation = 0;
    settings->printout_show_details_on_text_page = 1;
    settings->printout_show_details_on_view_pages = 0;
    settings->printout_show_legend_on_text_page = 0;
    settings->printout_show_legend_on_view_pages = 1;
    settings->printout_show_page_numbers = 1;
    settings->printout_show_report_type = 1;
    settings->printout_text_page_legend_codeset_filter_level = 2;
    settings->printout_text_page_legend_mark_filter_level = 1;
    settings->printout_view_page_legend_codeset_filter_level = 2;
    settings->printout_view_page_legend_mark_filter_level = 1;
    settings->export_folder_path = g_strdup("");
    settings->last_used_legacy_layout_file_name = g_strdup("");
    settings->last_used_legacy_paper_id = g_strdup("A4_P");
    // The language list must be initialised before the defaults are appended to it.
    kv::dlist::init(settings->preferred_languages_head, settings->preferred_languages_tail);
    add_default_preferred_languages(settings);
    settings->recent_custom_remarks = kv_remark_list_new();
    return settings;
}


void kv_settings_destroy(KvSettings* settings)
{
    if (!settings)
        return;
    g_free(settings->settings_file_path);
    g_free(settings->archive_path);
    g_free(settings->printout_layout_file_name);
    g_free(settings->export_folder_path);
    g_free(settings->last_used_legacy_layout_file_name);
    g_free(settings->last_used_legacy_paper_id);
    // Each language is unlinked and freed through kv_settings_language_destroy.
    kv::dlist::free_list(settings->preferred_languages_head, settings->preferred_languages_tail,
                         kv_settings_language_destroy);
    kv_remark_list_destroy(settings->recent_custom_remarks);
    g_free(settings);
}

void kv_settings_set_archive_path(KvSettings* settings, const char* path)
{
    replace_text(settings->archive_path, path);
}

void kv_settings_set_automatically_place_id(KvSettings* settings, int value)
{
    // Any non-zero value is stored as 1.
    settings->automatically_place_id = value ? 1 : 0;
}

void kv_settings_set_default_mark_id_style(KvSettings* settings, int style)
{
    // An out-of-range style is ignored and the old style kept.
    if (style >= 0 && style <= max_mark_id_style)
        settings->default_mark_id_style = style;
}

void kv_settings_set_export_folder_path(KvSettings* settings, const char* path)
{
    replace_text(settings->export_folder_path, path);
}

void kv_settings_set_last_used_legacy_layout_file_name(KvSettings* settings, const char* file_name)
{
    replace_text(settings->last_used_legacy_layout_file_name, file_name);
}

void kv_settings_set_last_used_legacy_paper_id(KvSettings* settings, const char* paper_id)
{
    replace_text(settings->last_used_legacy_paper_id, paper_id);
}

void kv_settings_set_left_handed(KvSettings* settings, int value)
{
    settings->left_handed = value ? 1 : 0;
}

void kv_settings_set_remember_tool_choice(KvSettings* settings, int value)
{
    settings->remember_tool_choice = value ? 1 : 0;
}

KvSettingsLanguage* kv_settings_language_new(const char* tag)
{
    KvSettingsLanguage* language = g_new0(KvSettingsLanguage, 1);
    language->tag = g_strdup(tag);
    return language;
}

// Only unlinks; the caller keeps ownership of the language.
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
    // The language goes to the end, so it has the lowest priority so far; the list owns it from
    // now on and frees it on destroy.
    kv::dlist::append(settings->preferred_languages_tail, language);
}

void kv_settings_destroy_preferred_languages(KvSettings* settings)
{
    kv::dlist::clear(settings->preferred_languages_head, kv_settings_language_destroy);
}

// Returns the text in the first preferred language the langstr has, in list order, else its own
// text; NULL settings give the own text directly and a NULL langstr gives NULL.
const char* kv_util_get_langstr_string(const KvSettings* settings, const KvLangstr* langstr)
{
    if (!langstr)
        return nullptr;
    if (settings) {
        KV_DLIST_FOR(preferred, settings->preferred_languages_head) {
            if (const char* text = kv_langstr_get_string(langstr, preferred->tag, 1))
                return text;
        }
    }
    return langstr->text;
}

// Moves an identical remark to the front, or puts a new copy of code and description there, then
// trims remarks from the end of the list.
void kv_settings_set_most_recent_custom_remark(KvSettings* settings, const char* code,
                                               const KvLangstr* description)
{
    KvRemarkList* list = settings->recent_custom_remarks;
    KvRemark* remark = nullptr;
    KV_DLIST_FOR(candidate, list->head) {
        // A match needs the same code, where two NULL codes count as equal, and an identical
        // description; the same code with another description is a separate entry.
        if (g_strcmp0(candidate->code, code) == 0 && kv_langstr_is_identical(candidate->description, description)) {
            remark = candidate;
            break;
        }
    }
    if (remark) {
        kv_remark_remove(remark);
    } else {
        remark = kv_remark_new();
        remark->code = g_strdup(code);
        remark->description = kv_langstr_clone(description);
    }
    kv_remark_list_add_remark_first(list, remark);
    // While dlist::get finds a remark at position KV_SETTINGS_RECENT_CUSTOM_REMARK_COUNT it is
    // destroyed, which removes remarks from the end.
    while (KvRemark* extra = kv::dlist::get(list->head, KV_SETTINGS_RECENT_CUSTOM_REMARK_COUNT))
        kv_remark_destroy(extra);
}

// Returns 1 when no settings file exists, leaving the current values; 0 on a read error or a wrong
// root. Values read before a failure stay applied, since groups load one by one.
int kv_settings_load(KvSettings* settings, int mask)
{
    xmlDoc* parsed = nullptr;
    if (!kv_xml_parse_file_if_exists(&parsed, settings->settings_file_path))
        return 0;
    kv::XmlDocPtr document(parsed);
    if (!document)
        return 1;
    xmlNode* root = get_settings_root(document.get());
    if (!root)
        return 0;
    LoadOutcome outcome;
    load_groups(settings, mask, document.get(), root, outcome);
    return outcome.result();
}

// Loads into a clone so a failed load leaves settings untouched; only after success are the masked
// fields copied back.
int kv_settings_reload(KvSettings* settings, int mask)
{
    kv::SettingsPtr read(kv_settings_clone(settings));
    if (!kv_settings_load(read.get(), mask))
        return 0;
    copy_fields(settings, read.get(), mask);
    return 1;
}

// Writes the masked groups over the file's current content; unmasked groups and unknown elements
// in the file stay as they were.
int kv_settings_save(KvSettings* settings, int mask)
{
    xmlNode* root = nullptr;
    kv::XmlDocPtr document = open_for_saving(settings->settings_file_path, &root);
    if (!document || !save_groups(settings, mask, root))
        return 0;
    return kv_xml_write_to_file(document.get(), settings->settings_file_path, "UTF-8");
}

int kv_settings_save_changes(KvSettings* settings, const KvSettings* base, int mask)
{
    xmlNode* root = nullptr;
    kv::XmlDocPtr document = open_for_saving(settings->settings_file_path, &root);
    if (!document)
        return 0;
    // The file's values, where it has them and can be read; the changes go on
    // top.
    kv::SettingsPtr saved(kv_settings_clone(base));
    // Read failures here do not stop the save; fields the file cannot supply keep base's values.
    LoadOutcome ignored;
    load_groups(saved.get(), mask, document.get(), root, ignored);
    copy_fields(saved.get(), settings, mask, base);
    if (!save_groups(saved.get(), mask, root) ||
        !kv_xml_write_to_file(document.get(), settings->settings_file_path, "UTF-8"))
        return 0;
    // After a successful write, settings takes the merged values, so memory matches the file.
    copy_fields(settings, saved.get(), mask);
    return 1;
}
