#pragma once

// The shared start-up behind kv_main (gui/main.h) and its pure rules; not
// for programs.

struct KvApplicationConfiguration;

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
