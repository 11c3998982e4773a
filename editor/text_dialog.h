#pragma once

// "Place text": asks for the text of a text tag.

#include "editor/editor_session.h"

// The entered text (Latin-1, new string), or NULL when cancelled.
char* run_text_dialog(EditorSession* session);
