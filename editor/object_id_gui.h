#pragma once

// The ID window in its two modes: the object ID and an inventory ID.

struct EditorSession;

// Runs the window on the current object ID; a returned ID goes to the main
// window's change_object_id.
void object_file_gui_edit_object_id(EditorSession* session);
// Runs the window on `current_id` (Latin-1, NULL for empty); the entered ID
// (Latin-1, caller frees) or NULL when cancelled.
char* object_file_gui_edit_inventory_id(EditorSession* session, const char* current_id);
