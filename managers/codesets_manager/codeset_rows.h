#pragma once

// The text of a remark's row in the codeset editing window.

struct KvRemark;
struct KvSettings;

// "%s. %s": the code and the description in the preferred languages, as
// new UTF-8 text.
char* codeset_remark_row_text(const KvSettings* settings, const KvRemark* remark);
