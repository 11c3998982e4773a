#pragma once

// The combo boxes the legacy printing windows share: the papers of the
// chosen legacy layout and the printers of the system.

#include "gui/legacy_printout_rules.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

struct KvSettings;

// Refills the paper combo box with the layout's papers (NULL: none, and the
// box turns insensitive), keeping the paper chosen before where it can,
// else the last-used one.
void kv_legacy_printout_fill_paper_combo(GtkWidget* combo, std::vector<KvLegacyPrintoutPaper>& papers,
                                         const KvSettings* settings, const KvLegacyLayoutSummary* layout);
// Packs a combo box of the printers' names with the default one chosen and
// returns it with the names in `printers`; NULL, and nothing packed, when
// the system has no printers.
GtkWidget* kv_legacy_printout_pack_printer_combo(GtkWidget* box, std::vector<std::string>& printers);
