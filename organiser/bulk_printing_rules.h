#pragma once

// The rules of bulk printing without a display: the report type names
// offered, the PDF file names that would overwrite each other, and which
// report of a file is printed.

#include <glib.h>

struct KvLangstr;
struct KvObjectFile;
struct KvReport;
struct KvReportType;

// Merges `name` into the first name of `names` (KvLangstr*, owned) it can
// be merged with, or appends a copy.
void bulk_printing_utils_merge_report_type_name(GPtrArray* names, const KvLangstr* name);

// The PDF file names (NULL for a file that could not be read) that equal,
// ASCII case-insensitively, the name of an earlier file: each clashing name
// once, in the order found. A new array of borrowed texts.
GPtrArray* bulk_printing_find_pdf_name_clashes(const GPtrArray* pdf_file_names);
// The warning about the clashes (found order; listed latest first). New
// UTF-8 text.
char* bulk_printing_build_clash_warning(const GPtrArray* clashes);

// The first report type of the file whose name is contained in `chosen`,
// and its latest report; 0 when there is none, or when it has no report.
int bulk_printing_choose_report(KvObjectFile* object_file, const KvLangstr* chosen, KvReportType** report_type,
                                KvReport** report);
