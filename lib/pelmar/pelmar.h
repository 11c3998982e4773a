#pragma once

// Command files with which legacy layouts build their documents. A session
// holds labelled sources (places files are read from) and destinations
// (places files are written to); a command file, itself read from a source,
// copies files, transforms them with XSLT and runs further command files.
// The library keeps its own error text, which reads from the outermost
// failure down to the first cause. Names and arguments are Latin-1.

#include <glib.h>
#include <stdio.h>

struct PelmarEndpoint;

// A source writes the named file into `file`; a destination stores the
// contents of `file` (positioned at its start) under `name`. 1 or 0.
typedef int (*PelmarCopyFunction)(PelmarEndpoint* endpoint, const char* name, FILE* file);
// Closes the handle and frees the endpoint; 1 or 0 (a destination that
// cannot be written).
typedef int (*PelmarFinishFunction)(PelmarEndpoint* endpoint);

struct PelmarEndpoint {
    PelmarCopyFunction copy;
    PelmarFinishFunction finish;  // NULL: nothing to finish
    void* handle;
};

struct PelmarEntry {
    char* label;               // owned
    PelmarEndpoint* endpoint;  // borrowed
    PelmarEntry* next;
};

struct PelmarSession {
    PelmarEntry* sources;       // newest first
    PelmarEntry* destinations;  // newest first
    int depth;                  // command files being run, outermost 1
};

PelmarSession* pelmar_session_init(void);
// Frees the session and its entries, not the endpoints; NULL is allowed.
void pelmar_session_finish(PelmarSession* session);
int pelmar_session_add_source(PelmarSession* session, PelmarEndpoint* endpoint, const char* label);
int pelmar_session_add_destination(PelmarSession* session, PelmarEndpoint* endpoint, const char* label);
// The most recently added endpoint with the label, or NULL.
PelmarEndpoint* pelmar_session_find_source(PelmarSession* session, const char* label);
PelmarEndpoint* pelmar_session_find_destination(PelmarSession* session, const char* label);

// An existing zip archive, read-only.
PelmarEndpoint* pelmar_zip_source_create(const char* path);
// A new zip archive at `path`, written when the destination is finished.
PelmarEndpoint* pelmar_zip_destination_create(const char* path);
int pelmar_source_finish(PelmarEndpoint* endpoint);
int pelmar_destination_finish(PelmarEndpoint* endpoint);
// Frees a zip destination without writing its archive: after a failed run,
// nothing is left at its path.
void pelmar_zip_destination_discard(PelmarEndpoint* endpoint);

// Runs the command file named "label:name".
int pelmar_run(PelmarSession* session, const char* file_name);

void pelmar_set_error(const char* format, ...) G_GNUC_PRINTF(1, 2);
// Puts the new text in front of the old one.
void pelmar_append_to_error(const char* format, ...) G_GNUC_PRINTF(1, 2);
void pelmar_clear_error(void);
// Never NULL; "" when no error is set.
const char* pelmar_get_error(void);
void pelmar_set_out_of_memory_error(void);
// "ZIP error: %s\n" from libzip's error, or "Unspecified ZIP error.\n".
void pelmar_set_zip_error(const void* zip_error);

char* pelmar_strdup(const char* text);
void* pelmar_malloc(size_t size);
void* pelmar_calloc(size_t count, size_t size);
int pelmar_fseek(FILE* file, long offset, int whence);
long pelmar_ftell(FILE* file);

// New texts (free with g_free), or NULL with the error text set.
char* pelmar_utf8_to_latin1(const char* text);
char* pelmar_latin1_to_utf8(const char* text);
// Letters and digits as they are, every other character as "&#x%x;".
char* pelmar_utf8_to_xml(const char* text);
char* pelmar_latin1_to_xml(const char* text);

// An anonymous temporary file open for reading and writing; it vanishes when
// closed.
FILE* pelmar_tmpfile(void);
