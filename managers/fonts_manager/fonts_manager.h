#pragma once

// The Fonts Manager: the components window on the workspace's fonts folder,
// whose TrueType files custom layouts use when they print. Fonts are added,
// saved as copies and deleted; there is no editing window.

#include "components/components_manager.h"
#include "gui/kvinternal.h"

// The program's configuration: its application id and its body, which
// runs the user session and the components window.
void fonts_manager_configure(KvApplicationConfiguration* config);

// The components window on the "fonts" sub-folder.
void run_main_window(KvComponentsManager* manager);

// The full name of the font file's last face (new UTF-8 text), or NULL when
// the file holds no font.
char* text_callback(const char* path, void* user_data);
