#pragma once

// The remark-code menu: the popup from which a remark tag receives its
// codes (the object file's codesets, its other codes, the recent custom
// codes, a new custom code, several codes at once, the included codesets).

#include "editor/editor_session.h"

struct KvMarkAppearance;

// Pops the menu up at the pointer and runs it. A new list with the chosen
// codes (the caller owns it), or NULL when nothing was chosen. With
// `offer_multiple` the menu offers "Select multiple codes...".
KvRemarkList* run_remark_menu(EditorSession* session, KvMarkAppearance* appearance, int offer_multiple);
