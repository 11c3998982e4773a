// Template files as the Templates Manager lists and opens them, in both
// vocabularies. A template that reads must also save, what it saves must
// read back and save as the same bytes, and a new object file that it is
// applied to (its codesets looked up in a folder that holds
// "Damage.codeset") must save.

#include "fuzz_support.h"

#include "foundation/error.h"
#include "foundation/settings.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/model_test_helpers.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/template.h"
#include "model/template_io.h"

namespace {

using kvtest::TemplatePtr;

std::string file_path;
std::string copy_path;
std::string second_copy_path;
std::string object_file_path;
KvSettings* settings = nullptr;

// In the private folder, which is the codesets folder.
void write_codeset()
{
    KvCodeset* codeset = kv_codeset_new();
    kv_langstr_set_translation(&codeset->name, "en", "Damage");
    KvRemark* remark = kv_remark_new();
    remark->code = g_strdup("A1");
    kv_langstr_set_translation(&remark->description, "en", "Crack");
    kv_remark_list_add_remark_sorted(codeset->remarks, remark);
    if (!kv_codeset_io_write_to_file(codeset, kvfuzz::path("Damage.codeset").c_str()))
        kvfuzz::fault("cannot write the codeset");
    kv_codeset_destroy(codeset);
}

void apply(const KvTemplate* templ)
{
    KvObjectFile* object_file = kv_object_file_new();
    kv_object_file_set_id(object_file, "Template");
    if (kv_util_apply_template_to_object_file_with_codesets_folder(object_file, templ, kvfuzz::folder().c_str()) &&
        !kv_object_file_io_write(object_file, object_file_path.c_str()))
        kvfuzz::fault("An object file made from a template cannot be saved");
    kv_object_file_destroy(object_file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.template");
    copy_path = kvfuzz::path("copy.template");
    second_copy_path = kvfuzz::path("copy2.template");
    object_file_path = kvfuzz::path("from-template.kavelstrom");
    settings = kv_settings_new(kvfuzz::folder().c_str());
    write_codeset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    kvfuzz::write_file(file_path, data, size);
    TemplatePtr templ(kv_template_io_read_from_file(file_path.c_str()));
    if (!templ)
        return 0;
    g_free(kv_template_io_get_ui_text(settings, file_path.c_str()));
    apply(templ.get());
    kv_error_clear();
    if (!kv_template_io_write_to_file(templ.get(), copy_path.c_str()))
        kvfuzz::fault("A template that was read cannot be saved");
    TemplatePtr copy(kv_template_io_read_from_file(copy_path.c_str()));
    if (!copy)
        kvfuzz::fault("A saved template does not read back");
    if (!kv_template_io_write_to_file(copy.get(), second_copy_path.c_str()))
        kvfuzz::fault("A saved template that was read back cannot be saved");
    if (kvfuzz::read_file(copy_path) != kvfuzz::read_file(second_copy_path))
        kvfuzz::fault("A saved template saves differently after reading it back");
    return 0;
}
