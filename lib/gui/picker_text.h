#pragma once

#include <glib.h>

// The texts the pickers show: the option texts of the picker subclasses and
// what the report and report type pickers display. All results are new
// UTF-8 texts that the caller frees.

struct KvReport;
struct KvReportType;
struct KvSettings;

// Option text callbacks (KvGenericPickerOptionTextFunc).
// A copy of the option, a UTF-8 text.
char* kv_string_picker_option_text(int index, gpointer option, gpointer data);
// The option, a KvLangstr, in the preferred language of the settings given
// as `data`; "" for the empty string.
char* kv_langstr_picker_option_text(int index, gpointer option, gpointer data);
// "Kavelstrom default layout" for a NULL option, else the layout summary's
// display text for the settings of the workspace given as `data`.
char* kv_layout_picker_option_text(int index, gpointer option, gpointer data);

// A report type's name in the preferred language; "" for none.
char* kv_report_type_picker_text(const KvSettings* settings, const KvReportType* report_type);

enum KvReportPickerPadlock {
    KV_REPORT_PICKER_PADLOCK_NONE,
    KV_REPORT_PICKER_PADLOCK_CLOSED,  // a finished report
    KV_REPORT_PICKER_PADLOCK_OPEN,    // the report type's ongoing report
};

struct KvReportPickerDisplay {
    int sensitive;
    char* markup;  // Pango markup, new
    KvReportPickerPadlock padlock;
};

// What a report picker shows for the report type (or NULL) and report (or
// NULL). The caller frees `markup`.
void kv_report_picker_compute_display(const KvSettings* settings, const KvReportType* report_type,
                                      const KvReport* report, KvReportPickerDisplay* display);
