/*
 * KvLangstrEditor is a vertical box that edits a langstr as rows, each with a text widget, a
 * language combo box and a remove button, laid out in one GtkTable with a shared add button. Rows
 * live in a doubly linked list, and the editor holds its own reference to every row widget, so
 * layout_table can destroy and rebuild the table after each add or remove while the rows survive.
 * The langstr_editor_rules functions decide a new row's language, which rows lock, where focus
 * moves and the langstr built, reading the rows through RowTexts. Each row's gspell checker
 * follows its language. Any failure sets broken, after which get_text fails.
 */
#include "gui/langstr_editor.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/languages.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/langstr_editor_rules.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "gui/spacifying_text_view.h"

#include <gspell/gspell.h>

#include <string>
#include <vector>

G_DEFINE_TYPE(KvLangstrEditor, kv_langstr_editor, GTK_TYPE_BOX)

namespace {

constexpr char ui_error_message[] = "An error occured with the user interface.";

// Registered in class_init and emitted after each row removal.
guint shrunk_signal;

// ---- rows' text widgets

GspellChecker* spell_checker_of(LangstrEditorRow* row)
{
    if (row->editor->multi_line) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(row->text_widget));
        return gspell_text_buffer_get_spell_checker(gspell_text_buffer_get_from_gtk_text_buffer(buffer));
    }
    GtkEntryBuffer* buffer = gtk_entry_get_buffer(GTK_ENTRY(row->text_widget));
    // NULL while the row has no checker, which apply_language tests for.
    return gspell_entry_buffer_get_spell_checker(gspell_entry_buffer_get_from_gtk_entry_buffer(buffer));
}

void set_spell_checker(LangstrEditorRow* row, GspellChecker* checker)
{
    if (row->editor->multi_line) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(row->text_widget));
        gspell_text_buffer_set_spell_checker(gspell_text_buffer_get_from_gtk_text_buffer(buffer), checker);
    } else {
        GtkEntryBuffer* buffer = gtk_entry_get_buffer(GTK_ENTRY(row->text_widget));
        gspell_entry_buffer_set_spell_checker(gspell_entry_buffer_get_from_gtk_entry_buffer(buffer), checker);
    }
}

void set_inline_spell_checking(LangstrEditorRow* row, bool on)
{
    if (row->editor->multi_line)
        gspell_text_view_set_inline_spell_checking(
            gspell_text_view_get_from_gtk_text_view(GTK_TEXT_VIEW(row->text_widget)), on);
    else
        gspell_entry_set_inline_spell_checking(gspell_entry_get_from_gtk_entry(GTK_ENTRY(row->text_widget)), on);
}

void set_row_text(LangstrEditorRow* row, const char* latin1_text)
{
    if (row->editor->multi_line)
        kv_spacifying_text_view_set_text(KV_SPACIFYING_TEXT_VIEW(row->text_widget), latin1_text);
    else
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(row->text_widget), latin1_text);
}

// New Latin-1 text, or NULL when it cannot be read.
char* get_row_text(LangstrEditorRow* row)
{
    if (row->editor->multi_line)
        return kv_spacifying_text_view_get_text(KV_SPACIFYING_TEXT_VIEW(row->text_widget));
    return kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(row->text_widget));
}

void focus_row_text(LangstrEditorRow* row)
{
    // Entries grab focus without selecting, so a language change doesn't select the row's text.
    if (GTK_IS_ENTRY(row->text_widget))
        gtk_entry_grab_focus_without_selecting(GTK_ENTRY(row->text_widget));
    else
        gtk_widget_grab_focus(row->text_widget);
}

// ---- languages

std::string get_row_tag(LangstrEditorRow* row)
{
    char* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(row->language_box));
    char* tag = text ? kv_supported_languages_get_tag_from_language_string(text) : nullptr;
    // "" when no item is active or the shown string maps to no tag.
    std::string result = tag ? tag : "";
    g_free(tag);
    g_free(text);
    return result;
}

// Inline checking in the row's language, when a dictionary has it. A row
// without one has no checker at all: a checker always holds a dictionary,
// and loading one only to leave it unused costs a noticeable moment.
void apply_language(LangstrEditorRow* row)
{
    std::string tag = get_row_tag(row);
    const char* dict_name = kv_spellcheck_get_dict_name_for_langtag(tag.c_str());
    const GspellLanguage* language = dict_name ? gspell_language_lookup(dict_name) : nullptr;
    if (!language) {
        // With no dictionary, checking goes off and the checker is dropped.
        set_inline_spell_checking(row, false);
        set_spell_checker(row, nullptr);
    } else if (GspellChecker* checker = spell_checker_of(row)) {
        // An existing checker only changes its language.
        gspell_checker_set_language(checker, language);
        set_inline_spell_checking(row, true);
    } else {
        checker = gspell_checker_new(language);
        set_spell_checker(row, checker);
        // The buffer keeps its own reference, so this one can go.
        g_object_unref(checker);
        set_inline_spell_checking(row, true);
    }
    // Runs after every language change and once when a row is added, so the row's text gets the
    // focus.
    focus_row_text(row);
}

void on_language_changed(GtkComboBox*, gpointer data)
{
    apply_language(static_cast<LangstrEditorRow*>(data));
}

int row_count(KvLangstrEditor* editor)
{
    return kv::dlist::count(editor->rows_head);
}

// ---- table

GtkWidget* add_widget_of(KvLangstrEditor* editor)
{
    // In multi-line mode the add button sits in an alignment, and the alignment is what goes into
    // the table.
    return editor->add_button_alignment ? editor->add_button_alignment : editor->add_button;
}

void drop_table(KvLangstrEditor* editor)
{
    if (!editor->table)
        return;
    GtkWidget* table = editor->table;
    editor->table = nullptr;
    // The children are removed before the destroy. Destroying the table with them inside would
    // destroy the rows' widgets, which the own references keep alive for the next layout.
    gtk_widget_hide(table);
    GList* children = gtk_container_get_children(GTK_CONTAINER(table));
    for (GList* child = children; child; child = child->next)
        gtk_container_remove(GTK_CONTAINER(table), GTK_WIDGET(child->data));
    g_list_free(children);
    gtk_widget_destroy(table);
}

void attach(GtkWidget* table, GtkWidget* widget, guint left, guint right, guint top, guint bottom,
            GtkAttachOptions x_options, GtkAttachOptions y_options)
{
    gtk_table_attach(GTK_TABLE(table), widget, left, right, top, bottom, x_options, y_options, 0, 0);
}

void layout_table(KvLangstrEditor* editor)
{
    drop_table(editor);
    int count = row_count(editor);
    int rows_per_row = editor->multi_line ? 2 : 1;
    // Multi-line rows take two table rows each, and with no rows one table row is left for the add
    // button. E.g. 3 multi-line rows give 6 table rows, with the add button in the last.
    guint table_rows = static_cast<guint>(count > 0 ? count * rows_per_row : 1);
    editor->table = kv_gui_create_table(table_rows, 4, 0);
    GtkWidget* table = editor->table;
    constexpr auto expand_fill = static_cast<GtkAttachOptions>(GTK_EXPAND | GTK_FILL);
    constexpr auto shrink_fill = static_cast<GtkAttachOptions>(GTK_SHRINK | GTK_FILL);
    guint top = 0;
    KV_DLIST_FOR(row, editor->rows_head) {
        if (editor->multi_line) {
            attach(table, row->scrolled_window, 0, 1, top, top + 2, expand_fill, expand_fill);
            attach(table, row->language_box, 1, 4, top, top + 1, GTK_SHRINK, GTK_SHRINK);
            // In multi-line mode the text spans both table rows, the language box spans columns 1
            // to 3 of the top row and the remove button takes column 1 of the bottom row. That
            // leaves column 3 of the bottom row free for the add button.
            attach(table, row->remove_alignment, 1, 2, top + 1, top + 2, shrink_fill, GTK_FILL);
        } else {
            attach(table, row->text_widget, 0, 1, top, top + 1, expand_fill, expand_fill);
            attach(table, row->language_box, 1, 2, top, top + 1, GTK_SHRINK, GTK_SHRINK);
            attach(table, row->remove_button, 2, 3, top, top + 1, GTK_SHRINK, GTK_SHRINK);
        }
        // Sensitivity is set again on every layout, so a change to the lock flags shows only after
        // the next layout.
        gtk_widget_set_sensitive(row->text_widget, !row->locked);
        gtk_widget_set_sensitive(row->language_box, !row->language_locked);
        // Depends on the row's lock and the row count, by the rules.
        gtk_widget_set_sensitive(row->remove_button, kv_langstr_editor_can_remove_row(row->locked, count));
        top += static_cast<guint>(rows_per_row);
    }
    guint last = table_rows - 1;
    if (editor->multi_line)
        attach(table, add_widget_of(editor), 3, 4, last, last + 1, GTK_FILL, GTK_FILL);
    else
        attach(table, add_widget_of(editor), 3, 4, last, last + 1, GTK_SHRINK, GTK_SHRINK);
    gtk_box_pack_start(GTK_BOX(editor), table, FALSE, FALSE, 0);
}

// ---- rows

GtkWidget* held(GtkWidget* widget)
{
    // Takes over the floating reference, so the widget survives removal from its parent until
    // release.
    return widget ? GTK_WIDGET(g_object_ref_sink(widget)) : nullptr;
}

void release(GtkWidget** widget)
{
    if (*widget) {
        // The destroy unparents the widget, and the unref then drops the editor's own reference.
        gtk_widget_destroy(*widget);
        g_object_unref(*widget);
        *widget = nullptr;
    }
}

void free_row(LangstrEditorRow* row)
{
    // The handlers go first, so no callback reaches the row while it is freed.
    g_clear_signal_handler(&row->remove_handler_id, row->remove_button);
    g_clear_signal_handler(&row->language_handler_id, row->language_box);
    // Each child goes before its container: the remove button before its alignment, the text view
    // before its scrolled window.
    release(&row->remove_button);
    release(&row->remove_alignment);
    release(&row->language_box);
    release(&row->text_widget);
    release(&row->scrolled_window);
    kv::dlist::unlink(row);
    g_free(row);
}

GtkWidget* make_zero_padding_button(const char* label)
{
    GtkWidget* button = kv_gui_create_button(label);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
    // For a button made from text the child is a label, whose padding is set through GtkMisc.
    if (child && GTK_IS_MISC(child))
        gtk_misc_set_padding(GTK_MISC(child), 0, 0);
    return button;
}

void on_remove_clicked(GtkButton*, gpointer data);

std::vector<std::string> chosen_tags(KvLangstrEditor* editor)
{
    std::vector<std::string> tags;
    KV_DLIST_FOR(row, editor->rows_head)
        tags.push_back(get_row_tag(row));
    return tags;
}

// Fills the box; false when a language string cannot be made.
bool fill_language_box(GtkWidget* box, const KvLangstrEditorLanguageChoice& choice)
{
    // Stops at the first tag that cannot be formatted, leaving the box partly filled.
    for (const std::string& tag : choice.tags) {
        char* text = kv_supported_languages_format_language_string(tag.c_str());
        if (!text)
            return false;
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(box), text);
        g_free(text);
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(box), choice.active);
    return true;
}

// Appends a row for the translation (NULL: an empty row); false when it
// cannot be made.
bool add_row(KvLangstrEditor* editor, const KvLangstr* translation)
{
    // Zero-filled, so widgets a mode doesn't use stay NULL and release skips them.
    auto* row = g_new0(LangstrEditorRow, 1);
    row->editor = editor;
    row->remove_button = held(make_zero_padding_button(" - "));
    if (editor->multi_line) {
        row->scrolled_window =
            held(kv_gui_create_scrolled_window(400, -1, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN));
        row->text_widget = held(kv_gui_add_spacifying_text_view(row->scrolled_window));
        row->remove_alignment = held(kv_gui_create_alignment_for_widget(row->remove_button, 0.0f, 1.0f, 0.0f, 0.0f));
    } else {
        row->text_widget = held(kv_gui_create_spacifying_entry(1, nullptr, editor->activates_default));
        gtk_entry_set_width_chars(GTK_ENTRY(row->text_widget), 68);
    }
    row->language_box = held(kv_gui_create_combo_box_text());

    // Decided from the settings' preferred tags, the translation's language and the tags of the
    // rows already present. This row is not yet in the list, so its own choice doesn't count.
    KvLangstrEditorLanguageChoice choice =
        kv_langstr_editor_choose_language(kv_langstr_editor_preferred_tags(editor->settings),
                                          translation ? translation->language : nullptr, chosen_tags(editor));
    if (!fill_language_box(row->language_box, choice)) {
        free_row(row);
        return false;
    }
    // The box was filled and set active before its handler was connected, so only the direct
    // apply_language call sets the checker up.
    row->remove_handler_id = g_signal_connect(row->remove_button, "clicked", G_CALLBACK(on_remove_clicked), row);
    apply_language(row);
    row->language_handler_id = g_signal_connect(row->language_box, "changed", G_CALLBACK(on_language_changed), row);

    kv::dlist::append(editor->rows_tail, row);
    // The text is set after the layout, once the row is in the table.
    layout_table(editor);
    if (translation)
        set_row_text(row, translation->text ? translation->text : "");
    return true;
}

void remove_row(LangstrEditorRow* row)
{
    KvLangstrEditor* editor = row->editor;
    // The row's widgets leave the table before they are destroyed, and the table is then rebuilt
    // from the rows left.
    drop_table(editor);
    free_row(row);
    layout_table(editor);
    g_signal_emit(editor, shrunk_signal, 0);
}

void on_remove_clicked(GtkButton*, gpointer data)
{
    auto* row = static_cast<LangstrEditorRow*>(data);
    // At least one row always stays.
    if (row_count(row->editor) <= 1) {
        kv_message_show_error(row->editor->window_stack, "There must be at least one row.");
        return;
    }
    remove_row(row);
}

void on_add_clicked(GtkButton*, gpointer data)
{
    auto* editor = static_cast<KvLangstrEditor*>(data);
    if (!add_row(editor, nullptr)) {
        // The flag stays set, so every later get_text fails.
        editor->broken = 1;
        kv_message_show_error(editor->window_stack, ui_error_message);
    }
}

gboolean on_focus_in(GtkWidget* widget, GdkEvent*, gpointer)
{
    KvLangstrEditor* editor = KV_LANGSTR_EDITOR(widget);
    LangstrEditorRow* first = kv::dlist::get(editor->rows_head, 0);
    // Focus on the editor itself goes on to the first row's text, and FALSE lets the event
    // continue.
    if (first)
        gtk_widget_grab_focus(first->text_widget);
    return FALSE;
}

// The language and text of every row, as the rules read them.
struct RowTexts {
    explicit RowTexts(KvLangstrEditor* editor)
    {
        KV_DLIST_FOR(row, editor->rows_head) {
            // owned keeps each Latin-1 text for as long as the snapshot lives; a row whose text
            // cannot be read gets NULL.
            owned.emplace_back(get_row_text(row));
            rows.push_back({get_row_tag(row), owned.back().get()});
        }
    }
    std::vector<KvLangstrEditorRowText> rows;
    std::vector<kv::GStr> owned;
};

// Locks the rows the locked translations name; false when one names none.
bool lock_rows(KvLangstrEditor* editor, const KvLangstr* locked_langstr)
{
    RowTexts texts(editor);
    std::vector<KvLangstrEditorLock> locks;
    // The loop reads one entry of locks per row, in list order; the flags take effect only at the
    // next layout.
    int ok = kv_langstr_editor_match_locked_rows(texts.rows, locked_langstr, &locks);
    size_t i = 0;
    KV_DLIST_FOR(row, editor->rows_head) {
        row->locked = locks[i].locked;
        row->language_locked = locks[i].language_locked;
        i++;
    }
    return ok != 0;
}

// ---- focus

bool is_in(GtkWidget* focus, GtkWidget* widget)
{
    // True when the focus is the widget or inside it; a NULL widget never matches.
    return widget && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

// Where the window's focus is in the editor, and in which row.
KvLangstrEditorFocusPlace focus_place(KvLangstrEditor* editor, int* row_index)
{
    *row_index = -1;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(editor));
    GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
    // Focus in another part of the window, or no focusing window at all, counts as outside.
    if (!focus || !gtk_widget_is_ancestor(focus, GTK_WIDGET(editor)))
        return KvLangstrEditorFocusPlace::outside;
    if (is_in(focus, editor->add_button))
        return KvLangstrEditorFocusPlace::add_button;
    int index = 0;
    KV_DLIST_FOR(row, editor->rows_head) {
        *row_index = index++;
        if (is_in(focus, row->text_widget))
            return KvLangstrEditorFocusPlace::text;
        if (is_in(focus, row->language_box) || is_in(focus, row->remove_button))
            return KvLangstrEditorFocusPlace::row_control;
    }
    *row_index = -1;
    // Focus inside the editor but in neither a row nor the add button counts as outside.
    return KvLangstrEditorFocusPlace::outside;
}

gboolean kv_langstr_editor_focus(GtkWidget* widget, GtkDirectionType direction)
{
    KvLangstrEditor* editor = KV_LANGSTR_EDITOR(widget);
    int count = row_count(editor);
    int row_index = 0;
    KvLangstrEditorFocusPlace place = focus_place(editor, &row_index);
    // The rules turn the place, row and direction into a move.
    KvLangstrEditorFocusMove move = kv_langstr_editor_focus_move(place, row_index, count, direction);
    // A locked row's text cannot take the focus: it passes on in the same
    // direction as from that row's text.
    for (int steps = 0; move.kind == KvLangstrEditorFocusMove::to_row && steps <= count; steps++) {
        // gtk_widget_child_focus refuses an insensitive text widget, and the move is then worked
        // out again as if focus were in that row's text. At most count + 1 tries are made, so the
        // loop ends even when every row refuses.
        LangstrEditorRow* row = kv::dlist::get(editor->rows_head, move.row);
        if (row && gtk_widget_child_focus(row->text_widget, direction))
            return TRUE;
        move = kv_langstr_editor_focus_move(KvLangstrEditorFocusPlace::text, move.row, count, direction);
    }
    // default_handling passes the move to the box; any other kind returns FALSE, so focus leaves
    // the editor.
    if (move.kind == KvLangstrEditorFocusMove::default_handling)
        return GTK_WIDGET_CLASS(kv_langstr_editor_parent_class)->focus(widget, direction);
    return FALSE;
}

void kv_langstr_editor_show_all(GtkWidget* widget)
{
    // show_all on an ancestor shows the editor without going down into its children.
    gtk_widget_show(widget);
}

void free_rows(KvLangstrEditor* editor)
{
    if (!editor->rows_head)
        return;
    // Takes the first row until the list is empty; free_row unlinks each one.
    while (LangstrEditorRow* row = kv::dlist::get(editor->rows_head, 0))
        free_row(row);
    // The head and tail nodes are freed and nulled, so a second destroy stops at the check above.
    g_clear_pointer(&editor->rows_head, g_free);
    g_clear_pointer(&editor->rows_tail, g_free);
}

void kv_langstr_editor_destroy(GtkWidget* widget)
{
    KvLangstrEditor* editor = KV_LANGSTR_EDITOR(widget);
    // The table goes before the rows, so their widgets are already unparented when the rows are
    // freed.
    drop_table(editor);
    free_rows(editor);
    g_clear_signal_handler(&editor->add_button_handler_id, editor->add_button);
    release(&editor->add_button);
    release(&editor->add_button_alignment);
    GTK_WIDGET_CLASS(kv_langstr_editor_parent_class)->destroy(widget);
}

}  // namespace

static void kv_langstr_editor_class_init(KvLangstrEditorClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->destroy = kv_langstr_editor_destroy;
    widget_class->show_all = kv_langstr_editor_show_all;
    widget_class->focus = kv_langstr_editor_focus;
    // The signal has no arguments and no class handler.
    shrunk_signal = g_signal_new("shrunk", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr,
                                 nullptr, G_TYPE_NONE, 0);
}

static void kv_langstr_editor_init(KvLangstrEditor* editor)
{
    kv::dlist::init(editor->rows_head, editor->rows_tail);
}

GtkWidget* kv_langstr_editor_new(KvWindowStack* stack, KvSettings* settings, int multi_line,
                                 const KvLangstr* langstr, const KvLangstr* locked_langstr, int activates_default)
{
    auto* editor = static_cast<KvLangstrEditor*>(
        g_object_new(KV_TYPE_LANGSTR_EDITOR, "orientation", GTK_ORIENTATION_VERTICAL, nullptr));
    editor->window_stack = stack;
    editor->settings = settings;
    // Both are stored as 0 or 1.
    editor->multi_line = multi_line != 0;
    editor->activates_default = activates_default != 0;
    // Focusable so that focus-in reaches on_focus_in, which passes the focus on; a click doesn't
    // focus the editor.
    gtk_widget_set_can_focus(GTK_WIDGET(editor), TRUE);
    gtk_widget_set_focus_on_click(GTK_WIDGET(editor), FALSE);

    editor->add_button = held(make_zero_padding_button(" + "));
    editor->add_button_handler_id =
        g_signal_connect(editor->add_button, "clicked", G_CALLBACK(on_add_clicked), editor);
    if (editor->multi_line)
        editor->add_button_alignment =
            held(kv_gui_create_alignment_for_widget(editor->add_button, 1.0f, 1.0f, 0.0f, 0.0f));

    bool ok = true;
    // Stops at the first row that fails, and rows already added stay.
    for (const KvLangstr* node = langstr; node && ok; node = node->next)
        ok = add_row(editor, node);
    // Locks are matched only when every row was made.
    if (ok && locked_langstr)
        ok = lock_rows(editor, locked_langstr);
    // On failure the editor is still returned, marked broken, after the message is shown.
    if (!ok) {
        editor->broken = 1;
        kv_message_show_error(stack, ui_error_message);
    }
    // Laid out again so the lock flags set by lock_rows take effect.
    layout_table(editor);
    // Without a langstr there is one empty row, and a failure to add it isn't reported here.
    if (!langstr)
        add_row(editor, nullptr);
    g_signal_connect(editor, "focus-in-event", G_CALLBACK(on_focus_in), nullptr);
    return GTK_WIDGET(editor);
}

int kv_langstr_editor_get_text(KvLangstrEditor* editor, KvLangstr** langstr)
{
    *langstr = nullptr;
    // The output was set to NULL above, so the caller sees NULL on every failure; a broken editor
    // fails at once.
    if (editor->broken) {
        kv_error_set(ui_error_message);
        return 0;
    }
    RowTexts texts(editor);
    return kv_langstr_editor_build_langstr(texts.rows, langstr);
}

int kv_langstr_editor_has_locked_texts(KvLangstrEditor* editor)
{
    KV_DLIST_FOR(row, editor->rows_head) {
        if (row->locked)
            return 1;
    }
    return 0;
}

void kv_langstr_editor_clear(KvLangstrEditor* editor)
{
    // Rows and lock flags are taken first, since remove_row frees rows and the indexes the rule
    // returns refer to this snapshot.
    std::vector<LangstrEditorRow*> rows;
    std::vector<int> locked_flags;
    KV_DLIST_FOR(row, editor->rows_head) {
        rows.push_back(row);
        locked_flags.push_back(row->locked);
    }
    // Computed before any row goes.
    bool any_locked = kv_langstr_editor_has_locked_texts(editor);
    for (int index : kv_langstr_editor_rows_to_clear(locked_flags))
        remove_row(rows[index]);
    // With no locked row, rows[0] is reused after the removals, so in that case the rule's list
    // must leave index 0 out. That row is emptied and set to the first language.
    if (!any_locked && !rows.empty()) {
        set_row_text(rows[0], "");
        gtk_combo_box_set_active(GTK_COMBO_BOX(rows[0]->language_box), 0);
    }
}
