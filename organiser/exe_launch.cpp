/*
 * Starts the suite's other programs as separate processes, either from the install folder or from
 * a folder set by kv_exe_set_install_folder_path. launch_bundled_program picks the folder and
 * builds a null-terminated argument vector whose first element is the program file's path. It
 * hands that vector to kv_platform_run_argv. The Editor wrappers add a mode switch and a path.
 * organiser_pause_letting_events_through keeps the interface responsive during a wait.
 */
#include "organiser/exe_launch.h"

#include "foundation/guards.h"
#include "foundation/main_loop.h"
#include "foundation/platform.h"

#include <vector>

namespace {

// An owned copy, replaced and freed by kv_exe_set_install_folder_path; null means the platform's
// install folder is used.
char* install_folder_override = nullptr;

}  // namespace

char** organiser_build_launch_argv(const char* install_folder, const char* program_name,
                                   const char* const* arguments)
{
    kv::GStr file_name(kv_platform_get_program_file_name(program_name));
    GPtrArray* argv = g_ptr_array_new();
    g_ptr_array_add(argv, g_build_filename(install_folder, file_name.get(), nullptr));
    // Stops at the first null, and a null arguments array adds nothing. For the Editor with "-n"
    // and a null path, only "-n" is added, because the null path acts as the terminator.
    for (const char* const* a = arguments; a && *a; a++)
        g_ptr_array_add(argv, g_strdup(*a));
    g_ptr_array_add(argv, nullptr);
    // FALSE keeps the pointer block, which the caller frees with g_strfreev together with the
    // strings.
    return reinterpret_cast<char**>(g_ptr_array_free(argv, FALSE));
}

void kv_exe_set_install_folder_path(const char* path)
{
    g_free(install_folder_override);
    install_folder_override = g_strdup(path);
}

int launch_bundled_program(const char* program_name, const char* const* arguments)
{
    // The override is duplicated so that folder frees either choice the same way.
    kv::GStr folder(install_folder_override ? g_strdup(install_folder_override)
                                            : kv_platform_get_install_folder_path());
    // If the platform gives no folder, the result is 0 and nothing is started.
    if (!folder)
        return 0;
    kv::GStrv argv(organiser_build_launch_argv(folder.get(), program_name, arguments));
    return kv_platform_run_argv(argv.get());
}

int launch_editor(const char* mode_switch, const char* path)
{
    const char* arguments[] = {mode_switch, path, nullptr};
    return launch_bundled_program("Kavelstrom Editor", arguments);
}

int kv_exe_create_new_object_file(void)
{
    return launch_editor("-n", nullptr);
}

int kv_exe_open_object_file(const char* path)
{
    return launch_editor("-e", path);
}

int kv_exe_peek_at_object_file(const char* path)
{
    return launch_editor("-p", path);
}

int kv_exe_launch_fonts_manager(void)
{
    return launch_bundled_program("Kavelstrom Fonts Manager", nullptr);
}

int kv_exe_launch_layouts_manager(void)
{
    return launch_bundled_program("Kavelstrom Layouts Manager", nullptr);
}

int kv_exe_launch_remark_codesets_manager(void)
{
    return launch_bundled_program("Kavelstrom Remark Codesets Manager", nullptr);
}

int kv_exe_launch_templates_manager(void)
{
    return launch_bundled_program("Kavelstrom Templates Manager", nullptr);
}

int kv_exe_launch_workspace_tool(void)
{
    return launch_bundled_program("Kavelstrom Workspace Tool", nullptr);
}

void organiser_pause_letting_events_through(gint64 microseconds)
{
    // Sleeps at most 10 ms at a time and handles pending events between sleeps; a 2 s pause takes
    // about 200 rounds. With zero or negative microseconds, events are handled once and the
    // function returns.
    constexpr gint64 slice = 10000;
    gint64 end = g_get_monotonic_time() + microseconds;
    for (;;) {
        kv_util_let_through_gtk_events();
        gint64 left = end - g_get_monotonic_time();
        if (left <= 0)
            return;
        g_usleep(static_cast<gulong>(MIN(left, slice)));
    }
}
