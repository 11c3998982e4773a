#pragma once

// The "Select multiple codes" window: gathers several remark codes for one
// remark tag through the remark-code menu.

#include "editor/editor_session.h"

struct KvMarkAppearance;

// A new list with at least one code (the caller owns it), or NULL after
// Cancel.
KvRemarkList* run_multiple_codes_dialog(EditorSession* session, KvMarkAppearance* appearance);
