#pragma once

// The Editor's object-file menu and the "Configure object file" window that
// leads to the windows changing the object file's settings.

#include <span>

struct EditorSession;
struct MainWindowGui;

// The entries of the object-file menu, as run_object_file_menu returns them.
enum ObjectFileMenuEntry {
    OBJECT_FILE_MENU_NONE = 0,
    OBJECT_FILE_MENU_CLOSE = 1,
    OBJECT_FILE_MENU_SAVE = 2,
    OBJECT_FILE_MENU_MANAGE_IMAGES = 3,
    OBJECT_FILE_MENU_CONFIGURE = 4,
};

struct ObjectFileMenuItem {
    int number;
    const char* label;
    bool separator_after;
};

// The entries in menu order.
std::span<const ObjectFileMenuItem> object_file_menu_items(void);
// Pops up the menu at the pointer; the chosen entry, 0 when none.
int run_object_file_menu(EditorSession* session);
// Runs the "Configure object file" window until it is closed.
void object_file_gui_configure(EditorSession* session, MainWindowGui* main_window);
