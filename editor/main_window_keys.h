#pragma once

// The main window's zoom keys: "+" in, "-" out, "0" to fit, "1" one to one,
// each acting once per press however long the key is held.

#include <glib.h>

// The zoom kind (view_canvas_zoom: 0 in, 1 out, 2 fit, 3 one to one) of a
// key's character, or -1 for another key. Only one-byte characters count.
int zoom_kind_of_key(guint32 unicode);

// The held flags of the four keys, indexed by zoom kind.
struct ZoomKeysHeld {
    int* held[4];
};
// A press or release of a key: 1 when the key is a zoom key (then handled),
// with `*zoom` the kind to apply now or -1 (a repeat while held, or a
// release).
int zoom_key_event(const ZoomKeysHeld* keys, guint32 unicode, int press, int* zoom);
