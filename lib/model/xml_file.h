#pragma once

// Reading the model's hand-written XML files (codesets, templates): the
// file parsed, its root element checked and a new record filled from it,
// with the messages of the file's kind.
//
// Only the model's sources include this header.

#include "foundation/error.h"
#include "foundation/guards.h"

#include <libxml/tree.h>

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

}  // namespace kv::model
