#pragma once

// The template application windows: a chooser of the workspace's templates,
// then, depending on the application mode (see template_choosers.h), nested
// choosers of a report type, segment, block and row. The picked part is
// cloned into an object file or into a template being edited; only records
// in memory change, the caller saves.

#include "gui/window_stack.h"

#include <glib.h>

struct KvObjectFile;
struct KvSettings;
struct KvTemplate;
struct KvTemplateReportType;
struct KvTextSheet;
struct KvTextSheetBlock;
struct KvTextSheetSegment;
struct KvWorkspace;

// Runs the template chooser for an object file (modes 0-8); the targets a
// mode does not use may be NULL. 1 when something was applied, else 0
// (cancelled, or the mode's target is missing).
int kv_template_gui_apply_template_to_object_file(KvWindowStack* stack, KvWorkspace* workspace, int mode,
                                                  KvObjectFile* object_file, KvTextSheet* text_sheet,
                                                  KvTextSheetSegment* target_segment,
                                                  KvTextSheetBlock* target_block);
// The same with the caller's label, OK and Cancel texts (UTF-8); NULL gives
// the standard text.
int kv_template_gui_apply_template_to_object_file_with_custom_gui_text(
    KvWindowStack* stack, KvWorkspace* workspace, const char* label_text, const char* ok_text,
    const char* cancel_text, int mode, KvObjectFile* object_file, KvTextSheet* text_sheet,
    KvTextSheetSegment* target_segment, KvTextSheetBlock* target_block);
// Modes 1-8 applied to a template being edited.
int kv_template_gui_apply_template_to_template(KvWindowStack* stack, KvWorkspace* workspace, int mode,
                                               KvTemplate* templ, KvTemplateReportType* target_report_type,
                                               KvTextSheetSegment* target_segment,
                                               KvTextSheetBlock* target_block);

// The nested choosers. Each returns a pointer into the template it was
// given (borrowed): the picked report type (modes 2 and 8), segment (mode
// 7), block (modes 3 and 5) or row (modes 4 and 6, and the row chooser),
// reached through the deeper choosers the mode needs; NULL when cancelled
// or when there is nothing to pick ("No available content.").
gpointer kv_template_gui_report_type_window_run(KvWindowStack* stack, const KvSettings* settings,
                                                const KvTemplate* templ, int mode);
gpointer kv_template_gui_segment_window_run(KvWindowStack* stack, const KvSettings* settings,
                                            const KvTemplateReportType* report_type, int mode);
gpointer kv_template_gui_block_window_run(KvWindowStack* stack, const KvSettings* settings,
                                          const KvTextSheetSegment* segment, int mode);
gpointer kv_template_gui_row_window_run(KvWindowStack* stack, const KvSettings* settings,
                                        const KvTextSheetBlock* block);
