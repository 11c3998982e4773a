// Reading XML: attributes, children, text content, multi-language strings and remarks.

#include "foundation/xml.h"

#include "foundation/char.h"
#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/util.h"
#include "foundation/xml_internal.h"

#include <string.h>

using kv::xml_internal::xml_text;

namespace {

// Reinterprets libxml2's unsigned-byte text as plain chars without copying, so the result stays
// owned by the node or buffer it came from.
const char* c_text(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

// A libxml2 text as a new GLib text.
char* take_xml_text(xmlChar* text)
{
    // The copy is made before xmlFree so that callers receive GLib memory and release it with
    // g_free, never with xmlFree.
    char* copy = g_strdup(c_text(text));
    xmlFree(text);
    return copy;
}

// Searches only direct children, skipping text, comment and other non-element nodes. It compares
// the stored local name exactly, so elements of that name in any namespace match.
xmlNode* first_child_element(const xmlNode* element, const char* name)
{
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, xml_text(name)))
            return child;
    }
    return nullptr;
}

// Continues the search after `element` among its later siblings. Together with first_child_element
// this visits every child element named `name` in document order, as kv_xml_parse_langstr does.
xmlNode* next_sibling_element(const xmlNode* element, const char* name)
{
    for (xmlNode* sibling = element->next; sibling; sibling = sibling->next) {
        if (sibling->type == XML_ELEMENT_NODE && xmlStrEqual(sibling->name, xml_text(name)))
            return sibling;
    }
    return nullptr;
}

// Separates an element that really has no text from one whose text libxml2 failed to collect. An
// empty result from xmlNodeListGetString counts as an error only when this returns true.
bool has_text_children(const xmlNode* element)
{
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
            child->type == XML_ENTITY_REF_NODE)
            return true;
    }
    return false;
}

// The attribute as a new UTF-8 text; 1 and NULL when it is absent.
int get_attribute(char** text, xmlNode* element, const char* name)
{
    *text = nullptr;
    // On success the libxml2 copy is swapped for a GLib copy held in *text.
    xmlChar* value = xmlGetProp(element, xml_text(name));
    if (value) {
        *text = take_xml_text(value);
        return 1;
    }
    // xmlGetProp gives NULL both for an absent attribute and for one it could not build, so
    // xmlHasProp tells them apart. Absent is success with *text NULL; present but unreadable is 0
    // with the error set.
    if (xmlHasProp(element, xml_text(name))) {
        kv_error_set("Error when reading XML attribute.");
        return 0;
    }
    return 1;
}

// A present attribute's text through `check` (which sets the error chain and
// returns NULL on failure, freeing nothing).
using TextCheck = char* (*)(const char* text);

// Returns a fresh copy rather than `text` itself, because get_checked_attribute frees its UTF-8
// original right after the check.
char* check_ascii(const char* text)
{
    return kv_ascii_assert_in_utf8(text) ? g_strdup(text) : nullptr;
}

// Its new string becomes the result; a NULL return is treated as failure by get_checked_attribute.
char* check_latin1(const char* text)
{
    return kv_convert_utf8_to_latin1(text);
}

// There are three outcomes. A read error gives 0 and NULL. An absent attribute gives 1 and NULL
// without calling `check`. A present one gives 1 with the checked copy, or 0 with a sentence
// appended to the check's own error.
int get_checked_attribute(char** text, xmlNode* element, const char* name, TextCheck check)
{
    kv::GStr utf8;
    char* raw = nullptr;
    if (!get_attribute(&raw, element, name)) {
        *text = nullptr;
        return 0;
    }
    // The GStr owns the UTF-8 text from here on, so it is freed on every return below.
    utf8.reset(raw);
    if (!utf8) {
        *text = nullptr;
        return 1;
    }
    *text = check(utf8.get());
    if (!*text) {
        kv_error_append("Invalid XML attribute content.");
        return 0;
    }
    return 1;
}

using AttributeReader = int (*)(char** text, xmlNode* element, const char* name);

// Turns absence into an error. A reader failure passes through unchanged, and a successful read
// with NULL sets "Missing XML attribute" and still returns NULL, so callers need to test only for
// NULL.
char* get_required(xmlNode* element, const char* name, AttributeReader reader)
{
    char* text = nullptr;
    if (!reader(&text, element, name))
        return nullptr;
    if (!text)
        kv_error_set_utf8_printf("Missing XML attribute: %s", name);
    return text;
}

// `text` is freed when it is empty.
char* require_nonempty_attribute(char* text, const char* name)
{
    // Takes ownership of `text`. A NULL passes through untouched, so the "Missing" error from
    // get_required survives. An empty string is freed and becomes NULL with its own error.
    if (text && !*text) {
        g_free(text);
        kv_error_set_utf8_printf("Empty XML attribute: %s", name);
        return nullptr;
    }
    return text;
}

// Only the exact lowercase words are accepted. "1", "TRUE" or " true" fail, and *value is then
// left unchanged.
int parse_boolean(int* value, const char* text, const char* name)
{
    if (strcmp(text, "true") == 0) {
        *value = 1;
        return 1;
    }
    if (strcmp(text, "false") == 0) {
        *value = 0;
        return 1;
    }
    kv_error_set_utf8_printf("Invalid boolean value in XML attribute: %s", name);
    return 0;
}

int parse_int_in_range(int* value, const char* text, const char* name, int min, int max)
{
    // On failure the attribute name is appended to the error chain rather than replacing whatever
    // the parser left there.
    if (kv_util_parse_int_in_range(value, text, min, max))
        return 1;
    kv_error_append_utf8_printf("Invalid integer value in XML attribute: %s", name);
    return 0;
}

int parse_double_in_range(double* value, const char* text, const char* name, double min, double max)
{
    // Same pattern as parse_int_in_range: the helper's range check decides, and the attribute name
    // is appended on failure.
    if (kv_util_parse_double_in_range(value, text, min, max))
        return 1;
    kv_error_append_utf8_printf("Invalid floating point number in XML attribute: %s", name);
    return 0;
}

// The readers with fallback: an absent attribute gives the fallback, a
// present one must not be empty and is read by `parse` (text -> success).
template <class T, class Parse>
int read_with_fallback(T* value, xmlNode* element, const char* name, T fallback, Parse parse)
{
    // Uses the nonempty reader, so x="" is an error, not the fallback. With fallback 5, a missing
    // attribute stores 5 and x="7" stores what `parse` stores. An empty value returns 0 and leaves
    // *value unchanged.
    char* raw = nullptr;
    if (!kv_xml_get_nonempty_attribute_value_as_utf8(&raw, element, name))
        return 0;
    kv::GStr text(raw);
    if (!text) {
        *value = fallback;
        return 1;
    }
    return parse(text.get());
}

using Strip = char* (*)(const char* text);

using ContentReader = char* (*)(xmlDoc* document, xmlNode* element);

// The element's text by `read`, stripped by `strip` when given; `nonempty`
// refuses an empty result.
char* read_text(xmlDoc* document, xmlNode* element, ContentReader read, Strip strip, bool nonempty)
{
    // `read` returns a new string owned by `content`. `strip` makes another, and the reset frees
    // the unstripped one. On the nonempty failure the GStr frees the content before NULL is
    // returned.
    kv::GStr content(read(document, element));
    if (!content)
        return nullptr;
    if (strip)
        content.reset(strip(content.get()));
    if (nonempty && !kv_utf8_assert_nonempty(content.get())) {
        kv_error_append("Missing text content in XML.");
        return nullptr;
    }
    return content.release();
}

// As read_text for the distinct child `name`; no such child is success with
// NULL.
int get_child_text(char** text, xmlDoc* document, xmlNode* element, const char* name,
                   ContentReader read, Strip strip, bool nonempty)
{
    *text = nullptr;
    xmlNode* child = nullptr;
    // A duplicate child fails, and a missing one is 1 with NULL. Otherwise the return mirrors
    // read_text, so with `nonempty` a child whose text is empty after stripping gives 0 and NULL.
    if (!kv_xml_get_distinct_child_node(&child, element, name))
        return 0;
    if (!child)
        return 1;
    *text = read_text(document, child, read, strip, nonempty);
    return *text != nullptr;
}

}  // namespace

// Reading attributes.

int kv_xml_get_attribute_value_as_utf8(char** text, xmlNode* element, const char* name)
{
    return get_attribute(text, element, name);
}

int kv_xml_get_attribute_value_as_ascii(char** text, xmlNode* element, const char* name)
{
    return get_checked_attribute(text, element, name, check_ascii);
}

int kv_xml_get_attribute_value_as_latin1(char** text, xmlNode* element, const char* name)
{
    return get_checked_attribute(text, element, name, check_latin1);
}

int kv_xml_get_nonempty_attribute_value_as_utf8(char** text, xmlNode* element, const char* name)
{
    // Absent stays success with NULL; only an attribute given as empty is refused.
    if (!get_attribute(text, element, name))
        return 0;
    if (!*text)
        return 1;
    *text = require_nonempty_attribute(*text, name);
    return *text != nullptr;
}

char* kv_xml_get_required_attribute_value_as_utf8(xmlNode* element, const char* name)
{
    // Returns NULL with the error set both when the attribute is absent and when it cannot be
    // read.
    return get_required(element, name, kv_xml_get_attribute_value_as_utf8);
}

char* kv_xml_get_required_attribute_value_as_ascii(xmlNode* element, const char* name)
{
    return get_required(element, name, kv_xml_get_attribute_value_as_ascii);
}

char* kv_xml_get_required_attribute_value_as_latin1(xmlNode* element, const char* name)
{
    return get_required(element, name, kv_xml_get_attribute_value_as_latin1);
}

char* kv_xml_get_nonempty_required_attribute_value_as_utf8(xmlNode* element, const char* name)
{
    // A NULL from the required reader passes through unchanged and keeps its "Missing" error. Only
    // a present empty value gets the "Empty" error.
    return require_nonempty_attribute(kv_xml_get_required_attribute_value_as_utf8(element, name), name);
}

char* kv_xml_get_nonempty_required_attribute_value_as_latin1(xmlNode* element, const char* name)
{
    return require_nonempty_attribute(kv_xml_get_required_attribute_value_as_latin1(element, name), name);
}

int kv_xml_get_required_attribute_value_as_boolean(int* value, xmlNode* element, const char* name)
{
    kv::GStr text(kv_xml_get_required_attribute_value_as_utf8(element, name));
    // The `text &&` short-circuit keeps NULL away from the parser, and the GStr frees the text
    // after parsing.
    return text && parse_boolean(value, text.get(), name);
}

int kv_xml_get_required_attribute_value_as_int(int* value, xmlNode* element, const char* name)
{
    // With the full int range, only a missing attribute or unparsable text can fail.
    return kv_xml_get_required_attribute_value_as_int_in_range(value, element, name, G_MININT, G_MAXINT);
}

int kv_xml_get_required_attribute_value_as_int_in_range(int* value, xmlNode* element, const char* name,
                                                        int min, int max)
{
    kv::GStr text(kv_xml_get_required_attribute_value_as_utf8(element, name));
    return text && parse_int_in_range(value, text.get(), name, min, max);
}

int kv_xml_get_required_attribute_value_as_double_in_range(double* value, xmlNode* element,
                                                           const char* name, double min, double max)
{
    kv::GStr text(kv_xml_get_required_attribute_value_as_utf8(element, name));
    return text && parse_double_in_range(value, text.get(), name, min, max);
}

int kv_xml_get_attribute_value_as_boolean_with_fallback(int* value, xmlNode* element, const char* name,
                                                        int fallback)
{
    // The lambda captures `value` and `name` by reference. It runs inside read_with_fallback
    // before this function returns, so the references are still live.
    return read_with_fallback(value, element, name, fallback,
                              [&](const char* text) { return parse_boolean(value, text, name); });
}

int kv_xml_get_attribute_value_as_int_in_range_with_fallback(int* value, xmlNode* element,
                                                             const char* name, int min, int max,
                                                             int fallback)
{
    return read_with_fallback(value, element, name, fallback, [&](const char* text) {
        return parse_int_in_range(value, text, name, min, max);
    });
}

int kv_xml_get_attribute_value_as_double_in_range_with_fallback(double* value, xmlNode* element,
                                                                const char* name, double min,
                                                                double max, double fallback)
{
    return read_with_fallback(value, element, name, fallback, [&](const char* text) {
        return parse_double_in_range(value, text, name, min, max);
    });
}

// Children and names.

xmlNode* kv_xml_get_root_element(xmlDoc* document)
{
    // A NULL document is handled like one without a root: both give NULL with the error set.
    xmlNode* root = document ? xmlDocGetRootElement(document) : nullptr;
    if (!root)
        kv_error_set("Missing root element in XML tree.");
    return root;
}

// On success *child is the single match, or NULL when there is none. With two or more matches
// *child is reset to NULL and 0 is returned, so callers never silently get the first of several.
// Only the first two matches are examined.
int kv_xml_get_distinct_child_node(xmlNode** child, xmlNode* element, const char* name)
{
    *child = first_child_element(element, name);
    if (*child && next_sibling_element(*child, name)) {
        *child = nullptr;
        kv_error_set("Duplicate XML nodes found where not allowed.");
        return 0;
    }
    return 1;
}

xmlNode* kv_xml_get_required_distinct_child_node(xmlNode* element, const char* name)
{
    xmlNode* child = nullptr;
    if (!kv_xml_get_distinct_child_node(&child, element, name))
        return nullptr;
    // Duplicate children already failed above; this turns absence into an error too.
    if (!child)
        kv_error_set_utf8_printf("Missing XML node: %s", name);
    return child;
}

int kv_xml_node_has_name(const xmlNode* node, const char* name)
{
    // A NULL node answers false instead of being dereferenced; the two functions below follow the
    // same rule.
    return node && xmlStrEqual(node->name, xml_text(name));
}

int kv_xml_node_has_attribute(const xmlNode* node, const char* name)
{
    return node && xmlHasProp(node, xml_text(name)) != nullptr;
}

int kv_xml_node_has_child_node_with_name(const xmlNode* node, const char* name)
{
    return node && first_child_element(node, name) != nullptr;
}

const char* kv_xml_get_node_name(const xmlNode* node)
{
    return node ? c_text(node->name) : nullptr;
}

// Text content.

char* kv_xml_get_text_content_as_utf8(xmlDoc* document, xmlNode* element)
{
    // xmlNodeListGetString joins the children's text, and with inLine set, entity references are
    // replaced by their content. An element without text children, such as <a/> or <a><b/></a>,
    // yields a new empty string, not NULL.
    xmlChar* content = element->children ? xmlNodeListGetString(document, element->children, 1) : nullptr;
    if (content)
        return take_xml_text(content);
    if (has_text_children(element)) {
        kv_error_set("Error reading text content from XML node.");
        return nullptr;
    }
    return g_strdup("");
}

char* kv_xml_get_text_content_as_latin1(xmlDoc* document, xmlNode* element)
{
    kv::GStr utf8(kv_xml_get_text_content_as_utf8(document, element));
    if (!utf8)
        return nullptr;
    // The UTF-8 intermediate is freed on every path. A failed conversion appends a sentence after
    // the converter's error.
    char* latin1 = kv_convert_utf8_to_latin1(utf8.get());
    if (!latin1)
        kv_error_append("Invalid XML node content.");
    return latin1;
}

char* kv_xml_get_text_content_as_compact_latin1(xmlDoc* document, xmlNode* element)
{
    kv::GStr latin1(kv_xml_get_text_content_as_latin1(document, element));
    // The Latin-1 text is freed once the compacted copy is made; a NULL from the reader passes
    // through.
    return latin1 ? kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1(latin1.get()) : nullptr;
}

char* kv_xml_get_nonempty_text_content_as_compact_latin1(xmlDoc* document, xmlNode* element)
{
    char* text = kv_xml_get_text_content_as_compact_latin1(document, element);
    if (!text)
        return nullptr;
    // A NULL return from kv_latin1_assert_nonempty_or_free is treated as empty text, and the
    // sentence is appended to its error.
    text = kv_latin1_assert_nonempty_or_free(text);
    if (!text)
        kv_error_append("Missing text content in XML.");
    return text;
}

int kv_xml_get_text_content_from_distinct_child_node_as_latin1(char** text, xmlDoc* document,
                                                               xmlNode* element, const char* name)
{
    // The six child readers below differ only in the content reader (UTF-8 or Latin-1), whether
    // the compacting strip is applied, and whether an empty result fails.
    return get_child_text(text, document, element, name, kv_xml_get_text_content_as_latin1, nullptr, false);
}

int kv_xml_get_text_content_from_distinct_child_node_as_compact_latin1(char** text, xmlDoc* document,
                                                                       xmlNode* element,
                                                                       const char* name)
{
    return get_child_text(text, document, element, name, kv_xml_get_text_content_as_latin1,
                          kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1, false);
}

int kv_xml_get_text_content_from_distinct_child_node_as_utf8(char** text, xmlDoc* document,
                                                             xmlNode* element, const char* name)
{
    return get_child_text(text, document, element, name, kv_xml_get_text_content_as_utf8, nullptr, false);
}

int kv_xml_get_text_content_from_distinct_child_node_as_compact_utf8(char** text, xmlDoc* document,
                                                                     xmlNode* element,
                                                                     const char* name)
{
    return get_child_text(text, document, element, name, kv_xml_get_text_content_as_utf8,
                          kv_strip_surrounding_and_spacify_compactly_in_new_for_utf8, false);
}

int kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_latin1(char** text,
                                                                                xmlDoc* document,
                                                                                xmlNode* element,
                                                                                const char* name)
{
    return get_child_text(text, document, element, name, kv_xml_get_text_content_as_latin1,
                          kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1, true);
}

int kv_xml_get_nonempty_text_content_from_distinct_child_node_as_compact_utf8(char** text,
                                                                              xmlDoc* document,
                                                                              xmlNode* element,
                                                                              const char* name)
{
    return get_child_text(text, document, element, name, kv_xml_get_text_content_as_utf8,
                          kv_strip_surrounding_and_spacify_compactly_in_new_for_utf8, true);
}

char* kv_xml_get_nonempty_text_content_from_required_distinct_child_node_as_compact_utf8(
    xmlDoc* document, xmlNode* element, const char* name)
{
    // Unlike the optional child readers, a missing child is an error here, and the text must be
    // nonempty after compacting.
    xmlNode* child = kv_xml_get_required_distinct_child_node(element, name);
    if (!child)
        return nullptr;
    return read_text(document, child, kv_xml_get_text_content_as_utf8,
                     kv_strip_surrounding_and_spacify_compactly_in_new_for_utf8, true);
}

// Multi-language strings and remarks.

namespace {

// The element's language and text as a translation is made of them; the
// rules of kv_xml_parse_langstr_translation.
bool read_translation(kv::GStr& language, kv::GStr& text, xmlDoc* document, xmlNode* element,
                      int language_required, int compact)
{
    // The lang attribute must be present and ASCII even when language_required is 0. With 0, a
    // value that is empty after compacting is accepted as an empty language.
    kv::GStr raw_language(kv_xml_get_required_attribute_value_as_ascii(element, "lang"));
    if (!raw_language)
        return false;
    language.reset(kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1(raw_language.get()));
    if (language_required && !*language) {
        kv_error_set("Empty XML lang attribute where not allowed.");
        return false;
    }
    kv::GStr raw_text(kv_xml_get_text_content_as_latin1(document, element));
    if (!raw_text)
        return false;
    // `compact` selects the compacting strip, otherwise the detabifying one. Either way the result
    // must not be empty, whatever language_required says. On failure the outputs may already hold
    // values; callers discard them.
    text.reset(compact ? kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1(raw_text.get())
                       : kv_strip_surrounding_and_detabify_in_new_for_latin1(raw_text.get()));
    if (!*text) {
        kv_error_set("Empty text content in XML where not allowed.");
        return false;
    }
    return true;
}

}  // namespace

int kv_xml_parse_langstr_translation(KvLangstr** langstr, xmlDoc* document, xmlNode* element,
                                     int language_required, int compact)
{
    kv::GStr language;
    kv::GStr text;
    if (!read_translation(language, text, document, element, language_required, compact))
        return 0;
    // On failure above, *langstr is left untouched.
    kv_langstr_set_translation(langstr, language.get(), text.get());
    return 1;
}

int kv_xml_parse_langstr_translation_into(kv::LangstrBuilder& builder, xmlDoc* document, xmlNode* element,
                                          int language_required, int compact)
{
    kv::GStr language;
    kv::GStr text;
    if (!read_translation(language, text, document, element, language_required, compact))
        return 0;
    // The builder only receives complete, validated pairs; a failed element adds nothing.
    builder.set(language.get(), text.get());
    return 1;
}

int kv_xml_parse_langstr(KvLangstr** langstr, xmlDoc* document, xmlNode* element,
                         const char* child_name, int compact)
{
    *langstr = nullptr;
    // Every child element named child_name becomes a translation whose language may be empty. Any
    // bad child fails the whole call, leaving *langstr NULL and dropping the builder. With no such
    // child, *langstr is what take() gives for an empty builder.
    kv::LangstrBuilder builder;
    for (xmlNode* child = first_child_element(element, child_name); child;
         child = next_sibling_element(child, child_name)) {
        if (!kv_xml_parse_langstr_translation_into(builder, document, child, 0, compact))
            return 0;
    }
    *langstr = builder.take();
    return 1;
}

KvLangstr* kv_xml_parse_required_langstr(xmlDoc* document, xmlNode* element, const char* child_name,
                                         int compact)
{
    KvLangstr* langstr = nullptr;
    if (!kv_xml_parse_langstr(&langstr, document, element, child_name, compact))
        return nullptr;
    // A NULL from an empty builder is treated as no child elements at all.
    if (!langstr)
        kv_error_set_utf8_printf("Missing XML node: %s", child_name);
    return langstr;
}

KvRemark* kv_xml_parse_remark(xmlDoc* document, xmlNode* element)
{
    // Walks the child elements once. It takes at most one code and any number of compacted
    // description translations, and ignores other element names. Every failure destroys the partly
    // built remark.
    KvRemark* remark = kv_remark_new();
    kv::LangstrBuilder description;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (kv_xml_node_has_name(child, "code")) {
            if (remark->code) {
                kv_error_set("Remark in XML has multiple codes.");
                kv_remark_destroy(remark);
                return nullptr;
            }
            remark->code = kv_xml_get_nonempty_text_content_as_compact_latin1(document, child);
            if (!remark->code) {
                kv_error_append("Missing or invalid remark code in XML data.");
                kv_remark_destroy(remark);
                return nullptr;
            }
        } else if (kv_xml_node_has_name(child, "description")) {
            if (!kv_xml_parse_langstr_translation_into(description, document, child, 0, 1)) {
                kv_remark_destroy(remark);
                return nullptr;
            }
        }
    }
    remark->description = description.take();
    // A remark needs both a code and at least one description. The taken description is attached
    // first, so kv_remark_destroy frees it on this failure too.
    if (!remark->code || !remark->description) {
        kv_error_set("Missing remark content in XML data.");
        kv_remark_destroy(remark);
        return nullptr;
    }
    return remark;
}

