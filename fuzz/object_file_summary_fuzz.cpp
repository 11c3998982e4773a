// Object-file summaries as the Organiser lists a folder: the summary reader
// of every version from 9 to 22, and the latest report as the list shows it.

#include "fuzz_support.h"

#include "foundation/settings.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"

namespace {

std::string file_path;
KvSettings* settings = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.kavelstrom");
    settings = kv_settings_new(kvfuzz::folder().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    kvfuzz::write_file(file_path, data, size);
    KvObjectFileSummary* summary = kv_object_file_io_read_summary(file_path.c_str());
    if (!summary)
        return 0;
    if (summary->latest_report)
        g_free(kv_util_get_report_string(settings, summary->latest_report));
    kv_object_file_summary_destroy(summary);
    return 0;
}
