#pragma once

// Helpers shared by the XML sources of this folder.

#include <libxml/xmlstring.h>

namespace kv::xml_internal {

inline const xmlChar* xml_text(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

}  // namespace kv::xml_internal
