#pragma once

// Which identifier a printout carries: the rules of the identifier picker of
// the printing settings panel, kept apart from the widget.

struct KvObjectFile;

// The option the single-report picker starts at for the default identifier
// setting (KV_SETTINGS_IDENTIFIER_*): 0 "None", 1 the object ID, 2 the first
// inventory ID. The object ID when the setting has bit 0, replaced by the
// first inventory ID when the file has one and the setting has bit 1.
int kv_printing_gui_get_initial_identifier_option(const KvObjectFile* object_file, int setting);

// The identifier of a file printed in bulk: with bit 1 the first inventory
// ID when there is one, otherwise with bit 0 the object ID, otherwise NULL.
// A new UTF-8 text.
char* kv_printing_gui_create_bulk_identifier(const KvObjectFile* object_file, int setting);
