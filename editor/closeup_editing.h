#pragma once

// Editing a close-up in the main window: adding one, starting, finishing,
// cancelling and stopping.

struct EditorSession;
struct KvCloseup;

// "Add close-up": a new close-up with the next item ID in the shown view.
void add_closeup(EditorSession* session);
void start_editing_closeup(EditorSession* session, KvCloseup* closeup);
void stop_editing_closeup(EditorSession* session);
// The close-up row's "Finish close-up" and "Cancel".
void finish_closeup_clicked(EditorSession* session);
void cancel_closeup_clicked(EditorSession* session);
