// Building XML trees and writing hand-written XML.

#include "foundation/xml.h"

#include "foundation/checked_write.h"
#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/xml_internal.h"

#include <errno.h>
#include <string.h>

using kv::xml_internal::xml_text;

namespace {

// Longest replacement is "&quot;" / "&apos;": six bytes.
constexpr int max_escape_length = 6;

// The replacement for a byte that may not appear as it is; NULL means the byte is copied
// unchanged. Line feed, carriage return and tab become character references, so XML
// attribute-value normalization does not turn them into spaces.
const char* xml_escape(unsigned char byte)
{
    switch (byte) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    case '\n':
        return "&#xA;";
    case '\r':
        return "&#xD;";
    case '\t':
        return "&#x9;";
    default:
        // XML 1.0 cannot hold the other control characters at all.
        return byte < 0x20 ? " " : nullptr;
    }
}

}  // namespace

// Building.

xmlNode* kv_xml_add_root_element(xmlDoc* document, const char* name)
{
    xmlNode* element = xmlNewDocNode(document, nullptr, xml_text(name), nullptr);
    if (!element) {
        kv_error_set("Error when creating an XML element.");
        return nullptr;
    }
    // Setting a second root hands back the previous one, already unlinked. It is freed here, so
    // the document keeps only the new root.
    xmlNode* old = xmlDocSetRootElement(document, element);
    if (old)
        xmlFreeNode(old);
    return element;
}

xmlNode* kv_xml_add_child_element(xmlNode* element, const char* name)
{
    xmlNode* child = xmlNewChild(element, nullptr, xml_text(name), nullptr);
    if (!child)
        kv_error_set("Error when creating an XML child element.");
    return child;
}

xmlNode* kv_xml_add_child_element_with_utf8_text_content(xmlNode* element, const char* name,
                                                          const char* text)
{
    // xmlNewTextChild keeps the text as it is; the writer escapes it.
    xmlNode* child = xmlNewTextChild(element, nullptr, xml_text(name), xml_text(text));
    if (!child)
        kv_error_set("Error when creating an XML text child element.");
    return child;
}

xmlNode* kv_xml_add_child_element_with_ascii_text_content(xmlNode* element, const char* name,
                                                           const char* text)
{
    return kv_xml_add_child_element_with_utf8_text_content(element, name, text);
}

xmlNode* kv_xml_add_child_element_with_latin1_text_content(xmlNode* element, const char* name,
                                                            const char* text)
{
    // A NULL text stays NULL and gives an empty element. The converted text is freed on return.
    kv::GStr utf8(text ? kv_convert_latin1_to_utf8(text) : nullptr);
    return kv_xml_add_child_element_with_utf8_text_content(element, name, utf8.get());
}

int kv_xml_set_attribute(xmlNode* element, const char* name, const char* value)
{
    // This check covers all the setters, so a NULL Latin-1 value after conversion gets the same
    // message.
    if (!value) {
        kv_error_set("Missing value for XML attribute.");
        return 0;
    }
    if (!xmlSetProp(element, xml_text(name), xml_text(value))) {
        kv_error_set("Error when setting an XML attribute.");
        return 0;
    }
    return 1;
}

int kv_xml_set_attribute_with_ascii_content(xmlNode* element, const char* name, const char* value)
{
    return kv_xml_set_attribute(element, name, value);
}

int kv_xml_set_attribute_with_latin1_content(xmlNode* element, const char* name, const char* value)
{
    kv::GStr utf8(value ? kv_convert_latin1_to_utf8(value) : nullptr);
    return kv_xml_set_attribute(element, name, utf8.get());
}

int kv_xml_set_attribute_to_boolean(xmlNode* element, const char* name, int value)
{
    return kv_xml_set_attribute(element, name, value ? "true" : "false");
}

int kv_xml_set_attribute_to_int(xmlNode* element, const char* name, int value)
{
    // 16 bytes hold the longest int text, "-2147483648" (11 characters), plus the NUL.
    char text[16];
    g_snprintf(text, sizeof text, "%d", value);
    return kv_xml_set_attribute(element, name, text);
}

int kv_xml_set_attribute_to_double(xmlNode* element, const char* name, double value)
{
    char text[G_ASCII_DTOSTR_BUF_SIZE];
    // g_ascii_dtostr writes '.' whatever the locale is, with enough digits to read back the same
    // double.
    g_ascii_dtostr(text, sizeof text, value);
    return kv_xml_set_attribute(element, name, text);
}

int kv_xml_add_langstr(xmlNode* element, const char* name, const KvLangstr* langstr)
{
    // Stops at the first failure. Children already added stay in the tree.
    for (const KvLangstr* node = langstr; node; node = node->next) {
        xmlNode* child = kv_xml_add_child_element_with_latin1_text_content(element, name, node->text);
        if (!child || !kv_xml_set_attribute_with_ascii_content(child, "lang", node->language))
            return 0;
    }
    return 1;
}

// Hand-written XML.

char* kv_xml_latin1_to_xml(const char* text)
{
    if (!text)
        return nullptr;
    size_t length = strlen(text);
    // In the worst case every byte becomes a six-byte reference. For example, 3 quotes take 18
    // bytes plus the NUL, 19 allocated; shorter replacements leave spare room.
    char* result = static_cast<char*>(g_malloc(length * max_escape_length + 1));
    char* out = result;
    for (const char* p = text; *p; ++p) {
        const char* escape = xml_escape(static_cast<unsigned char>(*p));
        if (escape) {
            size_t n = strlen(escape);
            memcpy(out, escape, n);
            out += n;
        } else {
            *out++ = *p;
        }
    }
    *out = '\0';
    return result;
}

int kv_xml_write_string(FILE* file, const char* text)
{
    // A NULL text writes nothing and succeeds.
    if (!text)
        return 1;
    kv::GStr escaped(kv_xml_latin1_to_xml(text));
    return kv_util_fprintf(file, "%s", escaped.get());
}

int kv_xml_write_tabs(FILE* file, int count)
{
    for (int i = 0; i < count; ++i) {
        // errno is cleared so that the error reported comes from this fputc and not from an
        // earlier call.
        errno = 0;
        if (fputc('\t', file) == EOF) {
            kv_error_set_file_io_writing_errno(errno);
            return 0;
        }
    }
    return 1;
}

int kv_xml_write_langstr(FILE* file, const KvLangstr* langstr, const char* name, int indent)
{
    for (const KvLangstr* node = langstr; node; node = node->next) {
        // The language is escaped as well, because it goes into an attribute value. `name` is
        // written as it is.
        kv::GStr language(kv_xml_latin1_to_xml(node->language));
        kv::GStr text(kv_xml_latin1_to_xml(node->text));
        if (!kv_xml_write_tabs(file, indent) ||
            !kv_util_fprintf(file, "<%s lang=\"%s\">%s</%s>\n", name, language.get(), text.get(), name))
            return 0;
    }
    return 1;
}
