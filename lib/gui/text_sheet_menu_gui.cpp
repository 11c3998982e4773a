/*
 * Builds a popup menu for the clicked place in a text sheet and carries out the chosen entry on
 * the records in memory. A TextSheetMenuRequest holds the click's context. run_menu takes the
 * entries for the place from the menu table, each item carries its action as pointer data, and
 * on_activate runs that action through run_action and stores the result for run_menu to return.
 * Object-file use and template use differ only in where appended segments go and in which function
 * reads parts from a template; whether templ is set decides both.
 */
#include "gui/text_sheet_menu_gui.h"

#include "gui/gui_menu.h"
#include "gui/langstr_window_gui.h"
#include "gui/message.h"
#include "gui/template_gui.h"
#include "gui/text_sheet_fields_gui.h"
#include "gui/text_sheet_menu_table.h"
#include "model/template.h"
#include "model/text_sheet.h"
#include "model/workspace.h"

namespace {

using Action = KvTextSheetMenuAction;

// Context of one menu run. The entry points fill either object_file and text_sheet or templ and
// report_type, and result stays 0 unless a chosen entry reports a change.
struct TextSheetMenuRequest {
    KvWindowStack* stack;
    KvWorkspace* workspace;
    KvObjectFile* object_file;  // object-file use
    KvTextSheet* text_sheet;
    KvTemplate* templ;  // template use
    KvTemplateReportType* report_type;
    // Nonzero for basic data; for a template it is set exactly when report_type is null.
    int basic_data;
    KvTextSheetSegment* segment;
    KvTextSheetBlock* block;
    KvTextSheetRow* row;
    GtkWidget* menu;
    int result;
};

// Without a workspace the dialogs get null settings.
KvSettings* settings_of(const TextSheetMenuRequest* request)
{
    return request->workspace ? request->workspace->settings : nullptr;
}

// Edits a header in place; an optional one may end up empty (none).
int edit_header(TextSheetMenuRequest* request, KvLangstr** header, const char* label, int optional)
{
    return kv_langstr_window_run(request->stack, settings_of(request), 0, header, nullptr, 0, optional, nullptr,
                                 label, nullptr, nullptr);
}

int ask(TextSheetMenuRequest* request, const char* question)
{
    return kv_message_ask_yes_no_question(request->stack, 0, 0, question);
}

// Clearing the pointer leaves the element with no header rather than a freed one.
void delete_header(KvLangstr** header)
{
    kv_langstr_free(*header);
    *header = nullptr;
}

enum class Where { before, after, append };

// A new row gets its header from the dialog and one text field. Cancelling the header dialog adds
// nothing and returns 0.
int add_row(TextSheetMenuRequest* request, Where where)
{
    KvLangstr* header = nullptr;
    if (!edit_header(request, &header, "Row header", 0))
        return 0;
    KvTextSheetRow* row = kv_text_sheet_row_new(header);
    // Freed right after the row is made, so kv_text_sheet_row_new must not keep this pointer; the
    // same holds for blocks and segments below.
    kv_langstr_free(header);
    kv_text_sheet_row_add_field(row, kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT));
    if (where == Where::before)
        kv_text_sheet_row_add_before(row, request->row);
    else if (where == Where::after)
        kv_text_sheet_row_add_after(row, request->row);
    else
        kv_text_sheet_block_add_row(request->block, row);
    return 1;
}

// Block headers may stay empty (optional 1), unlike row headers. Before and after place the block
// next to the clicked one; append puts it at the end of the clicked segment.
int add_block(TextSheetMenuRequest* request, Where where)
{
    KvLangstr* header = nullptr;
    if (!edit_header(request, &header, "Block header", 1))
        return 0;
    KvTextSheetBlock* block = kv_text_sheet_block_new(header);
    kv_langstr_free(header);
    if (where == Where::before)
        kv_text_sheet_block_add_before(block, request->block);
    else if (where == Where::after)
        kv_text_sheet_block_add_after(block, request->block);
    else
        kv_text_sheet_segment_add_block(request->segment, block);
    return 1;
}

int add_segment(TextSheetMenuRequest* request, Where where)
{
    KvLangstr* header = nullptr;
    if (!edit_header(request, &header, "Segment header", 1))
        return 0;
    KvTextSheetSegment* segment = kv_text_sheet_segment_new(header);
    kv_langstr_free(header);
    if (where == Where::before)
        kv_text_sheet_segment_add_before(segment, request->segment);
    else if (where == Where::after)
        kv_text_sheet_segment_add_after(segment, request->segment);
    else if (request->templ)
        kv_template_report_type_add_segment(request->report_type, segment);
    else
        kv_text_sheet_add_segment(request->text_sheet, segment);
    return 1;
}

// The menu table maps the action and the basic-data flag to a chooser mode, and the apply function
// for a template or an object file then copies the chosen part.
int read_from_template(TextSheetMenuRequest* request, Action action)
{
    int mode = kv_text_sheet_menu_get_template_mode(action, request->basic_data);
    if (request->templ)
        return kv_template_gui_apply_template_to_template(request->stack, request->workspace, mode, request->templ,
                                                          request->report_type, request->segment, request->block);
    return kv_template_gui_apply_template_to_object_file(request->stack, request->workspace, mode,
                                                         request->object_file, request->text_sheet,
                                                         request->segment, request->block);
}

// Returns 1 only when the dialog, question or model call reports a change, so answering no to a
// deletion returns 0 and leaves the element in place.
int run_action(TextSheetMenuRequest* request, Action action)
{
    // Any of these may be null. Each case dereferences only its own kind of element, so the menu
    // table must offer an entry only where that element was given.
    KvTextSheetSegment* segment = request->segment;
    KvTextSheetBlock* block = request->block;
    KvTextSheetRow* row = request->row;
    switch (action) {
    case Action::separator:
        return 0;
    case Action::edit_row_header:
        return edit_header(request, &row->header, "Row header", 0);
    case Action::set_up_fields:
        return kv_text_sheet_fields_gui_run(request->stack, settings_of(request), row);
    case Action::move_row_up:
        return kv_text_sheet_row_move_up(row);
    case Action::move_row_down:
        return kv_text_sheet_row_move_down(row);
    case Action::delete_row:
        if (!ask(request, "Do you really want to delete this row?"))
            return 0;
        // The row is gone after this; the 1 tells the caller to redraw without it.
        kv_text_sheet_row_destroy(row);
        return 1;
    case Action::add_row_above:
        return add_row(request, Where::before);
    case Action::add_row_below:
        return add_row(request, Where::after);
    case Action::add_row:
        return add_row(request, Where::append);
    case Action::edit_block_header:
    // Setting a missing header and editing an existing one open the same window on the same
    // pointer.
    case Action::set_block_header:
        return edit_header(request, &block->header, "Block header", 1);
    case Action::delete_block_header:
        if (!ask(request, "Do you really want to delete the block header?"))
            return 0;
        delete_header(&block->header);
        return 1;
    case Action::move_block_up:
        return kv_text_sheet_block_move_up(block);
    case Action::move_block_down:
        return kv_text_sheet_block_move_down(block);
    case Action::delete_block:
        if (!ask(request, "Do you really want to delete this entire block?"))
            return 0;
        kv_text_sheet_block_destroy(block);
        return 1;
    case Action::add_block_above:
        return add_block(request, Where::before);
    case Action::add_block_below:
        return add_block(request, Where::after);
    case Action::add_block:
        return add_block(request, Where::append);
    case Action::edit_segment_header:
    case Action::set_segment_header:
        return edit_header(request, &segment->header, "Segment header", 1);
    case Action::delete_segment_header:
        if (!ask(request, "Do you really want to delete the segment header?"))
            return 0;
        delete_header(&segment->header);
        return 1;
    case Action::move_segment_up:
        return kv_text_sheet_segment_move_up(segment);
    case Action::move_segment_down:
        return kv_text_sheet_segment_move_down(segment);
    case Action::delete_segment:
        if (!ask(request, "Do you really want to delete this entire segment?"))
            return 0;
        kv_text_sheet_segment_destroy(segment);
        return 1;
    case Action::add_segment_above:
        return add_segment(request, Where::before);
    case Action::add_segment_below:
        return add_segment(request, Where::after);
    case Action::add_segment:
        return add_segment(request, Where::append);
    case Action::read_row_from_template:
    case Action::read_block_from_template:
    case Action::read_basic_data_blocks_from_template:
    case Action::read_segment_from_template:
    case Action::read_report_type_segments_from_template:
        return read_from_template(request, action);
    }
    // Reached only for a value outside the enum's cases.
    return 0;
}

void on_activate(GtkMenuItem* item, gpointer data)
{
    auto* request = static_cast<TextSheetMenuRequest*>(data);
    // The action was stored as the item's pointer data in run_menu.
    auto action = static_cast<Action>(GPOINTER_TO_INT(kv_gui_menu_get_item_data(GTK_WIDGET(item))));
    request->result = run_action(request, action);
}

int run_menu(TextSheetMenuRequest* request)
{
    // The line that adds segments needs somewhere to add them.
    if (!request->segment && !(request->templ ? request->report_type != nullptr : request->text_sheet != nullptr))
        return 0;
    // The innermost element given picks the place, and so the entries.
    KvTextSheetMenuPlace place =
        kv_text_sheet_menu_get_place(request->basic_data, request->segment, request->block, request->row);
    request->menu = gtk_menu_new();
    for (const KvTextSheetMenuEntry& entry : kv_text_sheet_menu_get_entries(place)) {
        if (entry.action == Action::separator)
            kv_gui_menu_append_separator(request->menu);
        else
            kv_gui_menu_append_item_with_activate_callback(request->menu, entry.label,
                                                           GINT_TO_POINTER(static_cast<int>(entry.action)),
                                                           !entry.sensitive, G_CALLBACK(on_activate), request);
    }
    // Returns after the menu closes; by then on_activate has set result if an item was chosen.
    kv_gui_menu_run_and_destroy(request->menu, nullptr);
    // Cleared because the menu no longer exists.
    request->menu = nullptr;
    return request->result;
}

}  // namespace

int kv_text_sheet_menu_run_for_object_file(KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file,
                                           KvTextSheet* text_sheet, int basic_data, KvTextSheetSegment* segment,
                                           KvTextSheetBlock* block, KvTextSheetRow* row)
{
    // Zeroed, so templ and report_type stay null, which selects object-file handling in run_menu,
    // add_segment and read_from_template.
    TextSheetMenuRequest request = {};
    request.stack = stack;
    request.workspace = workspace;
    request.object_file = object_file;
    request.text_sheet = text_sheet;
    request.basic_data = basic_data;
    request.segment = segment;
    request.block = block;
    request.row = row;
    return run_menu(&request);
}

int kv_text_sheet_menu_run_for_template(KvWindowStack* stack, KvWorkspace* workspace, KvTemplate* templ,
                                        KvTemplateReportType* report_type, KvTextSheetSegment* segment,
                                        KvTextSheetBlock* block, KvTextSheetRow* row)
{
    TextSheetMenuRequest request = {};
    request.stack = stack;
    request.workspace = workspace;
    request.templ = templ;
    request.report_type = report_type;
    // No report type means the template's basic data, so the menu table gets the same flag as an
    // object file's basic data.
    request.basic_data = report_type == nullptr;
    request.segment = segment;
    request.block = block;
    request.row = row;
    return run_menu(&request);
}
