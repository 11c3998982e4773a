#pragma once

// Printers: the destinations of the CUPS server, and print jobs that send a
// PDF document to one of them with the paper and orientation of the
// printout, each option set only where the destination supports it.

#include <glib.h>
#include <stdio.h>

struct KvPrinter {
    char* name;  // UTF-8: the destination name, "name/instance" for an instance
    char* info;  // stays empty
    gint32 is_default;
};

KvPrinter* kv_printer_new(const char* name, int is_default);
// NULL is allowed.
void kv_printer_destroy(KvPrinter* printer);
// A GList of new KvPrinter, in the server's order; empty (NULL) when there
// are none or no server answers.
GList* kv_printer_get_available_printers(void);
// Frees the printers and the list.
void kv_printer_destroy_list(GList* printers);

// A medium as the printer reports it: its size and the unprintable margins
// of portrait orientation, in points.
struct KvPrinterMedia {
    double width;
    double length;
    double left;
    double right;
    double top;
    double bottom;
};

// The page and the printable area on it for an orientation (1 landscape:
// the page turned a quarter counter-clockwise on the medium, so the
// medium's left margin becomes the page's top). Points.
struct KvPrinterPageSetup {
    double page_width;
    double page_height;
    double printable_x;
    double printable_y;
    double printable_width;
    double printable_height;
};

void kv_printer_media_get_page_setup(const KvPrinterMedia* media, int orientation, KvPrinterPageSetup* setup);

// A print job on one destination. Open finds the destination ("Could not
// open printer %s.") and what it supports ("Could not get document
// properties for printer."), and chooses the medium: the paper when the
// printer takes it, else the printer's own default medium, else the paper
// without margins.
struct KvPrinterJob;

KvPrinterJob* kv_printer_job_open(const char* printer_name, int paper, int orientation);
void kv_printer_job_get_page_setup(const KvPrinterJob* job, KvPrinterPageSetup* setup);
// Sends the PDF file from its start as one document. "Could not start
// document for printer.", "Could not end printer document."
int kv_printer_job_print_pdf_file(KvPrinterJob* job, FILE* file);
// NULL is allowed.
void kv_printer_job_close(KvPrinterJob* job);
