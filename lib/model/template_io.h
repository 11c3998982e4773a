#pragma once

// The template file (".template"): ISO-8859-1 XML with a "template" root
// holding the name, author and version, the codeset file names, the
// basic-data blocks with their values ("details") and the report types with
// their segments. The reader also takes the older vocabulary ("condition",
// "details-item", "...-group", ...).

#include "model/template.h"

struct KvSettings;

// A new template, or NULL: "Error loading template file.", "Invalid template
// file.", "Not a template file.", "Missing report types.", "Error parsing
// template file." in front of the XML layer's messages.
KvTemplate* kv_template_io_read_from_file(const char* path);
// Writes the file atomically: a failed write leaves an old file at the path
// as it was. "Cannot create file.", "Cannot access file.", "Unknown text
// sheet field type."
int kv_template_io_write_to_file(const KvTemplate* templ, const char* path);
// The display text of a template file, new UTF-8: the name in the preferred
// language, " (author)" and " version" when present; NULL when the file
// cannot be read.
char* kv_template_io_get_ui_text(const KvSettings* settings, const char* path);

// The templates of a folder (UTF-8 path): every entry whose name ends in
// ".template" (any case), in the order of the folder listing, whose display
// text can be made; files that cannot be read are left out. A folder that
// cannot be opened gives an empty list.
KvTemplateList* kv_template_list_read_from_folder(const KvSettings* settings, const char* folder);
// The workspace's templates, with its settings' preferred languages.
KvTemplateList* kv_template_list_load(const KvWorkspace* workspace);
