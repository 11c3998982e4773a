// A click in one segment of the text sheet on the canvas: the field, row,
// block or segment under it is edited, shown, or given the text-sheet menu.

#include "editor/text_sheet_clicks.h"

#include "editor/editor_session.h"
#include "editor/main_window_private.h"
#include "foundation/dlist.h"
#include "foundation/rectangle.h"
#include "gui/langstr_display_window_gui.h"
#include "gui/langstr_window_gui.h"
#include "gui/message.h"
#include "gui/text_sheet_menu_gui.h"
#include "model/text_sheet.h"
#include "model/workspace.h"

#include <cmath>

namespace {

// Everything a handler needs about one press. x and y are the press position floored to whole
// pixels for the rectangle tests. locked selects showing instead of editing. lock_text goes with
// every shown text and, on a basic sheet, is shown alone for the segment's own area.
struct Click {
    EditorSession* session;
    KvTextSheet* text_sheet;
    int basic;
    KvTextSheetSegment* segment;
    int x;
    int y;
    int locked;
    const char* lock_text;
};

bool hit(const KvRectangle& rectangle, const Click& click)
{
    return kv_rectangle_test(&rectangle, click.x, click.y);
}

// Every change made through a click marks the session modified and tells the main canvas to redraw
// the text sheet.
void text_sheet_changed(EditorSession* session)
{
    session->is_modified = 1;
    view_canvas_notify_text_sheet_contents_changed(main_window_canvas(session));
}

// The menu is given the innermost block and row that were hit, or NULL for both on the segment's
// own area. Only a nonzero return from the menu counts as a change.
void run_menu(const Click& click, KvTextSheetBlock* block, KvTextSheetRow* row)
{
    EditorSession* session = click.session;
    if (kv_text_sheet_menu_run_for_object_file(session->window_stack, session->workspace, session->object_file,
                                               click.text_sheet, click.basic, click.segment, block, row))
        text_sheet_changed(session);
}

void show(const Click& click, const KvLangstr* text)
{
    kv_langstr_display_window_run(click.session->window_stack, text, click.lock_text);
}

// Keeps a copy of the value so that confirming an unchanged text neither marks the session
// modified nor redraws.
void edit_text_field(const Click& click, KvTextSheetField* field)
{
    EditorSession* session = click.session;
    KvLangstr* before = kv_langstr_clone(field->value);
    if (kv_langstr_window_run(session->window_stack, session->workspace->settings, 1, &field->value, nullptr, 0, 1,
                              nullptr, "Text", nullptr, nullptr) &&
        !kv_langstr_is_identical(before, field->value))
        text_sheet_changed(session);
    kv_langstr_free(before);
}

// The cases are tried in order. A locked sheet only shows the value. A non-basic embryonic sheet
// refuses edits with a message. A checkbox toggles at once without a window. Any other field opens
// the text editor. The row is selected on the canvas while a window is open and deselected
// afterwards.
void click_field(const Click& click, int embryonic, KvTextSheetRow* row, KvTextSheetField* field)
{
    EditorSession* session = click.session;
    ViewCanvas* canvas = main_window_canvas(session);
    if (click.locked) {
        view_canvas_set_selected_text_sheet_row(canvas, row);
        show(click, field->value);
        view_canvas_set_selected_text_sheet_row(canvas, nullptr);
    } else if (!click.basic && embryonic) {
        kv_message_show(session->window_stack, "To edit the values of fields, first start a report.");
    } else if (field->type == KV_TEXT_SHEET_FIELD_CHECKBOX) {
        field->selected = !field->selected;
        text_sheet_changed(session);
    } else {
        view_canvas_set_selected_text_sheet_row(canvas, row);
        edit_text_field(click, field);
        view_canvas_set_selected_text_sheet_row(canvas, nullptr);
    }
}

// The row stays selected while its header is shown or the menu runs.
void click_row(const Click& click, KvTextSheetBlock* block, KvTextSheetRow* row)
{
    ViewCanvas* canvas = main_window_canvas(click.session);
    view_canvas_set_selected_text_sheet_row(canvas, row);
    if (click.locked)
        show(click, row->header);
    else
        run_menu(click, block, row);
    view_canvas_set_selected_text_sheet_row(canvas, nullptr);
}

// Outside any block, an unlocked sheet opens the menu for the segment. A locked one shows
// lock_text alone on a basic sheet, or the segment's header with it otherwise. Locked with no
// lock_text, the press does nothing but is still taken.
void click_segment_outside_blocks(const Click& click)
{
    if (!click.locked)
        run_menu(click, nullptr, nullptr);
    else if (click.lock_text && click.basic)
        kv_message_show(click.session->window_stack, click.lock_text);
    else if (click.lock_text)
        show(click, click.segment->header);
}

}  // namespace

// Drawing records each element's own area: a block's and a row's cover
// what they hold, a segment's only its header. So the innermost hit wins,
// and a segment takes the clicks on its header.
int mouse_down_in_text_sheet_segment(EditorSession* session, int embryonic, KvTextSheet* text_sheet, int basic,
                                     KvTextSheetSegment* segment, double x, double y, int locked,
                                     const char* lock_text)
{
    // Flooring, not truncation, so a press at x = -0.5 maps to -1 rather than 0 and misses a
    // rectangle that starts at 0.
    Click click = {session, text_sheet, basic, segment, static_cast<int>(std::floor(x)),
                   static_cast<int>(std::floor(y)), locked, lock_text};
    // Fields are tested before their row and rows before their block, so the innermost hit wins.
    // The first hit in list order ends the search.
    KV_DLIST_FOR(block, segment->blocks_head) {
        KV_DLIST_FOR(row, block->rows_head) {
            KV_DLIST_FOR(field, row->fields_head) {
                if (hit(field->rectangle, click)) {
                    click_field(click, embryonic, row, field);
                    return 1;
                }
            }
            if (hit(row->rectangle, click)) {
                click_row(click, block, row);
                return 1;
            }
        }
        if (hit(block->rectangle, click)) {
            if (click.locked)
                show(click, block->header);
            else
                run_menu(click, block, nullptr);
            return 1;
        }
    }
    // The segment's rectangle covers only its header, so a press below the blocks that hits
    // nothing returns 0 and is not taken.
    if (!hit(segment->rectangle, click))
        return 0;
    click_segment_outside_blocks(click);
    return 1;
}
