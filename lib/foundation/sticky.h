#pragma once

// The process-wide association table: values attached to arbitrary objects
// (widgets, list rows) under an integer kind. The table owns its entries,
// never the values. Main thread only.

// Appends an entry; an existing entry for the key and kind is kept.
void kv_sticky_add(const void* key, int kind, void* value);
// The value of the first entry with the key and kind, or NULL.
void* kv_sticky_get(const void* key, int kind);
// Removes the first entry with the key and value: 1, or 0 when none.
int kv_sticky_remove(const void* key, const void* value);
// Removes the first entry with the key and kind: 1, or 0 when none.
int kv_sticky_remove_for_key(const void* key, int kind);
