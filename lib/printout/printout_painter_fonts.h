#pragma once

// The font files a command document may load: the fonts bundled in the
// install folder's "fonts", each checked against its digest, and the files
// of the workspace's fonts folder.

#include "printout/printout_painter_commands.h"

// A new path of an existing font file, or NULL with the error chain set:
// "No such bundled font file:\n\n%s", "Couldn't find bundled fonts.",
// "Missing font file:\n\n%s", "Error when verifying integrity of font
// file:\n\n%s", "Font file is corrupt:\n\n%s". A workspace font is a bare
// file name in `workspace_fonts_folder` (NULL: there is none).
char* kv_printout_painter_find_font_file(KvPrintoutFontSource source, const char* file_name,
                                         const char* workspace_fonts_folder);

// Points the bundled fonts at another folder than the install folder's
// "fonts" (tests); NULL restores it.
void kv_printout_painter_set_bundled_fonts_folder(const char* folder);
