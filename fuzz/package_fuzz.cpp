// Layout package files: the header, the signature check and the scrambled
// archive, with every member read as the printing code reads them.

#include "fuzz_support.h"

#include "foundation/package.h"
#include "foundation/stream.h"
#include "foundation/zip.h"

namespace {

std::string file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.layout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    kvfuzz::write_file(file_path, data, size);
    int is_signed = 0;
    kv::ZipPtr archive(kv_package_open_zip_archive_for_reading(file_path.c_str(), &is_signed));
    if (!archive)
        return 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name)
            continue;
        guint8* bytes = nullptr;
        gsize length = 0;
        if (kv_stream_copy_from_zip_file_path_to_memory(archive.get(), name, &bytes, &length))
            g_free(bytes);
    }
    return 0;
}
