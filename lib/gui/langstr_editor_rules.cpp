/*
 * Holds the editor's rules as plain functions over vectors and langstr lists, with GTK used only
 * for the direction enum. The preferred tags taken from the settings feed the language choice for
 * each row. Row texts are matched against the locked langstr to set the row locks, and the same
 * row texts are later turned into a new langstr or an error. The focus and clear rules work only
 * on row indices and counts, so the caller must pass the current row count each time.
 */
#include "gui/langstr_editor_rules.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/settings.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace {

// Gives the position of the first equal tag, or -1. It is used both to find a translation's tag in
// the box and to test whether another row has taken a tag.
int index_of_tag(const std::vector<std::string>& tags, const std::string& tag)
{
    auto it = std::find(tags.begin(), tags.end(), tag);
    return it == tags.end() ? -1 : static_cast<int>(it - tags.begin());
}

// Scans the list built so far, so checking for duplicates takes time quadratic in the number of
// non-empty rows.
bool has_translation(const KvLangstr* langstr, const std::string& tag)
{
    for (const KvLangstr* node = langstr; node; node = node->next) {
        if (tag == node->language)
            return true;
    }
    return false;
}

// Moves into the editor from outside in `direction`.
KvLangstrEditorFocusMove enter(int row_count, GtkDirectionType direction)
{
    // Entering backwards or upwards lands on the last row, and every other direction lands on the
    // first.
    if (direction == GTK_DIR_TAB_BACKWARD || direction == GTK_DIR_UP)
        return {KvLangstrEditorFocusMove::to_row, row_count - 1};
    return {KvLangstrEditorFocusMove::to_row, 0};
}

// A neighbour out of range means the focus ran past the first or last row, so it leaves the
// editor. For example, row 2 going forward with 3 rows gives 3, which leaves.
KvLangstrEditorFocusMove to_row_or_leave(int row, int row_count)
{
    if (row < 0 || row >= row_count)
        return {KvLangstrEditorFocusMove::leave, -1};
    return {KvLangstrEditorFocusMove::to_row, row};
}

}  // namespace

std::vector<std::string> kv_langstr_editor_preferred_tags(const KvSettings* settings)
{
    std::vector<std::string> tags;
    if (settings) {
        // A NULL tag becomes "", so there is still one entry per preferred language.
        KV_DLIST_FOR(language, settings->preferred_languages_head)
            tags.emplace_back(language->tag ? language->tag : "");
    }
    return tags;
}

KvLangstrEditorLanguageChoice kv_langstr_editor_choose_language(const std::vector<std::string>& preferred_tags,
                                                                const char* translation_tag,
                                                                const std::vector<std::string>& taken_tags)
{
    KvLangstrEditorLanguageChoice choice;
    choice.tags = preferred_tags;
    // With no preferred languages, the single "" entry keeps the box from being empty, so the
    // default active index of 0 stays valid.
    if (choice.tags.empty())
        choice.tags.emplace_back("");
    if (translation_tag) {
        // With preferred {"en","de"}, tag "de" gives active 1 with nothing appended, while tag
        // "fr" gives {"en","de","fr"} with active 2.
        choice.active = index_of_tag(choice.tags, translation_tag);
        if (choice.active < 0) {
            choice.tags.emplace_back(translation_tag);
            choice.active = static_cast<int>(choice.tags.size()) - 1;
        }
        return choice;
    }
    // Loops over preferred_tags, not choice.tags, so the fallback "" is never offered here. With
    // preferred {"en","de"} and taken {"en"} the result is 1. If every preferred tag is taken, or
    // there are none, the entry at 0 is chosen.
    for (size_t i = 0; i < preferred_tags.size(); i++) {
        if (index_of_tag(taken_tags, preferred_tags[i]) < 0) {
            choice.active = static_cast<int>(i);
            return choice;
        }
    }
    choice.active = 0;
    return choice;
}

int kv_langstr_editor_match_locked_rows(const std::vector<KvLangstrEditorRowText>& rows,
                                        const KvLangstr* locked_langstr, std::vector<KvLangstrEditorLock>* locks)
{
    // Resizes locks to one entry per row, each starting unlocked.
    locks->assign(rows.size(), KvLangstrEditorLock{});
    // Each unmatched untagged text overwrites this, so only the last one gets the text fallback.
    const KvLangstr* unmatched_untagged = nullptr;
    for (const KvLangstr* node = locked_langstr; node; node = node->next) {
        const char* tag = node->language ? node->language : "";
        // A NULL language matches as "", so an untagged locked text first looks for the row whose
        // box shows "".
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.tag == tag; });
        if (row != rows.end()) {
            KvLangstrEditorLock& lock = (*locks)[row - rows.begin()];
            lock.locked = 1;
            // An untagged text locks the row but leaves its language box changeable.
            if (tag[0])
                lock.language_locked = 1;
        } else if (tag[0]) {
            // Stops at once, so locks set earlier stay set and later locked texts are never
            // applied.
            return 0;
        } else {
            unmatched_untagged = node;
        }
    }
    if (!unmatched_untagged)
        return 1;
    // An untagged locked text may have been given a language since: it
    // locks the first free row that still holds its text.
    const char* text = unmatched_untagged->text ? unmatched_untagged->text : "";
    // For example, locked untagged "Hi" with rows {"en":"Hi"} and no "" row locks row 0 without
    // locking its language. A row whose text is NULL never matches.
    for (size_t i = 0; i < rows.size(); i++) {
        if (!(*locks)[i].locked && rows[i].text && strcmp(rows[i].text, text) == 0) {
            (*locks)[i].locked = 1;
            return 1;
        }
    }
    return 0;
}

int kv_langstr_editor_build_langstr(const std::vector<KvLangstrEditorRowText>& rows, KvLangstr** langstr)
{
    *langstr = nullptr;
    KvLangstr* result = nullptr;
    // The tail pointer appends in constant time and keeps the rows' order.
    KvLangstr** tail = &result;
    for (const KvLangstrEditorRowText& row : rows) {
        // An unreadable row throws away everything built so far.
        if (!row.text) {
            kv_langstr_free(result);
            kv_error_set_unknown();
            return 0;
        }
        // Empty rows are skipped, so two empty rows may share a language, and all-empty rows
        // succeed with NULL.
        if (!row.text[0])
            continue;
        if (has_translation(result, row.tag)) {
            kv_langstr_free(result);
            kv_error_set_utf8_printf("Each language may only appear once. Language \"%s\" appears several times.",
                                     row.tag.c_str());
            return 0;
        }
        // Each node holds its own copies, and the rows' text buffers stay the caller's.
        KvLangstr* node = g_new0(KvLangstr, 1);
        node->language = g_strdup(row.tag.c_str());
        node->text = g_strdup(row.text);
        *tail = node;
        tail = &node->next;
    }
    *langstr = result;
    return 1;
}

std::vector<int> kv_langstr_editor_rows_to_clear(const std::vector<int>& locked_flags)
{
    bool any_locked = std::any_of(locked_flags.begin(), locked_flags.end(), [](int f) { return f != 0; });
    std::vector<int> rows;
    // With any lock, start at 0: for example, {0,1,0} gives {0,2}. With no lock, keep the first
    // row: {0,0,0} gives {1,2}.
    for (size_t i = any_locked ? 0 : 1; i < locked_flags.size(); i++) {
        if (!locked_flags[i])
            rows.push_back(static_cast<int>(i));
    }
    return rows;
}

int kv_langstr_editor_can_remove_row(int locked, int row_count)
{
    // The last remaining row can never be removed, so the editor keeps at least one row.
    return !locked && row_count > 1;
}

KvLangstrEditorFocusMove kv_langstr_editor_focus_move(KvLangstrEditorFocusPlace place, int row, int row_count,
                                                      GtkDirectionType direction)
{
    if (row_count <= 0)
        return {KvLangstrEditorFocusMove::leave, -1};
    switch (place) {
    case KvLangstrEditorFocusPlace::outside:
        return enter(row_count, direction);
    case KvLangstrEditorFocusPlace::text:
        switch (direction) {
        case GTK_DIR_TAB_FORWARD:
        case GTK_DIR_DOWN:
            return to_row_or_leave(row + 1, row_count);
        case GTK_DIR_TAB_BACKWARD:
        case GTK_DIR_UP:
            return to_row_or_leave(row - 1, row_count);
        default:
            // Left and right inside a text field get the default handling.
            return {KvLangstrEditorFocusMove::default_handling, -1};
        }
    case KvLangstrEditorFocusPlace::row_control:
        switch (direction) {
        case GTK_DIR_TAB_FORWARD:
        case GTK_DIR_DOWN:
            // Past the last row, forward and down wrap to the first row's text.
            return row + 1 < row_count ? KvLangstrEditorFocusMove{KvLangstrEditorFocusMove::to_row, row + 1}
                                       : enter(row_count, direction);
        case GTK_DIR_TAB_BACKWARD:
        case GTK_DIR_LEFT:
            // Going back or left returns to the same row's text.
            return {KvLangstrEditorFocusMove::to_row, row};
        case GTK_DIR_UP:
            // Going up from row 0 wraps to the last row.
            return row > 0 ? KvLangstrEditorFocusMove{KvLangstrEditorFocusMove::to_row, row - 1}
                           : enter(row_count, direction);
        default:
            // Right from a row control lands on the first row's text.
            return enter(row_count, direction);
        }
    case KvLangstrEditorFocusPlace::add_button:
        switch (direction) {
        case GTK_DIR_TAB_BACKWARD:
        case GTK_DIR_LEFT:
            return {KvLangstrEditorFocusMove::to_row, row_count - 1};
        case GTK_DIR_UP:
            // Up skips the last row, so 3 rows give row 1; with only one row this gives -1, which
            // leaves the editor.
            return to_row_or_leave(row_count - 2, row_count);
        default:
            return {KvLangstrEditorFocusMove::leave, -1};
        }
    }
    // Reached only for a place value outside the enumeration.
    return {KvLangstrEditorFocusMove::leave, -1};
}

const char* kv_langstr_window_check_result(const KvLangstr* result, int optional)
{
    // An empty result is accepted only when the text is optional.
    if (!result && !optional)
        return "You haven't entered anything.";
    return nullptr;
}
