#pragma once

// The rules of the object-file configuration windows, without a display:
// what the ID and inventory-ID windows accept, the rows of the remark and
// report-type lists, and the translations locked while a remark code's
// description is edited.

#include <span>
#include <string>

struct KvLangstr;
struct KvObjectFile;
struct KvRemark;
struct KvReport;
struct KvReportType;
struct KvSettings;

// The error for an entered ID (Latin-1), or NULL when it is accepted.
const char* entered_id_error(const char* id);
// "The entered inventory ID already exists for this object." when `id`
// (UTF-8) stands in `ids` at another index than `own_index` (-1 for a new
// ID), else NULL.
const char* inventory_id_error(std::span<const std::string> ids, const std::string& id, int own_index);
// The order of the inventory ID list: ascending by the text's bytes.
int compare_inventory_ids(const char* a, const char* b);

// The error for erasing a report type from the list, or NULL when it may
// go: only an embryonic type, which has no started report.
const char* report_type_erase_error(const KvReportType* report_type);
// The error for the list's size on OK, or NULL.
const char* report_type_count_error(int count);

// The latest report of the type that can no longer change: the latest
// report, or the one before it while the type is embryonic or ongoing;
// NULL when there is none.
const KvReport* latest_locked_report(const KvReportType* report_type);
// The translations of the remark's description that its edit may not
// change: those of the remarks with its code in each report type's latest
// locked report and in each included codeset whose descriptions merge with
// the remark's, as far as the remark's description holds them. New; NULL
// when there are none.
KvLangstr* gather_locked_translations(const KvObjectFile* object_file, const KvRemark* remark);

// The list text of a live remark: "<code>. <description>" in the preferred
// languages, as new UTF-8 text.
char* remark_row_text(const KvSettings* settings, const KvRemark* remark);
// The description's frame label "Description for <code>" as new UTF-8 text.
char* remark_description_label(const KvRemark* remark);
