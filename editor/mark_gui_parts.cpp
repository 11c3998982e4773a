/*
 * Builds the pieces that the mark and close-up windows share. The first piece is a finish window
 * in which a comment editor can be opened or closed while the window keeps its centre. The second
 * is a set of detail rows, text sections and an action row whose widgets are shown or hidden from
 * the values passed in. `run_comment_finish_window` builds its window around a `CommentFinishGui`
 * on its own stack and hands that record's address to every signal handler. The handlers then set
 * `result` and `*text`, and the caller reads them once the window stack returns. Each details
 * setter first decides visibility with `show_widget_if` and then fills the widget.
 */
#include "editor/mark_gui_parts.h"

#include "editor/editor_session.h"
#include "editor/mark_gui_rules.h"
#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/langstr_editor.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/workspace.h"

namespace {

// Per-window state that every handler reaches through the signal data pointer. `recentre` is a
// one-shot flag: the next size allocation moves the window so that its centre stays at
// (`centre_x`, `centre_y`). `result` starts at 0 and only Finish sets it to 1.
struct CommentFinishGui {
    EditorSession* session;
    const char* add_refusal;
    KvLangstr** text;
    GtkWidget* window;
    GtkWidget* label;
    GtkWidget* editor;
    GtkWidget* add_button;
    GtkWidget* erase_button;
    int recentre;
    int centre_x;
    int centre_y;
    int result;
};

// The Add button and the editor group (label, editor, Erase) are never visible together, so the
// window offers either "add a comment" or the comment itself.
void show_comment_editor(CommentFinishGui* gui, bool shown)
{
    show_widget_if(gui->add_button, !shown);
    show_widget_if(gui->label, shown);
    show_widget_if(gui->editor, shown);
    show_widget_if(gui->erase_button, shown);
}

// Stores the window's current centre before a change of size. For example, a window at x=100 with
// width 400 gives centre_x 100 + 200 = 300.
void remember_centre(CommentFinishGui* gui)
{
    int x, y, width, height;
    gtk_window_get_position(GTK_WINDOW(gui->window), &x, &y);
    gtk_window_get_size(GTK_WINDOW(gui->window), &width, &height);
    gui->centre_x = x + width / 2;
    gui->centre_y = y + height / 2;
}

// Runs on every allocation but acts only once after a show or hide has asked for it. The window is
// moved so that its new size is centred on the stored point: with centre_x 300 and a new width
// 600, x becomes 0.
void on_size_allocate(GtkWidget*, GdkRectangle*, gpointer data)
{
    auto* gui = static_cast<CommentFinishGui*>(data);
    if (!gui->recentre)
        return;
    gui->recentre = 0;
    int width, height;
    gtk_window_get_size(GTK_WINDOW(gui->window), &width, &height);
    gtk_window_move(GTK_WINDOW(gui->window), gui->centre_x - width / 2, gui->centre_y - height / 2);
}

// When the comment editor reports that it has shrunk, the window shrinks with it, unless it is
// maximized.
void on_shrunk(KvLangstrEditor*, gpointer data)
{
    kv_gui_resize_window_to_minimum_unless_maximized(static_cast<CommentFinishGui*>(data)->window);
}

// A refusal text blocks opening the editor. Otherwise the centre is taken before the editor is
// shown, and the flag is set so that the resulting allocation puts the window back around that
// centre.
void on_add_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CommentFinishGui*>(data);
    if (gui->add_refusal) {
        kv_message_show_error(gui->session->window_stack, gui->add_refusal);
        return;
    }
    remember_centre(gui);
    show_comment_editor(gui, true);
    gui->recentre = 1;
    gtk_widget_grab_focus(gui->editor);
}

// Hides and clears the editor, so a later Finish reads empty text. The window then shrinks to its
// minimum, and the next allocation recentres it on the point taken before the hide.
void on_erase_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CommentFinishGui*>(data);
    remember_centre(gui);
    show_comment_editor(gui, false);
    kv_langstr_editor_clear(KV_LANGSTR_EDITOR(gui->editor));
    kv_gui_resize_window_to_minimum_unless_maximized(gui->window);
    gui->recentre = 1;
}

// If the editor's text cannot be read, the error is shown and the window stays open with `result`
// still 0. On success the text is handed out through the caller's pointer before the window is
// destroyed.
void on_finish_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CommentFinishGui*>(data);
    KvLangstr* text = nullptr;
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(gui->editor), &text)) {
        kv_message_show_error(gui->session->window_stack, kv_error_get());
        return;
    }
    *gui->text = text;
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<CommentFinishGui*>(data)->window);
}

}  // namespace

// `gui` lives in this frame, so the handlers may only run while `kv_window_stack_run_window` does.
// The value returned is whatever Finish left in `gui.result`, and 0 after Cancel or closing the
// window.
int run_comment_finish_window(EditorSession* session, const CommentFinishTexts& texts,
                              const std::function<void(GtkWidget* box)>& pack_display, const KvLangstr* comment,
                              int comment_open, const char* add_refusal, KvLangstr** text)
{
    CommentFinishGui gui = {};
    gui.session = session;
    gui.add_refusal = add_refusal;
    gui.text = text;
    gui.window = kv_gui_create_window(texts.title);
    gtk_window_set_position(GTK_WINDOW(gui.window), GTK_WIN_POS_CENTER_ON_PARENT);
    g_signal_connect(gui.window, "size-allocate", G_CALLBACK(on_size_allocate), &gui);
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    pack_display(vbox);
    gui.label = kv_gui_pack_label_for_input_field(vbox, texts.field_label, 0, 0.0f, 0.5f);
    gui.editor = kv_gui_pack_langstr_editor(vbox, session->window_stack, session->workspace->settings, 1,
                                            comment, nullptr, 1);
    g_signal_connect(gui.editor, "shrunk", G_CALLBACK(on_shrunk), &gui);

    GtkWidget* row = kv_gui_pack_hbox_in_alignment(vbox, 0, 0.0f, 1.0f, 1.0f, 0.0f, 1);
    GtkWidget* finish = kv_gui_pack_button(row, "Finish", 1);
    GtkWidget* middle = kv_gui_pack_hbox_in_alignment(row, 1, 0.5f, 0.5f, 0.0f, 0.0f, 1);
    gui.add_button = kv_gui_pack_button(middle, texts.add_label, 0);
    gui.erase_button = kv_gui_pack_button(middle, texts.erase_label, 0);
    GtkWidget* cancel = kv_gui_pack_button(row, "Cancel", 0);
    g_signal_connect(finish, "clicked", G_CALLBACK(on_finish_clicked), &gui);
    g_signal_connect(gui.add_button, "clicked", G_CALLBACK(on_add_clicked), &gui);
    g_signal_connect(gui.erase_button, "clicked", G_CALLBACK(on_erase_clicked), &gui);
    g_signal_connect(cancel, "clicked", G_CALLBACK(on_cancel_clicked), &gui);
    // Visibility is settled before the window runs. An open comment starts with the editor visible
    // and focused; otherwise the Add button shows and Finish gets the focus.
    show_comment_editor(&gui, comment_open != 0);

    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0,
                               comment_open ? gui.editor : finish, nullptr, nullptr);
    return gui.result;
}

bool details_shows_ongoing_report(const DetailsShown& shown)
{
    return shown.report == kv_report_type_get_ongoing_report(shown.report_type) && !shown.session->read_only;
}

// Fills only the fields that come from the report and the session. `erasure`, `has_comment` and
// the mark-only fields keep their struct defaults for the caller to set.
DetailsState details_state_of(const DetailsShown& shown)
{
    DetailsState state;
    state.read_only = shown.session->read_only != 0;
    state.shown_is_ongoing = shown.report == kv_report_type_get_ongoing_report(shown.report_type);
    state.type_has_ongoing = kv_report_type_get_ongoing_report(shown.report_type) != nullptr;
    return state;
}

DetailRow attach_detail_row(GtkWidget* grid, int row, const char* name)
{
    DetailRow detail = {kv_gui_create_label(name, 0.0f, 0.5f), kv_gui_create_label("", 0.0f, 0.5f)};
    gtk_grid_attach(GTK_GRID(grid), detail.name, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), detail.value, 1, row, 1, 1);
    return detail;
}

// A NULL report hides both labels and leaves their old text untouched. Otherwise the name and the
// report's display string are set, and the string is released when `text` goes out of scope.
void set_detail_row_report(DetailRow* row, const KvSettings* settings, const char* name, const KvReport* report)
{
    show_widget_if(row->name, report != nullptr);
    show_widget_if(row->value, report != nullptr);
    if (!report)
        return;
    gtk_label_set_text(GTK_LABEL(row->name), name);
    kv::GPtr<char> text(kv_util_get_report_string(settings, report));
    gtk_label_set_text(GTK_LABEL(row->value), text.get());
}

TextSection pack_text_section(GtkWidget* box, const char* label, int width, int height)
{
    TextSection section = {};
    section.label = kv_gui_pack_label(box, label, 0.0f, 0.5f);
    section.scrolled_window =
        kv_gui_pack_scrolled_window(box, width, height, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    section.text_view = kv_gui_add_text_view(section.scrolled_window, 0);
    return section;
}

// For NULL the buffer is still emptied, so a hidden section keeps no stale text. The -1 tells GTK
// that the string ends at its NUL.
void set_text_section_text(TextSection* section, const char* text)
{
    show_widget_if(section->label, text != nullptr);
    show_widget_if(section->scrolled_window, text != nullptr);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(section->text_view)), text ? text : "", -1);
}

// The langstr lookup yields Latin-1, while a GTK text buffer takes UTF-8, so the text is converted
// first. A missing string passes NULL on and hides the section.
void set_text_section_langstr(TextSection* section, const KvSettings* settings, const KvLangstr* langstr)
{
    const char* latin1 = kv_util_get_langstr_string(settings, langstr);
    kv::GPtr<char> text(latin1 ? kv_convert_latin1_to_utf8(latin1) : nullptr);
    set_text_section_text(section, text.get());
}

void show_widget_if(GtkWidget* widget, bool shown)
{
    if (shown)
        gtk_widget_show(widget);
    else
        gtk_widget_hide(widget);
}

namespace {

// A NULL handler makes no button and returns NULL. The later setter relies on that NULL to skip
// the slot.
GtkWidget* pack_action_button(GtkWidget* row, GCallback handler, gpointer data)
{
    if (!handler)
        return nullptr;
    GtkWidget* button = kv_gui_pack_button(row, "", 0);
    g_signal_connect(button, "clicked", handler, data);
    return button;
}

// Buttons that were never made are ignored. A NULL label hides the button and keeps its previous
// label.
void set_action_button(GtkWidget* button, const char* label)
{
    if (!button)
        return;
    show_widget_if(button, label != nullptr);
    if (label)
        kv_gui_set_button_label(button, label);
}

}  // namespace

ActionRow pack_action_row(GtkWidget* box, const ActionHandlers& handlers, gpointer data)
{
    ActionRow row = {};
    row.row = kv_gui_pack_hbox(box, 0, 1);
    row.erase = pack_action_button(row.row, handlers.erase, data);
    row.edit = pack_action_button(row.row, handlers.edit, data);
    row.comment = pack_action_button(row.row, handlers.comment, data);
    row.removal_comment = pack_action_button(row.row, handlers.removal_comment, data);
    row.message = kv_gui_pack_label(row.row, "", 0.0f, 0.5f);
    return row;
}

// Applies one `DetailsActions` to the row: each button is shown only when it has a label, the
// message only when it is non-empty, and the whole row only when `row_shown` is set. The window
// then shrinks so that hidden widgets leave no gap.
void show_details_actions(ActionRow* row, const DetailsActions& actions, GtkWidget* window)
{
    set_action_button(row->erase, actions.erase);
    set_action_button(row->edit, actions.edit);
    set_action_button(row->comment, actions.comment);
    set_action_button(row->removal_comment, actions.removal_comment);
    gtk_label_set_text(GTK_LABEL(row->message), actions.message.c_str());
    show_widget_if(row->message, !actions.message.empty());
    show_widget_if(row->row, actions.row_shown);
    kv_gui_resize_window_to_minimum_unless_maximized(window);
}

// Returns `display` unchanged, so a NULL display packs nothing and gives NULL back.
GtkWidget* pack_display_if_any(GtkWidget* box, GtkWidget* display)
{
    if (display)
        kv::gui::packed(box, display, 1);
    return display;
}
