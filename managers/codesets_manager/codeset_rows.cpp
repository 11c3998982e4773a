/*
 * Formats a remark's code and its preferred-language description as Latin-1 text, with a missing
 * part printed as empty, and returns the result converted to new UTF-8 text.
 */
#include "codesets_manager/codeset_rows.h"

#include "foundation/convert.h"
#include "foundation/guards.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"

char* codeset_remark_row_text(const KvSettings* settings, const KvRemark* remark)
{
    const char* description = kv_util_get_langstr_string(settings, remark->description);
    kv::GStr latin1(g_strdup_printf("%s. %s", remark->code ? remark->code : "", description ? description : ""));
    return kv_convert_latin1_to_utf8(latin1.get());
}
