#pragma once

// The handlers of the main window's buttons that act on object files and
// start the other programs of the suite. Every action on rows runs under the
// busy window and ends with a refresh of the current page unless its comment
// says otherwise.

#include "organiser/organiser_main_window.h"

// Workspace page.
void new_object_file_callback(OrganiserMainWindow* window);
void open_callback(OrganiserMainWindow* window);
void delete_callback(OrganiserMainWindow* window);
// No busy window, no refresh.
void show_workspace_details_callback(OrganiserMainWindow* window);
void copy_to_workspace_callback(OrganiserMainWindow* window);
void copy_to_elsewhere_callback(OrganiserMainWindow* window);

// Archive page.
void check_out_callback(OrganiserMainWindow* window);
void peek_callback(OrganiserMainWindow* window);
void unlock_callback(OrganiserMainWindow* window);
void lock_callback(OrganiserMainWindow* window);
// No busy window, no refresh.
void show_archive_details_callback(OrganiserMainWindow* window);

// Bottom row; none refreshes.
void open_file_from_elsewhere_callback(OrganiserMainWindow* window);
void fonts_callback(OrganiserMainWindow* window);
void layouts_callback(OrganiserMainWindow* window);
void remark_codesets_callback(OrganiserMainWindow* window);
void templates_callback(OrganiserMainWindow* window);
