#pragma once

// The rows of the "Manage report types" window and how OK applies them to
// the object file, without a display.

#include <span>

struct KvLangstr;
struct KvObjectFile;
struct KvReportType;

// A listed report type: one of the object file's, or a new embryonic one
// that is not yet linked into it; with the working copy of its name.
struct ReportTypeRow {
    KvReportType* report_type;
    KvLangstr* name;  // owned
};

// 1 when the type is not (yet) linked into a list.
int report_type_is_new(const KvReportType* report_type);
// Destroys the object file's report types that no row holds, telling
// `before_destroy` (may be NULL) about each first; then, in row order, each
// type takes its row's name (the row's copy moves over) and each new type
// gets a working report and is appended to the object file.
void apply_report_type_rows(KvObjectFile* object_file, std::span<ReportTypeRow> rows,
                            void (*before_destroy)(KvReportType* report_type, void* data), void* data);
