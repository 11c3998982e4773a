#pragma once

// The text of the mark history window: what happened to one mark in each
// report of its report type, oldest first, as runs of plain and bold text.

#include <string>
#include <vector>

struct KvMark;
struct KvMarkAppearance;
struct KvReportType;
struct KvSettings;

struct KvMarkHistoryRun {
    std::string text;  // UTF-8
    bool bold;
};

// One heading per report in which the mark was created, changed or erased;
// reports before its creation and reports without a change are left out.
std::vector<KvMarkHistoryRun> kv_mark_history_build_text(const KvSettings* settings,
                                                         const KvReportType* report_type, const KvMark* mark);

// "\n- <word> remark code[s] A1, A2 and A3": the codes of the appearance's
// remark tags that `other` (NULL: none) does not carry, once each, in
// natural order; "" when there is no such code.
std::string kv_mark_history_create_codes_line(const char* word, const KvMarkAppearance* appearance,
                                              const KvMarkAppearance* other);
