// Codeset files as the Remark Codesets Manager and the Editor read them; a
// codeset that reads must also write and read back with the same content.

#include "fuzz_support.h"

#include "foundation/dlist.h"
#include "foundation/settings.h"
#include "model/codeset.h"
#include "model/codeset_io.h"

namespace {

std::string file_path;
std::string copy_path;
KvSettings* settings = nullptr;

// The same texts in the same languages. A text assigned to no language
// that another node also holds is dropped on reading (the setter's rules),
// so node lists that cover each other count as the same.
bool same_text(const KvLangstr* a, const KvLangstr* b)
{
    return kv_langstr_is_subset(a, b) && kv_langstr_is_subset(b, a);
}

bool same_remarks(const KvRemarkList* a, const KvRemarkList* b)
{
    const KvRemark* y = b->head->next;
    KV_DLIST_FOR(x, a->head) {
        if (!y->next || g_strcmp0(x->code, y->code) != 0 || !same_text(x->description, y->description))
            return false;
        y = y->next;
    }
    return !y->next;
}

bool same_codeset(const KvCodeset* a, const KvCodeset* b)
{
    return same_text(a->name, b->name) && same_text(a->author, b->author) &&
           g_strcmp0(a->version, b->version) == 0 && same_remarks(a->remarks, b->remarks);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.codeset");
    copy_path = kvfuzz::path("copy.codeset");
    settings = kv_settings_new(kvfuzz::folder().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    kvfuzz::write_file(file_path, data, size);
    KvCodeset* codeset = kv_codeset_io_read_from_file(file_path.c_str());
    if (!codeset)
        return 0;
    g_free(kv_util_get_codeset_string(settings, codeset));
    if (!kv_codeset_io_write_to_file(codeset, copy_path.c_str()))
        kvfuzz::fault("A codeset that was read cannot be written");
    KvCodeset* copy = kv_codeset_io_read_from_file(copy_path.c_str());
    if (!copy || !same_codeset(codeset, copy))
        kvfuzz::fault("A written codeset reads back differently");
    kv_codeset_destroy(copy);
    kv_codeset_destroy(codeset);
    return 0;
}
