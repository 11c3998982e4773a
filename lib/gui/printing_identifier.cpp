/*
 * Picks a printout's identifier from a setting in which bit 2 asks for an inventory id and bit 1
 * for the file id. The inventory id wins when it is present.
 */
#include "gui/printing_identifier.h"

#include "foundation/convert.h"
#include "model/object_file.h"

namespace {

bool has_inventory_id(const KvObjectFile* object_file)
{
    return object_file->inventory_ids && object_file->inventory_ids->len > 0;
}

}  // namespace

// Example: setting 3 with no inventory ids gives 1. Setting 2 with none gives 0.
int kv_printing_gui_get_initial_identifier_option(const KvObjectFile* object_file, int setting)
{
    if ((setting & 2) && has_inventory_id(object_file))
        return 2;
    return (setting & 1) ? 1 : 0;
}

// Unlike the option above, this returns NULL when bit 1 is set but the file has no id. Both ids
// are converted from Latin-1.
char* kv_printing_gui_create_bulk_identifier(const KvObjectFile* object_file, int setting)
{
    if ((setting & 2) && has_inventory_id(object_file))
        return kv_convert_latin1_to_utf8(static_cast<const char*>(g_ptr_array_index(object_file->inventory_ids, 0)));
    if ((setting & 1) && object_file->id)
        return kv_convert_latin1_to_utf8(object_file->id);
    return nullptr;
}
