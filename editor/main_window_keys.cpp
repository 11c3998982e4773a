/*
 * Maps a key's character to a zoom kind by its place in "+-01", and keeps a held flag per kind so
 * a held key zooms only on its first press; a release clears the flag and is still reported as
 * handled.
 */
#include "editor/main_window_keys.h"

#include <cstring>

int zoom_kind_of_key(guint32 unicode)
{
    char utf8[8] = {};
    // Only characters that UTF-8 holds in one byte are zoom keys.
    if (g_unichar_to_utf8(unicode, utf8) != 1)
        return -1;
    static constexpr char keys[] = "+-01";
    // Guarding against the zero byte matters because strchr also finds the terminator, which would
    // give a key with no character kind 4, past the four held flags.
    const char* found = utf8[0] ? strchr(keys, utf8[0]) : nullptr;
    return found ? static_cast<int>(found - keys) : -1;
}

int zoom_key_event(const ZoomKeysHeld* keys, guint32 unicode, int press, int* zoom)
{
    *zoom = -1;
    int kind = zoom_kind_of_key(unicode);
    if (kind < 0)
        return 0;
    int* held = keys->held[kind];
    if (!press) {
        *held = 0;
    } else if (!*held) {
        *held = 1;
        *zoom = kind;
    }
    return 1;
}
