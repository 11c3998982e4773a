// CSV files as the Organiser imports them: the file reader with its
// encoding detection, and the UTF-8 reader on the same bytes.

#include "fuzz_support.h"

#include "foundation/csv.h"

namespace {

std::string file_path;

void use(KvCsvTable* table)
{
    if (!table)
        return;
    kv_csv_validate(table);
    kv_csv_table_get_max_field_count(table);
    kv_csv_table_destroy(table);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.csv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    kvfuzz::write_file(file_path, data, size);
    use(kv_csv_parse_file(file_path.c_str()));
    use(kv_csv_parse_utf8_buf(data, size));
    return 0;
}
