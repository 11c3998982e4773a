#pragma once

// The "Manage report types" window: renames, adds, erases and reads report
// types from templates.

struct EditorSession;
struct MainWindowGui;

// 1 when OK changed the report types (the modified flag is set), 0 after
// Cancel. A report type read from a template joins the object file at once
// and is reported as a change even when the window is then cancelled.
int object_file_gui_manage_report_types(EditorSession* session, MainWindowGui* main_window);
