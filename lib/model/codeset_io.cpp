#include "model/codeset_io.h"

#include "foundation/checked_write.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/strnatcmp.h"
#include "foundation/xml.h"
#include "model/atomic_save.h"
#include "model/workspace.h"
#include "model/xml_file.h"

#include <errno.h>

#include <string_view>
#include <unordered_set>

namespace {

constexpr kv::model::XmlFileKind codeset_file{"codeset", "Error loading codeset file.", "Invalid codeset file.",
                                              "Not a codeset file.", "Error parsing codeset file."};

// Fills the codeset from the children of the root element.
bool parse_codeset(KvCodeset* codeset, xmlDoc* document, xmlNode* root)
{
    if (!kv::model::read_description(document, root, &codeset->name, &codeset->author, &codeset->version))
        return false;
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

bool write_codeset(FILE* file, const KvCodeset* codeset)
{
    if (!kv::model::write_head(file, "codeset", codeset->name, codeset->author, codeset->version))
        return false;
    KV_DLIST_FOR(remark, codeset->remarks->head) {
        if (!kv_util_fprintf(file, "\n\t<remark>\n") || !kv::model::write_text_element(file, 2, "code", remark->code) ||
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

KvCodeset* kv_codeset_io_read_from_file_in_folder(const char* file_name, const char* folder)
{
    // Names come from templates and other people's files: only a plain name
    // is looked up, and anything else is as good as missing.
    if (!kv_fs_utils_is_bare_file_name(file_name)) {
        errno = ENOENT;
        kv_error_set_from_errno();
        kv_error_append("Cannot open file.");
        kv_error_append(codeset_file.loading_error);
        return nullptr;
    }
    kv::GStr path(kv_fs_utils_create_path_in_folder(folder, file_name));
    return kv_codeset_io_read_from_file(path.get());
}

KvCodeset* kv_codeset_io_read_from_file_in_workspace(const char* file_name, const KvWorkspace* workspace)
{
    return kv_codeset_io_read_from_file_in_folder(file_name, workspace->codesets_folder_path);
}

int kv_codeset_io_write_to_file(const KvCodeset* codeset, const char* path)
{
    return kv::model::save_printed_file_atomically(path, [codeset](FILE* file) { return write_codeset(file, codeset); });
}
