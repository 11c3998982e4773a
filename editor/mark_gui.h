#pragma once

// The windows about one mark: "Finish mark", which takes the mark comment
// when the user finishes drawing, and "Mark details", which shows the mark's
// identity, history and texts and offers the changes the shown report
// allows. Also the preview of the region around a mark.

#include <glib.h>
#include <gtk/gtk.h>

struct EditorSession;
struct KvMarkAppearance;
struct KvReport;
struct KvReportType;
struct KvViewAppearance;
typedef struct _ViewCanvas ViewCanvas;

// 1 when the user finished (the appearance's description is then the new
// comment, or none when its ID is not placed), else 0 with nothing changed.
int mark_gui_finish(EditorSession* session, KvReportType* report_type, KvReport* report,
                    KvViewAppearance* view_appearance, KvMarkAppearance* mark_appearance);

// 1 when the user chose to edit the mark ("Edit mark", or "Place ID" for a
// mark erased in the ongoing report): the caller then starts editing it.
// Erasing, comments and removal comments change the model directly.
int mark_gui_info(EditorSession* session, KvReportType* report_type, KvReport* report,
                  KvViewAppearance* view_appearance, KvMarkAppearance* mark_appearance, ViewCanvas* canvas);

// A cropped view display of the region around the mark with the mark
// highlighted, at most width x height pixels; NULL when the mark has no
// extent. The pack form packs it into the box, expanding and filling.
GtkWidget* mark_gui_create_display(EditorSession* session, KvReportType* report_type, KvReport* report,
                                   KvViewAppearance* view_appearance, KvMarkAppearance* mark_appearance,
                                   int width, int height);
GtkWidget* mark_gui_pack_display(GtkWidget* box, EditorSession* session, KvReportType* report_type,
                                 KvReport* report, KvViewAppearance* view_appearance,
                                 KvMarkAppearance* mark_appearance, int width, int height);
