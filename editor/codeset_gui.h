#pragma once

// The "Included remark codesets" window: moves remark codesets between the
// object file and the Editor's available codesets.

struct EditorSession;

// OK makes the included list the object file's codesets and the rest the
// available ones, sets the modified flag and merges the codeset
// translations into the live remarks; Cancel changes nothing.
void run_codeset_dialog(EditorSession* session);
