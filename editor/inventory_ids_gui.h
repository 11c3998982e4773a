#pragma once

// The "Edit inventory IDs" window.

struct EditorSession;

// OK replaces the object file's inventory IDs by the window's sorted list
// and sets the modified flag; Cancel changes nothing.
void object_file_gui_edit_inventory_ids(EditorSession* session);
