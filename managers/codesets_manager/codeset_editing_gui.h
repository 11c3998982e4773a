#pragma once

// The window "Edit remark codeset - %s": a codeset's name, author, version
// and remark codes, written to its file by "Save codeset".

#include "components/components_manager.h"

// Edits the codeset file at `path`, or a new codeset when no file is there
// yet. 1 when it was saved.
int run_editing_window(KvComponentsManager* manager, const char* path);
