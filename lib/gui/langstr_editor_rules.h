#pragma once

// The rules of the multi-language text editor, apart from its widgets: which
// languages a row's language box offers and chooses, which rows the locked
// texts lock, how reading the rows builds a langstr, what clearing removes,
// and where the keyboard focus goes between the rows.

#include "foundation/langstr.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

struct KvSettings;

// The entries of a row's language box (tags; "" is "Undefined") and the
// one chosen.
struct KvLangstrEditorLanguageChoice {
    std::vector<std::string> tags;
    int active = 0;
};

// The preferred languages of the settings in order (none for NULL settings).
std::vector<std::string> kv_langstr_editor_preferred_tags(const KvSettings* settings);

// The box of a row for a translation with tag `translation_tag`, or of a
// new row when it is NULL; `taken_tags` are the languages the other rows
// have chosen. An unlisted translation tag is appended and chosen; a new
// row takes the first preferred language no other row has, else the first
// entry. Without preferred languages the box starts with "".
KvLangstrEditorLanguageChoice kv_langstr_editor_choose_language(const std::vector<std::string>& preferred_tags,
                                                                const char* translation_tag,
                                                                const std::vector<std::string>& taken_tags);

// A row as the rules see it: its chosen language and its text (Latin-1,
// NULL when the text could not be read).
struct KvLangstrEditorRowText {
    std::string tag;
    const char* text;
};

struct KvLangstrEditorLock {
    int locked = 0;
    int language_locked = 0;
};

// Locks the rows that the locked translations name (NULL: none). Returns 0
// when a locked translation matches no row; the locks are then partial.
int kv_langstr_editor_match_locked_rows(const std::vector<KvLangstrEditorRowText>& rows,
                                        const KvLangstr* locked_langstr, std::vector<KvLangstrEditorLock>* locks);

// The langstr of the rows' non-empty texts in row order, NULL when every
// text is empty. Returns 0 after setting the error chain when a text could
// not be read or a language has two texts; nothing is returned then.
int kv_langstr_editor_build_langstr(const std::vector<KvLangstrEditorRowText>& rows, KvLangstr** langstr);

// The rows that clearing removes: every unlocked row when any is locked,
// else all but the first (which is then emptied).
std::vector<int> kv_langstr_editor_rows_to_clear(const std::vector<int>& locked_flags);

// A remove button is sensitive only for an unlocked row of several.
int kv_langstr_editor_can_remove_row(int locked, int row_count);

// Where the keyboard focus is inside the editor.
enum class KvLangstrEditorFocusPlace {
    outside,       // none of the editor's widgets has it
    text,          // a row's text widget
    row_control,   // a row's language box or remove button
    add_button,
};

// The focus goes to the text widget of `row`, leaves the editor, or is left
// to the container's own handling.
struct KvLangstrEditorFocusMove {
    enum Kind { to_row, leave, default_handling } kind;
    int row;
};

// The move for `direction` from `place` in row `row` (ignored outside rows)
// of an editor with `row_count` rows.
KvLangstrEditorFocusMove kv_langstr_editor_focus_move(KvLangstrEditorFocusPlace place, int row, int row_count,
                                                      GtkDirectionType direction);

// The message the multi-language text window shows for an OK that would
// give `result` (NULL: nothing entered), or NULL when it is accepted.
const char* kv_langstr_window_check_result(const KvLangstr* result, int optional);
