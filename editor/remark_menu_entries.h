#pragma once

// What the remark-code menu offers, as plain functions: which of the object
// file's remarks stand under "Other remark codes", which entries can be
// chosen, the entries' labels, and the text a remark tag shows for a list
// of codes.

#include "foundation/remark_list.h"

#include <vector>

struct KvObjectFile;
struct KvSettings;

// The remarks of the object file's list that none of its codesets covers (a
// codeset covers a remark when its remark of the same code has a
// description containing the remark's), one per code, in natural code
// order. Borrowed.
std::vector<const KvRemark*> remark_menu_other_remarks(const KvObjectFile* object_file);

// 1 when the remark merges into the object file's remarks and into the
// remarks of the edited mark (NULL: no mark is edited).
int remark_menu_remark_is_selectable(const KvRemarkList* file_remarks, const KvRemarkList* edited_mark_remarks,
                                     const KvRemark* remark);

// "%s. %s": the code and the description in the first preferred language,
// as new Latin-1 text.
char* remark_menu_entry_label(const KvSettings* settings, const KvRemark* remark);

// The codes joined by "," without blanks, "X" for an empty list; new text.
char* remark_list_join_codes(const KvRemarkList* list);
