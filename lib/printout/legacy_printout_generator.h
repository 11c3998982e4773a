#pragma once

// The legacy printout path: a legacy layout's command file turns the
// printout description "printout.xml" and view images rendered at 300 dpi,
// served by this generator, into an OpenDocument text.

#include <glib.h>
#include <stdio.h>

#include <string>

struct KvCloseup;
struct KvLegacyLayoutSummary;
struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvSettings;
struct KvViewAppearance;

struct KvLegacyPrintoutGeneratorParams {
    KvObjectFile* object_file;  // borrowed, as the next two
    KvReportType* report_type;
    KvReport* report;
    int show_erased_marks;
    int hide_unchanged_marks;
    int hide_all_marks;
    int hide_closeups;
    int background_style;  // 0 normal, 1 milky, 2 white
    const KvSettings* settings;
    const KvLegacyLayoutSummary* legacy_layout;
    const char* paper_id;  // ASCII, or NULL
    int include_text_sheet;
    KvViewAppearance** views;  // NULL-terminated, in print order
    KvCloseup** closeups;      // for each view the close-up to print, or NULL for the whole view
};

// Writes the OpenDocument text to `result_path` (UTF-8). 1, or 0 with the
// error chain set.
int kv_legacy_printout_generator_run(const char* result_path, const KvLegacyPrintoutGeneratorParams* params);

// The ISO-8859-1 text of "printout.xml".
std::string kv_legacy_printout_contents(const KvLegacyPrintoutGeneratorParams* params);
// The layout language of the printout: the first preferred language the
// layout lists ("en" also finds "en-uk"), else the layout's first; NULL when
// the layout lists none.
char* kv_legacy_printout_language(const KvSettings* settings, const KvLegacyLayoutSummary* layout);

// A view image request "prefix_W_H_F_ID.png": width and height in cm, the
// font size in points, the view-image id.
struct KvLegacyViewImageRequest {
    double width_cm;
    double height_cm;
    double font_points;
    int id;
};
// 1 when the name has that form.
int kv_legacy_printout_parse_view_image_name(const char* name, KvLegacyViewImageRequest* request);
// Renders the requested image as PNG into `file`; 0 with the error chain
// set.
int kv_legacy_printout_write_view_image(const KvLegacyPrintoutGeneratorParams* params,
                                        const KvLegacyViewImageRequest* request, FILE* file);
