#pragma once

// Running the painter's commands: the dispatcher, and one run function per
// command that resolves the command's font, colour and image ids, reports
// its parse failure, and calls the painter operation. A run function
// returns 1, or 0 with the error chain set.

#include "printout/printout_painter_commands.h"

struct KvPrintoutPainterContext;

// Runs each command of the list in order. A command that fails has "Layout
// error for command: %s" put in front of its cause, which is recorded as the
// first error unless there is one; the run goes on.
void kv_printout_painter_run_commands(KvPrintoutPainterContext* context, const KvPrintoutPainterCommandList* list);
void kv_printout_painter_run_command(KvPrintoutPainterContext* context, const KvPrintoutPainterCommand* command);

int kv_printout_painter_blank_line_margin_command_run(KvPrintoutPainterContext* context,
                                                      const KvPrintoutPainterCommand* command);
int kv_printout_painter_define_color_command_run(KvPrintoutPainterContext* context,
                                                 const KvPrintoutPainterCommand* command);
int kv_printout_painter_define_font_command_run(KvPrintoutPainterContext* context,
                                                const KvPrintoutPainterCommand* command);
int kv_printout_painter_image_command_run(KvPrintoutPainterContext* context,
                                          const KvPrintoutPainterCommand* command);
int kv_printout_painter_keep_with_next_command_run(KvPrintoutPainterContext* context,
                                                   const KvPrintoutPainterCommand* command);
int kv_printout_painter_load_font_file_command_run(KvPrintoutPainterContext* context,
                                                   const KvPrintoutPainterCommand* command);
int kv_printout_painter_load_image_file_command_run(KvPrintoutPainterContext* context,
                                                    const KvPrintoutPainterCommand* command);
int kv_printout_painter_multi_column_list_command_run(KvPrintoutPainterContext* context,
                                                      const KvPrintoutPainterCommand* command);
int kv_printout_painter_page_margins_command_run(KvPrintoutPainterContext* context,
                                                 const KvPrintoutPainterCommand* command);
int kv_printout_painter_paragraph_command_run(KvPrintoutPainterContext* context,
                                              const KvPrintoutPainterCommand* command);
int kv_printout_painter_squeeze_command_run(KvPrintoutPainterContext* context,
                                            const KvPrintoutPainterCommand* command);
int kv_printout_painter_table_command_run(KvPrintoutPainterContext* context,
                                          const KvPrintoutPainterCommand* command);
int kv_printout_painter_vertical_margin_command_run(KvPrintoutPainterContext* context,
                                                    const KvPrintoutPainterCommand* command);
int kv_printout_painter_view_image_command_run(KvPrintoutPainterContext* context,
                                               const KvPrintoutPainterCommand* command);
