#pragma once

// The two windows that edit one view of a report: "Configure view" (name,
// comment, printout flags and, where allowed, the framing) and "View
// framing" (the three bands around the image). Both work on deep copies
// and write back only when accepted.

struct EditorSession;
struct KvReport;
struct KvReportType;
struct KvViewAppearance;

// 1 when accepted: the name, comment and flags are set on the appearance
// and, with `framing_editable`, the framing sizes on its view.
int view_gui_configure(EditorSession* session, KvReportType* report_type, KvReport* report,
                       KvViewAppearance* view_appearance, int framing_editable);
// 1 when accepted: the three framing sizes are set on the appearance's view.
int view_gui_configure_framing(EditorSession* session, KvReportType* report_type, KvReport* report,
                               KvViewAppearance* view_appearance);
