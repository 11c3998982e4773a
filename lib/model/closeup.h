#pragma once

// Close-ups: framed rectangles of a view appearance, in view pixels.

#include "foundation/langstr.h"
#include "foundation/rectangle.h"

#include <glib.h>

struct KvCloseup {
    gint32 item_id;  // from the same counter as the marks' item IDs
    gint32 x;
    gint32 y;
    gint32 width;
    gint32 height;
    KvLangstr* comment;      // owned
    KvRectangle rectangle;   // label hit rectangle
    KvCloseup* prev;
    KvCloseup* next;
};

// Every field zero.
KvCloseup* kv_closeup_new(void);
// Deep and unlinked; the hit rectangle starts zero.
KvCloseup* kv_closeup_clone(const KvCloseup* closeup);
void kv_closeup_remove(KvCloseup* closeup);
// Unlinks and frees; NULL is allowed.
void kv_closeup_destroy(KvCloseup* closeup);
int kv_closeup_get_index(const KvCloseup* closeup);
// 1 when the frame or the comment differ; the item ID is not compared.
int kv_closeup_is_different(const KvCloseup* a, const KvCloseup* b);
