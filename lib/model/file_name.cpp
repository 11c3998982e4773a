/*
 * Turns an object ID into its NTFS-safe form and appends the file type's default extension; a
 * failed conversion yields NULL.
 */
#include "model/file_name.h"

#include "foundation/convert.h"
#include "foundation/guards.h"

char* kv_object_file_create_ntfs_safe_file_name(const char* object_id, KvFileType file_type)
{
    kv::GStr name(kv_convert_object_id_to_ntfs_safe_file_name_format(object_id));
    if (!name)
        return nullptr;
    return g_strconcat(name.get(), kv_file_type_get_default_file_name_extension_with_period(file_type), nullptr);
}
