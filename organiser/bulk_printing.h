#pragma once

// "Print" on either page: one row prints through the shared Print window,
// several through the "Bulk printing" window, which prints the latest
// report of one report type of every file to a printer or to PDF files.

#include "organiser/organiser_main_window.h"

#include <gtk/gtk.h>

struct KvPrinter;
struct KvPrintoutPainterParams;

// The path of the object file in the printing source (NULL without an
// open archive), and whether the source holds it; `id` is Latin-1.
char* printing_source_object_file_path(OrganiserMainWindow* window, const char* id);
int printing_source_holds(OrganiserMainWindow* window, const char* id);

void print_from_workspace_callback(OrganiserMainWindow* window);
void print_from_archive_callback(OrganiserMainWindow* window);
// Prints the file of the row (of the model of the page given by the
// printing source) through the Print window.
void single_printing_func(OrganiserMainWindow* window, GtkTreeModel* model, GtkTreeIter* iter);
void bulk_printing(OrganiserMainWindow* window);
// Runs the "Bulk printing" window for the object files (UTF-8 paths, in
// selection order); 1 when the user asked for the legacy engine, else 0.
int run_bulk_printing_configuration_window(GPtrArray* paths);
