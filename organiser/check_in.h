#pragma once

// Check-in: the selected workspace object files copied into the archive,
// each kept checked out or handed back, each optionally exported.

#include "gui/window_stack.h"

struct KvArchive;
struct KvWorkspace;
struct OrganiserMainWindow;

// One selected file. `export_file` asks for the export file.
struct CheckInChoice {
    char* id;  // Latin-1, owned
    int in_archive;  // the archive already holds the object
    int keep;
    int export_file;
};

// The "Check in" button: nothing without an open archive.
void check_in_callback(OrganiserMainWindow* window);

// Checks the files of the choices in, in order, each failure told on the
// stack with the object ID and the next file following. A file is exported
// only when `export_folder` is not empty (NULL is empty).
void check_in_object_files(KvWindowStack* stack, KvWorkspace* workspace, KvArchive* archive,
                           const char* export_folder, const CheckInChoice* choices, int count);

// Frees the IDs and the array; NULL is allowed.
void check_in_choices_free(CheckInChoice* choices, int count);
