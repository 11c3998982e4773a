// Layout package summaries as the pickers and the Layouts Manager read
// them. The first byte picks what the rest is: a whole package file, or
// the "layout.xml" of a package the harness makes, unsigned or signed, so
// that mutations reach the XML behind the scrambling and the checksums.

#include "fuzz_support.h"

#include "foundation/settings.h"
#include "model/layout.h"

namespace {

enum Mode : unsigned { whole_file, unsigned_xml, signed_xml, mode_count };

constexpr guint64 package_key = 0x1f2e3d4c5b6a7988;

std::string file_path;
KvSettings* settings = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.layout");
    settings = kv_settings_new(kvfuzz::folder().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    const kvfuzz::Moded input = kvfuzz::split_mode(data, size, mode_count);
    if (input.mode == whole_file) {
        kvfuzz::write_file(file_path, input.payload);
    } else {
        const std::string zip = kvfuzz::make_zip({{"layout.xml", std::string(input.payload), true}});
        kvfuzz::write_file(file_path, input.mode == signed_xml ? kvfuzz::signed_package(zip, package_key)
                                                               : kvfuzz::unsigned_package(zip, package_key));
    }
    KvLayoutSummary* summary = kv_layout_summary_read_from_file(file_path.c_str());
    if (!summary)
        return 0;
    g_free(kv_util_get_layout_string(settings, summary));
    kv_layout_summary_destroy(kv_layout_summary_clone(summary));
    kv_layout_summary_destroy(summary);
    return 0;
}
