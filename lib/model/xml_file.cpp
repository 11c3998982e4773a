#include "model/xml_file.h"

#include "foundation/xml.h"

namespace kv::model {

xmlNode* open_xml_file(XmlDocPtr& document, const char* path, const XmlFileKind& kind)
{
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
        kv_error_set(kind.wrong_root);
        return nullptr;
    }
    return root;
}

}  // namespace kv::model
