// The "Default printout settings" page of the Settings window: the printing
// settings panel in its form for default settings.

#include "foundation/settings.h"
#include "gui/printing_settings_panel.h"
#include "gui/settings_gui.h"
#include "gui/settings_page_gui.h"
#include "model/layout.h"
#include "model/workspace.h"

namespace {

// The page's store callback copies each panel value into the settings; data is the panel packed
// into the page.
int store_printout_settings(KvSettingsPage*, KvSettings* s, gpointer data)
{
    auto* panel = KV_PRINTING_GUI_SETTINGS_PANEL(data);
    s->printout_identifier_setting = kv_printing_gui_settings_panel_get_identifier_setting_for_default_settings(panel);
    const KvLayoutSummary* layout = kv_printing_gui_settings_panel_get_layout(panel);
    // The old name is freed before it is replaced; only the base name of the layout path is kept,
    // and no layout stores NULL.
    g_free(s->printout_layout_file_name);
    s->printout_layout_file_name = layout ? g_path_get_basename(layout->path) : nullptr;
    // The remaining values are copied one by one, so a new panel setting needs its own line here
    // to reach the defaults.
    s->printout_paper = kv_printing_gui_settings_panel_get_paper_index(panel);
    s->printout_orientation = kv_printing_gui_settings_panel_get_paper_orientation(panel);
    s->printout_show_details_on_text_page = kv_printing_gui_settings_panel_get_show_comments_on_text_page(panel);
    s->printout_show_details_on_view_pages = kv_printing_gui_settings_panel_get_show_comments_on_view_pages(panel);
    s->printout_show_legend_on_text_page = kv_printing_gui_settings_panel_get_show_legend_on_text_page(panel);
    s->printout_show_legend_on_view_pages = kv_printing_gui_settings_panel_get_show_legend_on_view_pages(panel);
    s->printout_show_page_numbers = kv_printing_gui_settings_panel_get_show_page_numbers(panel);
    s->printout_show_report_type = kv_printing_gui_settings_panel_get_show_report_type(panel);
    s->printout_text_page_legend_codeset_filter_level =
        kv_printing_gui_settings_panel_get_text_page_legend_codeset_filter_level(panel);
    s->printout_text_page_legend_mark_filter_level =
        kv_printing_gui_settings_panel_get_text_page_legend_mark_filter_level(panel);
    s->printout_view_page_legend_codeset_filter_level =
        kv_printing_gui_settings_panel_get_view_page_legend_codeset_filter_level(panel);
    s->printout_view_page_legend_mark_filter_level =
        kv_printing_gui_settings_panel_get_view_page_legend_mark_filter_level(panel);
    // The defaults change nothing the caller shows.
    return 0;
}

}  // namespace

int kv_settings_gui_default_printout_settings_run(KvWindowStack* stack, KvWorkspace* workspace)
{
    // Zeroed so fields that kv_settings_page_init does not set start empty.
    KvSettingsPage page = {};
    kv_settings_page_init(&page, stack, workspace->settings, "Default printout settings",
                          KV_SETTINGS_DEFAULT_PRINTOUT_SETTINGS, store_printout_settings, nullptr);
    // Set after init because the panel is packed into page.vbox; it becomes the data of
    // store_printout_settings.
    page.store_data = kv_printing_gui_pack_settings_panel_for_default_settings(page.vbox, stack, workspace);
    kv_settings_page_pack_buttons(&page, 0);
    kv_settings_page_run(&page, nullptr);
    // The return does not depend on what the page did.
    return 0;
}
