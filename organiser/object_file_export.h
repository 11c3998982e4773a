#pragma once

// The export file written beside a check-in: an ISO-8859-1 XML summary of
// an archived object file (its IDs, report types, views, marks, reports,
// remarks and how each mark changed), named by the FAT-safe object ID with
// ".xml". Nothing in the suite reads it back.

// Writes the export of the object file at `object_file_path` (UTF-8) into
// `export_folder`, replacing an earlier one atomically. 1 on success, else 0
// with the error chain set and no file left behind: the reader's messages,
// "The object file is too old to be exported. Please open and resave the
// file first.", "Unsupported characters in object file name: %s", "Cannot
// create file.", "Cannot access file.", "File I/O error when writing to
// file."
int kv_object_file_export_write(const char* export_folder, const char* object_file_path);
