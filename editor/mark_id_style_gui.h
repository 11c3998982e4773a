#pragma once

// The "Mark ID style" window.

struct EditorSession;

// 1 when OK stored the chosen style in the object file, 0 after Cancel.
int run_mark_id_style_dialog(EditorSession* session);
