#pragma once

// A fixed rectangle of a view, scaled to fill the widget inside a 1-pixel
// black frame: the previews of the mark and close-up windows. Close-ups are
// hidden, one mark may be highlighted, and no hit rectangles are recorded.

#include <glib.h>
#include <gtk/gtk.h>

struct EditorSession;
struct KvRectangle;
struct KvReport;
struct KvReportType;
struct KvViewAppearance;

#define VIEW_TYPE_CROPPED_VIEW_DISPLAY (cropped_view_display_get_type())
G_DECLARE_FINAL_TYPE(CroppedViewDisplay, cropped_view_display, VIEW, CROPPED_VIEW_DISPLAY, GtkWidget)

// rectangle: the part of the view shown, in view pixels. highlighted_mark_id:
// 0 for none. The view's image is decoded now; a failure is in the error
// chain and the display shows the view without its picture.
GtkWidget* cropped_view_display_new(EditorSession* session, KvReportType* report_type, KvReport* report,
                                    KvViewAppearance* view_appearance, gint32 highlighted_mark_id,
                                    const KvRectangle* rectangle, int max_width, int max_height);
