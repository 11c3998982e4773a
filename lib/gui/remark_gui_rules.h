#pragma once

// The checks of the remark window's OK, without a display.

#include "foundation/langstr.h"

struct KvCodeset;
struct KvRemark;

// "Missing a code." for an empty code; "That code is already taken." when
// the codeset (NULL: none) has another remark with the (Latin-1) code and
// the code is not the remark's own; else NULL.
const char* kv_remark_gui_check_code(const KvRemark* remark, const KvCodeset* codeset, const char* code);
// "Missing a description." for an empty description, else NULL.
const char* kv_remark_gui_check_description(const KvLangstr* description);
