#pragma once

// The start and end of a program's user session: the workspace (made with
// the new-workspace assistant when there is none) and the personal settings.

#include "gui/window_stack.h"

struct KvWorkspace;

// 1 with the open workspace and its settings loaded, or 0 when the program
// is to end (no workspace was made, or the new one cannot be opened).
int kv_user_session_start(KvWindowStack* stack, KvWorkspace** workspace);
// Closes the workspace; NULL is allowed.
void kv_user_session_end(KvWorkspace* workspace);
