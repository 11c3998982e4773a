#pragma once

// Letting the interface's pending events run from inside a long call.

// Runs main-loop iterations of the default context while events are pending.
void kv_util_let_through_gtk_events(void);
