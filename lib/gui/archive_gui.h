#pragma once

// Checking an object file out of the archive into the workspace, with the
// user's say when the archive's file is locked.

#include "gui/window_stack.h"

struct KvArchive;
struct KvWorkspace;

// 1 when the file of the (Latin-1) ID was checked out into the workspace's
// documents folder; 0 after a message or a declined question.
int kv_archive_gui_check_out_object_file(KvWindowStack* stack, const KvWorkspace* workspace, KvArchive* archive,
                                         const char* id);
