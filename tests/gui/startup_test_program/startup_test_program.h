#pragma once

// The start-up test program's library: all of the program but its
// configuration hook (main.cpp).

#include "gui/main.h"

// Fills the configuration as the environment asks; reports "configure" and
// from then on every message.
void startup_test_program_configure(KvApplicationConfiguration* config);
