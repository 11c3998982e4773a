#pragma once

// Editing a mark in the main window: adding one, starting and stopping the
// editing, the drawing panel's choices, finishing (where the mark's remark
// codes enter the object file) and cancelling.

#include <string>

struct EditorSession;
struct KvMarkAppearance;
struct KvObjectFile;
struct KvRemarkList;
struct KvReport;

// "Add mark": a new mark with the next item ID in the shown view.
void add_mark(EditorSession* session);
void start_editing_mark(EditorSession* session, KvMarkAppearance* appearance, int new_mark, int id_only);
void stop_editing_mark(EditorSession* session, int destroy_mark, int discard_appearance);
// Finishes the edited mark in the report.
void finish_mark(EditorSession* session, KvReport* report);
// The drawing panel's "Finish mark" and "Cancel".
void finish_mark_clicked(EditorSession* session);
void cancel_mark_clicked(EditorSession* session);

// The drawing panel's pickers. A tool below 0 only deselects.
void tool_picked(EditorSession* session, int tool);
void line_type_picked(EditorSession* session, int line_type);
// value = level + 4 * number.
void pattern_picked(EditorSession* session, int value);
void symbol_picked(EditorSession* session, int symbol);
void color_picked(EditorSession* session, int color);

// A new list of clones of the object file's remarks for the codes the
// appearance's remark tags carry, each code once, in code order.
KvRemarkList* create_edited_mark_remark_list(const KvObjectFile* object_file, const KvMarkAppearance* appearance);
// Moves the edited list's remarks for codes the appearance still carries
// into the object file's remarks: a code new to the file gains the
// translations of every held codeset that has it. `new_languages` receives
// the codes whose file remark gained a translation, `codesets` the codes
// that gained some from a codeset (each once), both joined by ", ".
void merge_mark_remarks(KvObjectFile* object_file, const KvRemarkList* edited, const KvMarkAppearance* appearance,
                        std::string* new_languages, std::string* codesets);
