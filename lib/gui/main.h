#pragma once

// How every program of the suite starts and ends; the header a program
// includes. The process entry (main in main.cpp, linked into each program
// from this library) converts the arguments to UTF-8 and calls kv_main,
// which asks the program for its configuration, hands over to a copy that
// already runs when the program is single-instance, starts the process-wide
// services, calls the program's `run` once and releases everything when it
// returns. The configuration record and the shared icons and font are the
// shared start-up's (gui/kvinternal.h).

#include "gui/kvinternal.h"

// Defined by every program: fills the zero-filled record. Called once,
// before anything else of the program.
void kv_init_application_configuration(KvApplicationConfiguration* config);

// The shared start-up; returns the process exit status (0, also after a
// failed start-up, which is shown to the user).
int kv_main(int argc, char** argv);
