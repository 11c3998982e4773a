// Legacy layout archives as the printing windows list them. The first byte
// picks what the rest is: a whole archive, or the "layout.xml" of an
// archive the harness makes, so that mutations reach the XML behind the
// compression and the checksums.

#include "fuzz_support.h"

#include "foundation/settings.h"
#include "model/layout.h"

namespace {

enum Mode : unsigned { whole_file, layout_xml, mode_count };

std::string file_path;
KvSettings* settings = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.zip");
    settings = kv_settings_new(kvfuzz::folder().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    const kvfuzz::Moded input = kvfuzz::split_mode(data, size, mode_count);
    if (input.mode == whole_file)
        kvfuzz::write_file(file_path, input.payload);
    else
        kvfuzz::write_file(file_path, kvfuzz::make_zip({{"layout.xml", std::string(input.payload), true}}));
    KvLegacyLayoutSummary* summary = kv_legacy_layout_read_summary(file_path.c_str());
    if (!summary)
        return 0;
    g_free(kv_util_get_legacy_layout_string(settings, summary));
    kv_legacy_layout_free_summary(kv_legacy_layout_clone_summary(summary));
    kv_legacy_layout_free_summary(summary);
    return 0;
}
