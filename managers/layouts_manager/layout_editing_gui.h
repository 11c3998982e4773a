#pragma once

// The layout editing window ("Edit layout - %s"): name, author, version,
// logo with its placement and size, and footer text of a simple layout,
// saved as a whole package.

struct KvComponentsManager;

// Opens the simple layout at `path` (a new one when no file is there) and
// runs the window maximized until it closes; failures to open are shown.
// 1 after a successful save.
int run_editing_window(KvComponentsManager* manager, const char* path);
