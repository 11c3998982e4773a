// The public object-file functions, handed to the reader and the writer.

#include "model/object_file_io.h"

#include "model/object_file_reader.h"
#include "model/object_file_writer.h"

int kv_object_file_io_write(const KvObjectFile* object_file, const char* path)
{
    return kv::objfile::write_object_file(object_file, path);
}

KvObjectFile* kv_object_file_io_read(const char* path)
{
    return kv::objfile::read_object_file(path);
}

KvObjectFileSummary* kv_object_file_io_read_summary(const char* path)
{
    return kv::objfile::read_summary(path);
}
