/*
 * Fills the combo boxes that the legacy printing windows share, from the legacy printout rules and
 * from the system's printer list. The vectors the caller passes mirror the combo rows one for one,
 * so an active index maps directly to a paper or a printer name.
 */
#include "gui/legacy_printout_combos.h"

#include "foundation/settings.h"
#include "gui/gui.h"
#include "printout/printer.h"

void kv_legacy_printout_fill_paper_combo(GtkWidget* combo, std::vector<KvLegacyPrintoutPaper>& papers,
                                         const KvSettings* settings, const KvLegacyLayoutSummary* layout)
{
    // The earlier paper is remembered by id rather than by index because the refill changes the
    // rows. With no active row (-1) or a stale index, previous stays empty.
    std::string previous;
    const int old = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
    if (old >= 0 && old < static_cast<int>(papers.size()))
        previous = papers[old].id;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(combo));
    papers = kv_legacy_printout_papers(settings, layout);
    for (const KvLegacyPrintoutPaper& paper : papers)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), paper.name.c_str());
    // An empty previous id is passed as NULL, so the choice falls back to the last-used paper from
    // the settings.
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo),
                             kv_legacy_printout_choose_paper(papers, previous.empty() ? nullptr : previous.c_str(),
                                                             settings->last_used_legacy_paper_id));
    gtk_widget_set_sensitive(combo, layout != nullptr);
}

GtkWidget* kv_legacy_printout_pack_printer_combo(GtkWidget* box, std::vector<std::string>& printers)
{
    GList* list = kv_printer_get_available_printers();
    if (!list)
        return nullptr;
    GtkWidget* combo = kv_gui_pack_combo_box_text(box, TRUE);
    // Stays 0, the first printer, when none is marked as default. The index is read before
    // push_back, so it equals the row about to be appended.
    int selected = 0;
    for (GList* item = list; item; item = item->next) {
        auto* printer = static_cast<KvPrinter*>(item->data);
        if (printer->is_default)
            selected = static_cast<int>(printers.size());
        printers.push_back(printer->name);
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), printer->name);
    }
    // The names were already copied into the vector and the combo, so the printer list can be
    // freed here.
    g_list_free_full(list, reinterpret_cast<GDestroyNotify>(kv_printer_destroy));
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), selected);
    return combo;
}
