/*
 * Runs the editing window for one simple layout. run_editing_window stamps the file, loads the
 * summary and logo bytes, builds the widgets from the summary, and runs the window until a handler
 * destroys it. Save reads every field back into the summary, asks whether a changed file may be
 * overwritten, writes the layout with the logo bytes, and sets the result to 1. Close and the
 * window's delete event ask before closing. The logo buttons replace or clear the logo bytes and
 * keep the summary, the display and the bytes in step.
 */
#include "layouts_manager/layout_editing_gui.h"

#include "components/components_manager.h"
#include "foundation/error.h"
#include "foundation/file_stamp.h"
#include "foundation/gfx_image.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/stream.h"
#include "model/layout.h"
#include "model/simple_layout.h"
#include "model/workspace.h"
#include "gui/changed_file_question.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/langstr_editor.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "gui/window_stack.h"
#include "layouts_manager/image_display.h"
#include "layouts_manager/layout_editing.h"
#include "layouts_manager/length_entry.h"
#include "layouts_manager/logo_placement_picker.h"

namespace {

// Shared by every handler through the data pointer. It lives on run_editing_window's frame, which
// frees the summary and logo after the run; `result` becomes 1 only after a successful save.
struct EditingWindow {
    KvComponentsManager* manager;
    const char* path;
    KvFileStamp* stamp;        // the file as the window read it
    KvLayoutSummary* summary;  // owned
    guint8* logo;              // owned; NULL without a logo
    gsize logo_length;
    GtkWidget* window;
    KvLangstrEditor* name;
    KvLangstrEditor* author;
    GtkWidget* version;  // KvSpacifyingEntry
    GtkWidget* image_display;
    GtkWidget* erase_logo;
    GtkWidget* logo_column;
    GtkWidget* placement;  // LogoPlacementPicker
    GtkWidget* width;      // LengthEntry
    GtkWidget* height;     // LengthEntry
    KvLangstrEditor* footer;
    int result;
};

// Shows the message the last failure left in the error chain.
void show_error(EditingWindow* w)
{
    kv_message_show_error(w->manager->window_stack, kv_error_get());
}

// Shows the logo of these bytes (NULL: none) and names its member; 0 when
// the bytes do not decode, with nothing changed.
bool update_logo(EditingWindow* w, const guint8* bytes, gsize length)
{
    kv::GfxImagePtr image;
    if (bytes) {
        // Only a starting value: the decoder reports the type it found, and that type goes into
        // the summary.
        KvFileType type = KV_FILE_TYPE_SVG;
        image.reset(kv_simple_layout_decode_logo(bytes, length, &type));
        if (!image)
            return false;
        kv_simple_layout_set_logo_type(w->summary, type);
    } else {
        // A NULL logo file name is what read_existing also takes as "no logo".
        g_free(w->summary->logo_image_file_name);
        w->summary->logo_image_file_name = nullptr;
    }
    image_display_set_image(LAYOUTS_IMAGE_DISPLAY(w->image_display), image.get());
    // The erase button and the placement and size column work only while a logo is shown.
    gtk_widget_set_sensitive(w->erase_logo, image != nullptr);
    gtk_widget_set_sensitive(w->logo_column, image != nullptr);
    return true;
}

void on_load_image_clicked(GtkButton*, gpointer data)
{
    auto* w = static_cast<EditingWindow*>(data);
    kv::GStr path(kv_file_dialog_get_file_path_for_reading(w->manager->window_stack,
                                                           "Select an image file to use as logo", "Image files",
                                                           KV_FILE_TYPE_JPEG, KV_FILE_TYPE_PNG, KV_FILE_TYPE_SVG));
    if (!path)
        return;
    guint8* bytes = nullptr;
    gsize length = 0;
    // Either failure frees the bytes just read and keeps the old logo, because update_logo changes
    // nothing when decoding fails.
    if (!kv_stream_copy_from_file_path_to_memory(path.get(), &bytes, &length) || !update_logo(w, bytes, length)) {
        g_free(bytes);
        show_error(w);
        return;
    }
    // The window now owns the new bytes in place of the old ones.
    g_free(w->logo);
    w->logo = bytes;
    w->logo_length = length;
}

void on_erase_logo_clicked(GtkButton*, gpointer data)
{
    auto* w = static_cast<EditingWindow*>(data);
    // Cannot fail when given NULL bytes.
    update_logo(w, nullptr, 0);
    g_free(w->logo);
    w->logo = nullptr;
    w->logo_length = 0;
}

// The target is replaced only when the editor's text reads successfully; on failure it keeps its
// old value.
bool read_langstr(KvLangstrEditor* editor, KvLangstr** target)
{
    KvLangstr* text = nullptr;
    if (!kv_langstr_editor_get_text(editor, &text))
        return false;
    kv_langstr_free(*target);
    *target = text;
    return true;
}

// A value the entry cannot give appends the message naming the field. A successful read may store
// NULL, which read_fields rejects only for the height.
bool read_length(GtkWidget* entry, char** target, const char* illegal_message)
{
    char* value = nullptr;
    if (!length_entry_get_value(LAYOUTS_LENGTH_ENTRY(entry), &value)) {
        kv_error_append(illegal_message);
        return false;
    }
    g_free(*target);
    *target = value;
    return true;
}

// The window's fields into the summary; the first failure sets the chain.
bool read_fields(EditingWindow* w)
{
    KvLayoutSummary* s = w->summary;
    if (!read_langstr(w->name, &s->name))
        return false;
    if (!s->name) {
        kv_error_set("The layout must have a name.");
        return false;
    }
    if (!read_langstr(w->author, &s->author))
        return false;
    g_free(s->version);
    s->version = kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(w->version));
    // An empty version is stored as none.
    if (s->version && !s->version[0]) {
        g_free(s->version);
        s->version = nullptr;
    }
    s->logo_placement = logo_placement_picker_get_current(LAYOUTS_LOGO_PLACEMENT_PICKER(w->placement));
    if (!read_length(w->width, &s->logo_width, "Illegal value for logo width.") ||
        !read_length(w->height, &s->logo_height, "Illegal value for logo height."))
        return false;
    // The width may stay empty, but the height may not.
    if (!s->logo_height) {
        kv_error_set("Missing required logo height value.");
        return false;
    }
    return read_langstr(w->footer, &s->footer);
}

void on_save_clicked(GtkButton*, gpointer data)
{
    auto* w = static_cast<EditingWindow*>(data);
    if (!read_fields(w)) {
        show_error(w);
        return;
    }
    // The stamp taken before loading lets this ask when the file has changed since. When the
    // answer does not allow the save, the window stays open.
    if (!kv_changed_file_question_allows_save(w->manager->window_stack, w->stamp, "Kavelstrom Layouts Manager"))
        return;
    if (!kv_simple_layout_write_to_file(w->summary, w->logo, w->logo_length, w->path)) {
        show_error(w);
        return;
    }
    w->result = 1;
    gtk_widget_destroy(w->window);
}

bool confirm_close(EditingWindow* w)
{
    return kv_components_ask_close_without_saving(w->manager->window_stack,
                                                  "Are you sure you want to close the layout without saving?");
}

void on_close_clicked(GtkButton*, gpointer data)
{
    auto* w = static_cast<EditingWindow*>(data);
    if (confirm_close(w))
        gtk_widget_destroy(w->window);
}

// Returning TRUE stops the delete event, so the window stays unless the user chooses Close.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
{
    return !confirm_close(static_cast<EditingWindow*>(data));
}

// When a text editor gets smaller, the window shrinks to its minimum unless it is maximised.
void on_editor_shrunk(KvLangstrEditor*, gpointer data)
{
    kv_gui_resize_window_to_minimum_unless_maximized(static_cast<EditingWindow*>(data)->window);
}

KvLangstrEditor* pack_langstr_editor(EditingWindow* w, GtkWidget* frame, int multi_line, const KvLangstr* text)
{
    // `multi_line` is 1 only for the footer editor.
    GtkWidget* editor = kv_langstr_editor_new(w->manager->window_stack, w->manager->workspace->settings,
                                              multi_line, text, nullptr, 0);
    kv_gui_set_default_surrounding_margin(editor);
    kv::gui::added(frame, kv::gui::shown(editor));
    g_signal_connect(editor, "shrunk", G_CALLBACK(on_editor_shrunk), w);
    return KV_LANGSTR_EDITOR(editor);
}

// Shows a stored length, or an empty number in cm.
void show_length(GtkWidget* entry, const char* value)
{
    auto* length = LAYOUTS_LENGTH_ENTRY(entry);
    // A stored value the entry refuses also falls back to an empty number in cm.
    if (value && length_entry_set_value(length, value))
        return;
    length_entry_clear_number(length);
    length_entry_set_unit(length, "cm");
}

GtkWidget* pack_length_entry(GtkWidget* box, const char* label, int is_required, const char* value)
{
    kv_gui_pack_label_for_input_field(box, label, is_required, 0.0f, 0.5f);
    GtkWidget* entry = kv::gui::packed(box, kv::gui::shown(length_entry_new(0)), 0);
    show_length(entry, value);
    return entry;
}

void build_logo_frame(EditingWindow* w, GtkWidget* box)
{
    GtkWidget* frame_box = kv_gui_pack_hbox_in_frame(box, 1, "Logo", kv_gui_get_default_margin());
    kv_gui_set_default_surrounding_margin(frame_box);
    GtkWidget* left = kv_gui_pack_vbox(frame_box, 1, kv_gui_get_default_margin());
    w->image_display = kv::gui::packed(left, kv::gui::shown(image_display_new()), 1);
    GtkWidget* buttons = kv_gui_pack_hbox(left, 0, kv_gui_get_default_margin());
    GtkWidget* load = kv_gui_pack_button(buttons, "Load image file", 0);
    w->erase_logo = kv_gui_pack_button(buttons, "Erase logo", 0);
    g_signal_connect(load, "clicked", G_CALLBACK(on_load_image_clicked), w);
    g_signal_connect(w->erase_logo, "clicked", G_CALLBACK(on_erase_logo_clicked), w);

    w->logo_column = kv_gui_pack_vbox(frame_box, 0, 1);
    kv_gui_pack_label_for_input_field(w->logo_column, "Placement", 1, 0.0f, 0.5f);
    w->placement = kv::gui::packed(w->logo_column, kv::gui::shown(logo_placement_picker_new()), 0);
    // The picker starts on the summary's placement, which for a layout without logo is the
    // float-right default.
    logo_placement_picker_set_current(LAYOUTS_LOGO_PLACEMENT_PICKER(w->placement), w->summary->logo_placement);
    // Width is optional and height required, matching the checks in read_fields.
    w->width = pack_length_entry(w->logo_column, "Width", 0, w->summary->logo_width);
    w->height = pack_length_entry(w->logo_column, "Height", 1, w->summary->logo_height);
    kv_gui_pack_label(w->logo_column,
                      "Leave the width value empty to have it calculated\n"
                      "automatically, preserving the image aspect ratio.",
                      0.0f, 0.5f);
}

void build_window(EditingWindow* w)
{
    // The title shows only the file's base name.
    kv::GStr file_name(g_path_get_basename(w->path));
    kv::GStr title(g_strdup_printf("Edit layout - %s", file_name.get()));
    w->window = kv_gui_create_window(title.get());
    GtkWidget* box = kv_gui_add_vbox(w->window, kv_gui_get_default_margin());
    kv_gui_set_default_surrounding_margin(box);

    w->name = pack_langstr_editor(w, kv_gui_pack_frame_with_input_field_label(box, 0, "Layout name", 1), 0,
                                  w->summary->name);
    w->author = pack_langstr_editor(w, kv_gui_pack_frame(box, 0, "Author"), 0, w->summary->author);
    GtkWidget* version_frame = kv_gui_pack_frame(box, 0, "Version");
    w->version = kv::gui::added(version_frame, kv::gui::shown(kv_spacifying_entry_new(1)));
    kv_gui_set_default_surrounding_margin(w->version);
    // A NULL version shows as empty, and read_fields stores an empty one back as NULL.
    kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(w->version), w->summary->version ? w->summary->version : "");
    build_logo_frame(w, box);
    w->footer = pack_langstr_editor(w, kv_gui_pack_frame(box, 0, "Footer text"), 1, w->summary->footer);

    kv::gui::pack_two_button_row(box, "Save layout", "Close", G_CALLBACK(on_save_clicked),
                                 G_CALLBACK(on_close_clicked), w);
    // Only the window's delete event is caught here; the Close button asks through
    // on_close_clicked.
    g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete_event), w);
}

}  // namespace

int run_editing_window(KvComponentsManager* manager, const char* path)
{
    EditingWindow w = {};
    w.manager = manager;
    w.path = path;
    // Stamped first: a save that lands during the read shows as a change.
    kv::ScopedFileStamp stamp;
    kv_components_stamp_file(&stamp, path);
    w.stamp = &stamp;
    // Loading fills `w.logo` and `w.logo_length`, which this function frees after the run.
    w.summary = layout_editing_load(path, &w.logo, &w.logo_length);
    if (!w.summary) {
        kv_message_show_error(manager->window_stack, kv_error_get());
        return 0;
    }
    build_window(&w);
    // A stored logo that does not decode throws away the built window and reports the error; the
    // summary is still freed and 0 is returned.
    if (!update_logo(&w, w.logo, w.logo_length)) {
        kv_error_append("Error when loading logo image from layout file.");
        show_error(&w);
        gtk_widget_destroy(w.window);
    } else {
        // The name editor's first text field takes the focus.
        kv_window_stack_run_window(manager->window_stack, GTK_WINDOW(w.window), 1,
                                   w.name->rows_head->next->text_widget, nullptr, nullptr);
    }
    // Frees whichever bytes the last logo handler left.
    g_free(w.logo);
    kv_layout_summary_destroy(w.summary);
    return w.result;
}
