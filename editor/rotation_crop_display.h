#pragma once

// The image of the rotation-and-cropping window, turned about its centre
// inside the square of its diagonal, with the crop rectangle shown by
// darkening the rest and moved by eight handles. Dragging elsewhere rotates
// the image. Emits "changed" after every change by the user and after a
// reset.

#include <glib.h>
#include <gtk/gtk.h>

struct EditorSession;

#define EDITOR_TYPE_ROTATION_AND_CROPPING_DISPLAY (rotation_and_cropping_display_get_type())
G_DECLARE_FINAL_TYPE(RotationAndCroppingDisplay, rotation_and_cropping_display, EDITOR,
                     ROTATION_AND_CROPPING_DISPLAY, GtkWidget)

// pixels (0x00RRGGBB, width x height) are borrowed and must outlive the
// display. The crop rectangle is in the rotated frame about the image's
// centre. A preview that cannot be made is reported on the session's
// window stack and leaves the display white.
GtkWidget* rotation_and_cropping_display_new(EditorSession* session, const guint32* pixels, gint32 width,
                                             gint32 height, double angle, int x, int y, int crop_width,
                                             int crop_height);

double rotation_and_cropping_display_get_angle(RotationAndCroppingDisplay* display);
int rotation_and_cropping_display_get_x(RotationAndCroppingDisplay* display);
int rotation_and_cropping_display_get_y(RotationAndCroppingDisplay* display);
int rotation_and_cropping_display_get_width(RotationAndCroppingDisplay* display);
int rotation_and_cropping_display_get_height(RotationAndCroppingDisplay* display);

// Angle 0 and the whole image; emits "changed".
void rotation_and_cropping_display_reset(RotationAndCroppingDisplay* display);
