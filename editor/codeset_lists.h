#pragma once

// Moving remark codesets between the object file's list and the Editor's
// available list without copying or freeing any.

#include <span>

struct KvCodeset;

// Unlinks each codeset from its list and appends it, in order, in front of
// the tail sentinel `tail`.
void move_codesets_to_list(KvCodeset* tail, std::span<KvCodeset* const> codesets);
