#pragma once

// Applying the part of a template that a chooser picked, without a display:
// deep clones go into an object file (its text sheet, segments and blocks)
// or into a template being edited. Only records in memory change; the
// caller saves.

struct KvObjectFile;
struct KvTemplate;
struct KvTemplateReportType;
struct KvTextSheet;
struct KvTextSheetBlock;
struct KvTextSheetSegment;
struct KvWorkspace;

// Where the picked part goes; each mode reads only the targets it needs.
// With `templ` set the target is that template, else the object file.
struct KvTemplateGuiTargets {
    KvObjectFile* object_file;           // modes 0, 1 and 8 on an object file
    KvTextSheet* text_sheet;             // modes 2 and 7 on an object file
    KvTemplate* templ;                   // modes 1 and 8 on a template
    KvTemplateReportType* report_type;   // modes 2 and 7 on a template
    KvTextSheetSegment* segment;         // modes 3 and 5
    KvTextSheetBlock* block;             // modes 4 and 6
};

// 1 when the mode can be applied to the targets: a known mode (0 only for
// an object file) whose target is given.
int kv_template_gui_targets_fit_mode(const KvTemplateGuiTargets* targets, int mode);

// Applies `picked` (the template itself in modes 0 and 1, else the report
// type, segment, block or row the choosers returned from `source`) to
// targets that fit the mode. Returns 1; 0 with the error chain set when the
// whole template (mode 0) cannot be applied with the workspace's codesets,
// or for an unknown mode.
int kv_template_gui_apply_pick(const KvTemplateGuiTargets* targets, int mode, const KvTemplate* source,
                               const void* picked, const KvWorkspace* workspace);
