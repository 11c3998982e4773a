#pragma once

// The user's workspace folder: its component folders ("codesets", "fonts",
// "layouts", "documents", "templates"), the personal settings, and the
// object files of the documents folder, listed by polling with added,
// changed and removed callbacks. A new workspace receives the shipped
// components of the install folder.

#include <glib.h>

struct KvObjectFileSummary;
struct KvSettings;
struct KvWorkspaceObjectFile;

// Where the workspace path is stored per user.
inline constexpr char KV_WORKSPACE_REGISTRY_KEY[] = "Software\\Kavelstrom";
inline constexpr char KV_WORKSPACE_REGISTRY_VALUE_NAME[] = "WorkspaceFolderPath";
// The default workspace folder in the user's documents folder.
inline constexpr char KV_WORKSPACE_DEFAULT_FOLDER_NAME[] = "Kavelstrom Workspace";

// kv_workspace_get_object_file_status
enum {
    KV_WORKSPACE_OBJECT_FILE_PRESENT = 1,
};

typedef void (*KvWorkspaceObjectFileCallback)(KvWorkspaceObjectFile* object_file, gpointer user_data);

struct KvWorkspaceObjectFile {
    char* file_name;               // UTF-8, owned
    char* path;                    // UTF-8, owned
    char* id;                      // Latin-1, decoded from the file name, owned
    KvObjectFileSummary* summary;  // owned; NULL when the file could not be read
    int id_matches;                // the summary's object ID equals `id`
    KvWorkspaceObjectFile* prev;
    KvWorkspaceObjectFile* next;
    guint32 generation;                    // the refresh that last saw the file
    gint64 modification_time;              // the file's, when the summary was read
    gint32 modification_time_nanoseconds;  // within that second
};

struct KvWorkspace {
    char* codesets_folder_path;   // UTF-8, owned
    char* fonts_folder_path;      // UTF-8, owned
    char* layouts_folder_path;    // UTF-8, owned
    char* documents_folder_path;  // UTF-8, owned
    char* templates_folder_path;  // UTF-8, owned
    char* folder_path;            // UTF-8, owned
    KvSettings* settings;         // owned
    // The documents folder's object files in the order of the last listing.
    KvWorkspaceObjectFile* object_files_head;
    KvWorkspaceObjectFile* object_files_tail;
    // Set by the caller before the first refresh; an entry stays valid from
    // its added call until its removed call.
    KvWorkspaceObjectFileCallback added_callback;
    gpointer added_user_data;
    KvWorkspaceObjectFileCallback changed_callback;
    gpointer changed_user_data;
    KvWorkspaceObjectFileCallback removed_callback;
    gpointer removed_user_data;
    guint32 generation;  // counts the refreshes
};

// The stored workspace path without trailing separators: 1 and NULL when
// none is stored; the registry's messages.
int kv_workspace_get_saved_folder_path(char** path);
// Stores the path; NULL deletes the stored value.
int kv_workspace_save_folder_path(const char* path);
// New path: "Kavelstrom Workspace" in the user's documents folder. "Error
// getting personal folder for user from the OS."
char* kv_workspace_get_default_folder_path(void);

// Opens the stored workspace, else the default one: the folder must exist;
// the missing component folders but "fonts" are made; earlier shipped
// layouts that the user has not changed are replaced by the current ones.
// The settings record has its defaults (the caller loads it). NULL on
// failure.
KvWorkspace* kv_workspace_open(void);
// Makes a new workspace folder at `path` (which must not exist yet) with the
// shipped components and stores its path. A failure removes what was made
// and leaves the stored path alone; an existing folder fails without an
// error text of its own.
int kv_workspace_create(const char* path);
// NULL is allowed.
void kv_workspace_close(KvWorkspace* workspace);

// Rescans the documents folder: the ".kavelstrom" files (exact case) whose
// names are FAT-safe forms of object IDs, each reported as added, changed
// (modification time, to the nanosecond) or removed. 0 when the folder
// cannot be listed; the list is then as it was.
int kv_workspace_refresh(KvWorkspace* workspace);
// KV_WORKSPACE_OBJECT_FILE_PRESENT when the documents folder holds the
// object file of that ID (Latin-1), else 0.
int kv_workspace_get_object_file_status(const KvWorkspace* workspace, const char* id);
// New path of that ID's object file in the documents folder.
char* kv_workspace_create_object_file_path(const KvWorkspace* workspace, const char* id);
// 1 when the file lies directly in the documents folder (by identity on
// disk, not by text).
int kv_workspace_has_object_file_path(const KvWorkspace* workspace, const char* path);
// Unlinks and frees; NULL is allowed.
void kv_workspace_object_file_destroy(KvWorkspaceObjectFile* object_file);

// An earlier shipped version of a shipped layout.
struct KvWorkspaceShippedLayoutDigest {
    const char* file_name;
    guint8 md5[16];
};
// The shipped components come from this folder instead of the install
// folder; NULL goes back to the install folder.
void kv_workspace_set_install_folder_path(const char* path);
// Replaces the built-in table of earlier shipped layouts (`standard_md5`
// that of the earlier "standard.layout", NULL for none); a NULL list goes
// back to the built-in table. The caller's memory must outlive the use.
void kv_workspace_set_shipped_layout_digests(const guint8* standard_md5,
                                             const KvWorkspaceShippedLayoutDigest* digests, gsize count);
