#pragma once

// Steps of the start-up that choose and prepare the object file; each asks
// its questions on the session's window stack.

struct EditorSession;

// Where the session's path lies decides how it is opened: a file of the
// workspace's documents folder opens at once, an archive file is offered
// for peeking or checking out, any other file for opening or copying to the
// workspace. Returns EDITOR_MODE_OPEN, EDITOR_MODE_PEEK or EDITOR_MODE_END
// (after a message, or when the user cancels); the session's path may be
// replaced by the file's new workspace path.
int decide_how_to_open_path(EditorSession* session);
// Offers a template for the session's new object file; when none is
// applied, the file gets one embryonic report type of the legacy name with
// one report.
void offer_template_for_new_object_file(EditorSession* session);
