#pragma once

// The window "Edit template - <file name>": the template's name, author,
// version and codeset file names, and a notebook with the basic data and
// one page per report type, each a text-sheet editor. Report types are
// renamed, moved, erased and added through their tab menus and the buttons
// beside the tabs. Only "Save template" writes the file; closing always
// asks first.

struct KvComponentsManager;

// Edits the template at the path (UTF-8), or a new empty one when no file
// is there. 1 when it was saved; 0 when the window was closed without
// saving or the file could not be read (the error has been shown).
int run_editing_window(KvComponentsManager* startup, const char* path);
