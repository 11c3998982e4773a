#pragma once

// The painter: lays out the command document of a transformer result on
// pages and paints it to one of three outputs: a PDF file, preview images
// or a printer.
//
// A command that fails does not stop the run: the first failure is kept
// ("Layout error for command: %s" in front of its cause), the rest is
// painted and the output fails at the end with that text.

#include "printout/printout_painter_params.h"
#include "printout/printout_preview_image.h"

struct KvPrinter;

// The file is replaced only when the PDF could be written whole; it is
// written also when a command failed.
int kv_printout_painter_create_pdf_file(const char* path, KvPrintoutPainterParams* params);
KvPrintoutPreviewImageList* kv_printout_painter_create_preview_images(KvPrintoutPainterParams* params);
int kv_printout_painter_send_to_printer(const KvPrinter* printer, KvPrintoutPainterParams* params);
