#pragma once

// The shared start-up behind kv_main (gui/main.h, which programs include):
// the configuration a program hands over, the shared icons and view font it
// owns, and its pure rules.

#include "foundation/gfx_image.h"

#include <cairo.h>

// What a program hands to the start-up. A program that gives `present` is
// single-instance: a second start asks the running copy to present itself
// and ends.
struct KvApplicationConfiguration {
    // Reverse-domain id ("org.kavelstrom.Organiser"); static text.
    const char* application_id;
    // The program's body, called once with the UTF-8 arguments (argv[0] is
    // the program's own path); the program runs inside this call.
    void (*run)(int argc, char** argv);
    // Brings the program's topmost window to the front, or NULL.
    void (*present)(void);
};

// The shared icons and the view font, loaded at start-up and owned by it
// until shutdown; borrowed, NULL before a successful start-up.
KvGfxImage* kv_get_checkbox_icon_image(int on);
KvGfxImage* kv_get_text_tab_menu_icon_image(void);
// "Liberation Sans Bold", for texts drawn on views.
cairo_font_face_t* kv_get_view_font_face(void);

// The start-up: keeps the arguments for `run`, sets GTK_THEME, has
// `init_configuration` fill the configuration, hands over to a running copy
// of a single-instance program (0 at once when it answers), then runs the
// GtkApplication whose signals start the services, call `run` and shut
// down. A later start's request to present the program is answered only
// while `run` runs. Returns the exit status.
int kv_internal_main(int argc, char** argv, void (*init_configuration)(KvApplicationConfiguration* config));

// The suite's lock file in the private folder: every program holds a shared
// lock on it for its life; the one that gets an exclusive lock at start-up
// is the only program of the suite running and removes the stale temporary
// files first.
inline constexpr char KV_INTERNAL_SUITE_LOCK_FILE_NAME[] = "running.lock";

// The display-scale rule for the primary monitor: "1" when its rectangle is
// known and its smaller side is at most 1299 pixels; otherwise "2" when its
// effective horizontal DPI is known and from 144 to 191; otherwise NULL
// (the scale is left to GTK). Only the rule: GDK's own scale handling and
// the user's GDK_SCALE apply here.
const char* kv_internal_get_display_scale(int have_rectangle, int width, int height, int have_dpi, int dpi_x);
