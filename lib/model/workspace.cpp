/*
 * Finds, creates and opens the user's workspace folder, copies the shipped components from the
 * install folder into it, and lists the object files of its documents folder. Opening reads the
 * stored path (or the default one), builds the component paths, and then replaces shipped layouts
 * whose MD5 still matches an earlier shipped version. Creating copies three components and stores
 * the path, and it removes what it made if any step fails. `kv_workspace_refresh` hands the
 * object-file list, the generation counter and the callbacks to the folder poller, which calls
 * `ObjectFileTrack` to create, update and destroy entries. The install-folder override and the
 * digest tables are module state that the setters change for all later calls.
 */
#include "model/workspace.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/md5.h"
#include "foundation/platform.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "model/folder_poll.h"
#include "model/object_file.h"
#include "model/object_file_io.h"

#include <string.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr char codesets_name[] = "codesets";
constexpr char fonts_name[] = "fonts";
constexpr char layouts_name[] = "layouts";
constexpr char documents_name[] = "documents";
constexpr char templates_name[] = "templates";
constexpr char standard_layout_name[] = "standard.layout";

// Earlier shipped versions of the shipped layouts, in the order they are
// checked, and of the earlier "standard.layout". None have been shipped.
constexpr std::span<const KvWorkspaceShippedLayoutDigest> builtin_layout_digests{};
constexpr const guint8* builtin_standard_layout_digest = nullptr;

// The tables in use; `kv_workspace_set_shipped_layout_digests` points them at the caller's memory
// or back at the built-in ones.
std::span<const KvWorkspaceShippedLayoutDigest> layout_digests = builtin_layout_digests;
const guint8* standard_layout_digest = builtin_standard_layout_digest;

// Owned copy; each call to `kv_workspace_set_install_folder_path` frees and replaces it.
char* install_folder_override = nullptr;

char* get_install_folder_path()
{
    // Both branches return a new string, so callers free the result the same way.
    if (install_folder_override)
        return g_strdup(install_folder_override);
    return kv_platform_get_install_folder_path();
}

char* path_in(const char* folder, const char* name)
{
    return kv_fs_utils_create_path_in_folder(folder, name);
}

// Deletes the files of a folder and then the folder; failures are ignored
// and leave the error chain alone.
void delete_folder_with_files(const char* folder_path)
{
    kv::ErrorChainKeeper keeper;
    kv::folder_poll::for_each_entry_name(folder_path, [&](const char* name) {
        kv::GStr path(path_in(folder_path, name));
        kv_fs_utils_delete_file_if_exists(path.get());
        // Keeps the listing going after each entry, whatever the delete did.
        return true;
    });
    kv_fs_utils_delete_folder_if_exists(folder_path);
}

// Copies the regular files of the install folder's component `name` that
// the workspace lacks into the workspace's folder of that name; an existing
// file is never overwritten. `created` tells whether the workspace's folder
// was made now; on failure such a folder is removed again.
int install_component(const char* workspace_folder_path, const char* name, bool* created)
{
    *created = false;
    kv::GStr install_folder(get_install_folder_path());
    // No install folder is a failure.
    if (!install_folder)
        return 0;
    kv::GStr source(path_in(install_folder.get(), name));
    kv::GStr destination(path_in(workspace_folder_path, name));
    KvFileInfo info;
    if (!kv_fs_utils_get_info(source.get(), &info))
        return 0;
    // An install folder without this component is a success with nothing to copy.
    if (!info.exists)
        return 1;
    if (!kv_fs_utils_get_info(destination.get(), &info))
        return 0;
    if (!info.exists) {
        if (!kv_fs_utils_create_folder(destination.get()))
            return 0;
        *created = true;
    }
    int ok = kv::folder_poll::for_each_entry_name(source.get(), [&](const char* entry) {
        kv::GStr from(path_in(source.get(), entry));
        kv::GStr to(path_in(destination.get(), entry));
        KvFileInfo from_info;
        KvFileInfo to_info;
        if (!kv_fs_utils_get_info(from.get(), &from_info))
            return false;
        // Subfolders and other non-regular entries are skipped, not copied.
        if (!from_info.is_regular_file)
            return true;
        if (!kv_fs_utils_get_info(to.get(), &to_info))
            return false;
        // A file already in the workspace is kept as the user has it; only missing files are
        // copied.
        return to_info.exists || kv_stream_copy_from_file_path_to_file_path(from.get(), to.get()) != 0;
    });
    // Only a folder made by this call is removed; files copied into a folder that already existed
    // stay there.
    if (!ok && *created) {
        delete_folder_with_files(destination.get());
        *created = false;
    }
    return ok;
}

bool file_has_digest(const char* path, const guint8* digest)
{
    guint8 file_digest[16];
    // An unreadable or missing file never matches.
    return kv_util_get_file_md5sum(path, file_digest) && memcmp(file_digest, digest, sizeof file_digest) == 0;
}

// Replaces the earlier shipped layouts that the user has not changed by the
// current shipped ones; failures are ignored.
void upgrade_shipped_layouts(const KvWorkspace* workspace)
{
    kv::ErrorChainKeeper keeper;
    kv::GStr install_folder(get_install_folder_path());
    if (!install_folder)
        return;
    kv::GStr shipped_folder(path_in(install_folder.get(), layouts_name));
    // With no earlier digest of "standard.layout" this step is skipped; with the built-in tables
    // the whole upgrade does nothing.
    if (standard_layout_digest) {
        kv::GStr standard(path_in(workspace->layouts_folder_path, standard_layout_name));
        // The unchanged earlier standard layout must be deleted first, because `install_component`
        // copies only missing files; it then brings in the current one and leaves every other
        // layout alone.
        if (file_has_digest(standard.get(), standard_layout_digest) &&
            kv_fs_utils_delete_file_if_exists(standard.get())) {
            bool created = false;
            install_component(workspace->folder_path, layouts_name, &created);
        }
    }
    // Each earlier layout whose file still matches its digest is overwritten by the shipped file
    // of the same name; copy failures are ignored.
    for (const KvWorkspaceShippedLayoutDigest& earlier : layout_digests) {
        kv::GStr path(path_in(workspace->layouts_folder_path, earlier.file_name));
        if (!file_has_digest(path.get(), earlier.md5))
            continue;
        kv::GStr shipped(path_in(shipped_folder.get(), earlier.file_name));
        kv_stream_copy_from_file_path_to_file_path(shipped.get(), path.get());
    }
}

void destroy_workspace(KvWorkspace* workspace)
{
    g_free(workspace->codesets_folder_path);
    g_free(workspace->fonts_folder_path);
    g_free(workspace->layouts_folder_path);
    g_free(workspace->documents_folder_path);
    g_free(workspace->templates_folder_path);
    g_free(workspace->folder_path);
    kv_settings_destroy(workspace->settings);
    // The destroy function also unlinks each entry, so the list is emptied item by item.
    kv::dlist::free_list(workspace->object_files_head, workspace->object_files_tail,
                         kv_workspace_object_file_destroy);
    g_free(workspace);
}

using WorkspacePtr = std::unique_ptr<KvWorkspace, decltype(&destroy_workspace)>;

// The documents folder's side of a refresh: the state is the modification
// time, and a new one brings a new summary.
struct ObjectFileTrack {
    const char* documents_folder_path;

    // Takes ownership of `id` as given; the file name is copied.
    KvWorkspaceObjectFile* create(const char* file_name, char* id)
    {
        KvWorkspaceObjectFile* object_file = g_new0(KvWorkspaceObjectFile, 1);
        object_file->file_name = g_strdup(file_name);
        object_file->path = path_in(documents_folder_path, file_name);
        object_file->id = id;
        return object_file;
    }

    // `is_new` forces the summary to be read even if the stored times happen to match.
    kv::folder_poll::Seen update(KvWorkspaceObjectFile* object_file, const char* path, bool is_new)
    {
        KvFileInfo info;
        // Only a regular file is an object file; reading a named pipe
        // would wait for a writer.
        if (!kv_fs_utils_get_info(path, &info) || !info.is_regular_file)
            return kv::folder_poll::Seen::gone;
        if (!is_new && info.modification_time == object_file->modification_time &&
            info.modification_time_nanoseconds == object_file->modification_time_nanoseconds)
            return kv::folder_poll::Seen::unchanged;
        object_file->modification_time = info.modification_time;
        object_file->modification_time_nanoseconds = info.modification_time_nanoseconds;
        // A file whose summary cannot be read keeps a NULL summary, and `id_matches` is then 0.
        kv_object_file_summary_destroy(object_file->summary);
        object_file->summary = kv_object_file_io_read_summary(path);
        // The ID is compared with the one decoded from the file name, so a renamed file is flagged
        // rather than dropped.
        object_file->id_matches = object_file->summary && strcmp(object_file->summary->id, object_file->id) == 0;
        return kv::folder_poll::Seen::changed;
    }

    void destroy(KvWorkspaceObjectFile* object_file) { kv_workspace_object_file_destroy(object_file); }
};

}  // namespace

int kv_workspace_get_saved_folder_path(char** path)
{
    *path = nullptr;
    char* text = nullptr;
    // Failing to read the registry gives 0. A missing value gives 1 with `*path` left NULL.
    if (!kv_platform_read_string_from_registry(&text, KV_WORKSPACE_REGISTRY_KEY, KV_WORKSPACE_REGISTRY_VALUE_NAME))
        return 0;
    if (text)
        kv_fs_utils_strip_ending_path_delimiters(text);
    *path = text;
    return 1;
}

int kv_workspace_save_folder_path(const char* path)
{
    if (!path)
        return kv_platform_delete_value_in_registry(KV_WORKSPACE_REGISTRY_KEY, KV_WORKSPACE_REGISTRY_VALUE_NAME);
    return kv_platform_write_string_to_registry(KV_WORKSPACE_REGISTRY_KEY, KV_WORKSPACE_REGISTRY_VALUE_NAME, path);
}

char* kv_workspace_get_default_folder_path(void)
{
    kv::GStr documents(kv_platform_get_documents_folder_path());
    if (!documents) {
        kv_error_set("Error getting personal folder for user from the OS.");
        return nullptr;
    }
    return path_in(documents.get(), KV_WORKSPACE_DEFAULT_FOLDER_NAME);
}

KvWorkspace* kv_workspace_open(void)
{
    char* saved = nullptr;
    if (!kv_workspace_get_saved_folder_path(&saved))
        return nullptr;
    // The folder guard owns the saved path, or the default one when none is stored.
    kv::GStr folder(saved ? saved : kv_workspace_get_default_folder_path());
    if (!folder || !kv::folder_poll::check_folder(folder.get(), false))
        return nullptr;

    WorkspacePtr workspace(g_new0(KvWorkspace, 1), destroy_workspace);
    kv::dlist::init(workspace->object_files_head, workspace->object_files_tail);
    workspace->settings = kv_settings_new(folder.get());
    // Ownership of the path moves into the workspace, so `destroy_workspace` frees it from here
    // on.
    workspace->folder_path = folder.release();

    struct Component {
        const char* name;
        char* KvWorkspace::*path;
        // The "fonts" path is built but its folder is never made.
        bool is_made;
    };
    static constexpr Component components[] = {
        {codesets_name, &KvWorkspace::codesets_folder_path, true},
        {fonts_name, &KvWorkspace::fonts_folder_path, false},
        {layouts_name, &KvWorkspace::layouts_folder_path, true},
        {documents_name, &KvWorkspace::documents_folder_path, true},
        {templates_name, &KvWorkspace::templates_folder_path, true},
    };
    for (const Component& component : components) {
        char*& path = workspace.get()->*component.path;
        path = path_in(workspace->folder_path, component.name);
        // A folder that cannot be made ends the open, and the unique pointer destroys the partial
        // workspace.
        if (component.is_made && !kv::folder_poll::make_folder(path))
            return nullptr;
    }
    // Runs only after every component path is set, since it reads the layouts folder path.
    upgrade_shipped_layouts(workspace.get());
    return workspace.release();
}

int kv_workspace_create(const char* path)
{
    kv::GStr folder(g_strdup(path));
    kv_fs_utils_strip_ending_path_delimiters(folder.get());
    KvFileInfo info;
    // An existing folder, or a failed check, stops before anything is made.
    if (!kv_fs_utils_get_info(folder.get(), &info) || (info.exists && info.is_folder))
        return 0;
    if (!kv_fs_utils_create_folder(folder.get()))
        return 0;

    std::vector<std::string> installed;
    bool ok = true;
    // The documents and fonts components are not copied; `kv_workspace_open` makes the documents
    // folder later.
    for (const char* name : {codesets_name, layouts_name, templates_name}) {
        bool created = false;
        ok = install_component(folder.get(), name, &created) != 0;
        // A folder is recorded as soon as it is made, even if its copy then failed, so the
        // rollback below can remove it.
        if (created)
            installed.push_back(kv::GStr(path_in(folder.get(), name)).get());
        if (!ok)
            break;
    }
    // The path is stored only after every component is in place; a failed store also rolls
    // everything back.
    if (ok && kv_workspace_save_folder_path(folder.get()))
        return 1;

    kv::ErrorChainKeeper keeper;
    // Removes the component folders in reverse order and then the workspace folder, keeping the
    // error chain from the failure that caused this.
    for (auto it = installed.rbegin(); it != installed.rend(); ++it)
        delete_folder_with_files(it->c_str());
    kv_fs_utils_delete_folder_if_exists(folder.get());
    return 0;
}

void kv_workspace_close(KvWorkspace* workspace)
{
    if (workspace)
        destroy_workspace(workspace);
}

int kv_workspace_refresh(KvWorkspace* workspace)
{
    // The callbacks are read from the workspace on every refresh.
    const kv::folder_poll::Callbacks<KvWorkspaceObjectFile> callbacks{
        workspace->added_callback, workspace->added_user_data,
        workspace->changed_callback, workspace->changed_user_data,
        workspace->removed_callback, workspace->removed_user_data};
    ObjectFileTrack track{workspace->documents_folder_path};
    return kv::folder_poll::refresh(workspace->documents_folder_path, workspace->object_files_head,
                                    workspace->object_files_tail, workspace->generation, callbacks, track);
}

int kv_workspace_get_object_file_status(const KvWorkspace* workspace, const char* id)
{
    kv::GStr path(kv_workspace_create_object_file_path(workspace, id));
    KvFileInfo info;
    // Only existence is checked; a path that cannot be built counts as absent.
    if (!path || !kv_fs_utils_get_info(path.get(), &info) || !info.exists)
        return 0;
    return KV_WORKSPACE_OBJECT_FILE_PRESENT;
}

char* kv_workspace_create_object_file_path(const KvWorkspace* workspace, const char* id)
{
    return kv_object_file_create_fat_safe_file_path(workspace->documents_folder_path, id, KV_FILE_TYPE_OBJECT_FILE);
}

int kv_workspace_has_object_file_path(const KvWorkspace* workspace, const char* path)
{
    return kv_util_is_file_path_in_folder(workspace->documents_folder_path, path);
}

void kv_workspace_object_file_destroy(KvWorkspaceObjectFile* object_file)
{
    if (!object_file)
        return;
    kv::dlist::unlink(object_file);
    g_free(object_file->file_name);
    g_free(object_file->path);
    g_free(object_file->id);
    kv_object_file_summary_destroy(object_file->summary);
    g_free(object_file);
}

void kv_workspace_set_install_folder_path(const char* path)
{
    // Passing NULL leaves the override NULL, since `g_strdup` returns NULL for NULL.
    g_free(install_folder_override);
    install_folder_override = g_strdup(path);
}

void kv_workspace_set_shipped_layout_digests(const guint8* standard_md5,
                                             const KvWorkspaceShippedLayoutDigest* digests, gsize count)
{
    // A NULL list restores both built-in tables and ignores `standard_md5`.
    if (!digests) {
        layout_digests = builtin_layout_digests;
        standard_layout_digest = builtin_standard_layout_digest;
        return;
    }
    // The span keeps the caller's pointer, so the array is not copied.
    layout_digests = std::span<const KvWorkspaceShippedLayoutDigest>(digests, count);
    standard_layout_digest = standard_md5;
}
