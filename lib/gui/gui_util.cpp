#include "gui/gui_util.h"

#include "foundation/guards.h"

#include <glib.h>

char* kv_util_format_input_field_label_markup(const char* field_name, int is_required)
{
    kv::GStr escaped(g_markup_escape_text(field_name ? field_name : "", -1));
    return g_strdup_printf("%s:%s", escaped.get(),
                           is_required ? " <span style=\"italic\" alpha=\"50%\">(Required)</span>" : "");
}
