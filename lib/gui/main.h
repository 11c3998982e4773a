#pragma once

// How every program of the suite starts and ends. The process entry (main in
// main.cpp, linked into each program from this library) converts the
// arguments to UTF-8 and calls kv_main, which asks the program for its
// configuration, hands over to a copy that already runs when the program is
// single-instance, starts the process-wide services, calls the program's
// `run` once and releases everything when it returns.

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

// Defined by every program: fills the zero-filled record. Called once,
// before anything else of the program.
void kv_init_application_configuration(KvApplicationConfiguration* config);

// The shared start-up; returns the process exit status (0, also after a
// failed start-up, which is shown to the user).
int kv_main(int argc, char** argv);

// The shared icons and the view font, loaded at start-up and owned by it
// until shutdown; borrowed, NULL before a successful start-up.
KvGfxImage* kv_get_checkbox_icon_image(int on);
KvGfxImage* kv_get_text_tab_menu_icon_image(void);
// "Liberation Sans Bold", for texts drawn on views.
cairo_font_face_t* kv_get_view_font_face(void);
