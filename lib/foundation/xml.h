#pragma once

// XML through libxml2: parsing with diagnostics in the error chain, building,
// reading with the suite's rules for required, non-empty and unique items,
// the XML forms of multi-language strings and remarks, and hand-written XML
// for the writers that print their files themselves.
//
// Parsing never touches the network and never loads external DTDs or
// external entities; internal entities are substituted.

#include "foundation/langstr.h"
#include "foundation/remark_list.h"

#include <glib.h>
#include <libxml/tree.h>
#include <stdio.h>
#include <zip.h>

#include <memory>

// Documents. The caller owns a parsed or new document.

// Opens the file ("rb") and parses it. "Could not parse XML data." in front of
// the parser's messages (at most 15 lines).
xmlDoc* kv_xml_parse_file(const char* path);
// As above; a file that does not exist is success with *document NULL.
int kv_xml_parse_file_if_exists(xmlDoc** document, const char* path);
// Parses a member of an open zip archive. "Could not parse compressed XML
// data." in front of the parser's messages, or of the zip layer's when the
// member cannot be read whole within KV_XML_ZIP_MEMBER_LIMIT bytes.
xmlDoc* kv_xml_parse_zip_file(zip_t* archive, const char* name);
// The largest XML member read from an archive, 4 MiB. A few kilobytes of
// compressed data can inflate to gigabytes, and libxml2's tree takes some
// fifty times the text of dense markup; real layouts, stylesheets and
// command files are a few dozen kilobytes.
inline constexpr gsize KV_XML_ZIP_MEMBER_LIMIT = 4u * 1024u * 1024u;
// Empty document of XML version "1.0". "Error when creating new empty XML tree."
xmlDoc* kv_xml_new_doc(void);
// NULL is allowed.
void kv_xml_free_doc(xmlDoc* document);

// Saves the document indented in the named encoding (NULL: UTF-8).
// "Could not create XML saving context for file.", "Could not write XML data."
int kv_xml_write_to_stream(xmlDoc* document, FILE* file, const char* encoding);
// Writes the file atomically: a failed write leaves an old file as it was.
int kv_xml_write_to_file(xmlDoc* document, const char* path, const char* encoding);
// New UTF-8 text of the whole document, its length in *length (may be NULL).
// "Could not write XML data to memory buffer."
char* kv_xml_write_to_string(xmlDoc* document, int* length);

// Building. Each returns the new element, or 1, on success.
// "Error when creating an XML element."
xmlNode* kv_xml_add_root_element(xmlDoc* document, const char* name);
// "Error when creating an XML child element."
xmlNode* kv_xml_add_child_element(xmlNode* element, const char* name);
// The text is stored as it is and escaped when written; NULL gives an empty
// element. "Error when creating an XML text child element."
xmlNode* kv_xml_add_child_element_with_utf8_text_content(xmlNode* element, const char* name,
                                                          const char* text);
xmlNode* kv_xml_add_child_element_with_ascii_text_content(xmlNode* element, const char* name,
                                                           const char* text);
xmlNode* kv_xml_add_child_element_with_latin1_text_content(xmlNode* element, const char* name,
                                                            const char* text);
// "Missing value for XML attribute." for a NULL value, "Error when setting an
// XML attribute."
int kv_xml_set_attribute(xmlNode* element, const char* name, const char* value);
int kv_xml_set_attribute_with_ascii_content(xmlNode* element, const char* name, const char* value);
int kv_xml_set_attribute_with_latin1_content(xmlNode* element, const char* name, const char* value);
// "true" or "false".
int kv_xml_set_attribute_to_boolean(xmlNode* element, const char* name, int value);
int kv_xml_set_attribute_to_int(xmlNode* element, const char* name, int value);
// Enough digits to read back the same double; "." as decimal character.
int kv_xml_set_attribute_to_double(xmlNode* element, const char* name, double value);
// One child `name` per node, its "lang" attribute the language code and its
// text the node's text; the empty string adds nothing.
int kv_xml_add_langstr(xmlNode* element, const char* name, const KvLangstr* langstr);

// Reading attributes. The base readers succeed with *text NULL when the
// element has no such attribute. New texts; on failure *text is NULL.
// "Error when reading XML attribute."; the ASCII and Latin-1 forms put
// "Invalid XML attribute content." in front of the check's message.
int kv_xml_get_attribute_value_as_utf8(char** text, xmlNode* element, const char* name);
int kv_xml_get_attribute_value_as_ascii(char** text, xmlNode* element, const char* name);
int kv_xml_get_attribute_value_as_latin1(char** text, xmlNode* element, const char* name);
// A present but empty attribute fails: "Empty XML attribute: %s".
int kv_xml_get_nonempty_attribute_value_as_utf8(char** text, xmlNode* element, const char* name);
// An absent attribute fails: "Missing XML attribute: %s".
char* kv_xml_get_required_attribute_value_as_utf8(xmlNode* element, const char* name);
char* kv_xml_get_required_attribute_value_as_ascii(xmlNode* element, const char* name);
char* kv_xml_get_required_attribute_value_as_latin1(xmlNode* element, const char* name);
char* kv_xml_get_nonempty_required_attribute_value_as_utf8(xmlNode* element, const char* name);
char* kv_xml_get_nonempty_required_attribute_value_as_latin1(xmlNode* element, const char* name);

// Typed readers: the value in *value on success, left alone on failure.
// Exactly "true" or "false": "Invalid boolean value in XML attribute: %s".
int kv_xml_get_required_attribute_value_as_boolean(int* value, xmlNode* element, const char* name);
// "Invalid integer value in XML attribute: %s" in front of the parser's text.
int kv_xml_get_required_attribute_value_as_int(int* value, xmlNode* element, const char* name);
int kv_xml_get_required_attribute_value_as_int_in_range(int* value, xmlNode* element, const char* name,
                                                        int min, int max);
// "Invalid floating point number in XML attribute: %s" in front.
int kv_xml_get_required_attribute_value_as_double_in_range(double* value, xmlNode* element,
                                                           const char* name, double min, double max);
// An absent attribute gives the fallback; a present one must be non-empty
// and valid.
int kv_xml_get_attribute_value_as_boolean_with_fallback(int* value, xmlNode* element, const char* name,
                                                        int fallback);
int kv_xml_get_attribute_value_as_int_in_range_with_fallback(int* value, xmlNode* element,
                                                             const char* name, int min, int max,
                                                             int fallback);
int kv_xml_get_attribute_value_as_double_in_range_with_fallback(double* value, xmlNode* element,
                                                                const char* name, double min,
                                                                double max, double fallback);

// Children and names. Only element children count.
// "Missing root element in XML tree."
xmlNode* kv_xml_get_root_element(xmlDoc* document);
// *child is the only child element of that name, or NULL when there is none;
// a second one fails: "Duplicate XML nodes found where not allowed.".
int kv_xml_get_distinct_child_node(xmlNode** child, xmlNode* element, const char* name);
// None fails: "Missing XML node: %s".
xmlNode* kv_xml_get_required_distinct_child_node(xmlNode* element, const char* name);
int kv_xml_node_has_name(const xmlNode* node, const char* name);
int kv_xml_node_has_attribute(const xmlNode* node, const char* name);
int kv_xml_node_has_child_node_with_name(const xmlNode* node, const char* name);
// Borrowed.
const char* kv_xml_get_node_name(const xmlNode* node);

namespace kv::xml {

// Calls `f` on the element children in document order until it returns
// false; false then, else true.
template <class F>
bool each_child_element(xmlNode* element, F f)
{
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && !f(child))
            return false;
    }
    return true;
}

}  // namespace kv::xml

// Text content: the text of the element's children with entities replaced;
// "" for an element without text. New texts.
// "Error reading text content from XML node."
char* kv_xml_get_text_content_as_utf8(xmlDoc* document, xmlNode* element);
// "Invalid XML node content." in front of the conversion's message.
char* kv_xml_get_text_content_as_latin1(xmlDoc* document, xmlNode* element);
// Trimmed, runs of white space as single spaces.
char* kv_xml_get_text_content_as_compact_latin1(xmlDoc* document, xmlNode* element);
// "Missing text content in XML." in front of "Text content is empty.".
char* kv_xml_get_nonempty_text_content_as_compact_latin1(xmlDoc* document, xmlNode* element);
// The text of the distinct child `name`; no such child is success with NULL.
int kv_xml_get_text_content_from_distinct_child_node_as_latin1(char** text, xmlDoc* document,
                                                               xmlNode* element, const char* name);
int kv_xml_get_text_content_from_distinct_child_node_as_compact_latin1(char** text, xmlDoc* document,
                                                                       xmlNode* element,
                                                                       const char* name);
int kv_xml_get_text_content_from_distinct_child_node_as_utf8(char** text, xmlDoc* document,
                                                             xmlNode* element, const char* name);
int kv_xml_get_text_content_from_distinct_child_node_as_compact_utf8(char** text, xmlDoc* document,
                                                                     xmlNode* element,
                                                                     const char* name);
// A present child must have text: "Missing text content in XML.".
int kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_latin1(char** text,
                                                                                xmlDoc* document,
                                                                                xmlNode* element,
                                                                                const char* name);
int kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_utf8(char** text,
                                                                              xmlDoc* document,
                                                                              xmlNode* element,
                                                                              const char* name);
// The child is required: "Missing XML node: %s".
char* kv_xml_get_nonempty_text_content_from_required_distinct_child_node_as_compact_utf8(
    xmlDoc* document, xmlNode* element, const char* name);

// Multi-language strings and remarks.
// Reads the element's "lang" attribute and text into *langstr by the
// setter's rules. With `compact` the text's white space runs become single
// spaces, else line feeds are kept. "Empty XML lang attribute where not
// allowed.", "Empty text content in XML where not allowed."
int kv_xml_parse_langstr_translation(KvLangstr** langstr, xmlDoc* document, xmlNode* element,
                                     int language_required, int compact);
// The same into a builder, for readers that gather many translations.
int kv_xml_parse_langstr_translation_into(kv::LangstrBuilder& builder, xmlDoc* document, xmlNode* element,
                                          int language_required, int compact);
// Every child element `child_name` in document order; none gives the empty
// string. On failure *langstr is NULL.
int kv_xml_parse_langstr(KvLangstr** langstr, xmlDoc* document, xmlNode* element,
                         const char* child_name, int compact);
// The empty string fails: "Missing XML node: %s".
KvLangstr* kv_xml_parse_required_langstr(xmlDoc* document, xmlNode* element, const char* child_name,
                                         int compact);
// A remark from the children "code" (exactly one) and "description" (one
// per translation). "Remark in XML has multiple codes.", "Missing or invalid
// remark code in XML data.", "Missing remark content in XML data."
KvRemark* kv_xml_parse_remark(xmlDoc* document, xmlNode* element);

// Hand-written XML. The Latin-1 text escaped for element content and
// attribute values; NULL gives NULL. Control bytes that XML 1.0 cannot hold
// become spaces.
char* kv_xml_latin1_to_xml(const char* text);
// The text escaped (NULL writes nothing). "File I/O error when writing to file."
int kv_xml_write_string(FILE* file, const char* text);
int kv_xml_write_tabs(FILE* file, int count);
// One line per node: `indent` tabs, <name lang="code">text</name>.
int kv_xml_write_langstr(FILE* file, const KvLangstr* langstr, const char* name, int indent);

// Frees libxml2's global state at program shutdown, after the XSLT clean-up
// (kv_xslt_clean_up); nothing may use libxml2 afterwards.
void kv_xml_clean_up(void);

// Scope guards for use inside function bodies.
namespace kv {

struct XmlDocDeleter {
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
struct XmlFreeDeleter {
    void operator()(void* p) const { xmlFree(p); }
};

using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;
using XmlCharPtr = std::unique_ptr<xmlChar, XmlFreeDeleter>;

}  // namespace kv
