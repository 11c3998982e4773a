/*
 * Runs two windows that edit a view appearance through a deep copy. Each window builds a preview
 * canvas showing the copy and connects its widgets to callbacks through a record on the stack. OK
 * sets the record's result to 1 and destroys the window; Cancel only destroys it. After
 * kv_window_stack_run_window returns, the function reads the result, copies accepted values back
 * onto the caller's appearance, and lets a unique_ptr free the copy. The configure window can open
 * the framing window on its own copy, which repeats the same pattern one level down.
 */
#include "editor/view_gui.h"

#include "editor/editor_gui_builders.h"
#include "editor/editor_session.h"
#include "editor/view_canvas.h"
#include "editor/view_copy.h"
#include "foundation/error.h"
#include "foundation/image.h"
#include "foundation/langstr.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/langstr_editor.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "model/closeup.h"
#include "model/view.h"
#include "model/workspace.h"

#include <algorithm>
#include <memory>

namespace {

// Lets a unique_ptr own a copy from view_copy_appearance_with_view, so the copy and its cloned
// view are freed on every return path, including cancel.
struct CopyDeleter {
    void operator()(KvViewAppearance* copy) const { view_copy_destroy_appearance_with_view(copy); }
};
using Copy = std::unique_ptr<KvViewAppearance, CopyDeleter>;

// Frees the text read from a language-string editor on each return from on_configure_ok, including
// the early error returns.
struct LangstrDeleter {
    void operator()(KvLangstr* langstr) const { kv_langstr_free(langstr); }
};
using Langstr = std::unique_ptr<KvLangstr, LangstrDeleter>;

// The language-string editors receive NULL settings when the session has no workspace.
KvSettings* settings_of(EditorSession* session)
{
    return session->workspace ? session->workspace->settings : nullptr;
}

// Builds a preview canvas with a fixed requested size. Both windows pass the copy, so the preview
// shows edits that are not yet accepted.
GtkWidget* new_canvas(EditorSession* session, KvReportType* report_type, KvReport* report,
                      KvViewAppearance* appearance, int width, int height)
{
    GtkWidget* canvas = view_canvas_new(session, 0, 0);
    gtk_widget_set_size_request(canvas, width, height);
    view_canvas_set_contents(VIEW_CANVAS(canvas), report_type, report, appearance);
    return canvas;
}

// Leaves result untouched. The record is zero-initialised, so result stays 0 and the caller writes
// nothing back.
template <class Gui>
void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<Gui*>(data)->window);
}

// "View framing"

// One band's scale and the size of the copy's view it sets.
struct FramingBand {
    // The preview that is told to re-lay out after each slider change.
    GtkWidget* canvas;
    // Points into the copy's view, so moving a slider changes only the copy.
    gint32* size;
};

struct FramingGui {
    KvViewAppearance* copy;
    GtkWidget* window;
    GtkWidget* canvas;
    // One band per slider, in sides, frame, mount order. Their addresses are the signal data, so
    // the array must stay in place while the window runs.
    FramingBand bands[3];
    int result;
};

// Truncates the slider value to gint32 and stores it in the copy's size field. It then tells the
// canvas that the view size changed, so the preview follows the slider live.
void on_size_changed(GtkRange* range, gpointer data)
{
    auto* band = static_cast<FramingBand*>(data);
    *band->size = gint32(gtk_range_get_value(range));
    view_canvas_notify_view_size_changed(VIEW_CANVAS(band->canvas));
}

void on_framing_ok(GtkButton*, gpointer data)
{
    auto* gui = static_cast<FramingGui*>(data);
    // Set before the destroy so that the caller sees the window as accepted once the run returns.
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

// "Configure view"

struct ConfigureGui {
    EditorSession* session;
    KvReportType* report_type;
    KvReport* report;
    KvViewAppearance* copy;
    GtkWidget* window;
    GtkWidget* canvas;
    GtkWidget* name_editor;
    GtkWidget* comment_editor;
    GtkWidget* include_name;
    GtkWidget* include_legend;
    GtkWidget* extra_copy;  // only with close-ups
    int result;
};

// Opens the framing window on gui->copy, not on the caller's appearance. Accepting it changes the
// copy's framing and refreshes the preview. The caller's view gets these sizes only if Configure
// is also accepted with framing_editable set.
void on_edit_framing_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ConfigureGui*>(data);
    if (view_gui_configure_framing(gui->session, gui->report_type, gui->report, gui->copy))
        view_canvas_notify_view_size_changed(VIEW_CANVAS(gui->canvas));
}

// Checks the input before touching the copy. If an editor read fails, the pending error is shown;
// a NULL name is refused. In both cases the window stays open. A NULL comment is accepted. Only
// after both reads succeed are the name, comment and flags written, the session marked modified,
// and the window closed.
void on_configure_ok(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ConfigureGui*>(data);
    KvWindowStack* stack = gui->session->window_stack;
    KvLangstr* name_text = nullptr;
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(gui->name_editor), &name_text)) {
        kv_message_show_error(stack, kv_error_get());
        return;
    }
    Langstr name(name_text);
    if (!name) {
        kv_message_show_error(stack, "The view must have a name.");
        return;
    }
    KvLangstr* comment_text = nullptr;
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(gui->comment_editor), &comment_text)) {
        kv_message_show_error(stack, kv_error_get());
        return;
    }
    Langstr comment(comment_text);
    kv_view_appearance_set_name(gui->copy, name.get());
    kv_view_appearance_set_comment(gui->copy, comment.get());
    // The checkboxes ask whether to include; the model stores whether to omit, hence the negation.
    gui->copy->omit_name = !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gui->include_name));
    gui->copy->omit_legend = !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gui->include_legend));
    // Read only when the close-up checkbox was built; otherwise the copy keeps its cloned value.
    if (gui->extra_copy)
        gui->copy->extra_copy_without_closeups = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gui->extra_copy));
    gui->session->is_modified = 1;
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

}  // namespace

int view_gui_configure_framing(EditorSession* session, KvReportType* report_type, KvReport* report,
                               KvViewAppearance* view_appearance)
{
    Copy copy(view_copy_appearance_with_view(view_appearance));
    FramingGui gui = {};
    gui.copy = copy.get();
    gui.window = kv_gui_create_window("View framing");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    GtkWidget* frame = kv_gui_pack_sunken_frame(vbox);
    gui.canvas = kv::gui::added(frame, new_canvas(session, report_type, report, gui.copy, 500, 400));
    GtkWidget* table = kv_gui_pack_table_in_frame(vbox, "Framing", 3, 2, 0);
    const KvImage* image = gui.copy->view->image;
    // Each slider runs from 0 to the larger side of the image. Without an image the range
    // collapses to 0..0.
    const double maximum = image ? std::max(image->width, image->height) : 0;
    KvView* view = gui.copy->view;
    const char* const labels[] = {"Sides size:", "Frame size:", "Mount size:"};
    gint32* const sizes[] = {&view->sides_size, &view->frame_size, &view->mount_size};
    for (guint row = 0; row < 3; ++row) {
        gui.bands[row] = {gui.canvas, sizes[row]};
        kv_gui_attach_label(table, 0, 1, row, row + 1, labels[row], 0.0f, 0.5f);
        GtkWidget* scale = gui_attach_hscale(table, 1, 2, row, row + 1, 0, maximum, 1, *sizes[row], 1, 1, 150);
        // The band is passed by address, which ties each slider to its own size field.
        g_signal_connect(scale, "value-changed", G_CALLBACK(on_size_changed), &gui.bands[row]);
    }
    GtkWidget* ok = kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_framing_ok),
                                                G_CALLBACK(on_cancel_clicked<FramingGui>), &gui);
    gtk_widget_show_all(vbox);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, ok, nullptr, nullptr);
    // Only the three sizes go back, through view_copy_framing; any other change to the copy is
    // discarded with it.
    if (gui.result)
        view_copy_framing(view_appearance->view, gui.copy->view);
    return gui.result;
}

int view_gui_configure(EditorSession* session, KvReportType* report_type, KvReport* report,
                       KvViewAppearance* view_appearance, int framing_editable)
{
    Copy copy(view_copy_appearance_with_view(view_appearance));
    ConfigureGui gui = {};
    gui.session = session;
    gui.report_type = report_type;
    gui.report = report;
    gui.copy = copy.get();
    KvSettings* settings = settings_of(session);
    gui.window = kv_gui_create_window("Configure view");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);

    GtkWidget* appearance = kv_gui_pack_hbox_in_frame(vbox, 0, "Appearance", 1);
    GtkWidget* frame = kv_gui_pack_sunken_frame(appearance);
    gtk_box_set_child_packing(GTK_BOX(appearance), frame, FALSE, FALSE, 0, GTK_PACK_START);
    gui.canvas = kv::gui::added(
        frame, new_canvas(session, report_type, report, gui.copy, 200, framing_editable ? 150 : 200));
    if (framing_editable) {
        GtkWidget* edit = kv_gui_pack_button_in_alignment(appearance, 0, 0.0f, 0.0f, 0.0f, 0.0f, "Edit framing", 0);
        g_signal_connect(edit, "clicked", G_CALLBACK(on_edit_framing_clicked), &gui);
    }

    GtkWidget* name = kv_gui_pack_vbox_in_frame_with_input_field_label(vbox, 0, "Name", 1, 0);
    gui.name_editor = kv::gui::packed(
        name, kv_langstr_editor_new(session->window_stack, settings, 0, gui.copy->name, nullptr, 1), 1);

    GtkWidget* printout = kv_gui_pack_vbox_in_frame(vbox, 0, "Printout settings", 0);
    gui.include_name = kv_gui_pack_check_button(printout, "Include name", !gui.copy->omit_name);
    gui.include_legend =
        kv_gui_pack_check_button(printout, "Include legend (remark descriptions)", !gui.copy->omit_legend);
    // The head's next differs from the tail only when the close-up list has an entry. Without
    // close-ups, gui.extra_copy stays NULL and on_configure_ok skips it.
    if (gui.copy->closeups_head->next != gui.copy->closeups_tail)
        gui.extra_copy = kv_gui_pack_check_button(printout, "Extra copy without the close-ups",
                                                  gui.copy->extra_copy_without_closeups);

    GtkWidget* comment = kv_gui_pack_vbox_in_frame(vbox, 1, "Comment", 0);
    gui.comment_editor = kv::gui::packed(
        comment, kv_langstr_editor_new(session->window_stack, settings, 1, gui.copy->comment, nullptr, 0), 1);

    GtkWidget* ok = kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_configure_ok),
                                                G_CALLBACK(on_cancel_clicked<ConfigureGui>), &gui);
    gtk_widget_show_all(vbox);
    // The name's first text field takes the focus.
    GtkWidget* focus = KV_LANGSTR_EDITOR(gui.name_editor)->rows_head->next->text_widget;
    // Focus falls back to OK when the name editor's first row has no text widget.
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, focus ? focus : ok, nullptr,
                               nullptr);
    if (!gui.result)
        return 0;
    // Framing goes back only when it is editable. Otherwise the copy's framing is never changed
    // and is ignored.
    if (framing_editable)
        view_copy_framing(view_appearance->view, gui.copy->view);
    // on_configure_ok already filled the copy's name and comment from the editors, so they are
    // copied across from there.
    kv_view_appearance_set_name(view_appearance, gui.copy->name);
    kv_view_appearance_set_comment(view_appearance, gui.copy->comment);
    view_appearance->omit_name = gui.copy->omit_name;
    view_appearance->omit_legend = gui.copy->omit_legend;
    view_appearance->extra_copy_without_closeups = gui.copy->extra_copy_without_closeups;
    return 1;
}
