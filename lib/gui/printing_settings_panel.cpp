/*
 * Builds the printing settings panel, a framed GtkStack with a sidebar whose pages are built from
 * the workspace's default printout settings, and turns its controls into transformer and painter
 * parameters. The single-report form also keeps an object file, a report and six display choices,
 * and gets a preview page. Every control change goes through on_control_changed to update_preview,
 * which clears the preview images and, while the preview page shows, schedules one idle render.
 * The render waits while the window stack is busy and draws only when the page is visible, mapped
 * and empty. The counter in changing mutes updates while code turns one control in answer to
 * another, and destroy removes any pending render source.
 */
#include "gui/printing_settings_panel.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/settings.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_shared_widgets.h"
#include "gui/layout_picker.h"
#include "gui/legend_filter_level_picker.h"
#include "gui/message.h"
#include "gui/preview_display.h"
#include "gui/printing_identifier.h"
#include "gui/printout_paper_orientation_picker.h"
#include "gui/printout_paper_picker.h"
#include "gui/string_picker.h"
#include "model/object_file.h"
#include "model/workspace.h"
#include "printout/printout_painter.h"
#include "printout/printout_transformer.h"

#include <algorithm>

namespace {

using kv::gui::packed;
using kv::gui::shown;

// Stack child name of the preview page; is_preview_visible compares the visible child's name
// against it.
constexpr char preview_page_name[] = "preview";

}  // namespace

// Instance of the panel. Pointers to the window stack, workspace, object file and report are
// borrowed. The object file and report stay NULL in the bulk and default forms.
struct _KvPrintingGuiSettingsPanel {
    GtkFrame parent_instance;

    KvWindowStack* window_stack;
    KvWorkspace* workspace;
    KvObjectFile* object_file;
    KvReportType* report_type;
    KvReport* report;
    // The six display choices are stored only by the single-report constructor and copied only
    // into single-report transformer parameters. GObject zero-fills instances, so they are 0 in
    // the other forms.
    int show_erased_views;
    int show_erased_marks;
    int hide_unchanged_marks;
    int hide_all_marks;
    int hide_closeups;
    int background_style;

    // GtkStack of the pages: "preview" when there is an object file, then "content" and
    // "presentation".
    GtkWidget* stack;
    GtkWidget* preview_display;  // NULL without an object file

    // Lists four generic options without an object file, or "None", the object ID and each
    // inventory ID with one.
    GtkWidget* identifier_picker;
    GtkWidget* show_report_type_switch;
    GtkWidget* comments_on_text_page_check;
    GtkWidget* comments_on_view_pages_check;
    GtkWidget* legend_on_text_page_check;
    // Made insensitive while its legend check button is off; the same holds for
    // view_page_legend_box.
    GtkWidget* text_page_legend_box;
    GtkWidget* text_page_mark_level_picker;
    GtkWidget* text_page_codeset_level_picker;
    GtkWidget* legend_on_view_pages_check;
    GtkWidget* view_page_legend_box;
    GtkWidget* view_page_mark_level_picker;
    GtkWidget* view_page_codeset_level_picker;
    GtkWidget* layout_picker;
    GtkWidget* paper_picker;
    GtkWidget* orientation_picker;
    GtkWidget* show_page_numbers_switch;

    // While set, control changes do not update the preview: one change of
    // the user may turn several controls.
    int changing;
    // ID of the pending idle or timeout source that renders the preview, 0 when none is pending;
    // it is kept so that at most one source exists and so destroy can remove it.
    guint preview_idle;
};

G_DEFINE_TYPE(KvPrintingGuiSettingsPanel, kv_printing_gui_settings_panel, GTK_TYPE_FRAME)

namespace {

// Reads either a GtkSwitch or a toggle button (the check buttons) as 0 or 1, so every boolean
// getter can share it.
int is_active(GtkWidget* widget)
{
    if (GTK_IS_SWITCH(widget))
        return gtk_switch_get_active(GTK_SWITCH(widget)) ? 1 : 0;
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? 1 : 0;
}

int level_of(GtkWidget* picker)
{
    return kv_printing_gui_legend_filter_level_picker_get_current(KV_PRINTING_GUI_LEGEND_FILTER_LEVEL_PICKER(picker));
}

// False in the forms without an object file, because preview_display is NULL there and the stack
// is never asked.
bool is_preview_visible(KvPrintingGuiSettingsPanel* panel)
{
    return panel->preview_display &&
           g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(panel->stack)), preview_page_name) == 0;
}

// Runs the transformer and the painter for the preview; the failure is
// shown once the busy state is over, since no window may open inside it.
void render_preview(KvPrintingGuiSettingsPanel* panel)
{
    // The busy state is held for the whole transform and paint. Errors are collected with
    // kv_error_append and shown only after busy_end.
    kv_window_stack_busy_begin(panel->window_stack, 1);
    bool failed = false;
    KvPrintoutTransformerParams* params =
        kv_printing_gui_settings_panel_create_transformer_params_for_single_file_printing(panel);
    KvPrintoutTransformerResult* result = kv_printout_transformer_run(params);
    // Starts as NULL so the shared cleanup below also works when the transformer fails before
    // painter parameters exist.
    KvPrintoutPainterParams* painter_params = nullptr;
    if (!result) {
        // Adds out-of-memory detail to the pending error, if that was the cause, before the
        // generic message is appended.
        kv_error_make_more_informative_if_out_of_memory();
        kv_error_append("Could not generate preview.");
        failed = true;
    } else {
        painter_params = kv_printing_gui_settings_panel_create_painter_params(panel, result);
        KvPrintoutPreviewImageList* images = kv_printout_painter_create_preview_images(painter_params);
        if (!images) {
            kv_error_append("Could not render preview.");
            failed = true;
        } else {
            kv_printing_gui_preview_display_set_images(KV_PRINTING_GUI_PREVIEW_DISPLAY(panel->preview_display),
                                                       images);
            kv_printout_preview_image_list_destroy(images);
        }
    }
    // The painter parameters own the transformer result, so this frees the result too; NULL is
    // allowed. The transformer parameters go next, along with their identifier.
    kv_printing_gui_settings_panel_destroy_painter_params(painter_params);
    kv_printing_gui_settings_panel_destroy_transformer_params(params);
    kv_window_stack_busy_end(panel->window_stack);
    if (failed)
        kv_message_show_error(panel->window_stack, kv_error_get());
}

// The window stack is a list between two sentinel nodes. The node before the tail sentinel is the
// top window, and when that node is the head sentinel the stack is empty. A non-NULL busy_record
// on the top node means busy.
bool is_busy(KvWindowStack* stack)
{
    KvWindowStackNode* top = stack->entries_tail->prev;
    return top != stack->entries_head && top->busy_record;
}

gboolean on_preview_idle(gpointer data)
{
    auto* panel = KV_PRINTING_GUI_SETTINGS_PANEL(data);
    // Cleared first because returning G_SOURCE_REMOVE ends this source. A stale ID would keep
    // schedule_preview from ever adding a new one.
    panel->preview_idle = 0;
    // A printout in the making lets events through; the preview waits.
    if (is_busy(panel->window_stack)) {
        // Polls every 100 ms until the busy state ends. The new timeout's ID takes the slot, so
        // schedule_preview still sees a render pending.
        panel->preview_idle = g_timeout_add(100, on_preview_idle, panel);
        return G_SOURCE_REMOVE;
    }
    // Renders only when the preview page is in front, mapped, and cleared by an update since the
    // last render. Otherwise the call is dropped, and on_preview_mapped will schedule it again
    // later.
    if (is_preview_visible(panel) && gtk_widget_get_mapped(panel->preview_display) &&
        !kv_printing_gui_preview_display_has_images(KV_PRINTING_GUI_PREVIEW_DISPLAY(panel->preview_display)))
        render_preview(panel);
    return G_SOURCE_REMOVE;
}

// The preview is rendered once the events of the change are through, and
// only while it shows.
void schedule_preview(KvPrintingGuiSettingsPanel* panel)
{
    // Several changes in one burst of events share one pending source and so one render.
    if (!panel->preview_idle)
        panel->preview_idle = g_idle_add(on_preview_idle, panel);
}

// Runs after each control change or report switch.
void update_preview(KvPrintingGuiSettingsPanel* panel)
{
    // Returns early in the bulk and default forms, and while a handler is turning one control in
    // answer to another.
    if (!panel->preview_display || panel->changing)
        return;
    // Clears the preview even when it is hidden, so stale images never show. The empty display is
    // then rendered when its page becomes visible and is mapped.
    kv_printing_gui_preview_display_set_images(KV_PRINTING_GUI_PREVIEW_DISPLAY(panel->preview_display), nullptr);
    if (is_preview_visible(panel))
        schedule_preview(panel);
}

// Every control's handler ends here, so a change to how the preview reacts belongs in this one
// place.
void on_control_changed(KvPrintingGuiSettingsPanel* panel)
{
    update_preview(panel);
}

// Adapts the "picked" signal of the pickers to on_control_changed.
void on_picked(GtkWidget*, int, gpointer data)
{
    on_control_changed(KV_PRINTING_GUI_SETTINGS_PANEL(data));
}

// Adapts notify::active of the switches to on_control_changed.
void on_switch_changed(GObject*, GParamSpec*, gpointer data)
{
    on_control_changed(KV_PRINTING_GUI_SETTINGS_PANEL(data));
}

// At least one of the two comment boxes stays on.
void on_comments_toggled(GtkWidget* check, gpointer data)
{
    // The handler serves both check buttons; other is whichever one did not toggle.
    auto* panel = KV_PRINTING_GUI_SETTINGS_PANEL(data);
    GtkWidget* other = check == panel->comments_on_text_page_check ? panel->comments_on_view_pages_check
                                                                    : panel->comments_on_text_page_check;
    // Example: only "On text page" is on and the user clears it, so both are off and "On each view
    // page" is set again. When both are on, clearing one changes nothing else.
    if (!is_active(check) && !is_active(other)) {
        // Setting the other button emits toggled and re-enters this handler. The raised counter
        // makes that nested call's preview update return early, and the nested call finds its own
        // button active, so it goes no deeper.
        panel->changing++;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(other), TRUE);
        panel->changing--;
    }
    // One preview update for the whole change, after the counter is back down.
    on_control_changed(panel);
}

void update_legend_sensitivity(KvPrintingGuiSettingsPanel* panel)
{
    // Each legend's level pickers are usable only while its check button is on.
    gtk_widget_set_sensitive(panel->text_page_legend_box, is_active(panel->legend_on_text_page_check));
    gtk_widget_set_sensitive(panel->view_page_legend_box, is_active(panel->legend_on_view_pages_check));
}

void on_legend_toggled(GtkWidget*, gpointer data)
{
    auto* panel = KV_PRINTING_GUI_SETTINGS_PANEL(data);
    update_legend_sensitivity(panel);
    on_control_changed(panel);
}

// Fires when the preview page comes into view. Renders only if a change cleared the images while
// the page was hidden, or if nothing has been rendered yet.
void on_preview_mapped(GtkWidget*, gpointer data)
{
    auto* panel = KV_PRINTING_GUI_SETTINGS_PANEL(data);
    if (!kv_printing_gui_preview_display_has_images(KV_PRINTING_GUI_PREVIEW_DISPLAY(panel->preview_display)))
        schedule_preview(panel);
}

void connect_picker(KvPrintingGuiSettingsPanel* panel, GtkWidget* picker)
{
    g_signal_connect(picker, "picked", G_CALLBACK(on_picked), panel);
}

void connect_switch(KvPrintingGuiSettingsPanel* panel, GtkWidget* widget)
{
    g_signal_connect(widget, "notify::active", G_CALLBACK(on_switch_changed), panel);
}

// A label and its control in the next row of the grid.
void attach_row(GtkWidget* grid, int row, const char* text, GtkWidget* control)
{
    gtk_grid_attach(GTK_GRID(grid), kv_gui_create_label(text, 0.0f, 0.5f), 0, row, 1, 1);
    gtk_widget_set_halign(control, GTK_ALIGN_START);
    gtk_grid_attach(GTK_GRID(grid), control, 1, row, 1, 1);
}

// Indents the new vertical box by three default margins within a horizontal box packed into box.
GtkWidget* pack_indented_vbox(GtkWidget* box)
{
    GtkWidget* hbox = kv_gui_pack_hbox(box, FALSE, 0);
    kv_gui_pack_space(hbox, 3 * kv_gui_get_default_margin(), 0);
    return kv_gui_pack_vbox(hbox, TRUE, 1);
}

// The label and the two level pickers under a legend check button; returns
// the box that holds them.
GtkWidget* pack_legend_levels(KvPrintingGuiSettingsPanel* panel, GtkWidget* box, int view_page,
                              GtkWidget** mark_picker, GtkWidget** codeset_picker)
{
    GtkWidget* levels = pack_indented_vbox(box);
    kv_gui_pack_label(levels, "...include remark codes from:", 0.0f, 0.5f);
    GtkWidget* grid = kv_gui_create_grid(1);
    gtk_widget_show(grid);
    gtk_box_pack_start(GTK_BOX(levels), grid, FALSE, FALSE, 0);
    const KvSettings* settings = panel->workspace->settings;
    *mark_picker = kv_printing_gui_create_legend_filter_level_picker(settings, view_page, 1);
    attach_row(grid, 0, "Marks:", *mark_picker);
    *codeset_picker = kv_printing_gui_create_legend_filter_level_picker(settings, view_page, 0);
    attach_row(grid, 1, "Codesets:", *codeset_picker);
    connect_picker(panel, *mark_picker);
    connect_picker(panel, *codeset_picker);
    return levels;
}

// Fills the identifier picker and selects its starting option from the stored setting.
void add_identifier_options(KvPrintingGuiSettingsPanel* panel, int setting)
{
    auto* picker = KV_STRING_PICKER(panel->identifier_picker);
    kv_string_picker_add_option(picker, "None");
    // Generic options whose indexes 0..3 match the setting values. The setting is clamped, so 7
    // selects 3 and -1 selects 0.
    if (!panel->object_file) {
        kv_string_picker_add_option(picker, "Object ID");
        kv_string_picker_add_option(picker, "Inventory ID if one exists");
        kv_string_picker_add_option(picker, "Inventory ID, or object ID if one does not exist");
        kv_string_picker_set_current_option_index(picker, std::clamp(setting, 0, 3));
        return;
    }
    // Index 1 is the object ID, converted from Latin-1, or an empty text when the file has none.
    // Inventory IDs follow from index 2 on, in the order of the file, which is the numbering
    // kv_printing_gui_get_initial_identifier_option returns.
    char* id = kv_convert_latin1_to_utf8(panel->object_file->id ? panel->object_file->id : "");
    kv_string_picker_add_option(picker, id);
    g_free(id);
    GPtrArray* inventory_ids = panel->object_file->inventory_ids;
    // A NULL inventory_ids array adds no options.
    for (guint i = 0; inventory_ids && i < inventory_ids->len; i++) {
        char* text = kv_convert_latin1_to_utf8(static_cast<const char*>(g_ptr_array_index(inventory_ids, i)));
        kv_string_picker_add_option(picker, text);
        g_free(text);
    }
    kv_string_picker_set_current_option_index(
        picker, kv_printing_gui_get_initial_identifier_option(panel->object_file, setting));
}

// Adds a titled stack page holding a scrolled window that scrolls only vertically, and returns the
// vertical box inside it with the default margins. The title is what the sidebar shows.
GtkWidget* add_page(KvPrintingGuiSettingsPanel* panel, const char* name, const char* title, int min_height)
{
    GtkWidget* scrolled =
        kv_gui_create_scrolled_window(-1, min_height, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC, GTK_SHADOW_NONE);
    gtk_stack_add_titled(GTK_STACK(panel->stack), scrolled, name, title);
    GtkWidget* vbox = kv_gui_add_vbox(scrolled, 1);
    kv_gui_set_default_surrounding_margin(vbox);
    return vbox;
}

void build_content_page(KvPrintingGuiSettingsPanel* panel)
{
    const KvSettings* settings = panel->workspace->settings;
    // The content page asks for a minimum height of 400.
    GtkWidget* vbox = add_page(panel, "content", "Content settings", 400);

    GtkWidget* grid = kv_gui_create_grid(1);
    gtk_widget_show(grid);
    gtk_box_pack_start(GTK_BOX(vbox), grid, FALSE, FALSE, 0);
    panel->identifier_picker = kv_gui_create_string_picker();
    // The options and the starting selection are set before connect_picker, so the initial
    // selection never reaches on_picked.
    add_identifier_options(panel, settings->printout_identifier_setting);
    attach_row(grid, 0, "Object identifier:", panel->identifier_picker);
    panel->show_report_type_switch = kv_gui_create_switch(settings->printout_show_report_type);
    attach_row(grid, 1, "Show report type:", panel->show_report_type_switch);
    connect_picker(panel, panel->identifier_picker);
    connect_switch(panel, panel->show_report_type_switch);

    kv_gui_pack_separator(vbox, GTK_ORIENTATION_HORIZONTAL);
    GtkWidget* comments = kv_gui_pack_hbox_in_expander(vbox, "Mark and close-up comments", 0);
    kv_gui_pack_space(comments, 3 * kv_gui_get_default_margin(), 0);
    GtkWidget* comments_box = kv_gui_pack_vbox(comments, TRUE, 1);
    panel->comments_on_text_page_check =
        kv_gui_pack_check_button(comments_box, "On text page", settings->printout_show_details_on_text_page);
    panel->comments_on_view_pages_check = kv_gui_pack_check_button(
        comments_box, "On each view page", settings->printout_show_details_on_view_pages);
    g_signal_connect(panel->comments_on_text_page_check, "toggled", G_CALLBACK(on_comments_toggled), panel);
    g_signal_connect(panel->comments_on_view_pages_check, "toggled", G_CALLBACK(on_comments_toggled), panel);

    kv_gui_pack_separator(vbox, GTK_ORIENTATION_HORIZONTAL);
    GtkWidget* legend = kv_gui_pack_hbox_in_expander(vbox, "Remark code legend", 0);
    kv_gui_pack_space(legend, 3 * kv_gui_get_default_margin(), 0);
    GtkWidget* legend_box = kv_gui_pack_vbox(legend, TRUE, 1);
    panel->legend_on_text_page_check =
        kv_gui_pack_check_button(legend_box, "On text page", settings->printout_show_legend_on_text_page);
    // Each legend's level box is packed right after its check button so that it sits indented
    // beneath it.
    panel->text_page_legend_box = pack_legend_levels(panel, legend_box, 0, &panel->text_page_mark_level_picker,
                                                     &panel->text_page_codeset_level_picker);
    panel->legend_on_view_pages_check =
        kv_gui_pack_check_button(legend_box, "On each view page", settings->printout_show_legend_on_view_pages);
    panel->view_page_legend_box = pack_legend_levels(panel, legend_box, 1, &panel->view_page_mark_level_picker,
                                                     &panel->view_page_codeset_level_picker);
    // Sets the initial sensitivity from the saved settings before the toggled handlers are
    // connected.
    update_legend_sensitivity(panel);
    g_signal_connect(panel->legend_on_text_page_check, "toggled", G_CALLBACK(on_legend_toggled), panel);
    g_signal_connect(panel->legend_on_view_pages_check, "toggled", G_CALLBACK(on_legend_toggled), panel);
}

// Builds the layout and paper page. Paper and orientation share one row of the grid.
void build_presentation_page(KvPrintingGuiSettingsPanel* panel)
{
    const KvSettings* settings = panel->workspace->settings;
    GtkWidget* vbox = add_page(panel, "presentation", "Presentation settings", -1);

    GtkWidget* grid = kv_gui_create_grid(1);
    gtk_widget_show(grid);
    gtk_box_pack_start(GTK_BOX(vbox), grid, FALSE, FALSE, 0);
    panel->layout_picker = kv_gui_create_layout_picker(panel->workspace);
    attach_row(grid, 0, "Layout:", panel->layout_picker);
    GtkWidget* paper_box = kv_gui_create_hbox(1);
    panel->paper_picker = kv_printout_paper_picker_new();
    kv_printout_paper_picker_set_current(KV_PRINTOUT_PAPER_PICKER(panel->paper_picker), settings->printout_paper);
    gtk_widget_show(panel->paper_picker);
    gtk_box_pack_start(GTK_BOX(paper_box), panel->paper_picker, FALSE, FALSE, 0);
    panel->orientation_picker = kv_printout_paper_orientation_picker_new();
    kv_printout_paper_orientation_picker_set_current(
        KV_PRINTOUT_PAPER_ORIENTATION_PICKER(panel->orientation_picker), settings->printout_orientation == 1);
    gtk_widget_show(panel->orientation_picker);
    gtk_box_pack_start(GTK_BOX(paper_box), panel->orientation_picker, FALSE, FALSE, 0);
    attach_row(grid, 1, "Paper size:", paper_box);
    connect_picker(panel, panel->layout_picker);
    connect_picker(panel, panel->paper_picker);
    connect_picker(panel, panel->orientation_picker);

    // The separator spans both grid columns in row 2, between the paper row and the page-numbers
    // row.
    gtk_grid_attach(GTK_GRID(grid), kv_gui_create_separator(GTK_ORIENTATION_HORIZONTAL), 0, 2, 2, 1);
    panel->show_page_numbers_switch = kv_gui_create_switch(settings->printout_show_page_numbers);
    attach_row(grid, 3, "Page numbers:", panel->show_page_numbers_switch);
    connect_switch(panel, panel->show_page_numbers_switch);

    // Reads the available layouts in the busy state. On failure the panel is still returned and
    // the error is shown once the busy state has ended.
    kv_window_stack_busy_begin(panel->window_stack, 0);
    int populated = kv_layout_picker_populate(KV_LAYOUT_PICKER(panel->layout_picker));
    kv_window_stack_busy_end(panel->window_stack);
    if (!populated)
        kv_message_show_error(panel->window_stack, kv_error_get());
}

// Built only with an object file, and added before the other pages, so it comes first in the
// sidebar.
void build_preview_page(KvPrintingGuiSettingsPanel* panel)
{
    GtkWidget* scrolled =
        kv_gui_create_scrolled_window(600, -1, GTK_POLICY_ALWAYS, GTK_POLICY_NEVER, GTK_SHADOW_NONE);
    gtk_stack_add_titled(GTK_STACK(panel->stack), scrolled, preview_page_name, "Preview");
    panel->preview_display = kv_printing_gui_add_preview_display(scrolled);
    // Lets a hidden preview that was cleared be rendered once its page is shown.
    g_signal_connect(panel->preview_display, "map", G_CALLBACK(on_preview_mapped), panel);
}

// Shared by all three forms. The pointers are stored before the pages are built, because the
// builders read the workspace settings and the object file.
GtkWidget* new_panel(KvWindowStack* window_stack, KvWorkspace* workspace, KvObjectFile* object_file,
                     KvReportType* report_type, KvReport* report)
{
    auto* panel = KV_PRINTING_GUI_SETTINGS_PANEL(g_object_new(KV_TYPE_PRINTING_GUI_SETTINGS_PANEL, nullptr));
    panel->window_stack = window_stack;
    panel->workspace = workspace;
    panel->object_file = object_file;
    panel->report_type = report_type;
    panel->report = report;
    gtk_frame_set_shadow_type(GTK_FRAME(panel), GTK_SHADOW_IN);

    GtkWidget* hbox = kv_gui_add_hbox(GTK_WIDGET(panel), 0);
    GtkWidget* sidebar = kv_gui_pack_stack_sidebar(hbox);
    panel->stack = kv_gui_pack_stack(hbox);
    gtk_stack_sidebar_set_stack(GTK_STACK_SIDEBAR(sidebar), GTK_STACK(panel->stack));
    if (object_file)
        build_preview_page(panel);
    build_content_page(panel);
    build_presentation_page(panel);
    return GTK_WIDGET(panel);
}

// The record is zero-filled, so fields not set here (the six display choices) stay 0 unless the
// caller fills them. The identifier is taken over and freed by
// kv_printing_gui_settings_panel_destroy_transformer_params.
KvPrintoutTransformerParams* create_transformer_params(KvPrintingGuiSettingsPanel* panel,
                                                       KvObjectFile* object_file, KvReportType* report_type,
                                                       KvReport* report, char* identifier)
{
    auto* params = g_new0(KvPrintoutTransformerParams, 1);
    params->settings = panel->workspace->settings;
    params->object_file = object_file;
    params->report_type = report_type;
    params->report = report;
    params->layout = kv_printing_gui_settings_panel_get_layout(panel);
    params->identifier = identifier;
    params->show_report_type = kv_printing_gui_settings_panel_get_show_report_type(panel);
    params->show_page_numbers = kv_printing_gui_settings_panel_get_show_page_numbers(panel);
    params->show_comments_on_text_page = kv_printing_gui_settings_panel_get_show_comments_on_text_page(panel);
    params->show_comments_on_view_pages = kv_printing_gui_settings_panel_get_show_comments_on_view_pages(panel);
    params->show_legend_on_text_page = kv_printing_gui_settings_panel_get_show_legend_on_text_page(panel);
    params->show_legend_on_view_pages = kv_printing_gui_settings_panel_get_show_legend_on_view_pages(panel);
    params->text_page_legend_codeset_filter_level =
        kv_printing_gui_settings_panel_get_text_page_legend_codeset_filter_level(panel);
    params->text_page_legend_mark_filter_level =
        kv_printing_gui_settings_panel_get_text_page_legend_mark_filter_level(panel);
    params->view_page_legend_codeset_filter_level =
        kv_printing_gui_settings_panel_get_view_page_legend_codeset_filter_level(panel);
    params->view_page_legend_mark_filter_level =
        kv_printing_gui_settings_panel_get_view_page_legend_mark_filter_level(panel);
    return params;
}

}  // namespace

// Removes the pending render source so its callback never runs on a destroyed panel. Zeroing the
// ID makes a second destroy call harmless.
static void kv_printing_gui_settings_panel_destroy(GtkWidget* widget)
{
    auto* panel = KV_PRINTING_GUI_SETTINGS_PANEL(widget);
    if (panel->preview_idle) {
        g_source_remove(panel->preview_idle);
        panel->preview_idle = 0;
    }
    GTK_WIDGET_CLASS(kv_printing_gui_settings_panel_parent_class)->destroy(widget);
}

static void kv_printing_gui_settings_panel_class_init(KvPrintingGuiSettingsPanelClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = kv_printing_gui_settings_panel_destroy;
}

// Nothing to set up: GObject zero-fills the fields, and new_panel builds the widgets.
static void kv_printing_gui_settings_panel_init(KvPrintingGuiSettingsPanel*) {}

// The display choices are stored after new_panel returns; the page builders do not read them.
GtkWidget* kv_printing_gui_settings_panel_new_for_single_file_printing(
    KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file, KvReportType* report_type,
    KvReport* report, int show_erased_views, int show_erased_marks, int hide_unchanged_marks, int hide_all_marks,
    int hide_closeups, int background_style)
{
    GtkWidget* widget = new_panel(stack, workspace, object_file, report_type, report);
    auto* panel = KV_PRINTING_GUI_SETTINGS_PANEL(widget);
    panel->show_erased_views = show_erased_views;
    panel->show_erased_marks = show_erased_marks;
    panel->hide_unchanged_marks = hide_unchanged_marks;
    panel->hide_all_marks = hide_all_marks;
    panel->hide_closeups = hide_closeups;
    panel->background_style = background_style;
    return widget;
}

GtkWidget* kv_printing_gui_settings_panel_new_for_bulk_printing(KvWindowStack* stack, KvWorkspace* workspace)
{
    return new_panel(stack, workspace, nullptr, nullptr, nullptr);
}

// The default-settings form is the bulk form: no object file, no report, no preview.
GtkWidget* kv_printing_gui_settings_panel_new_for_default_settings(KvWindowStack* stack, KvWorkspace* workspace)
{
    return kv_printing_gui_settings_panel_new_for_bulk_printing(stack, workspace);
}

GtkWidget* kv_printing_gui_create_settings_panel_for_single_file_printing(
    KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file, KvReportType* report_type,
    KvReport* report, int show_erased_views, int show_erased_marks, int hide_unchanged_marks, int hide_all_marks,
    int hide_closeups, int background_style)
{
    // shown() shows the new panel and returns it.
    return shown(kv_printing_gui_settings_panel_new_for_single_file_printing(
        stack, workspace, object_file, report_type, report, show_erased_views, show_erased_marks,
        hide_unchanged_marks, hide_all_marks, hide_closeups, background_style));
}

GtkWidget* kv_printing_gui_create_settings_panel_for_bulk_printing(KvWindowStack* stack, KvWorkspace* workspace)
{
    return shown(kv_printing_gui_settings_panel_new_for_bulk_printing(stack, workspace));
}

GtkWidget* kv_printing_gui_create_settings_panel_for_default_settings(KvWindowStack* stack,
                                                                      KvWorkspace* workspace)
{
    return shown(kv_printing_gui_settings_panel_new_for_default_settings(stack, workspace));
}

GtkWidget* kv_printing_gui_pack_settings_panel_for_single_file_printing(
    GtkWidget* box, KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file,
    KvReportType* report_type, KvReport* report, int show_erased_views, int show_erased_marks,
    int hide_unchanged_marks, int hide_all_marks, int hide_closeups, int background_style)
{
    // Packed with 1, which the header describes as expanding and filling.
    return packed(box,
                  kv_printing_gui_create_settings_panel_for_single_file_printing(
                      stack, workspace, object_file, report_type, report, show_erased_views, show_erased_marks,
                      hide_unchanged_marks, hide_all_marks, hide_closeups, background_style),
                  1);
}

GtkWidget* kv_printing_gui_pack_settings_panel_for_bulk_printing(GtkWidget* box, KvWindowStack* stack,
                                                                 KvWorkspace* workspace)
{
    return packed(box, kv_printing_gui_create_settings_panel_for_bulk_printing(stack, workspace), 1);
}

GtkWidget* kv_printing_gui_pack_settings_panel_for_default_settings(GtkWidget* box, KvWindowStack* stack,
                                                                    KvWorkspace* workspace)
{
    return packed(box, kv_printing_gui_create_settings_panel_for_default_settings(stack, workspace), 1);
}

// The new report is used by the next render. In the forms without a preview, update_preview
// returns at once.
void kv_printing_gui_settings_panel_set_report(KvPrintingGuiSettingsPanel* panel, KvReportType* report_type,
                                               KvReport* report)
{
    panel->report_type = report_type;
    panel->report = report;
    update_preview(panel);
}

// The getters read the controls live at the time of the call; none of them caches a value.
KvLayoutSummary* kv_printing_gui_settings_panel_get_layout(KvPrintingGuiSettingsPanel* panel)
{
    return kv_layout_picker_get_current(KV_LAYOUT_PICKER(panel->layout_picker));
}

int kv_printing_gui_settings_panel_get_paper_index(KvPrintingGuiSettingsPanel* panel)
{
    return kv_printout_paper_picker_get_current(KV_PRINTOUT_PAPER_PICKER(panel->paper_picker));
}

int kv_printing_gui_settings_panel_get_paper_orientation(KvPrintingGuiSettingsPanel* panel)
{
    return kv_printout_paper_orientation_picker_get_current(
        KV_PRINTOUT_PAPER_ORIENTATION_PICKER(panel->orientation_picker));
}

int kv_printing_gui_settings_panel_get_show_report_type(KvPrintingGuiSettingsPanel* panel)
{
    return is_active(panel->show_report_type_switch);
}

int kv_printing_gui_settings_panel_get_show_page_numbers(KvPrintingGuiSettingsPanel* panel)
{
    return is_active(panel->show_page_numbers_switch);
}

int kv_printing_gui_settings_panel_get_show_comments_on_text_page(KvPrintingGuiSettingsPanel* panel)
{
    return is_active(panel->comments_on_text_page_check);
}

int kv_printing_gui_settings_panel_get_show_comments_on_view_pages(KvPrintingGuiSettingsPanel* panel)
{
    return is_active(panel->comments_on_view_pages_check);
}

int kv_printing_gui_settings_panel_get_show_legend_on_text_page(KvPrintingGuiSettingsPanel* panel)
{
    return is_active(panel->legend_on_text_page_check);
}

int kv_printing_gui_settings_panel_get_show_legend_on_view_pages(KvPrintingGuiSettingsPanel* panel)
{
    return is_active(panel->legend_on_view_pages_check);
}

int kv_printing_gui_settings_panel_get_text_page_legend_codeset_filter_level(KvPrintingGuiSettingsPanel* panel)
{
    return level_of(panel->text_page_codeset_level_picker);
}

int kv_printing_gui_settings_panel_get_text_page_legend_mark_filter_level(KvPrintingGuiSettingsPanel* panel)
{
    return level_of(panel->text_page_mark_level_picker);
}

int kv_printing_gui_settings_panel_get_view_page_legend_codeset_filter_level(KvPrintingGuiSettingsPanel* panel)
{
    return level_of(panel->view_page_codeset_level_picker);
}

int kv_printing_gui_settings_panel_get_view_page_legend_mark_filter_level(KvPrintingGuiSettingsPanel* panel)
{
    return level_of(panel->view_page_mark_level_picker);
}

// Clamps to 0..3 because the single-report picker can have more options. Example: with three
// inventory IDs, index 4 (the third inventory ID) is stored as 3.
int kv_printing_gui_settings_panel_get_identifier_setting_for_default_settings(KvPrintingGuiSettingsPanel* panel)
{
    return std::clamp(kv_string_picker_get_current_option_index(KV_STRING_PICKER(panel->identifier_picker)), 0, 3);
}

// Index 0 is "None" and gives NULL. Any other index gives the option's text, which in the
// single-report form is the shown ID itself.
char* kv_printing_gui_settings_panel_get_identifier_for_single_file_printing(KvPrintingGuiSettingsPanel* panel)
{
    auto* picker = KV_STRING_PICKER(panel->identifier_picker);
    int index = kv_string_picker_get_current_option_index(picker);
    return index > 0 ? kv_string_picker_get_option_at_index(picker, index) : nullptr;
}

// Applies the stored-setting rule to each file in turn, so files without inventory IDs can fall
// back to their object ID.
char* kv_printing_gui_settings_panel_get_identifier_for_bulk_printing(KvPrintingGuiSettingsPanel* panel,
                                                                      const KvObjectFile* object_file)
{
    return kv_printing_gui_create_bulk_identifier(
        object_file, kv_printing_gui_settings_panel_get_identifier_setting_for_default_settings(panel));
}

// Uses the panel's own file and report, and the identifier text picked in the single-report form.
KvPrintoutTransformerParams* kv_printing_gui_settings_panel_create_transformer_params_for_single_file_printing(
    KvPrintingGuiSettingsPanel* panel)
{
    KvPrintoutTransformerParams* params =
        create_transformer_params(panel, panel->object_file, panel->report_type, panel->report,
                                  kv_printing_gui_settings_panel_get_identifier_for_single_file_printing(panel));
    // The six display choices given at construction, which the bulk form leaves at 0.
    params->show_erased_views = panel->show_erased_views;
    params->show_erased_marks = panel->show_erased_marks;
    params->hide_unchanged_marks = panel->hide_unchanged_marks;
    params->hide_all_marks = panel->hide_all_marks;
    params->hide_closeups = panel->hide_closeups;
    params->background_style = panel->background_style;
    return params;
}

// The identifier is worked out for this particular file from the chosen option index. The display
// choices stay 0 from the zero-filled record.
KvPrintoutTransformerParams* kv_printing_gui_settings_panel_create_transformer_params_for_bulk_printing(
    KvPrintingGuiSettingsPanel* panel, KvObjectFile* object_file, KvReportType* report_type, KvReport* report)
{
    return create_transformer_params(panel, object_file, report_type, report,
                                     kv_printing_gui_settings_panel_get_identifier_for_bulk_printing(panel, object_file));
}

// Frees the identifier owned by the record along with the record itself.
void kv_printing_gui_settings_panel_destroy_transformer_params(KvPrintoutTransformerParams* params)
{
    if (!params)
        return;
    g_free(params->identifier);
    g_free(params);
}

// The resolution is 300 in both directions. The transformer result passes to the new painter
// parameters and is freed with them.
KvPrintoutPainterParams* kv_printing_gui_settings_panel_create_painter_params(
    KvPrintingGuiSettingsPanel* panel, KvPrintoutTransformerResult* transformer_result)
{
    return kv_printout_painter_params_new(panel->workspace->fonts_folder_path,
                                          kv_printing_gui_settings_panel_get_paper_index(panel),
                                          kv_printing_gui_settings_panel_get_paper_orientation(panel), 300, 300,
                                          transformer_result);
}

void kv_printing_gui_settings_panel_destroy_painter_params(KvPrintoutPainterParams* params)
{
    kv_printout_painter_params_destroy(params);
}
