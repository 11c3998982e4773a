#pragma once

// The maximized window "Rotation and cropping" of the image import: the
// user turns the photograph and moves the crop rectangle.

#include <glib.h>

struct EditorSession;

// 1 after OK with the angle (radians) and the crop rectangle (in the
// rotated frame about the image's centre) written back; 0 otherwise, the
// values untouched. pixels are 0x00RRGGBB, width x height.
int run_rotation_and_cropping_dialog(EditorSession* session, const guint32* pixels, gint32 width, gint32 height,
                                     double* angle, int* x, int* y, int* crop_width, int* crop_height);
