#pragma once

// The new-workspace assistant: an introduction, the choice of the workspace
// folder (created on Apply) and a summary.

#include "gui/window_stack.h"

// The assistant's pages, in order.
enum {
    KV_NEW_WORKSPACE_PAGE_INTRO = 0,
    KV_NEW_WORKSPACE_PAGE_CONFIRM = 1,
    KV_NEW_WORKSPACE_PAGE_SUMMARY = 2,
};

// 1 when a workspace was created, however the assistant was closed
// afterwards.
int kv_workspace_gui_new_workspace_assistant_run(KvWindowStack* stack);

// The folder of the entry's text: trimmed at both ends, without trailing
// separators (the root folder stays "/"). New text.
char* kv_workspace_gui_create_workspace_path_from_entry_text(const char* text);
// The introduction page's text, naming the folder that holds the offered
// workspace folder (UTF-8 path; NULL: the documents folder). New text.
char* kv_workspace_gui_get_intro_text(const char* default_folder_path);
// The page after `page`: from the confirmation page the summary when the
// workspace was created, else the first page; from the others the next one.
int kv_workspace_gui_get_next_assistant_page(int page, int created);
