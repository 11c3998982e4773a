// The workspace's remark codesets offered beside the object file's own: the
// available list of the session, loaded from the codesets folder and merged
// against the codesets the file already holds.

#include "editor/editor_session.h"

#include "foundation/char.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/object_file.h"
#include "model/workspace.h"

void insert_available_codeset(EditorSession* session, KvCodeset* codeset)
{
    // The codeset goes before the tail sentinel, and from then on the available list owns it.
    kv::dlist::append(session->available_codesets_tail, codeset);
}

void free_available_codesets(EditorSession* session)
{
    kv::dlist::clear(session->available_codesets_head, kv_codeset_destroy);
}

void load_available_codesets(EditorSession* session)
{
    // Unreadable entries are skipped without a word, so their errors go too.
    kv::ErrorChainKeeper keeper;
    // A folder that cannot be opened leaves the list as it was, and the keeper discards the error.
    KvFolder* folder = kv_fs_utils_open_folder(session->workspace->codesets_folder_path);
    if (!folder) {
        return;
    }
    const char* extension = kv_file_type_get_default_file_name_extension_with_period(KV_FILE_TYPE_CODESET);
    char* entry = nullptr;
    // The loop ends either when reading fails or when no entry is returned.
    while (kv_fs_utils_next_folder_entry(folder, &entry) && entry) {
        kv::GStr name(entry);
        // The extension is compared ignoring ASCII case, so files whose extension differs only in
        // case still load.
        if (!kv_utf8_has_suffix_case_insensitive_ascii(name.get(), extension)) {
            continue;
        }
        if (KvCodeset* codeset = kv_codeset_io_read_from_file_in_workspace(name.get(), session->workspace)) {
            insert_available_codeset(session, codeset);
        }
    }
    kv_fs_utils_close_folder(folder);
}

// Each held codeset is compared with every available one. Equal remarks with identical name and
// author delete the available copy. When the held remarks are a subset of the available ones but
// the codesets are not identical, the held codeset is marked outdated. When the available remarks
// are a proper subset of the held ones, the available codeset is marked outdated.
void merge_codesets(EditorSession* session)
{
    KV_DLIST_FOR(held, session->object_file->codesets_head)
    {
        KvCodeset* available = session->available_codesets_head->next;
        // The tail sentinel is the node whose next is null, so the real nodes run from head->next
        // up to it.
        while (available->next) {
            // next is saved first because the current node may be destroyed in this step.
            KvCodeset* next = available->next;
            if (kv_remark_list_is_subset(held->remarks, available->remarks)) {
                if (kv_remark_list_is_subset(available->remarks, held->remarks) &&
                    kv_langstr_is_identical(held->name, available->name) &&
                    kv_langstr_is_identical(held->author, available->author)) {
                    kv_codeset_destroy(available);
                } else {
                    held->outdated = 1;
                }
            } else if (kv_remark_list_is_subset(available->remarks, held->remarks)) {
                available->outdated = 1;
            }
            available = next;
        }
    }
}
