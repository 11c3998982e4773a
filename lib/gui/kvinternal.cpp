/*
 * Runs the start-up shared by the suite's programs. kv_internal_main has the program fill its
 * configuration and ends at once when a running single-instance copy takes the request; otherwise
 * it runs a GtkApplication. Its startup signal installs the lower layers' hooks, starts the pipe
 * server, takes the suite lock, opens the resources and loads the shared icons and view font.
 * activate calls `run` once, and shutdown turns the drawing hooks off and frees everything in
 * turn. The callbacks share the process-wide state below: startup_successful gates `run`, and
 * running with run_returned limits when a present request is answered.
 */
#include "gui/kvinternal.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/gui_hooks.h"
#include "foundation/platform.h"
#include "foundation/resources.h"
#include "foundation/xml.h"
#include "foundation/xslt.h"
#include "gfx/gfx_text_sheet.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/gui_style.h"
#include "gui/message.h"
#include "gui/single_instance.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The start-up state of the process.
KvApplicationConfiguration process_app_conf;
// Kept for `run`, since g_application_run is given no arguments.
int process_argc = 0;
char** process_argv = nullptr;
// Set only when every start-up step has succeeded.
int startup_successful = 0;
// running is set just before `run` is called, and run_returned just after it returns.
int running = 0;
int run_returned = 0;
// Owned from start-up to shutdown and handed out by the getters at the end.
KvGfxImage* checkbox_off_icon_img = nullptr;
KvGfxImage* checkbox_on_icon_img = nullptr;
KvGfxImage* text_tab_menu_icon_img = nullptr;
cairo_font_face_t* view_font_face = nullptr;
// Open for the life of the process, holding a shared lock.
int suite_lock_fd = -1;
// This process's single-instance server, or NULL.
KvSingleInstanceServer* pipe_server = nullptr;

// In g_pattern_match_simple, ? matches any single character.
constexpr char old_temp_file_pattern[] = "temp????????.o?t";
constexpr char view_font_folder_name[] = "fonts";
constexpr char view_font_file_name[] = "LiberationSans-Bold.ttf";
// The size of the test font that makes the face open its file.
constexpr double view_font_height = 15;

// Retries while a signal interrupts flock; true on success.
bool lock_file(int fd, int operation)
{
    int result;
    do
        result = flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// ---- The single-instance hand-over ----

// `present` runs only while the program runs, so that it never sees the
// program before it made its windows or after it released them.
void present_program(const KvApplicationConfiguration* config)
{
    if (running && !run_returned && config->present)
        config->present();
}

gboolean present_idle_callback(gpointer data)
{
    present_program(static_cast<const KvApplicationConfiguration*>(data));
    // Runs once and then removes its idle source.
    return G_SOURCE_REMOVE;
}

// ---- Start-up steps ----

bool remove_old_temp_files()
{
    kv::GStr folder(kv_platform_get_temp_files_folder_path());
    if (!folder)
        return false;
    KvFolder* listing = kv_fs_utils_open_folder(folder.get());
    if (!listing)
        return false;
    char* entry = nullptr;
    // Ends at the end of the listing or on a read failure.
    while (kv_fs_utils_next_folder_entry(listing, &entry) && entry) {
        kv::GStr name(entry);
        if (g_pattern_match_simple(old_temp_file_pattern, name.get())) {
            kv::GStr path(kv_fs_utils_create_path_in_folder(folder.get(), name.get()));
            // A failed deletion is ignored, and the function still reports success.
            kv_fs_utils_delete_file_if_exists(path.get());
        }
    }
    kv_fs_utils_close_folder(listing);
    return true;
}

// Takes the suite lock for the life of the process and, when no other
// program of the suite runs, removes the stale temporary files first.
bool clean_up_when_first()
{
    kv::GStr folder(kv_platform_get_temp_files_folder_path());
    kv::GStr path(folder ? kv_fs_utils_create_path_in_folder(folder.get(), KV_INTERNAL_SUITE_LOCK_FILE_NAME)
                         : nullptr);
    // O_NOFOLLOW refuses a symbolic link at the path, and the guard closes the descriptor on every
    // failure return.
    kv::Fd lock(path ? open(path.get(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600) : -1);
    if (lock.get() < 0) {
        kv_error_set("Couldn't create mutex.");
        return false;
    }
    // The non-blocking exclusive lock succeeds only when no other program holds the file.
    bool first = lock_file(lock.get(), LOCK_EX | LOCK_NB);
    // A later program skips the clean-up, which counts as success.
    bool cleaned = !first || remove_old_temp_files();
    // A program that starts meanwhile waits here until the clean-up is done.
    if (!lock_file(lock.get(), LOCK_SH)) {
        kv_error_set("Couldn't create mutex.");
        return false;
    }
    // Released from the guard so the descriptor, and with it the shared lock, stays open until the
    // process ends.
    suite_lock_fd = lock.release();
    return cleaned;
}

bool load_icons()
{
    struct {
        KvGfxImage** image;
        const char* name;
    } const icons[] = {
        {&checkbox_off_icon_img, "checkbox_off.png"},
        {&checkbox_on_icon_img, "checkbox_on.png"},
        {&text_tab_menu_icon_img, "text_tab_menu.png"},
    };
    // Stops at the first image that fails, without freeing those already loaded; shutdown frees
    // them.
    for (const auto& icon : icons) {
        *icon.image = kv_resources_load_image(icon.name, KV_FILE_TYPE_PNG, 0);
        if (!*icon.image)
            return false;
    }
    return true;
}

// The font file in the install folder's "fonts", else in the current
// folder's; "" when neither has it.
std::string find_view_font_file()
{
    // Either path may be NULL and is then skipped.
    kv::GStr folders[] = {kv::GStr(kv_platform_get_install_folder_path()), kv::GStr(g_get_current_dir())};
    for (const kv::GStr& folder : folders) {
        if (!folder)
            continue;
        kv::GStr path(kv_fs_utils_create_path_in_folder(folder.get(), view_font_folder_name, view_font_file_name));
        if (g_file_test(path.get(), G_FILE_TEST_IS_REGULAR))
            return path.get();
    }
    return {};
}

// A FreeType face opens its file only for its first scaled font.
bool is_usable_font_face(cairo_font_face_t* face)
{
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t size;
    cairo_matrix_t device;
    cairo_matrix_init_scale(&size, view_font_height, view_font_height);
    cairo_matrix_init_identity(&device);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &device, options);
    cairo_font_options_destroy(options);
    bool usable = cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS;
    cairo_scaled_font_destroy(font);
    return usable;
}

// Registers the view font with fontconfig and makes its face.
bool register_view_font()
{
    std::string path = find_view_font_file();
    // fontconfig gets the path in the file system's encoding, not in UTF-8.
    kv::GStr file(path.empty() ? nullptr : kv_fs_utils_convert_utf8_to_osfsenc(path.c_str()));
    if (!file)
        return false;
    auto* fc_file = reinterpret_cast<const FcChar8*>(file.get());
    // NULL stands for the current fontconfig configuration.
    if (!FcConfigAppFontAddFile(nullptr, fc_file))
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    cairo_font_face_t* face = nullptr;
    // The pattern names the file and its first face, so cairo's FreeType backend opens exactly
    // this font.
    if (FcPatternAddString(pattern, FC_FILE, fc_file) && FcPatternAddInteger(pattern, FC_INDEX, 0))
        face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    if (!face || !is_usable_font_face(face)) {
        // In cairo, destroying a NULL face does nothing.
        cairo_font_face_destroy(face);
        return false;
    }
    view_font_face = face;
    return true;
}

void show_message(KvWindowStack* stack, const char* text)
{
    kv_message_show(stack, text);
}

// Lets the lower layers show messages on a window stack.
void set_message_hook()
{
    // Copies the current hooks and changes one field, so hooks set elsewhere stay as they are.
    KvGuiHooks hooks = *kv_gui_hooks_get();
    hooks.show_message = show_message;
    kv_gui_hooks_set(&hooks);
}

// Lets the drawing layer reach the shared icons, the widgets' fonts and the
// view font.
void set_drawing_hooks(bool on)
{
    KvGuiHooks hooks = *kv_gui_hooks_get();
    // Turned off at shutdown before the icons and the font are freed, so the lower layers get NULL
    // hooks rather than freed objects.
    hooks.get_checkbox_icon_image = on ? kv_get_checkbox_icon_image : nullptr;
    hooks.get_text_tab_menu_icon_image = on ? kv_get_text_tab_menu_icon_image : nullptr;
    hooks.get_font_description = on ? kv_gui_get_font_description : nullptr;
    hooks.get_view_font_face = on ? kv_get_view_font_face : nullptr;
    kv_gui_hooks_set(&hooks);
}

// ---- Application signals ----

void app_startup_callback(GApplication*, gpointer data)
{
    auto* config = static_cast<KvApplicationConfiguration*>(data);
    set_message_hook();
    set_drawing_hooks(true);
    // Only a single-instance program listens for later starts.
    if (config->present)
        pipe_server = kv_single_instance_start_pipe_server(config->application_id, present_idle_callback, config);
    // Each failure returns with startup_successful still 0, and activate then reports the error
    // chain.
    if (!clean_up_when_first()) {
        kv_error_append("Couldn't clean up temp files.");
        return;
    }
    if (!kv_resources_open()) {
        kv_error_append("Couldn't load resources.");
        return;
    }
    // load_icons adds no message of its own here.
    if (!load_icons())
        return;
    if (!register_view_font()) {
        kv_error_set("Couldn't load required fonts. The program installation is broken.");
        return;
    }
    startup_successful = 1;
}

int app_command_line_callback(GApplication* application, GApplicationCommandLine*, gpointer)
{
    // With G_APPLICATION_HANDLES_COMMAND_LINE the application does not activate by itself, and the
    // arguments are ignored here.
    g_application_activate(application);
    return 0;
}

void app_activate_callback(GApplication*, gpointer data)
{
    auto* config = static_cast<KvApplicationConfiguration*>(data);
    if (!startup_successful) {
        kv_error_append("Startup failed.");
        // A copy of the chain's text is shown, with no parent window stack.
        kv::GStr text(g_strdup(kv_error_get()));
        kv_message_show_error(nullptr, text.get());
        return;
    }
    // An activation while the program runs only presents it.
    if (running) {
        present_program(config);
        return;
    }
    // The program runs inside `run`; once that returns, run_returned makes present requests go
    // unanswered.
    running = 1;
    if (config->run)
        config->run(process_argc, process_argv);
    run_returned = 1;
}

void app_shutdown_callback(GApplication*, gpointer)
{
    // The hooks go off first, and then the objects they hand out are freed.
    set_drawing_hooks(false);
    for (KvGfxImage** icon : {&checkbox_off_icon_img, &checkbox_on_icon_img, &text_tab_menu_icon_img}) {
        kv_gfx_image_destroy(*icon);
        *icon = nullptr;
    }
    kv_gfx_free_font_face(view_font_face);
    view_font_face = nullptr;
    kv_file_dialog_clean_up();
    kv_gfx_text_sheet_clean_up();
    kv_gui_style_clean_up();
    kv_resources_clean_up();
    kv_single_instance_stop_pipe_server(pipe_server);
    pipe_server = nullptr;
    kv_xslt_clean_up();
    kv_xml_clean_up();
}

// The program's name for the desktop (window class, application lists).
void set_program_identity(int argc, char** argv, const KvApplicationConfiguration* config)
{
    // E.g. an argv[0] of "/opt/app/bin/viewer" gives "viewer"; a missing or empty argv[0] falls
    // back to the application id.
    kv::GStr name(argc > 0 && argv[0] && *argv[0] ? g_path_get_basename(argv[0])
                                                  : g_strdup(config->application_id));
    if (name)
        g_set_prgname(name.get());
}

// Every photograph holds an open temporary file.
void raise_open_file_limit()
{
    rlimit limit;
    // Raises the soft limit to the hard limit; a failed setrlimit leaves the old limit in place.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int kv_internal_main(int argc, char** argv, void (*init_configuration)(KvApplicationConfiguration* config))
{
    process_argc = argc;
    process_argv = argv;
    // Overwrites any GTK_THEME the user has set.
    g_setenv("GTK_THEME", "Adwaita", TRUE);
    init_configuration(&process_app_conf);
    // When a running copy takes the 'p' command it presents itself, and this start ends with 0
    // before GTK is set up.
    if (process_app_conf.present && kv_single_instance_send_pipe_command(process_app_conf.application_id, 'p'))
        return 0;

    set_program_identity(argc, argv, &process_app_conf);
    raise_open_file_limit();
    // Global window positions, pointer grabs and popups at the pointer need
    // X11 (XWayland on Wayland desktops).
    gdk_set_allowed_backends("x11");

    // G_APPLICATION_NON_UNIQUE turns off GApplication's own uniqueness; the pipe server and the
    // 'p' command do that job.
    GtkApplication* application = gtk_application_new(
        process_app_conf.application_id,
        static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_NON_UNIQUE));
    g_signal_connect(application, "activate", G_CALLBACK(app_activate_callback), &process_app_conf);
    g_signal_connect(application, "command-line", G_CALLBACK(app_command_line_callback), nullptr);
    g_signal_connect(application, "shutdown", G_CALLBACK(app_shutdown_callback), &process_app_conf);
    // startup is emitted before activate and command-line, so the shared state is ready when they
    // run.
    g_signal_connect(application, "startup", G_CALLBACK(app_startup_callback), &process_app_conf);
    // The program's arguments reach `run` only through process_argv.
    int status = g_application_run(G_APPLICATION(application), 0, nullptr);
    g_object_unref(application);
    return status;
}

const char* kv_internal_get_display_scale(int have_rectangle, int width, int height, int have_dpi, int dpi_x)
{
    // llabs accepts negative sizes. E.g. 1920 by 1080 has a smaller side of 1080 and gives "1";
    // 2560 by 1440 at 168 DPI gives "2".
    long long smaller = std::min(std::llabs(width), std::llabs(height));
    if (have_rectangle && smaller <= 1299)
        return "1";
    if (have_dpi && dpi_x >= 144 && dpi_x <= 191)
        return "2";
    return nullptr;
}

KvGfxImage* kv_get_checkbox_icon_image(int on)
{
    // NULL before a successful start-up and after shutdown.
    return on ? checkbox_on_icon_img : checkbox_off_icon_img;
}

KvGfxImage* kv_get_text_tab_menu_icon_image(void)
{
    return text_tab_menu_icon_img;
}

cairo_font_face_t* kv_get_view_font_face(void)
{
    return view_font_face;
}
