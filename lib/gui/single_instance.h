#pragma once

// The single-instance socket of a program: the copy that runs serves it, and
// a second start asks that copy to present itself instead of starting.
//
// The socket lies in the private per-user folder. The copy that serves it
// holds an exclusive lock on the socket's path with ".lock" appended for its
// life; whoever takes that lock owns the name, and a socket left there by a
// copy that is gone is replaced. Peers of another user are refused.
// One-byte commands, each echoed: "p" presents the program, "x" stops the
// server (the name is free once it is echoed); anything but exactly one byte
// gets no answer.

#include <glib.h>

// The socket of an application in `folder`: "<id>.socket", or "<32
// hexadecimal digits of the id's SHA-256>.socket" when the id is not a plain
// application id or the path would not fit a socket address. NULL when even
// that does not fit. New text.
char* kv_single_instance_get_pipe_name(const char* folder, const char* application_id);

struct KvSingleInstanceServer;

// Serves the application's socket on a thread of its own when no other copy
// does; each "p" schedules `present` with `data` through g_idle_add, so that
// it runs on the main thread. NULL when the socket cannot be served.
KvSingleInstanceServer* kv_single_instance_start_pipe_server(const char* application_id, GSourceFunc present,
                                                             gpointer data);
// Stops this process's own server and frees it, whatever else serves the
// name now (NULL allowed).
void kv_single_instance_stop_pipe_server(KvSingleInstanceServer* server);

// Sends the one-byte command to the copy serving the application's socket:
// 1 when it echoed the command, 0 when none answered in time.
int kv_single_instance_send_pipe_command(const char* application_id, char command);
