// The body of a program of the suite's shape for the start-up tests: it
// starts through the shared start-up (main.cpp) and reports on standard output, one line at a time,
// what it sees; lines on standard input drive it.
//
// Environment:
//   KVTEST_STARTUP_SINGLE_INSTANCE=1   gives `present` (single instance)
//   KVTEST_STARTUP_APPLICATION_ID      the application id (default below)
//   KVTEST_STARTUP_WAIT_FOR_STACK=1    `run` waits for "stack" before it
//                                      makes its window stack
//   KVTEST_STARTUP_WAIT_AFTER_STACK=1  `run` waits for "end" after it
//                                      destroyed its window stack
//   KVTEST_STARTUP_PRESENT_AT_RETURN=1 `run` asks its own server to present
//                                      the program just before it returns
// Input: "quit" closes the window; the end of input does too and ends every
// wait.
// Output: "configure", "message <kind> <text>" for every message (line
// feeds as "\n"), "run <argc>" and "arg <i> <text>", "prgname", "nofile
// <soft> <hard>", "theme", "font <family> <style>", "font-hook <0|1>",
// "icons", "app-font <file>", "waiting for stack", "ready", "present stack"
// or "present none", "stack destroyed", "asked <answer>", "run returns".

#include "startup_test_program.h"

#include "foundation/gui_hooks.h"
#include "gui/dialog_test_seam.h"
#include "gui/gui.h"
#include "gui/single_instance.h"
#include "gui/window_stack.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include <stdarg.h>
#include <stdio.h>
#include <sys/resource.h>

#include <deque>
#include <string>

namespace {

KvWindowStack* window_stack = nullptr;
GtkWidget* window = nullptr;
std::deque<std::string> commands;
bool input_ended = false;

void say(const char* format, ...) G_GNUC_PRINTF(1, 2);
void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

bool is_set(const char* name)
{
    return g_strcmp0(g_getenv(name), "1") == 0;
}

int record_message(const KvMessageTestRequest* request, gpointer)
{
    std::string text;
    for (const char* p = request->text ? request->text : ""; *p; p++)
        text += *p == '\n' ? std::string("\\n") : std::string(1, *p);
    say("message %d %s", request->kind, text.c_str());
    return request->button_count > 0 ? request->buttons[0].response : GTK_RESPONSE_DELETE_EVENT;
}

gboolean read_input(GIOChannel* channel, GIOCondition, gpointer)
{
    char* line = nullptr;
    gsize terminator = 0;
    GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, &terminator, nullptr);
    if (status == G_IO_STATUS_NORMAL && line) {
        std::string command(line, terminator);
        g_free(line);
        if (command == "quit") {
            if (window)
                gtk_widget_destroy(window);
        } else {
            commands.push_back(command);
        }
        return G_SOURCE_CONTINUE;
    }
    g_free(line);
    if (status == G_IO_STATUS_AGAIN)
        return G_SOURCE_CONTINUE;
    input_ended = true;
    if (window)
        gtk_widget_destroy(window);
    return G_SOURCE_REMOVE;
}

void wait_for(const char* word)
{
    while (!input_ended && (commands.empty() || commands.front() != word))
        g_main_context_iteration(nullptr, TRUE);
    if (!commands.empty())
        commands.pop_front();
}

void report_view_font()
{
    cairo_font_face_t* face = kv_get_view_font_face();
    cairo_matrix_t size;
    cairo_matrix_t device;
    cairo_matrix_init_scale(&size, 15, 15);
    cairo_matrix_init_identity(&device);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &device, options);
    cairo_font_options_destroy(options);
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(font)) {
        say("font %s %s", ft->family_name, ft->style_name);
        cairo_ft_scaled_font_unlock_face(font);
    }
    cairo_scaled_font_destroy(font);
    // The drawing layer reaches the same face through its hook.
    say("font-hook %d", face && kv_gui_hooks_get_view_font_face() == face);

    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; fonts && i < fonts->nfont; i++) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            say("app-font %s", reinterpret_cast<const char*>(file));
    }
}

const char* application_id()
{
    const char* id = g_getenv("KVTEST_STARTUP_APPLICATION_ID");
    return id ? id : "org.kavelstrom.StartupTest";
}

// Sends "p" to the program's own server as a second start would; the server
// thread echoes it at once and leaves the present to the main thread.
void ask_own_server_to_present()
{
    bool echoed = kv_single_instance_send_pipe_command(application_id(), 'p');
    say("asked %s", echoed ? "p" : "nothing");
}

gboolean say_ready(gpointer)
{
    say("ready");
    return G_SOURCE_REMOVE;
}

void run(int argc, char** argv)
{
    say("run %d", argc);
    for (int i = 0; i < argc; i++)
        say("arg %d %s", i, argv[i]);
    say("prgname %s", g_get_prgname());
    say("theme %s", g_getenv("GTK_THEME"));
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    say("nofile %llu %llu", static_cast<unsigned long long>(limit.rlim_cur),
        static_cast<unsigned long long>(limit.rlim_max));
    report_view_font();
    KvGfxImage* icons[] = {kv_get_checkbox_icon_image(0), kv_get_checkbox_icon_image(1),
                           kv_get_text_tab_menu_icon_image()};
    say("icons %gx%g %gx%g %gx%g distinct %d", icons[0]->width, icons[0]->height, icons[1]->width,
        icons[1]->height, icons[2]->width, icons[2]->height, icons[0] != icons[1]);

    GIOChannel* input = g_io_channel_unix_new(0);
    guint watch = g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), read_input,
                                 nullptr);
    g_io_channel_unref(input);

    if (is_set("KVTEST_STARTUP_WAIT_FOR_STACK")) {
        say("waiting for stack");
        wait_for("stack");
    }
    window_stack = kv_window_stack_new();
    if (!input_ended) {
        window = kv_gui_create_window("Start-up test");
        gtk_container_add(GTK_CONTAINER(window), gtk_label_new("Start-up test"));
        gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window)));
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
        g_idle_add(say_ready, nullptr);
        kv_window_stack_run_window(window_stack, GTK_WINDOW(window), 0, nullptr, nullptr, nullptr);
    }
    kv_window_stack_destroy(window_stack);
    window_stack = nullptr;
    if (is_set("KVTEST_STARTUP_WAIT_AFTER_STACK")) {
        say("stack destroyed");
        wait_for("end");
    }
    if (!input_ended)
        g_source_remove(watch);
    if (is_set("KVTEST_STARTUP_PRESENT_AT_RETURN"))
        ask_own_server_to_present();
    say("run returns");
}

void present()
{
    say("present %s", window_stack ? "stack" : "none");
    kv_window_stack_present(window_stack);
}

}  // namespace

void startup_test_program_configure(KvApplicationConfiguration* config)
{
    say("configure");
    kv_message_set_test_hook(record_message, nullptr);
    config->application_id = application_id();
    config->run = run;
    if (is_set("KVTEST_STARTUP_SINGLE_INSTANCE"))
        config->present = present;
}
