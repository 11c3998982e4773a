/*
 * Helpers shared by the XML-backed file kinds. `open_xml_file` parses a file and checks its root,
 * with the error texts supplied by the kind. The description helpers read and write the name,
 * author and version, and `description_text` joins these three values into one UTF-8 display line.
 */
#include "model/xml_file.h"

#include "foundation/char.h"
#include "foundation/checked_write.h"
#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "foundation/xml.h"

namespace kv::model {

xmlNode* open_xml_file(XmlDocPtr& document, const char* path, const XmlFileKind& kind)
{
    // The caller's pointer owns the parsed document, so the returned root stays valid only while
    // that pointer holds it.
    document.reset(kv_xml_parse_file(path));
    if (!document) {
        kv_error_append(kind.loading_error);
        return nullptr;
    }
    xmlNode* root = kv_xml_get_root_element(document.get());
    if (!root) {
        kv_error_append(kind.invalid_error);
        return nullptr;
    }
    if (!kv_xml_node_has_name(root, kind.root)) {
        // A wrong root replaces the error chain, while the other two failures append to it.
        kv_error_set(kind.wrong_root);
        return nullptr;
    }
    return root;
}

bool read_description(xmlDoc* document, xmlNode* root, KvLangstr** name, KvLangstr** author, char** version)
{
    *name = kv_xml_parse_required_langstr(document, root, "name", 1);
    // The name is required; the checks stop at the first failure.
    return *name && kv_xml_parse_langstr(author, document, root, "author", 1) &&
           kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_latin1(version, document, root,
                                                                                      "version");
}

bool write_text_element(FILE* file, int indent, const char* name, const char* text)
{
    return kv_xml_write_tabs(file, indent) && kv_util_fprintf(file, "<%s>", name) &&
           kv_xml_write_string(file, text) && kv_util_fprintf(file, "</%s>\n", name);
}

bool write_head(FILE* file, const char* root, const KvLangstr* name, const KvLangstr* author, const char* version)
{
    // The declaration names ISO-8859-1, so the text written after it must be Latin-1.
    if (!kv_util_fprintf(file, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\n<%s>\n\n", root) ||
        !kv_xml_write_langstr(file, name, "name", 1) || !kv_xml_write_langstr(file, author, "author", 1))
        return false;
    // An empty or NULL version writes no element and still counts as success.
    return !(version && *version) || write_text_element(file, 1, "version", version);
}

char* description_text(const KvSettings* settings, const KvLangstr* name, const KvLangstr* author,
                       const char* version)
{
    // Example: name "Grid", author "Ann" and version "2" give "Grid (Ann) 2"; a missing name gives
    // a line that starts empty.
    const char* name_text = kv_util_get_langstr_string(settings, name);
    GString* text = kv_latin1_string_new(name_text ? name_text : "");
    const char* author_text = kv_util_get_langstr_string(settings, author);
    if (author_text && *author_text)
        kv_latin1_string_append_printf(text, " (%s)", author_text);
    if (version && *version)
        kv_latin1_string_append_printf(text, " %s", version);
    // The text is assembled in Latin-1 and only then converted, so the result is a new UTF-8
    // string.
    kv::GStr latin1(kv_latin1_string_free(text, 0));
    return kv_convert_latin1_to_utf8(latin1.get());
}

}  // namespace kv::model
