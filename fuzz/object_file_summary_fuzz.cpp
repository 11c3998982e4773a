// Object-file summaries as the Organiser lists a folder: the summary reader
// of every version from 9 to 22, and the latest report as the list shows it.
// A file that has a summary ends with its last field: with a byte more,
// neither reader takes it.

#include "fuzz_support.h"

#include "foundation/settings.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"

#include <string>

namespace {

std::string file_path;
std::string longer_path;
KvSettings* settings = nullptr;

void check_longer_file_is_refused(const uint8_t* data, size_t size)
{
    std::string longer(reinterpret_cast<const char*>(data), size);
    longer += '\0';
    kvfuzz::write_file(longer_path, longer);
    KvObjectFileSummary* summary = kv_object_file_io_read_summary(longer_path.c_str());
    if (summary) {
        kv_object_file_summary_destroy(summary);
        kvfuzz::fault("A summary reads with a byte after the last field");
    }
    KvObjectFile* object_file = kv_object_file_io_read(longer_path.c_str());
    if (object_file) {
        kv_object_file_destroy(object_file);
        kvfuzz::fault("An object file reads with a byte after the last field");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.kavelstrom");
    longer_path = kvfuzz::path("longer.kavelstrom");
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
    check_longer_file_is_refused(data, size);
    return 0;
}
