#include "model/codeset_io.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/file_util.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/strnatcmp.h"
#include "foundation/xml.h"
#include "model/atomic_save.h"
#include "model/workspace.h"

#include <string_view>
#include <unordered_set>
#include "model/xml_file.h"

namespace {

constexpr kv::model::XmlFileKind codeset_file{"codeset", "Error loading codeset file.", "Invalid codeset file.",
                                              "Not a codeset file.", "Error parsing codeset file."};

// Fills the codeset from the children of the root element.
bool parse_codeset(KvCodeset* codeset, xmlDoc* document, xmlNode* root)
{
    codeset->name = kv_xml_parse_required_langstr(document, root, "name", 1);
    if (!codeset->name || !kv_xml_parse_langstr(&codeset->author, document, root, "author", 1) ||
        !kv_xml_get_text_content_from_distinct_child_node_as_compact_latin1(&codeset->version, document, root,
                                                                            "version"))
        return false;
    if (codeset->version && !*codeset->version) {
        g_free(codeset->version);
        codeset->version = nullptr;
    }
    // Large codesets read in time linear in their size: the codes seen are
    // kept in a set, and a remark that sorts after the last one read (as
    // files hold them) goes last at once.
    std::unordered_set<std::string_view> codes;
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !kv_xml_node_has_name(child, "remark"))
            continue;
        KvRemark* remark = kv_xml_parse_remark(document, child);
        if (!remark)
            return false;
        if (!codes.insert(remark->code).second) {
            kv_remark_destroy(remark);
            kv_error_set("Duplicate remark codes.");
            return false;
        }
        const KvRemark* last = codeset->remarks->tail->prev;
        if (last != codeset->remarks->head && kv_util_natural_compare(last->code, remark->code) < 0)
            kv_remark_list_add_remark_last(codeset->remarks, remark);
        else
            kv_remark_list_add_remark_sorted(codeset->remarks, remark);
    }
    if (kv::dlist::is_empty(codeset->remarks->head)) {
        kv_error_set("Missing remarks.");
        return false;
    }
    return true;
}

// `indent` tabs and <name>text</name> on one line, the text escaped.
bool write_element(FILE* file, int indent, const char* name, const char* text)
{
    return kv_xml_write_tabs(file, indent) && kv_util_fprintf(file, "<%s>", name) &&
           kv_xml_write_string(file, text) && kv_util_fprintf(file, "</%s>\n", name);
}

bool write_codeset(FILE* file, const KvCodeset* codeset)
{
    if (!kv_util_fprintf(file, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\n<codeset>\n\n") ||
        !kv_xml_write_langstr(file, codeset->name, "name", 1) ||
        !kv_xml_write_langstr(file, codeset->author, "author", 1))
        return false;
    if (codeset->version && *codeset->version && !write_element(file, 1, "version", codeset->version))
        return false;
    KV_DLIST_FOR(remark, codeset->remarks->head) {
        if (!kv_util_fprintf(file, "\n\t<remark>\n") || !write_element(file, 2, "code", remark->code) ||
            !kv_xml_write_langstr(file, remark->description, "description", 2) ||
            !kv_util_fprintf(file, "\t</remark>\n"))
            return false;
    }
    return kv_util_fprintf(file, "\n</codeset>\n");
}

}  // namespace

KvCodeset* kv_codeset_io_read_from_file(const char* path)
{
    return kv::model::read_xml_file(path, codeset_file, kv_codeset_new, kv_codeset_destroy, parse_codeset);
}

KvCodeset* kv_codeset_io_read_from_file_in_workspace(const char* file_name, const KvWorkspace* workspace)
{
    kv::GStr path(kv_fs_utils_create_path_in_folder(workspace->codesets_folder_path, file_name));
    return kv_codeset_io_read_from_file(path.get());
}

int kv_codeset_io_write_to_file(const KvCodeset* codeset, const char* path)
{
    return kv::model::save_printed_file_atomically(path, [codeset](FILE* file) { return write_codeset(file, codeset); });
}
