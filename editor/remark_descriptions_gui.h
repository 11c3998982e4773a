#pragma once

// The "Remark code descriptions" window: shows and edits the descriptions
// of the remark codes that the object file uses.

struct EditorSession;

// Every accepted edit takes effect at once and sets the modified flag.
void run_remark_code_descriptions_dialog(EditorSession* session);
