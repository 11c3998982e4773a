#pragma once

// The windows about one close-up: "Finish close-up", which takes the
// close-up comment when the user finishes framing it, and "Close-up
// details", which shows its identity, history and comment and offers the
// changes the shown report allows. Also the preview of the close-up's
// rectangle.

#include <glib.h>
#include <gtk/gtk.h>

struct EditorSession;
struct KvCloseup;
struct KvReport;
struct KvReportType;
struct KvViewAppearance;
typedef struct _ViewCanvas ViewCanvas;

// 1 when the user finished (the close-up's comment is then the editor's
// text), else 0 with nothing changed.
int closeup_gui_finish(EditorSession* session, KvReportType* report_type, KvReport* report,
                       KvViewAppearance* view_appearance, KvCloseup* closeup);

// 1 when the user chose "Edit close-up": the caller then starts editing it.
// Erasing and the comment change the model directly.
int closeup_gui_info(EditorSession* session, KvReportType* report_type, KvReport* report,
                     KvViewAppearance* view_appearance, KvCloseup* closeup, ViewCanvas* canvas);

// A cropped view display of the close-up's rectangle, at most width x height
// pixels; NULL when the rectangle is empty. The pack form packs it into the
// box, expanding and filling.
GtkWidget* closeup_gui_create_display(EditorSession* session, KvReportType* report_type, KvReport* report,
                                      KvViewAppearance* view_appearance, KvCloseup* closeup, int width,
                                      int height);
GtkWidget* closeup_gui_pack_display(GtkWidget* box, EditorSession* session, KvReportType* report_type,
                                    KvReport* report, KvViewAppearance* view_appearance, KvCloseup* closeup,
                                    int width, int height);
