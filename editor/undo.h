#pragma once

// The mark edit history: every change a tool makes to the edited mark
// appearance, so that Undo and Redo can take it back and forth. Two
// process-wide stacks (newest first) and the appearance they belong to.
// An entry owns the records that are out of the model because of it:
// removed items while it can be undone, added items while it can be redone.

struct KvFigure;
struct KvMarkAppearance;
struct KvPoint;
struct KvRemarktag;
struct KvSymboltag;
struct KvTexttag;

struct UndoEntry {
    KvFigure* added_figure;
    KvTexttag* added_texttag;
    KvRemarktag* added_remarktag;
    KvSymboltag* added_symboltag;
    int added_id;
    KvFigure* moved_figure;
    KvPoint* moved_point;
    KvTexttag* moved_texttag;
    KvRemarktag* moved_remarktag;
    KvSymboltag* moved_symboltag;
    int moved_id;
    double saved_x;
    double saved_y;
    int color_changed;
    int saved_color;
    KvFigure* removed_figure;
    KvFigure* removed_figure_next;
    KvTexttag* removed_texttag;
    KvTexttag* removed_texttag_next;
    KvRemarktag* removed_remarktag;
    KvRemarktag* removed_remarktag_next;
    KvSymboltag* removed_symboltag;
    KvSymboltag* removed_symboltag_next;
    int removed_id;
    UndoEntry* next;
};

// Empties both stacks (without freeing) and makes the appearance current.
void start_mark_history(KvMarkAppearance* appearance);
// Frees both stacks with the items they own; added items stay in the
// appearance.
void stop_mark_history(void);
void clear_redo_list(void);

// Each records a change the caller has already made (clearing the redo
// stack first).
void did_add_figure(KvFigure* figure);
void did_add_texttag(KvTexttag* tag);
void did_add_remarktag(KvRemarktag* tag);
void did_add_symboltag(KvSymboltag* tag);
void did_add_id(void);
void did_move_figure(KvFigure* figure, double old_offset_x, double old_offset_y);
void did_move_point(KvPoint* point, double old_x, double old_y);
void did_move_texttag(KvTexttag* tag, double old_x, double old_y);
void did_move_remarktag(KvRemarktag* tag, double old_x, double old_y);
void did_move_symboltag(KvSymboltag* tag, double old_x, double old_y);
void did_move_id(double old_x, double old_y);
void did_change_color(int old_color);

// Each unlinks the item from the appearance and records the removal.
void move_figure_to_history(KvFigure* figure);
void move_texttag_to_history(KvTexttag* tag);
void move_remarktag_to_history(KvRemarktag* tag);
void move_symboltag_to_history(KvSymboltag* tag);
// The ID becomes unplaced at (0, 0).
void move_id_to_history(void);

int can_undo(void);
int can_redo(void);
void undo(void);
void redo(void);
