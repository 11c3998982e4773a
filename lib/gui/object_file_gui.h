#pragma once

// The window "Create a new object file", which asks for the object ID.

#include "gui/window_stack.h"

struct KvObjectFile;
struct KvSettings;

// A new object file for the entered ID with the settings' default mark ID
// style, or NULL when cancelled.
KvObjectFile* kv_object_file_gui_create_object_file(KvWindowStack* stack, const KvSettings* settings);
