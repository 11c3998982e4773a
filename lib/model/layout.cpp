/*
 * Reads layout packages, which are zip archives with a "layout.xml" member, into summaries, and
 * reads legacy layouts into summaries of their own with singly linked languages and papers; it
 * also maps logo placement numbers to names and identifiers. kv_layout_summary_read_from_file
 * opens the archive, parses the member, checks the root's type and generation, and then reads the
 * contents by type: a simple layout takes a logo and footer, and a custom markup transform takes
 * languages. LegacyReader walks a legacy root's children, appending at tail pointers and
 * collecting name and author translations that the caller takes at the end. Reading a folder keeps
 * each ".layout" file that reads and passes over the rest.
 */
#include "model/layout.h"

#include "foundation/char.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/package.h"
#include "foundation/xml.h"
#include "foundation/zip.h"
#include "model/folder_poll.h"
#include "model/record.h"
#include "model/workspace.h"
#include "model/xml_file.h"

#include <string.h>

#include <iterator>
#include <memory>

namespace kv::record {

// The language tag is the string field that the record templates behind KV_RECORD_FAMILY handle
// for each language.
template <>
struct Owned<KvLayoutLanguage> : OwnsNothing {
    static constexpr std::tuple strings{&KvLayoutLanguage::tag};
};

template <>
struct Owned<KvLayoutSummary> : OwnsNothing {
    // The fields that the record templates handle as the summary's strings, language strings and
    // language list, used by the destroy and clone functions that KV_RECORD_FAMILY generates
    // below.
    static constexpr std::tuple strings{&KvLayoutSummary::path, &KvLayoutSummary::version,
                                        &KvLayoutSummary::logo_width, &KvLayoutSummary::logo_height,
                                        &KvLayoutSummary::logo_image_file_name};
    static constexpr std::tuple langstrs{&KvLayoutSummary::name, &KvLayoutSummary::author,
                                         &KvLayoutSummary::footer};
    static constexpr std::tuple lists{List<KvLayoutSummary, KvLayoutLanguage>{
        &KvLayoutSummary::languages_head, &KvLayoutSummary::languages_tail, kv_layout_language_clone,
        kv_layout_language_destroy}};
};

}  // namespace kv::record

namespace {

// The member is looked up under this name both in packages and in legacy layouts.
constexpr char layout_member_name[] = "layout.xml";
// A legacy root is accepted only when its "standard" attribute equals this text exactly.
constexpr char legacy_layout_standard[] = "Kavelstrom Layout Standard 1.3";
// Folder entries are matched against this suffix ignoring ASCII case, so "A.LAYOUT" is read as
// well.
constexpr char layout_suffix[] = ".layout";

struct LogoPlacement {
    const char* identifier;
    const char* name;
};

// A placement number is an index into this table: parse returns the index, and the getters look it
// up again, so reordering the rows changes which placement a stored number means.
constexpr LogoPlacement logo_placements[] = {
    {"align left", "Align left"},   {"align right", "Align right"}, {"centered", "Centered"},
    {"float left", "Float left"},   {"float right", "Float right"},
};

const LogoPlacement* find_logo_placement(int placement)
{
    // For example, 5 or -1 gives NULL, and the getters then fall back to "Unknown" or "unknown".
    if (placement < 0 || placement >= static_cast<int>(std::size(logo_placements)))
        return nullptr;
    return &logo_placements[placement];
}

using SummaryPtr = std::unique_ptr<KvLayoutSummary, decltype(&kv_layout_summary_destroy)>;
using LegacySummaryPtr = std::unique_ptr<KvLegacyLayoutSummary, decltype(&kv_legacy_layout_free_summary)>;

using kv::xml::each_child_element;

// Layout packages.

// The root's "type", which a package must be signed to make a custom markup
// transform.
bool read_layout_type(xmlNode* root, int is_signed, gint32* type)
{
    // A wrong root name sets a fresh message, whereas a missing or empty "type" appends to the
    // attribute reader's message.
    if (!kv_xml_node_has_name(root, "layout")) {
        kv_error_set("Incompatible layout file.");
        return false;
    }
    kv::GStr text(kv_xml_get_nonempty_required_attribute_value_as_utf8(root, "type"));
    if (!text) {
        kv_error_append("Incompatible layout file.");
        return false;
    }
    // "custom markup transform" is accepted only from a signed package; from an unsigned one it
    // fails just like an unknown type.
    if (strcmp(text.get(), "simple") == 0) {
        *type = KV_LAYOUT_TYPE_SIMPLE;
    } else if (strcmp(text.get(), "custom markup transform") == 0 && is_signed) {
        *type = KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM;
    } else {
        kv_error_set("Incompatible layout file.");
        return false;
    }
    return true;
}

bool check_generation(xmlNode* root)
{
    int generation = 0;
    // The attribute is required, and a missing or unreadable value is reported as an incompatible
    // file.
    if (!kv_xml_get_required_attribute_value_as_int(&generation, root, "generation")) {
        kv_error_set("Incompatible layout file.");
        return false;
    }
    // Only values above 1 are refused, so 0, 1 and negative values all pass.
    if (generation > 1) {
        kv_error_set("The layout file needs more recent software.");
        return false;
    }
    return true;
}

bool read_logo(KvLayoutSummary* summary, xmlNode* logo)
{
    int placement = 0;
    if (!kv_layout_logo_placement_parse_from_required_attribute(&placement, logo, "placement"))
        return false;
    // The placement is stored before the later checks; if one of them fails, the caller frees the
    // partly filled summary.
    summary->logo_placement = placement;
    if (!kv_xml_get_attribute_value_as_utf8(&summary->logo_width, logo, "width") ||
        !kv_xml_get_attribute_value_as_utf8(&summary->logo_height, logo, "height"))
        return false;
    xmlNode* image_file = kv_xml_get_required_distinct_child_node(logo, "image-file");
    if (!image_file)
        return false;
    kv::GStr file_name(kv_xml_get_required_attribute_value_as_utf8(image_file, "file-name"));
    // The file name stays in its guard until the media type has also been read, so it is handed to
    // the summary only when the whole image-file element is valid and is freed otherwise.
    if (!file_name || !kv_file_type_parse_media_type_from_required_attribute(&summary->logo_image_file_type,
                                                                             image_file, "type"))
        return false;
    summary->logo_image_file_name = file_name.release();
    return true;
}

bool read_simple_layout(KvLayoutSummary* summary, xmlDoc* document, xmlNode* root)
{
    xmlNode* logo = nullptr;
    // The logo is optional: success with no element leaves logo NULL and skips read_logo, while a
    // failed lookup fails the read.
    if (!kv_xml_get_distinct_child_node(&logo, root, "logo") || (logo && !read_logo(summary, logo)))
        return false;
    xmlNode* footer = nullptr;
    if (!kv_xml_get_distinct_child_node(&footer, root, "footer"))
        return false;
    // Footers keep their line breaks.
    return !footer || kv_xml_parse_langstr(&summary->footer, document, footer, "text", 0);
}

bool read_custom_markup_transform(KvLayoutSummary* summary, xmlNode* root)
{
    // Children other than "language" are passed over; the first language without a tag stops the
    // walk and fails the read. Tags are appended in document order.
    const bool read = each_child_element(root, [&](xmlNode* child) {
        if (!kv_xml_node_has_name(child, "language"))
            return true;
        kv::GStr tag(kv_xml_get_required_attribute_value_as_ascii(child, "tag"));
        if (!tag)
            return false;
        kv_layout_summary_add_language(summary, kv_layout_language_new(tag.get()));
        return true;
    });
    if (!read)
        return false;
    // A custom markup transform needs at least one language.
    if (kv::dlist::is_empty(summary->languages_head)) {
        kv_error_set("Missing languages.");
        return false;
    }
    return true;
}

bool read_layout_contents(KvLayoutSummary* summary, xmlDoc* document, xmlNode* root)
{
    // The name is required, the author is optional, and the version must be non-empty text in one
    // child, compacted and in Latin-1; the first of these to fail ends the read with the message
    // it set.
    summary->name = kv_xml_parse_required_langstr(document, root, "name", 1);
    if (!summary->name || !kv_xml_parse_langstr(&summary->author, document, root, "author", 1) ||
        !kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_latin1(&summary->version, document,
                                                                                      root, "version"))
        return false;
    // read_layout_type allows only the two types, so anything that is not simple is a custom
    // markup transform here.
    if (summary->type == KV_LAYOUT_TYPE_SIMPLE)
        return read_simple_layout(summary, document, root);
    return read_custom_markup_transform(summary, root);
}

// Legacy layouts. Violations fail without a message of their own.

struct LegacyReader {
    // The summary being filled; the caller's guard owns it, so anything linked into it is freed
    // even when reading fails.
    KvLegacyLayoutSummary* summary;
    xmlDoc* document;
    // Each points at the next pointer where the next node goes: first the summary's list head,
    // then the last node's next, so appends keep document order without walking the chain.
    KvLegacyLayoutLanguage** languages_end;
    KvLegacyLayoutPaper** papers_end;
    // The name and author, taken into the summary at the end.
    kv::LangstrBuilder name;
    kv::LangstrBuilder author;

    // Adds one translation from the element to the builder, so repeated name or author elements
    // each add a translation.
    bool read_translation(kv::LangstrBuilder& langstr, xmlNode* element) const
    {
        return kv_xml_parse_langstr_translation_into(langstr, document, element, 1, 1);
    }

    bool read_paper(xmlNode* element)
    {
        // The id is required, and its guard frees it on every failure path.
        kv::GStr id(kv_xml_get_required_attribute_value_as_ascii(element, "id"));
        if (!id)
            return false;
        kv::LangstrBuilder names;
        // Every child element of a paper must be a paper-name, because any other element makes the
        // walk fail through the short-circuit.
        const bool read = each_child_element(element, [&](xmlNode* child) {
            return kv_xml_node_has_name(child, "paper-name") && read_translation(names, child);
        });
        // Taken even after a failed walk so that a partly built name is freed; a paper needs at
        // least one translation.
        KvLangstr* name = names.take();
        if (!read || !name) {
            kv_langstr_free(name);
            return false;
        }
        // Linked only after every check has passed, so a failed paper leaves the chain as it was.
        auto* paper = g_new0(KvLegacyLayoutPaper, 1);
        paper->id = id.release();
        paper->name = name;
        *papers_end = paper;
        papers_end = &paper->next;
        return true;
    }

    bool read_language(xmlNode* element)
    {
        // The tag goes straight into the new node, which owns it from then on.
        char* tag = kv_xml_get_required_attribute_value_as_ascii(element, "tag");
        if (!tag)
            return false;
        auto* language = g_new0(KvLegacyLayoutLanguage, 1);
        language->tag = tag;
        *languages_end = language;
        languages_end = &language->next;
        return true;
    }

    bool read_child(xmlNode* child)
    {
        // Name and author may repeat and add translations, version and start-commands may appear
        // only once each, and any other element fails the whole read.
        if (kv_xml_node_has_name(child, "name"))
            return read_translation(name, child);
        if (kv_xml_node_has_name(child, "author"))
            return read_translation(author, child);
        if (kv_xml_node_has_name(child, "version")) {
            // A second version element fails instead of replacing the first.
            if (summary->version)
                return false;
            summary->version = kv_xml_get_nonempty_text_content_as_compact_latin1(document, child);
            return summary->version != nullptr;
        }
        if (kv_xml_node_has_name(child, "start-commands")) {
            if (summary->start_commands_file)
                return false;
            summary->start_commands_file = kv_xml_get_required_attribute_value_as_ascii(child, "from");
            return summary->start_commands_file != nullptr;
        }
        if (kv_xml_node_has_name(child, "language"))
            return read_language(child);
        if (kv_xml_node_has_name(child, "paper"))
            return read_paper(child);
        return false;
    }
};

void free_legacy_languages(KvLegacyLayoutLanguage* language)
{
    // Walks the chain and frees each node's tag and the node itself; NULL frees nothing.
    while (language) {
        KvLegacyLayoutLanguage* next = language->next;
        g_free(language->tag);
        g_free(language);
        language = next;
    }
}

void free_legacy_papers(KvLegacyLayoutPaper* paper)
{
    // Frees each paper's id, name and node in turn; NULL frees nothing.
    while (paper) {
        KvLegacyLayoutPaper* next = paper->next;
        g_free(paper->id);
        kv_langstr_free(paper->name);
        g_free(paper);
        paper = next;
    }
}

// A copy of a singly linked list, in order, each node copied by `copy`.
template <class T, class Copy>
T* copy_chain(const T* source, Copy copy)
{
    // end always points at the next pointer still to be filled, so each copy is appended in source
    // order; an empty source gives NULL.
    T* first = nullptr;
    T** end = &first;
    for (; source; source = source->next) {
        T* node = g_new0(T, 1);
        copy(node, source);
        *end = node;
        end = &node->next;
    }
    return first;
}

}  // namespace

zip_t* kv_layout_open_zip_archive_for_reading(const char* path, int* is_signed)
{
    // is_signed reports whether the package is signed, which read_layout_type needs before it
    // accepts a custom markup transform.
    return kv_package_open_zip_archive_for_reading(path, is_signed);
}

zip_source_t* kv_layout_create_zip_source_for_reading(const char* path, int* is_signed)
{
    return kv_package_create_zip_source_for_reading(path, is_signed);
}

const char* kv_layout_logo_placement_get_name(int placement)
{
    const LogoPlacement* entry = find_logo_placement(placement);
    // Placements outside the table are shown as "Unknown" rather than failing.
    return entry ? entry->name : "Unknown";
}

const char* kv_layout_logo_placement_get_identifier(int placement)
{
    const LogoPlacement* entry = find_logo_placement(placement);
    return entry ? entry->identifier : "unknown";
}

int kv_layout_logo_placement_parse(int* placement, const char* identifier)
{
    // The identifier must match exactly, case included; on no match *placement is left unchanged
    // and an error is set.
    for (int i = 0; i < static_cast<int>(std::size(logo_placements)); ++i) {
        if (strcmp(identifier, logo_placements[i].identifier) == 0) {
            *placement = i;
            return 1;
        }
    }
    kv_error_set("Invalid logo placement.");
    return 0;
}

int kv_layout_logo_placement_parse_from_required_attribute(int* placement, xmlNode* element,
                                                           const char* name)
{
    // A missing attribute fails with the reader's message, and an unknown identifier with "Invalid
    // logo placement.".
    kv::GStr identifier(kv_xml_get_required_attribute_value_as_utf8(element, name));
    return identifier && kv_layout_logo_placement_parse(placement, identifier.get());
}

KV_RECORD_FAMILY(kv_layout_language, KvLayoutLanguage)

KvLayoutLanguage* kv_layout_language_new(const char* tag)
{
    KvLayoutLanguage* language = kv::record::create<KvLayoutLanguage>();
    // The tag is copied, so the caller keeps ownership of its string.
    language->tag = g_strdup(tag);
    return language;
}

KV_RECORD_FAMILY(kv_layout_summary, KvLayoutSummary)
KV_RECORD_ADD(kv_layout_summary_add_language, KvLayoutSummary, KvLayoutLanguage, languages_tail)

KvLayoutSummary* kv_layout_summary_new(const char* path, gint32 type)
{
    KvLayoutSummary* summary = kv::record::create<KvLayoutSummary>();
    // The path is copied; the fields that come from the file are filled in later by the readers.
    summary->path = g_strdup(path);
    summary->type = type;
    return summary;
}

KvLayoutSummary* kv_layout_summary_read_from_file(const char* path)
{
    int is_signed = 0;
    kv::ZipPtr archive(kv_layout_open_zip_archive_for_reading(path, &is_signed));
    if (!archive) {
        kv_error_append("Could not read layout file.");
        return nullptr;
    }
    kv::XmlDocPtr document(kv_xml_parse_zip_file(archive.get(), layout_member_name));
    // The archive is released as soon as the member has been parsed, because only the parsed
    // document is used after this.
    archive.reset();
    if (!document) {
        kv_error_append("Could not parse layout file.");
        return nullptr;
    }
    xmlNode* root = kv_xml_get_root_element(document.get());
    if (!root) {
        kv_error_append("Broken layout file.");
        return nullptr;
    }
    gint32 type = 0;
    // Type and generation failures return with their own messages, without the "Invalid layout
    // file." that content failures receive.
    if (!read_layout_type(root, is_signed, &type) || !check_generation(root))
        return nullptr;
    // The guard frees the summary and whatever the content readers have already stored in it
    // whenever reading fails.
    SummaryPtr summary(kv_layout_summary_new(path, type), kv_layout_summary_destroy);
    if (!read_layout_contents(summary.get(), document.get(), root)) {
        kv_error_append("Invalid layout file.");
        return nullptr;
    }
    return summary.release();
}

KvLayoutSummaryList* kv_layout_summary_list_new(void)
{
    auto* list = g_new0(KvLayoutSummaryList, 1);
    // The list starts empty, with its head and tail linked to each other by kv::dlist::init.
    kv::dlist::init(list->head, list->tail);
    return list;
}

void kv_layout_summary_list_destroy(KvLayoutSummaryList* list)
{
    if (!list)
        return;
    // Destroys every summary in the list, then the list record itself.
    kv::dlist::free_list(list->head, list->tail, kv_layout_summary_destroy);
    g_free(list);
}

KV_RECORD_ADD(kv_layout_summary_list_add_layout_summary, KvLayoutSummaryList, KvLayoutSummary, tail)

KvLayoutSummaryList* kv_layout_summary_list_read_from_folder(const char* folder_path)
{
    KvLayoutSummaryList* list = kv_layout_summary_list_new();
    // A file that fails to read is passed over with its error left set; only a failed listing
    // discards the summaries collected so far and returns NULL.
    const int listed = kv::folder_poll::for_each_entry_name(folder_path, [&](const char* name) {
        if (!kv_utf8_has_suffix_case_insensitive_ascii(name, layout_suffix))
            return true;
        kv::GStr path(kv_fs_utils_create_path_in_folder(folder_path, name));
        // Summaries are appended at the tail in the order the listing hands out the names.
        if (KvLayoutSummary* summary = kv_layout_summary_read_from_file(path.get()))
            kv_layout_summary_list_add_layout_summary(list, summary);
        return true;
    });
    if (!listed) {
        kv_layout_summary_list_destroy(list);
        return nullptr;
    }
    return list;
}

KvLayoutSummaryList* kv_layout_summary_list_read_from_workspace(const KvWorkspace* workspace)
{
    return kv_layout_summary_list_read_from_folder(workspace->layouts_folder_path);
}

KvLegacyLayoutSummary* kv_legacy_layout_read_summary(const char* path)
{
    // The archive is opened plainly, without the signature check that packages get.
    kv::ZipPtr archive(kv_zip_open_archive_for_reading(path));
    if (!archive)
        return nullptr;
    kv::XmlDocPtr document(kv_xml_parse_zip_file(archive.get(), layout_member_name));
    archive.reset();
    if (!document)
        return nullptr;
    xmlNode* root = kv_xml_get_root_element(document.get());
    // Each failure from here on returns NULL without adding any text of its own.
    if (!root || !kv_xml_node_has_name(root, "layout"))
        return nullptr;
    kv::GStr standard(kv_xml_get_required_attribute_value_as_utf8(root, "standard"));
    if (!standard || strcmp(standard.get(), legacy_layout_standard) != 0)
        return nullptr;

    LegacySummaryPtr summary(g_new0(KvLegacyLayoutSummary, 1), kv_legacy_layout_free_summary);
    summary->path = g_strdup(path);
    // The tail pointers start at the summary's list heads, and both builders start empty.
    LegacyReader reader{summary.get(), document.get(), &summary->languages, &summary->papers, {}, {}};
    const bool read = each_child_element(root, [&](xmlNode* child) { return reader.read_child(child); });
    // Taken before the result is checked, so that after a failed read the partial name and author
    // are freed together with the summary.
    summary->name = reader.name.take();
    summary->author = reader.author.take();
    if (!read)
        return nullptr;
    // A legacy layout needs a name, a start-commands file and at least one language; the author,
    // version and papers are optional.
    if (!summary->name || !summary->start_commands_file || !summary->languages)
        return nullptr;
    return summary.release();
}

KvLegacyLayoutSummary* kv_legacy_layout_clone_summary(const KvLegacyLayoutSummary* summary)
{
    // A deep copy: each string, language string and chain node is newly allocated, so the copy and
    // the source can be freed separately.
    auto* copy = g_new0(KvLegacyLayoutSummary, 1);
    copy->path = g_strdup(summary->path);
    copy->name = kv_langstr_clone(summary->name);
    copy->author = kv_langstr_clone(summary->author);
    copy->version = g_strdup(summary->version);
    copy->start_commands_file = g_strdup(summary->start_commands_file);
    // Both chains are copied in order, node by node, and an empty chain stays NULL.
    copy->languages = copy_chain(summary->languages, [](KvLegacyLayoutLanguage* node,
                                                        const KvLegacyLayoutLanguage* source) {
        node->tag = g_strdup(source->tag);
    });
    copy->papers = copy_chain(summary->papers, [](KvLegacyLayoutPaper* node, const KvLegacyLayoutPaper* source) {
        node->id = g_strdup(source->id);
        node->name = kv_langstr_clone(source->name);
    });
    return copy;
}

void kv_legacy_layout_free_summary(KvLegacyLayoutSummary* summary)
{
    // NULL is allowed and does nothing.
    if (!summary)
        return;
    g_free(summary->path);
    kv_langstr_free(summary->name);
    kv_langstr_free(summary->author);
    g_free(summary->version);
    g_free(summary->start_commands_file);
    free_legacy_languages(summary->languages);
    free_legacy_papers(summary->papers);
    g_free(summary);
}

char* kv_util_get_layout_string(const KvSettings* settings, const KvLayoutSummary* summary)
{
    // Both summary kinds share the same description text made from name, author and version.
    return kv::model::description_text(settings, summary->name, summary->author, summary->version);
}

char* kv_util_get_legacy_layout_string(const KvSettings* settings, const KvLegacyLayoutSummary* summary)
{
    return kv::model::description_text(settings, summary->name, summary->author, summary->version);
}
