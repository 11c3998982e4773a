#pragma once

// The canvas's display options as a pop-up menu at the pointer: zoom
// steps, teleport, the display filters and the background style. The
// caller (the main window) gives the check states and sensitivities and
// acts on the number of the chosen item.

#include <span>

struct EditorSession;

struct DisplayOptions {
    // Check states of items 6 to 10.
    int view_summary;
    int show_erased_marks;
    int hide_unchanged_marks;
    int hide_all_marks;
    int hide_closeups;
    int background_style;  // 0 normal, 1 milky, 2 white: items 11 to 13
    int sensitivity[10];   // items 1 to 10: 0 sensitive, 1 insensitive
};

enum class DisplayOptionsItemKind {
    item,
    check,
    background,  // a check item of the "Background" submenu
};

struct DisplayOptionsItem {
    int number;
    const char* label;
    DisplayOptionsItemKind kind;
    bool separator_after;
};

// The items in menu order; the "Background" submenu holds the background
// kind, and a separator follows it.
std::span<const DisplayOptionsItem> display_options_menu_items(void);
// The sensitivity (0 sensitive) and check state of an item for the options.
int display_options_item_sensitivity(const DisplayOptions* options, int number);
bool display_options_item_is_checked(const DisplayOptions* options, int number);

// Runs the menu modally at the pointer; the number of the item activated or
// toggled, or 0 when it was dismissed.
int run_display_options_menu(EditorSession* session, const DisplayOptions* options);
