#pragma once

// Remark codesets: named, versioned collections of remark codes with
// multi-language descriptions, kept as files in the workspace and included
// as copies in object files.

#include "foundation/langstr.h"
#include "foundation/remark_list.h"

#include <glib.h>

#include <memory>

struct KvSettings;
struct KvWindowStack;

struct KvCodeset {
    KvLangstr* name;         // owned; required in files
    KvLangstr* author;       // owned; may be empty
    char* version;           // Latin-1, owned; NULL or "" for none
    KvRemarkList* remarks;   // owned; codes unique within the codeset
    gint32 outdated;         // working state, never stored
    KvCodeset* prev;
    KvCodeset* next;
};

// Empty name, author and version, no remarks, not outdated.
KvCodeset* kv_codeset_new(void);
// Deep and unlinked; the remarks keep their order and the outdated flag is
// copied.
KvCodeset* kv_codeset_clone(const KvCodeset* codeset);
void kv_codeset_remove(KvCodeset* codeset);
// Unlinks and frees; NULL is allowed.
void kv_codeset_destroy(KvCodeset* codeset);
int kv_codeset_get_index(const KvCodeset* codeset);

// The picker text, a new UTF-8 text: "Name (Author) Version (outdated?)"
// with the parts that are present, in the preferred languages.
char* kv_util_get_codeset_string(const KvSettings* settings, const KvCodeset* codeset);

// Merges the translations of every codeset of the list (head sentinel
// `codesets_head`), in order, into the remarks of `remarks` with the same
// codes, where the two descriptions are mergeable. With a window stack,
// each codeset whose remarks added something to `remarks` is named in one
// message through the GUI hooks; without one the merge is silent.
void kv_util_update_remark_list_with_codeset_translations(KvWindowStack* window_stack,
                                                          const KvSettings* settings,
                                                          const KvCodeset* codesets_head,
                                                          KvRemarkList* remarks);

// Scope guard for use inside function bodies.
namespace kv {

struct CodesetDeleter {
    void operator()(KvCodeset* p) const { kv_codeset_destroy(p); }
};
using CodesetPtr = std::unique_ptr<KvCodeset, CodesetDeleter>;

}  // namespace kv
