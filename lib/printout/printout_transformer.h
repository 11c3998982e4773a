#pragma once

// The printout transformer: writes the printout model of one report (what
// is to be printed: the text sheet, legends, comments on marks and
// close-ups, one entry per view page) and transforms it with the layout's
// stylesheet into the painter's command document. The view pages refer to
// view images by number; the result's view renderer holds them in that
// order.

#include "printout/printout_transformer_result.h"

#include <glib.h>
#include <libxml/tree.h>

struct KvLayoutSummary;
struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvSettings;

// One printout's choices; the transformer only reads them. Legend levels:
// by codesets 1 all codesets, 2 the primary (first) codeset only, 3 none;
// by marks 1 marks in all views, 2 marks in this view only, 3 none; a
// remark is listed when either admits it, and level 0 admits every remark.
struct KvPrintoutTransformerParams {
    KvSettings* settings;        // borrowed; the preferred languages of every text
    KvObjectFile* object_file;   // borrowed
    KvReportType* report_type;   // borrowed
    KvReport* report;            // borrowed
    KvLayoutSummary* layout;     // borrowed; NULL for the built-in layout
    char* identifier;            // UTF-8, owned; NULL for none
    gint32 show_report_type;
    gint32 show_page_numbers;
    gint32 show_comments_on_text_page;
    gint32 show_comments_on_view_pages;
    gint32 show_legend_on_text_page;
    gint32 show_legend_on_view_pages;
    gint32 text_page_legend_codeset_filter_level;
    gint32 text_page_legend_mark_filter_level;
    gint32 view_page_legend_codeset_filter_level;
    gint32 view_page_legend_mark_filter_level;
    // The view display choices.
    gint32 show_erased_views;
    gint32 show_erased_marks;
    gint32 hide_unchanged_marks;
    gint32 hide_all_marks;
    gint32 hide_closeups;
    gint32 background_style;  // 0 normal, 1 milky, 2 white
};

// The command document of the report, the opened layout archive and the
// view renderer. "Error when reading layout file.", "Error when reading
// layout stylesheet.", "Error when reading stylesheet."; the XSLT layer's
// messages. A custom markup transform is used only when its package
// verifies as signed.
KvPrintoutTransformerResult* kv_printout_transformer_run(const KvPrintoutTransformerParams* params);

// The printout model alone, the renderer receiving one configuration per
// view page; "simple-data" is written unless the layout is a custom markup
// transform. NULL with the XML layer's message when an element cannot be
// added.
xmlDoc* kv_printout_transformer_build_model(const KvPrintoutTransformerParams* params,
                                            KvPrintoutViewRenderer* renderer);
