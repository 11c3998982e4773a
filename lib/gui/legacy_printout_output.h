#pragma once

// The office suite (LibreOffice) that prints the legacy printouts or turns
// them into PDF, OpenDocument or Word files. It runs headless, one session
// per job, each session with a fresh user profile of its own.

#include "foundation/formats.h"

struct KvWindowStack;

struct KvLegacyPrintoutOutput {
    const char* display_name;
    const char* macro_name;
    KvFileType file_type;
    const char* convert_to;  // the office suite's --convert-to argument
    const char* extension;   // of the file it writes
};

extern const KvLegacyPrintoutOutput kv_legacy_printout_output_pdf;
extern const KvLegacyPrintoutOutput kv_legacy_printout_output_opendocument;
extern const KvLegacyPrintoutOutput kv_legacy_printout_output_msword;

struct KvLegacyPrintoutOpenofficeSession {
    char* exe_path;     // owned
    char* profile_path;  // the session's own profile folder, owned
};

// The office suite's program: "printing/program/soffice" in the install
// folder when present, else "soffice" on the PATH; NULL when neither
// exists.
char* kv_legacy_printout_openoffice_session_get_exe_path(void);
// Looks for the office suite at `path` instead ("" for nowhere: no legacy
// engine); NULL goes back to the install folder and the PATH. For tests.
void kv_legacy_printout_openoffice_session_set_exe_path(const char* path);
// A session with a fresh profile, or NULL.
KvLegacyPrintoutOpenofficeSession* kv_legacy_printout_openoffice_session_start(void);
// Deletes the profile and frees the session; NULL is allowed.
void kv_legacy_printout_openoffice_session_end(KvLegacyPrintoutOpenofficeSession* session);

// The busy window names the object by `object_id`, the object file's
// Latin-1 ID.
// 1 when the document went to the office suite, else 0 (the disk-space
// check shows its own message; an office suite that cannot be started sets
// the error chain).
int kv_legacy_printout_output_to_printer(KvWindowStack* stack, KvLegacyPrintoutOpenofficeSession* session,
                                         const char* document_path, const char* printer_name,
                                         const char* object_id, int view_count);
// 1 when the output file exists and is not empty, else 0 with the error
// chain set.
int kv_legacy_printout_output_to_file(KvWindowStack* stack, KvLegacyPrintoutOpenofficeSession* session,
                                      const char* document_path, const char* output_path,
                                      const KvLegacyPrintoutOutput* output, const char* object_id, int view_count);
