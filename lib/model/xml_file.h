#pragma once

// Reading the model's hand-written XML files (codesets, templates): the
// file parsed, its root element checked and a new record filled from it,
// with the messages of the file's kind. Also the name, author and version
// these files (and layouts) describe themselves with.
//
// Only the model's sources include this header.

#include "foundation/error.h"
#include "foundation/langstr.h"
#include "foundation/xml.h"

#include <libxml/tree.h>
#include <stdio.h>

struct KvSettings;

namespace kv::model {

struct XmlFileKind {
    const char* root;           // the root element's name
    const char* loading_error;  // appended when the file does not parse
    const char* invalid_error;  // appended when it has no root element
    const char* wrong_root;     // set when the root has another name
    const char* parsing_error;  // appended when the contents are refused
};

// The document's root element, or NULL with the kind's message.
xmlNode* open_xml_file(XmlDocPtr& document, const char* path, const XmlFileKind& kind);

// A new record made by `make` and filled by `parse` from the root element;
// NULL when either step fails.
template <class T>
T* read_xml_file(const char* path, const XmlFileKind& kind, T* (*make)(), void (*destroy)(T*),
                 bool (*parse)(T*, xmlDoc*, xmlNode*))
{
    XmlDocPtr document;
    xmlNode* root = open_xml_file(document, path, kind);
    if (!root)
        return nullptr;
    T* record = make();
    if (!parse(record, document.get(), root)) {
        destroy(record);
        kv_error_append(kind.parsing_error);
        return nullptr;
    }
    return record;
}

// The root's "name" translations (required), its "author" translations and
// the compacted text of a single "version" child, which may be absent but
// not empty.
bool read_description(xmlDoc* document, xmlNode* root, KvLangstr** name, KvLangstr** author, char** version);

// `indent` tabs and <name>text</name> on one line, the text escaped.
bool write_text_element(FILE* file, int indent, const char* name, const char* text);
// The XML declaration, the root's start tag, then the name, the author and
// the version (when there is one) one tab in.
bool write_head(FILE* file, const char* root, const KvLangstr* name, const KvLangstr* author, const char* version);

// The display text, new UTF-8: the name in the preferred language, then
// " (author)" when the author has a text and " version" when there is one.
char* description_text(const KvSettings* settings, const KvLangstr* name, const KvLangstr* author,
                       const char* version);

}  // namespace kv::model
