/*
 * Runs the modal image import window around one stack-local ImageImportState that every callback
 * shares. The file is decoded and checked, work buffers and default settings are prepared, and the
 * preview and processing controls are built. Changing a scale, the rotation and cropping or the
 * no-changes check recomputes the whole result; zooming and scrolling only redraw. The binding
 * arrays live in run_image_import_dialog's frame because signal handlers point into them until the
 * window is gone. On OK the result's JPEG bytes become a new image, and all buffers are then freed
 * in reverse order.
 */
#include "editor/image_import_gui.h"

#include "editor/editor_gui_builders.h"
#include "editor/editor_session.h"
#include "editor/image_import_decode.h"
#include "editor/image_import_details.h"
#include "editor/image_import_display.h"
#include "editor/image_import_pipeline.h"
#include "editor/rotation_crop_gui.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/util.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/message.h"
#include "gui/window_stack.h"

#include <algorithm>
#include <math.h>

namespace {

// The result either borrows the input's buffers or owns new ones, as its borrowed flag says;
// scroll offsets are in result pixels, and resized is raised on a new allocation and consumed at
// the next draw.
struct ImageImportState {
    EditorSession* session;
    const char* path;
    ImageImportInput input;
    ImageImportWork work;
    ImageImportSettings settings;
    GtkWidget* window;
    GtkWidget* display;
    GtkWidget* hscrollbar;
    GtkWidget* vscrollbar;
    GtkWidget* no_changes;
    GtkWidget* processing;
    GtkWidget* size_label;
    GtkWidget* weight_label;
    GtkWidget* a4_label;
    GtkWidget* a3_label;
    GtkWidget* zoom_out_button;
    ImageImportResult result;
    gint32 scroll_x;
    gint32 scroll_y;
    int zoom_out;
    int ok;
    int resized;
    int display_width;  // the allocation seen last
    int display_height;
};

// A scale and the setting it takes its value into.
struct ScaleBinding {
    ImageImportState* state;
    int* setting;
};

// Takes ownership of a newly allocated text and frees it once the label has copied it.
void set_label(GtkWidget* label, char* text)
{
    kv::GStr guard(text);
    gtk_label_set_text(GTK_LABEL(label), text);
}

// Zoomed out, the range equals the page, so the bar cannot move and shows 0. At 1:1 the range is
// the result's size and the offset is clamped first: a 1000-pixel result in a 400-pixel display
// with offset 800 moves to 600 before the bar is set.
void configure_scrollbar(ImageImportState* state, GtkWidget* scrollbar, gint32 display_size, gint32 result_size,
                         gint32* offset, double step)
{
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(scrollbar));
    double upper = display_size;
    if (!state->zoom_out) {
        upper = result_size;
        *offset = image_import_clamp_scroll_offset(*offset, result_size, display_size);
    }
    const double value = state->zoom_out ? 0 : *offset;
    gtk_adjustment_configure(adjustment, value, 0, upper, step, display_size, display_size);
}

void rebuild_scrollbars(ImageImportState* state)
{
    gint32 width = 0, height = 0;
    int scale = 1;
    image_import_display_get_size(EDITOR_IMAGE_IMPORT_DISPLAY(state->display), &width, &height, &scale);
    // The step is 5% of the display's shorter side, 30 device pixels for 800 x 600; the wheel
    // handler reuses it.
    const double step = std::min(width, height) * 0.05;
    configure_scrollbar(state, state->hscrollbar, width, state->result.width, &state->scroll_x, step);
    configure_scrollbar(state, state->vscrollbar, height, state->result.height, &state->scroll_y, step);
}

void refresh_labels(ImageImportState* state)
{
    const ImageImportResult& r = state->result;
    set_label(state->size_label, kv_util_get_pixels_string(r.width, r.height));
    set_label(state->weight_label, kv_util_get_memory_string(r.byte_count));
    set_label(state->a4_label, image_import_get_print_resolution_text(r.width, r.height, ImageImportPaper::a4));
    set_label(state->a3_label, image_import_get_print_resolution_text(r.width, r.height, ImageImportPaper::a3));
}

void recompute(ImageImportState* state)
{
    KvWindowStack* stack = state->session->window_stack;
    const int no_changes = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(state->no_changes));
    ImageImportResult result{};
    kv_window_stack_busy_begin(stack, 1);
    const int done = image_import_compute_result(&state->input, &state->work, &state->settings, no_changes, &result);
    kv_window_stack_busy_end(stack);
    // On failure the compute leaves the unprocessed, borrowed result, so the preview falls back to
    // the input; a skipped rotation also shows the error chain, while the rest of the result
    // stands.
    if (!done || result.rotation_skipped)
        kv_message_show_error(stack, kv_error_get());
    // Frees the previous result unless it borrowed the input, which stays owned by state.input.
    image_import_result_clear(&state->result);
    state->result = result;
    // Scrollbars first, so the offsets are clamped to the new size before the redraw reads them.
    rebuild_scrollbars(state);
    image_import_display_update(EDITOR_IMAGE_IMPORT_DISPLAY(state->display));
    refresh_labels(state);
}

void on_no_changes_toggled(GtkToggleButton* button, gpointer data)
{
    auto* state = static_cast<ImageImportState*>(data);
    // While the check is on, the processing controls are greyed out.
    gtk_widget_set_sensitive(state->processing, !gtk_toggle_button_get_active(button));
    recompute(state);
}

void take_scale_value(GtkRange* range, ScaleBinding* binding)
{
    // A release and a move-slider can report the same value; an unchanged value skips the costly
    // recompute.
    const int value = int(lround(gtk_range_get_value(range)));
    if (value == *binding->setting)
        return;
    *binding->setting = value;
    recompute(binding->state);
}

// Recomputes only when the mouse lets go, not during the drag; FALSE lets the scale finish its own
// handling.
gboolean on_scale_released(GtkWidget* scale, GdkEventButton*, gpointer data)
{
    take_scale_value(GTK_RANGE(scale), static_cast<ScaleBinding*>(data));
    return FALSE;
}

// Connected after the default handler, so the keyboard's move is already in the range's value.
void on_scale_moved(GtkRange* range, GtkScrollType, gpointer data)
{
    take_scale_value(range, static_cast<ScaleBinding*>(data));
}

void on_rotation_clicked(GtkButton*, gpointer data)
{
    auto* state = static_cast<ImageImportState*>(data);
    ImageImportSettings& s = state->settings;
    // The dialog edits the angle and crop in place against the original input pixels; nothing is
    // recomputed when it returns 0.
    if (run_rotation_and_cropping_dialog(state->session, state->input.pixels, state->input.width,
                                         state->input.height, &s.angle, &s.crop_x, &s.crop_y, &s.crop_width,
                                         &s.crop_height))
        recompute(state);
}

void on_zoom_toggled(GtkToggleButton* button, gpointer data)
{
    auto* state = static_cast<ImageImportState*>(data);
    // Zoom changes no pixels, so only the scrollbars and the picture are renewed.
    state->zoom_out = gtk_toggle_button_get_active(button);
    rebuild_scrollbars(state);
    image_import_display_update(EDITOR_IMAGE_IMPORT_DISPLAY(state->display));
}

// A scroll bar and the offset it moves.
struct ScrollBinding {
    ImageImportState* state;
    gint32* offset;
};

void on_scroll_value_changed(GtkAdjustment* adjustment, gpointer data)
{
    auto* binding = static_cast<ScrollBinding*>(data);
    // Zoomed out, the bar ranges over the display rather than the result, so its value must not
    // become an offset.
    if (binding->state->zoom_out)
        return;
    const gint32 value = gint32(gtk_adjustment_get_value(adjustment));
    // The value is truncated to whole pixels, and only a real change redraws.
    if (value != *binding->offset) {
        *binding->offset = value;
        image_import_display_update(EDITOR_IMAGE_IMPORT_DISPLAY(binding->state->display));
    }
}

void on_display_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data)
{
    auto* state = static_cast<ImageImportState*>(data);
    // Only records the new size; the scrollbars are rebuilt at the next draw.
    if (allocation->width != state->display_width || allocation->height != state->display_height) {
        state->display_width = allocation->width;
        state->display_height = allocation->height;
        state->resized = 1;
    }
}

gboolean on_display_draw(GtkWidget*, cairo_t*, gpointer data)
{
    auto* state = static_cast<ImageImportState*>(data);
    // Runs before the class draw handler, so the offsets are clamped to the new allocation before
    // the picture is painted.
    if (state->resized) {
        state->resized = 0;
        rebuild_scrollbars(state);
    }
    return FALSE;
}

gboolean on_display_scroll(GtkWidget*, GdkEventScroll* event, gpointer data)
{
    auto* state = static_cast<ImageImportState*>(data);
    // Only the four discrete directions count; smooth scrolling goes back unhandled as FALSE.
    const bool vertical = event->direction == GDK_SCROLL_UP || event->direction == GDK_SCROLL_DOWN;
    if (!vertical && event->direction != GDK_SCROLL_LEFT && event->direction != GDK_SCROLL_RIGHT)
        return FALSE;
    GtkAdjustment* adjustment =
        gtk_range_get_adjustment(GTK_RANGE(vertical ? state->vscrollbar : state->hscrollbar));
    const double step = gtk_adjustment_get_step_increment(adjustment);
    const bool back = event->direction == GDK_SCROLL_UP || event->direction == GDK_SCROLL_LEFT;
    // GtkAdjustment clamps the new value to its range, and the value-changed handler then moves
    // the offset and redraws.
    gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment) + (back ? -step : step));
    return TRUE;
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* state = static_cast<ImageImportState*>(data);
    // The flag is read in run_image_import_dialog once the window has gone; Cancel or closing the
    // window leaves it 0.
    state->ok = 1;
    gtk_widget_destroy(state->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<ImageImportState*>(data)->window);
}

// Puts the name in column 0 and returns an empty label in column 1 for refresh_labels to fill.
GtkWidget* attach_value_label(GtkWidget* table, guint row, const char* name)
{
    kv_gui_attach_label(table, 0, 1, row, row + 1, name, 0.0f, 0.5f);
    return kv_gui_attach_label(table, 1, 2, row, row + 1, "", 0.0f, 0.5f);
}

struct ScaleSpec {
    const char* label;
    int minimum;
    int maximum;
    int* setting;
};

// Row i holds spec i; `bindings` needs `count` entries that outlive the window, since each scale's
// signals point at its entry.
void attach_scales(GtkWidget* table, const ScaleSpec* specs, int count, ScaleBinding* bindings, ImageImportState* state)
{
    for (int i = 0; i < count; ++i) {
        const guint row = guint(i);
        kv_gui_attach_label(table, 0, 1, row, row + 1, specs[i].label, 0.0f, 0.5f);
        GtkWidget* scale = gui_attach_hscale(table, 1, 2, row, row + 1, specs[i].minimum, specs[i].maximum, 1,
                                             *specs[i].setting, 1, 1, 150);
        bindings[i] = {state, specs[i].setting};
        g_signal_connect(scale, "button-release-event", G_CALLBACK(on_scale_released), &bindings[i]);
        g_signal_connect_after(scale, "move-slider", G_CALLBACK(on_scale_moved), &bindings[i]);
    }
}

void build_window(ImageImportState* state, ScaleBinding* bindings, ScrollBinding* scrolls)
{
    state->window = kv_gui_create_window("Image import");
    GtkWidget* hbox = kv_gui_add_hbox(state->window, 1);

    GtkWidget* preview = kv_gui_create_table(2, 2, 0);
    gtk_table_set_row_spacings(GTK_TABLE(preview), 0);
    gtk_table_set_col_spacings(GTK_TABLE(preview), 0);
    kv::gui::packed(hbox, preview, 1);
    GtkWidget* frame = kv_gui_attach_sunken_frame(preview, 0, 1, 0, 1);
    state->display = kv::gui::added(frame, image_import_display_new(state->session, &state->result.pixels,
                                                                     &state->result.width, &state->result.height,
                                                                     &state->scroll_x, &state->scroll_y,
                                                                     &state->zoom_out));
    g_signal_connect(state->display, "size-allocate", G_CALLBACK(on_display_size_allocate), state);
    g_signal_connect(state->display, "draw", G_CALLBACK(on_display_draw), state);
    g_signal_connect(state->display, "scroll-event", G_CALLBACK(on_display_scroll), state);
    state->hscrollbar = kv_gui_attach_hscrollbar(preview, 0, 1, 1, 2);
    state->vscrollbar = kv_gui_attach_vscrollbar(preview, 1, 2, 0, 1);
    scrolls[0] = {state, &state->scroll_x};
    scrolls[1] = {state, &state->scroll_y};
    g_signal_connect(gtk_range_get_adjustment(GTK_RANGE(state->hscrollbar)), "value-changed",
                     G_CALLBACK(on_scroll_value_changed), &scrolls[0]);
    g_signal_connect(gtk_range_get_adjustment(GTK_RANGE(state->vscrollbar)), "value-changed",
                     G_CALLBACK(on_scroll_value_changed), &scrolls[1]);

    GtkWidget* side = kv_gui_pack_vbox(hbox, 0, 1);
    // A JPEG input starts with no changes checked, so its own bytes stand as the result; for other
    // formats the check is off and disabled, since their unprocessed result has no bytes for OK to
    // store.
    const bool jpeg = state->input.bytes != nullptr;
    state->no_changes = kv_gui_pack_check_button(side, "Make no changes to the image", jpeg);
    gtk_widget_set_sensitive(state->no_changes, jpeg);
    state->processing = kv_gui_pack_vbox(side, 0, 1);
    gtk_widget_set_sensitive(state->processing, !jpeg);
    GtkWidget* rotation_frame = kv_gui_pack_vbox_in_frame(state->processing, 0, nullptr, 0);
    GtkWidget* rotation = kv_gui_pack_button(rotation_frame, "Rotation and cropping", 0);
    g_signal_connect(rotation, "clicked", G_CALLBACK(on_rotation_clicked), state);

    ImageImportSettings& s = state->settings;
    // Seven scales in all, bound to bindings 0 to 1, 2 to 3 and 4 to 6.
    const ScaleSpec compression[] = {{"Resolution scale:", 1, 100, &s.scale}, {"JPEG quality:", 0, 100, &s.quality}};
    const ScaleSpec exposure[] = {{"Brightness:", -50, 50, &s.brightness}, {"Contrast:", -50, 50, &s.contrast}};
    const ScaleSpec colour[] = {{"Red (less cyan):", -50, 50, &s.red},
                                {"Green (less magenta):", -50, 50, &s.green},
                                {"Blue (less yellow):", -50, 50, &s.blue}};
    attach_scales(kv_gui_pack_table_in_frame(state->processing, "Compression", 2, 2, 0), compression, 2, bindings,
                  state);
    attach_scales(kv_gui_pack_table_in_frame(state->processing, "Exposure", 2, 2, 0), exposure, 2, bindings + 2,
                  state);
    attach_scales(kv_gui_pack_table_in_frame(state->processing, "Colour balance", 3, 2, 0), colour, 3, bindings + 4,
                  state);

    GtkWidget* bottom = kv_gui_pack_vbox_in_alignment(side, 1, 0.0f, 1.0f, 1.0f, 0.0f, 1);
    GtkWidget* details = kv_gui_pack_table_in_frame(bottom, "Details", 2, 2, 0);
    state->size_label = attach_value_label(details, 0, "Size:");
    state->weight_label = attach_value_label(details, 1, "Weight:");
    GtkWidget* resolutions = kv_gui_pack_table_in_frame(bottom, "Approximate print resolutions", 2, 2, 0);
    state->a4_label = attach_value_label(resolutions, 0, "A4 portrait / landscape:");
    state->a3_label = attach_value_label(resolutions, 1, "A3 portrait / landscape:");
    state->zoom_out_button = kv_gui_pack_check_button(bottom, "Zoom out preview display", 0);
    g_signal_connect(state->zoom_out_button, "toggled", G_CALLBACK(on_zoom_toggled), state);
    kv::gui::pack_ok_cancel_row(bottom, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), state);
    // Connected last, because its handler recomputes, which touches the labels, scrollbars and
    // display built above.
    g_signal_connect(state->no_changes, "toggled", G_CALLBACK(on_no_changes_toggled), state);
    gtk_widget_show_all(hbox);
}

}  // namespace

KvImage* run_image_import_dialog(EditorSession* session, const char* path)
{
    KvWindowStack* stack = session->window_stack;
    ImageImportState state = {};
    state.session = session;
    state.path = path;
    kv_window_stack_busy_begin(stack, 1);
    const int read = image_import_read_file(path, &state.input);
    kv_window_stack_busy_end(stack);
    if (!read) {
        kv_message_show_error(stack, kv_error_get());
        return nullptr;
    }
    // The size is checked before the two diagonal-sized buffers are allocated; either failure
    // shows the error and frees the decoded input.
    if (!image_import_check_size(state.input.width, state.input.height) ||
        !image_import_work_alloc(&state.work, state.input.width, state.input.height)) {
        kv_message_show_error(stack, kv_error_get());
        image_import_input_clear(&state.input);
        return nullptr;
    }
    state.settings = image_import_default_settings(state.input.width, state.input.height);
    // The unprocessed result borrows the input; for a JPEG it is already what OK would store.
    state.result = image_import_unprocessed_result(&state.input);

    ScaleBinding bindings[7] = {};
    ScrollBinding scrolls[2] = {};
    build_window(&state, bindings, scrolls);
    // A non-JPEG input needs a first recompute to obtain JPEG bytes. A JPEG only needs its labels,
    // and the resized flag from the first allocation sets up its scrollbars at the first draw.
    if (!state.input.bytes)
        recompute(&state);
    else
        refresh_labels(&state);
    kv_window_stack_run_window(stack, GTK_WINDOW(state.window), 1, nullptr, nullptr, nullptr);

    KvImage* image = nullptr;
    // bytes can be NULL when a non-JPEG input's recompute failed, and then the dialog returns NULL
    // without a further message.
    if (state.ok && state.result.bytes) {
        image = image_import_make_image(state.result.bytes, state.result.byte_count, state.result.width,
                                        state.result.height);
        if (!image)
            kv_message_show_error(stack, kv_error_get());
    }
    // The result goes first because it may borrow the input's buffers.
    image_import_result_clear(&state.result);
    image_import_work_clear(&state.work);
    image_import_input_clear(&state.input);
    return image;
}
