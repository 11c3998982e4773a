// Editing a mark: starting (choosing the tool and the panel's choices),
// the panel's pickers, finishing with the remark merge, cancelling and
// stopping.

#include "editor/mark_editing.h"

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/history_buttons.h"
#include "editor/main_window_layout.h"
#include "editor/main_window_private.h"
#include "editor/mark_gui.h"
#include "editor/tool.h"
#include "editor/undo.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "gui/message.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/tag.h"
#include "model/view.h"
#include "model/workspace.h"

namespace {

// first_tool is the default tool. no_line is the line type meaning "no line", valid only for tools
// that use a pattern. The counts give the ranges that remembered panel choices are checked
// against.
constexpr int first_tool = 0;
constexpr int no_line = 2;
constexpr int symbol_count = 7;
constexpr int line_type_count = 3;
constexpr int pattern_count = 12;
constexpr int pattern_level_count = 3;

const DrawingPanelChildren* panel_children(EditorSession* session)
{
    return drawing_panel_get_children(main_window_panel(session));
}

// An index outside the tool table gives null, which the callers read as "no tool".
Tool* tool_at(EditorSession* session, int index)
{
    return index >= 0 && index < MAIN_WINDOW_TOOL_COUNT ? session->main_window->tools[index] : nullptr;
}

// Leaves the active tool: it ends, and neither the panel nor the canvas
// has a tool any more.
void deselect_tool(EditorSession* session)
{
    // The active tool is ended first, before the panel and the canvas let go of it.
    Tool* tool = main_window_active_tool(session);
    if (tool && tool->end)
        tool->end(tool);
    drawing_panel_set_active_tool(main_window_panel(session), -1);
    view_canvas_set_tool(main_window_canvas(session), nullptr);
}

// Makes the tool active in the panel with its bars, and gives it to the
// canvas.
void activate_tool(EditorSession* session, int index)
{
    DrawingPanel* panel = main_window_panel(session);
    Tool* tool = tool_at(session, index);
    // The "no line" choice is offered only to tools that use a pattern. The bars are shown to
    // match what the tool uses, and a null tool hides them all.
    drawing_panel_set_has_line_type_none_choice(panel, tool && tool->uses_pattern);
    drawing_panel_set_active_tool(panel, index);
    const DrawingPanelChildren* c = panel_children(session);
    gtk_widget_set_visible(c->symbol_bar, tool && tool->uses_symbol);
    gtk_widget_set_visible(c->line_type_bar, tool && tool->uses_line_type);
    gtk_widget_set_visible(c->pattern_picker, tool && tool->uses_pattern);
    view_canvas_set_tool(main_window_canvas(session), tool);
}

void line_type_changed(EditorSession* session)
{
    Tool* tool = main_window_active_tool(session);
    if (tool && tool->line_type_changed)
        tool->line_type_changed(tool);
}

// Sets the panel's symbol, line type and pattern for the tool unless the
// remembered ones may stay.
void reset_panel_choices(EditorSession* session, const Tool* tool, int remember)
{
    DrawingPanel* panel = main_window_panel(session);
    int symbol = drawing_panel_get_active_symbol(panel);
    // A remembered symbol is kept only when remembering is on and the symbol is within 0 to 6.
    if (!(remember && symbol >= 0 && symbol < symbol_count))
        drawing_panel_set_active_symbol(panel, 0);
    int line_type = drawing_panel_get_active_line_type(panel);
    bool line_only = tool && tool->uses_line_type && !tool->uses_pattern;
    // A remembered no_line is rejected for a line-only tool. For example, remembering line type 2
    // and then starting with a straight-line tool resets the line type to 0.
    if (!(remember && line_type >= 0 && line_type < line_type_count && !(line_type == no_line && line_only)))
        drawing_panel_set_active_line_type(panel, 0);
    int number = drawing_panel_get_active_pattern_nr(panel);
    int level = drawing_panel_get_active_pattern_level(panel);
    if (!(remember && number >= 0 && number < pattern_count && level >= 0 && level < pattern_level_count))
        drawing_panel_set_active_pattern(panel, 0, 0);
}

bool appearance_is_empty(const KvMarkAppearance* appearance)
{
    // A list is empty when its head's next node is the last node, whose next is null. A placed id
    // alone still counts as content.
    auto empty = [](const auto* head) { return head->next->next == nullptr; };
    return empty(appearance->figures_head) && empty(appearance->symboltags_head) &&
           empty(appearance->texttags_head) && empty(appearance->remarktags_head) && !appearance->id_placed;
}

// The hand tool moves whole figures by an offset; finishing moves the
// points instead.
void apply_figure_offsets(KvMarkAppearance* appearance)
{
    // Each non-zero offset is added to every point of its figure and then cleared, so no figure
    // keeps an offset after finishing.
    KV_DLIST_FOR(figure, appearance->figures_head) {
        if (figure->offset_x == 0 && figure->offset_y == 0)
            continue;
        KV_DLIST_FOR(point, figure->points_head) {
            point->x += figure->offset_x;
            point->y += figure->offset_y;
        }
        figure->offset_x = 0;
        figure->offset_y = 0;
    }
}

void add_to_list(std::string* list, const char* code)
{
    if (!list->empty())
        list->append(", ");
    list->append(code);
}

void show_latin1_notice(KvWindowStack* stack, const char* format, const std::string& codes)
{
    // The codes are Latin-1 and are converted to UTF-8 before being put into the message text.
    kv::GStr utf8(kv_convert_latin1_to_utf8(codes.c_str()));
    kv::GStr text(g_strdup_printf(format, utf8 ? utf8.get() : ""));
    kv_message_show(stack, text.get());
}

// Ends an empty mark: a mark first shown in this report goes; an older one
// is erased from this report when the user agrees.
void finish_empty_mark(EditorSession* session, KvReport* report, KvMarkAppearance* appearance)
{
    MainWindowGui* gui = session->main_window;
    // A mark that first appears in this report is destroyed with its appearance. The file counts
    // as modified only when the mark was not newly added in this edit. An older mark loses only
    // this appearance, and the mark itself is kept.
    if (kv_report_get_first_report_for_mark(report, appearance->mark) == report) {
        int was_new = gui->new_mark;
        stop_editing_mark(session, 1, 1);
        if (!was_new)
            session->is_modified = 1;
        kv_message_show(session->window_stack, "Since the mark was empty (had no graphical elements or text) it "
                                               "was erased from the object file.");
    } else if (kv_message_ask_yes_no_question(
                   session->window_stack, 0, 0,
                   "Do you really want to erase this old mark? It will still be present in the object history.")) {
        stop_editing_mark(session, 0, 1);
        session->is_modified = 1;
    }
}

}  // namespace

// Copies from the object file each remark whose code appears in the appearance's remark tags, once
// per code and in sorted order. Codes the object file does not know are skipped.
KvRemarkList* create_edited_mark_remark_list(const KvObjectFile* object_file, const KvMarkAppearance* appearance)
{
    KvRemarkList* list = kv_remark_list_new();
    KV_DLIST_FOR(tag, appearance->remarktags_head) {
        KV_DLIST_FOR(code, tag->codes_head) {
            if (kv_remark_list_get_remark_for_code(list, code->code))
                continue;
            const KvRemark* remark = kv_remark_list_get_remark_for_code(object_file->remarks, code->code);
            if (remark)
                kv_remark_list_add_remark_sorted(list, kv_remark_clone(remark));
        }
    }
    return list;
}

// Handles only edited remarks whose code the appearance still uses. A known remark gets the edited
// descriptions merged in, and its code is listed when a merge reports a change. An unknown remark
// is cloned, merged with every codeset that holds its code, listed when any of those merges
// reports a change, and added to the object file in sorted order.
void merge_mark_remarks(KvObjectFile* object_file, const KvRemarkList* edited, const KvMarkAppearance* appearance,
                        std::string* new_languages, std::string* codesets)
{
    KV_DLIST_FOR(remark, edited->head) {
        if (!kv_mark_appearance_has_remark_code(appearance, remark->code))
            continue;
        KvRemark* known = kv_remark_list_get_remark_for_code(object_file->remarks, remark->code);
        if (known) {
            if (kv_langstr_merge(&known->description, remark->description))
                add_to_list(new_languages, remark->code);
            continue;
        }
        KvRemark* added = kv_remark_clone(remark);
        bool from_codeset = false;
        KV_DLIST_FOR(codeset, object_file->codesets_head) {
            const KvRemark* held = kv_remark_list_get_remark_for_code(codeset->remarks, remark->code);
            if (held && kv_langstr_merge(&added->description, held->description))
                from_codeset = true;
        }
        if (from_codeset)
            add_to_list(codesets, remark->code);
        kv_remark_list_add_remark_sorted(object_file->remarks, added);
    }
}

// Refused unless the view may be modified. The new id is last_item_id + 1, and last_item_id is
// raised only when a mark is finished. The mark takes the panel's current colour.
void add_mark(EditorSession* session)
{
    MainWindowLayoutInput state = main_window_layout_input(session);
    if (!main_window_can_modify_view(&state))
        return;
    ViewCanvas* canvas = main_window_canvas(session);
    KvViewAppearance* view_appearance = view_canvas_get_view_appearance(canvas);
    KvMark* mark = kv_mark_new();
    mark->item_id = session->object_file->last_item_id + 1;
    kv_view_add_mark(view_appearance->view, mark);
    KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
    appearance->color = static_cast<guint32>(drawing_panel_get_active_color(main_window_panel(session)));
    kv_view_appearance_add_mark_appearance(view_appearance, appearance);
    start_editing_mark(session, appearance, 1, 0);
}

void start_editing_mark(EditorSession* session, KvMarkAppearance* appearance, int new_mark, int id_only)
{
    MainWindowGui* gui = session->main_window;
    DrawingPanel* panel = main_window_panel(session);
    // These flags decide how finish_mark and cancel_mark_clicked treat the edit.
    gui->new_mark = new_mark;
    gui->id_only = id_only;
    // Any previous remark list is freed and replaced, so each edit starts from the object file's
    // current remarks.
    kv_remark_list_destroy(session->edited_mark_remarks);
    session->edited_mark_remarks = create_edited_mark_remark_list(session->object_file, appearance);

    int remember = session->workspace->settings->remember_tool_choice;
    const DrawingPanelChildren* c = panel_children(session);
    int tool = first_tool;
    // An id-only edit hides the tool and colour pickers and forces the ID tool.
    if (id_only) {
        deselect_tool(session);
        gtk_widget_hide(c->tool_picker);
        gtk_widget_hide(c->color_picker);
        tool = MAIN_WINDOW_ID_TOOL;
    } else {
        gtk_widget_show(c->tool_picker);
        gtk_widget_show(c->color_picker);
        // The active tool is kept only when remembering is on and a tool is active. Otherwise the
        // first tool is used after the current one is ended.
        int active = drawing_panel_get_active_tool(panel);
        if (remember && active >= 0)
            tool = active;
        else
            deselect_tool(session);
    }
    reset_panel_choices(session, tool_at(session, tool), remember);
    activate_tool(session, tool);

    ViewCanvas* canvas = main_window_canvas(session);
    view_canvas_start_editing_mark(canvas, appearance);
    // The canvas is given the tool again after start_editing_mark has been called.
    view_canvas_set_tool(canvas, tool_at(session, tool));
    start_mark_history(appearance);
    update_history_buttons(session);
    layout_gui(session);
}

// destroy_mark has an effect only together with discard_appearance. The canvas, the tool and the
// undo history are all stopped before anything is freed.
void stop_editing_mark(EditorSession* session, int destroy_mark, int discard_appearance)
{
    ViewCanvas* canvas = main_window_canvas(session);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(canvas);
    view_canvas_stop_editing_mark(canvas);
    view_canvas_set_tool(canvas, nullptr);
    kv_remark_list_destroy(session->edited_mark_remarks);
    session->edited_mark_remarks = nullptr;
    Tool* tool = main_window_active_tool(session);
    if (tool && tool->end)
        tool->end(tool);
    stop_mark_history();
    if (discard_appearance && appearance) {
        // The mark pointer is read before the appearance is destroyed, because it cannot be
        // reached afterwards.
        KvMark* mark = appearance->mark;
        kv_mark_appearance_destroy(appearance);
        if (destroy_mark)
            kv_mark_destroy(mark);
        remove_unused_remarks_from_active_remark_list(session);
    }
    layout_gui(session);
}

void finish_mark(EditorSession* session, KvReport* report)
{
    MainWindowGui* gui = session->main_window;
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(main_window_canvas(session));
    if (!appearance)
        return;
    KvMark* mark = appearance->mark;
    // An id-only edit copies the id placement into the mark's removal fields, then discards the
    // edited appearance and keeps the mark.
    if (gui->id_only) {
        mark->removal_id_placed = appearance->id_placed;
        mark->removal_x = appearance->x;
        mark->removal_y = appearance->y;
        stop_editing_mark(session, 0, 1);
        session->is_modified = 1;
        return;
    }
    apply_figure_offsets(appearance);
    if (appearance_is_empty(appearance)) {
        finish_empty_mark(session, report, appearance);
        return;
    }
    KvObjectFile* object_file = session->object_file;
    std::string new_languages;
    std::string codesets;
    merge_mark_remarks(object_file, session->edited_mark_remarks, appearance, &new_languages, &codesets);
    if (!new_languages.empty())
        show_latin1_notice(session->window_stack,
                           "For your information: With this mark you added translations into new languages for "
                           "the following remark codes.\n\n%s",
                           new_languages);
    if (!codesets.empty())
        show_latin1_notice(session->window_stack,
                           "For your information: The following remark codes have translations into additional "
                           "languages in included codesets, and these translations were automatically added to "
                           "the report.\n\n%s",
                           codesets);
    // A description stays only when an id is placed.
    if (!appearance->id_placed) {
        kv_langstr_free(appearance->description);
        appearance->description = nullptr;
    }
    // Raising last_item_id here makes the next add_mark choose a larger id. A cancelled new mark
    // never raises it.
    if (mark->item_id > object_file->last_item_id)
        object_file->last_item_id = mark->item_id;
    remove_unused_remarks_from_active_remark_list(session);
    stop_editing_mark(session, 0, 0);
    session->is_modified = 1;
}

void finish_mark_clicked(EditorSession* session)
{
    ViewCanvas* canvas = main_window_canvas(session);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(canvas);
    if (!appearance)
        return;
    KvReport* report = view_canvas_get_report(canvas);
    // An id-only edit skips the mark dialog. Otherwise the mark is finished only when
    // mark_gui_finish returns true.
    if (session->main_window->id_only ||
        mark_gui_finish(session, view_canvas_get_report_type(canvas), report,
                        view_canvas_get_view_appearance(canvas), appearance))
        finish_mark(session, report);
}

void cancel_mark_clicked(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    ViewCanvas* canvas = main_window_canvas(session);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(canvas);
    if (!appearance)
        return;
    KvWindowStack* stack = session->window_stack;
    // An id-only edit is cancelled without asking. A new mark is destroyed after confirmation. An
    // existing mark's changes are undone, first the tool's own steps and then the mark history,
    // and the mark is kept.
    if (gui->id_only) {
        stop_editing_mark(session, 0, 1);
    } else if (gui->new_mark) {
        if (kv_message_ask_yes_no_question(stack, 0, 0, "Do you really want to cancel this mark?"))
            stop_editing_mark(session, 1, 1);
    } else if (kv_message_ask_yes_no_question(stack, 0, 0,
                                              "Do you really want to cancel the changes made to this mark?")) {
        Tool* tool = main_window_active_tool(session);
        while (tool && tool->can_undo && tool->undo && tool->can_undo(tool))
            tool->undo(tool);
        while (can_undo())
            undo();
        stop_editing_mark(session, 0, 0);
    }
}

void tool_picked(EditorSession* session, int index)
{
    deselect_tool(session);
    // An index outside 0 to MAIN_WINDOW_CLOSEUP_TOOL - 1 leaves no tool active, so the close-up
    // tool cannot be picked here.
    if (index >= 0 && index < MAIN_WINDOW_CLOSEUP_TOOL) {
        DrawingPanel* panel = main_window_panel(session);
        Tool* tool = tool_at(session, index);
        // A line-only tool cannot keep no_line, so the line type falls back to 0.
        if (drawing_panel_get_active_line_type(panel) == no_line && tool && !tool->uses_pattern &&
            tool->uses_line_type)
            drawing_panel_set_active_line_type(panel, 0);
        activate_tool(session, index);
    }
    layout_gui(session);
}

void line_type_picked(EditorSession* session, int line_type)
{
    DrawingPanel* panel = main_window_panel(session);
    drawing_panel_set_active_line_type(panel, line_type);
    // Choosing no line while pattern 0 is active switches to pattern 1 at level 1, so no_line
    // never goes with pattern 0.
    if (line_type == no_line && drawing_panel_get_active_pattern_nr(panel) == 0)
        drawing_panel_set_active_pattern(panel, 1, 1);
    line_type_changed(session);
}

void pattern_picked(EditorSession* session, int value)
{
    DrawingPanel* panel = main_window_panel(session);
    // The value packs four entries per pattern number; for example, 9 gives pattern 2 at level 1.
    // Picking pattern 0 while no_line is active moves the line type back to 0.
    int number = value / 4;
    drawing_panel_set_active_pattern(panel, number, value % 4);
    if (number == 0 && drawing_panel_get_active_line_type(panel) == no_line) {
        drawing_panel_set_active_line_type(panel, 0);
        line_type_changed(session);
    }
}

void symbol_picked(EditorSession* session, int symbol)
{
    drawing_panel_set_active_symbol(main_window_panel(session), symbol);
}

void color_picked(EditorSession* session, int color)
{
    drawing_panel_set_active_color(main_window_panel(session), color);
    ViewCanvas* canvas = main_window_canvas(session);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(canvas);
    // Nothing is recorded when no mark is being edited or the colour does not change. Otherwise
    // the old colour is recorded for undo before the new one is set.
    if (!appearance || appearance->color == static_cast<guint32>(color))
        return;
    did_change_color(static_cast<int>(appearance->color));
    update_history_buttons(session);
    appearance->color = static_cast<guint32>(color);
    view_canvas_notify_view_contents_changed(canvas);
}
