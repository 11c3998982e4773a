// A workspace's settings.xml: loaded group by group, then merge-saved,
// which parses the file again and rewrites it around the chosen groups.

#include "fuzz_support.h"

#include "foundation/settings.h"

namespace {

constexpr unsigned group_count = 11;

std::string folder_path;
std::string file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    folder_path = kvfuzz::folder();
    file_path = kvfuzz::path("settings.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    // The first byte picks all groups or a single one; the rest is the file.
    const kvfuzz::Moded input = kvfuzz::split_mode(data, size, group_count + 1);
    const int mask = input.mode == 0 ? KV_SETTINGS_ALL : 1 << (input.mode - 1);
    kvfuzz::write_file(file_path, input.payload);
    kv::SettingsPtr settings(kv_settings_new(folder_path.c_str()));
    kv_settings_load(settings.get(), mask);
    kv_settings_save(settings.get(), mask);
    // What was saved loads again.
    kv_settings_load(settings.get(), KV_SETTINGS_ALL);
    return 0;
}
