#pragma once

// The "View text size method" window.

struct EditorSession;

// 1 when OK stored the chosen method in the object file, 0 after Cancel.
int run_view_text_size_dialog(EditorSession* session);
