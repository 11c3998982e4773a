#pragma once

// What the legacy "Printout" window lists and chooses, as plain functions:
// the rows of views and close-ups, the papers of a layout, the paper kept
// when the layout changes and whether the text sheet is included at first.

#include "model/layout.h"

#include <string>
#include <vector>

struct KvCloseup;
struct KvWorkspace;
struct KvLegacyLayoutSummary;
struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvSettings;
struct KvViewAppearance;

struct KvLegacyPrintoutViewRow {
    std::string name;  // UTF-8
    KvViewAppearance* view_appearance;
    KvCloseup* closeup;  // NULL for the whole view
};

// A row per view appearance of the report's view display list, each
// followed by a row per close-up ("<view name>: <item ID>").
std::vector<KvLegacyPrintoutViewRow> kv_legacy_printout_view_rows(const KvSettings* settings, KvReport* report,
                                                                  int show_erased_views);

struct KvLegacyPrintoutPaper {
    std::string id;    // ASCII
    std::string name;  // UTF-8
};
// The layout's papers that have a name in the preferred languages, in the
// layout's order.
std::vector<KvLegacyPrintoutPaper> kv_legacy_printout_papers(const KvSettings* settings,
                                                             const KvLegacyLayoutSummary* layout);
// The index of the paper to select: the one selected before when the list
// has it, else the last one with the last-used ID, else the first; -1 for
// an empty list.
int kv_legacy_printout_choose_paper(const std::vector<KvLegacyPrintoutPaper>& papers, const char* previous_id,
                                    const char* last_used_id);

// The text sheet is included at first when the report's basic data or its
// text sheet has anything in it.
int kv_legacy_printout_text_sheet_has_contents(const KvObjectFile* object_file, const KvReportType* report_type,
                                               const KvReport* report);

struct KvLegacyPrintoutLayout {
    std::string text;  // UTF-8 display text
    std::string file_name;
    kv::LegacyLayoutSummaryPtr summary;
};
// The legacy layouts of the workspace's layouts folder: the files ending
// in ".layout" (any case) that read as legacy layouts, in folder order.
std::vector<KvLegacyPrintoutLayout> kv_legacy_printout_read_workspace_layouts(const KvWorkspace* workspace);
// The index of the last-used layout, else 0; -1 for an empty list.
int kv_legacy_printout_choose_layout(const std::vector<KvLegacyPrintoutLayout>& layouts, const char* last_used);
