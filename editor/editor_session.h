#pragma once

// The Editor's session: one per run, from start-up to the end of the
// program. Every Editor window and callback receives a pointer to it. Also
// the start-up, open and save of the edited object file and two small model
// functions the Editor shares.

#include "foundation/file_stamp.h"
#include "foundation/remark_list.h"

#include <glib.h>

struct KvCodeset;
struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvWindowStack;
struct KvWorkspace;
struct MainWindowGui;

struct EditorSession {
    KvWindowStack* window_stack;  // owned; made first, destroyed last
    KvWorkspace* workspace;       // owned by the user session
    // The workspace's remark codesets that the object file does not already
    // hold identically, between two allocated sentinels.
    KvCodeset* available_codesets_head;
    KvCodeset* available_codesets_tail;
    KvObjectFile* object_file;  // owned; NULL until opened or created
    char* file_path;            // UTF-8, owned; NULL for none
    int is_new;                 // created in this run and never saved
    int is_modified;            // unsaved changes
    int read_only;              // opened to peek: saving is refused silently
    MainWindowGui* main_window;  // set while the main window runs
    KvRemarkList* edited_mark_remarks;  // remarks of the mark being edited, or NULL
    // The file as this session last read or wrote it: a save over it asks
    // first when something else has written it since.
    KvFileStamp file_stamp;
};

// Command-line modes of the start-up.
enum EditorStartupMode {
    EDITOR_MODE_END = 0,
    EDITOR_MODE_ASK = 1,
    EDITOR_MODE_NEW = 2,
    EDITOR_MODE_OPEN = 3,
    EDITOR_MODE_PEEK = 4,
};

// The run callback of the shared start-up; argv are UTF-8.
int run(int argc, char** argv);
// The mode and path (argv's own, not copied; NULL for none) of a command
// line.
int editor_command_line_mode(int argc, char** argv, const char** path);
// Runs the Editor until it ends.
void startup(int mode, const char* path);

KvObjectFile* open_object_file(EditorSession* session, const char* path);
// 1 when the file was saved.
int save_object_file(EditorSession* session);
int save(EditorSession* session, const char* path);
int ask_user_for_a_path_and_save(EditorSession* session);
int save_to_workspace_maybe(EditorSession* session);
int overwrite_file_in_workspace_maybe(EditorSession* session);
int overwrite_inappropriate_file_in_workspace_maybe(EditorSession* session);

void load_available_codesets(EditorSession* session);
void merge_codesets(EditorSession* session);
// Destroys every codeset of the list, leaving the two sentinels.
void free_available_codesets(EditorSession* session);
// Appends a codeset at the tail of the list.
void insert_available_codeset(EditorSession* session, KvCodeset* codeset);

// The latest report of a report type that is embryonic or has an ongoing
// report, else NULL.
KvReport* get_working_report(const KvReportType* report_type);
// Destroys every remark of the object file's list whose code no view
// appearance of any report carries.
void remove_unused_remarks_from_active_remark_list(EditorSession* session);
