#pragma once

// The maximized window "Image import": reads a raster file, shows a preview
// of the processed image and on OK hands back the result as a new image.

struct EditorSession;
struct KvImage;

// A new image, or NULL when the file cannot be read, is too small, the user
// cancelled or the temporary file failed (the reason has been shown).
KvImage* run_image_import_dialog(EditorSession* session, const char* path);
