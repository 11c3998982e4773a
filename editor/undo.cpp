/*
 * Keeps undo and redo histories for the edits to one mark appearance, which is chosen by
 * start_mark_history. Each did_ and move_..._to_history call pushes a fresh entry on the undo list
 * and drops the whole redo list. undo pops an entry, reverses it and pushes it on the redo list;
 * redo does the reverse. Moves and colour changes swap their saved values, so one entry serves
 * both directions. Entries own the records they hold outside the appearance and free them with the
 * entry.
 */
#include "editor/undo.h"

#include "foundation/dlist.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/tag.h"

#include <glib.h>

#include <utility>

namespace {

// Both lists are singly linked stacks through next, newest first.
UndoEntry* undo_list;
UndoEntry* redo_list;
// The appearance that undo and redo act on. It is NULL after stop_mark_history, and then undo and
// redo do nothing.
KvMarkAppearance* current_mark;

// Frees an entry with the records it owns: the removed ones while it can
// be undone, the added ones while it can be redone.
void free_entry(UndoEntry* entry, bool undoable)
{
    // In the undo list, removed records are unlinked from the appearance and owned by the entry,
    // while added ones belong to the appearance. In the redo list it is the other way round.
    if (undoable) {
        kv_figure_destroy(entry->removed_figure);
        kv_texttag_destroy(entry->removed_texttag);
        kv_remarktag_destroy(entry->removed_remarktag);
        kv_symboltag_destroy(entry->removed_symboltag);
    } else {
        kv_figure_destroy(entry->added_figure);
        kv_texttag_destroy(entry->added_texttag);
        kv_remarktag_destroy(entry->added_remarktag);
        kv_symboltag_destroy(entry->added_symboltag);
    }
    g_free(entry);
}

void free_list(UndoEntry*& list, bool undoable)
{
    while (list) {
        UndoEntry* next = list->next;
        free_entry(list, undoable);
        list = next;
    }
}

void push(UndoEntry*& list, UndoEntry* entry)
{
    entry->next = list;
    list = entry;
}

// Precondition: list is not empty.
UndoEntry* pop(UndoEntry*& list)
{
    UndoEntry* entry = list;
    list = entry->next;
    entry->next = nullptr;
    return entry;
}

UndoEntry* record(void)
{
    // A new edit makes the undone steps unreachable, so they are freed together with their added
    // records.
    clear_redo_list();
    UndoEntry* entry = g_new0(UndoEntry, 1);
    push(undo_list, entry);
    return entry;
}

// Links a removed item back in front of its old successor, or at the end.
template <class T>
void relink(T* item, T* successor, T* tail)
{
    // successor was item's next when it was removed. With a NULL successor the item goes in front
    // of the tail, that is at the end.
    if (item)
        kv::dlist::link_before(successor ? successor : tail, item);
}

template <class T>
void append(T* item, T* tail)
{
    if (item)
        kv::dlist::append(tail, item);
}

void swap_position(double* x, double* y, UndoEntry* entry)
{
    // Swapping restores the recorded position and keeps the current one for the opposite step. A
    // figure moved from (10, 20) to (40, 50) returns to (10, 20) on undo, and the entry then holds
    // (40, 50) for redo.
    std::swap(*x, entry->saved_x);
    std::swap(*y, entry->saved_y);
}

// Moves and colour changes are their own inverse.
void swap_changes(UndoEntry* entry)
{
    KvMarkAppearance* appearance = current_mark;
    if (entry->moved_figure)
        swap_position(&entry->moved_figure->offset_x, &entry->moved_figure->offset_y, entry);
    if (entry->moved_point)
        swap_position(&entry->moved_point->x, &entry->moved_point->y, entry);
    if (entry->moved_texttag)
        swap_position(&entry->moved_texttag->x, &entry->moved_texttag->y, entry);
    if (entry->moved_remarktag)
        swap_position(&entry->moved_remarktag->x, &entry->moved_remarktag->y, entry);
    if (entry->moved_symboltag)
        swap_position(&entry->moved_symboltag->x, &entry->moved_symboltag->y, entry);
    // The ID's position is held on the appearance itself.
    if (entry->moved_id)
        swap_position(&appearance->x, &appearance->y, entry);
    if (entry->color_changed) {
        // saved_color is an int, so the colour is converted in both directions.
        const int color = static_cast<int>(appearance->color);
        appearance->color = static_cast<guint32>(entry->saved_color);
        entry->saved_color = color;
    }
}

void unplace_id(UndoEntry* entry)
{
    // The ID's position is kept in the entry so that place_id can restore it.
    entry->saved_x = current_mark->x;
    entry->saved_y = current_mark->y;
    current_mark->id_placed = 0;
    current_mark->x = 0;
    current_mark->y = 0;
}

void place_id(const UndoEntry* entry)
{
    current_mark->id_placed = 1;
    current_mark->x = entry->saved_x;
    current_mark->y = entry->saved_y;
}

}  // namespace

void start_mark_history(KvMarkAppearance* appearance)
{
    // Switching appearance discards the old history, whose entries point into the previous
    // appearance.
    stop_mark_history();
    current_mark = appearance;
}

void stop_mark_history(void)
{
    clear_redo_list();
    free_list(undo_list, true);
    current_mark = nullptr;
}

void clear_redo_list(void)
{
    free_list(redo_list, false);
}

void did_add_figure(KvFigure* figure)
{
    record()->added_figure = figure;
}

void did_add_texttag(KvTexttag* tag)
{
    record()->added_texttag = tag;
}

void did_add_remarktag(KvRemarktag* tag)
{
    record()->added_remarktag = tag;
}

void did_add_symboltag(KvSymboltag* tag)
{
    record()->added_symboltag = tag;
}

void did_add_id(void)
{
    record()->added_id = 1;
}

namespace {

UndoEntry* record_move(double old_x, double old_y)
{
    UndoEntry* entry = record();
    entry->saved_x = old_x;
    entry->saved_y = old_y;
    return entry;
}

}  // namespace

void did_move_figure(KvFigure* figure, double old_offset_x, double old_offset_y)
{
    record_move(old_offset_x, old_offset_y)->moved_figure = figure;
}

void did_move_point(KvPoint* point, double old_x, double old_y)
{
    record_move(old_x, old_y)->moved_point = point;
}

void did_move_texttag(KvTexttag* tag, double old_x, double old_y)
{
    record_move(old_x, old_y)->moved_texttag = tag;
}

void did_move_remarktag(KvRemarktag* tag, double old_x, double old_y)
{
    record_move(old_x, old_y)->moved_remarktag = tag;
}

void did_move_symboltag(KvSymboltag* tag, double old_x, double old_y)
{
    record_move(old_x, old_y)->moved_symboltag = tag;
}

void did_move_id(double old_x, double old_y)
{
    record_move(old_x, old_y)->moved_id = 1;
}

void did_change_color(int old_color)
{
    UndoEntry* entry = record();
    entry->color_changed = 1;
    entry->saved_color = old_color;
}

void move_figure_to_history(KvFigure* figure)
{
    UndoEntry* entry = record();
    entry->removed_figure = figure;
    // The old successor is kept so that undo can relink the record in its old place.
    entry->removed_figure_next = figure->next;
    kv::dlist::unlink(figure);
}

void move_texttag_to_history(KvTexttag* tag)
{
    UndoEntry* entry = record();
    entry->removed_texttag = tag;
    entry->removed_texttag_next = tag->next;
    kv::dlist::unlink(tag);
}

void move_remarktag_to_history(KvRemarktag* tag)
{
    UndoEntry* entry = record();
    entry->removed_remarktag = tag;
    entry->removed_remarktag_next = tag->next;
    kv::dlist::unlink(tag);
}

void move_symboltag_to_history(KvSymboltag* tag)
{
    UndoEntry* entry = record();
    entry->removed_symboltag = tag;
    entry->removed_symboltag_next = tag->next;
    kv::dlist::unlink(tag);
}

void move_id_to_history(void)
{
    // Without a current appearance, no entry is recorded and the ID is left as it is.
    if (!current_mark)
        return;
    UndoEntry* entry = record();
    entry->removed_id = 1;
    unplace_id(entry);
}

int can_undo(void)
{
    return undo_list != nullptr;
}

int can_redo(void)
{
    return redo_list != nullptr;
}

void undo(void)
{
    if (!undo_list || !current_mark)
        return;
    KvMarkAppearance* appearance = current_mark;
    UndoEntry* entry = pop(undo_list);
    // Undo first takes out added records, then swaps the changes, then brings back removed
    // records. Redo runs the same steps in the opposite direction.
    kv::dlist::unlink(entry->added_figure);
    kv::dlist::unlink(entry->added_texttag);
    kv::dlist::unlink(entry->added_remarktag);
    kv::dlist::unlink(entry->added_symboltag);
    // unplace_id stores the ID's position, so redo's place_id puts it back there.
    if (entry->added_id)
        unplace_id(entry);
    swap_changes(entry);
    relink(entry->removed_figure, entry->removed_figure_next, appearance->figures_tail);
    relink(entry->removed_texttag, entry->removed_texttag_next, appearance->texttags_tail);
    relink(entry->removed_remarktag, entry->removed_remarktag_next, appearance->remarktags_tail);
    relink(entry->removed_symboltag, entry->removed_symboltag_next, appearance->symboltags_tail);
    if (entry->removed_id)
        place_id(entry);
    push(redo_list, entry);
}

void redo(void)
{
    if (!redo_list || !current_mark)
        return;
    KvMarkAppearance* appearance = current_mark;
    UndoEntry* entry = pop(redo_list);
    // Re-added records are appended to the end of their lists.
    append(entry->added_figure, appearance->figures_tail);
    append(entry->added_texttag, appearance->texttags_tail);
    append(entry->added_remarktag, appearance->remarktags_tail);
    append(entry->added_symboltag, appearance->symboltags_tail);
    if (entry->added_id)
        place_id(entry);
    swap_changes(entry);
    kv::dlist::unlink(entry->removed_figure);
    kv::dlist::unlink(entry->removed_texttag);
    kv::dlist::unlink(entry->removed_remarktag);
    kv::dlist::unlink(entry->removed_symboltag);
    // Removing the ID again saves its current position for the next undo.
    if (entry->removed_id)
        unplace_id(entry);
    push(undo_list, entry);
}
