/*
 * Checks behind the remark window's OK. Each returns a message for the user or NULL, and needs no
 * display.
 */
#include "gui/remark_gui_rules.h"

#include "foundation/remark_list.h"
#include "model/codeset.h"

#include <cstring>

const char* kv_remark_gui_check_code(const KvRemark* remark, const KvCodeset* codeset, const char* code)
{
    if (!*code)
        return "Missing a code.";
    // With remark->code "AB" and code "AB", own is true and the lookup is skipped.
    const bool own = remark->code && strcmp(remark->code, code) == 0;
    if (codeset && !own && kv_remark_list_get_remark_for_code(codeset->remarks, code))
        return "That code is already taken.";
    return nullptr;
}

const char* kv_remark_gui_check_description(const KvLangstr* description)
{
    return description ? nullptr : "Missing a description.";
}
