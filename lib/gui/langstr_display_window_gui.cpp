/*
 * Builds and runs the "Display multilingual text" window: a vertical box with a 500 by 200 langstr
 * display filled from `langstr` and, when given, a left-aligned note below it. The struct only
 * groups the window and the display while they are built.
 */
#include "gui/langstr_display_window_gui.h"

#include "gui/gui.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/langstr_display.h"

namespace {

struct LangstrDisplayWindowGui {
    GtkWidget* window;
    GtkWidget* display;
};

}  // namespace

void kv_langstr_display_window_run(KvWindowStack* stack, const KvLangstr* langstr, const char* note)
{
    LangstrDisplayWindowGui gui = {};
    gui.window = kv_gui_create_window("Display multilingual text");
    gtk_window_set_position(GTK_WINDOW(gui.window), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    gui.display = kv_gui_pack_langstr_display(vbox, 500, 200);
    kv_langstr_display_set_text(KV_LANGSTR_DISPLAY(gui.display), langstr);
    if (note)
        kv_gui_pack_label(vbox, note, 0.0f, 0.0f);
    // Hands the window to the stack, which runs it.
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, nullptr, nullptr, nullptr);
}
