#pragma once

// The drawing panel's Undo and Redo: a tool's own steps and the mark edit
// history taken in the right order (undo asks the tool first, redo the
// history first).

struct EditorSession;

// Sets the sensitivity of Undo and Redo; every tool calls it after it
// changed its own state.
void update_history_buttons(EditorSession* session);
void undo_mark_step(EditorSession* session);
void redo_mark_step(EditorSession* session);
