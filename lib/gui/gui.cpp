// The builders of windows and dialogs, and the setters and other operations on built widgets.

#include "gui/gui.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "gui/css.h"
#include "gui/gui_internal.h"
#include "gui/gui_util.h"

#include <string.h>

namespace {

using kv::gui::internal::default_margin;
using kv::gui::internal::long_label_width_chars;

constexpr char program_version[] = "3.2.3";

// Widens an 0xRRGGBB colour to GDK's 16-bit channels. Multiplying by 257 repeats the byte, so 0xFF
// becomes 0xFFFF and 0x00 stays 0; for 0x336699, red becomes 0x33 * 257 = 0x3333.
GdkColor widened(guint32 color)
{
    GdkColor result{};
    result.red = static_cast<guint16>(((color >> 16) & 0xFF) * 257);
    result.green = static_cast<guint16>(((color >> 8) & 0xFF) * 257);
    result.blue = static_cast<guint16>((color & 0xFF) * 257);
    return result;
}

// The states that kv_gui_set_widget_bg and kv_gui_set_widget_fg colour, so the widget keeps one
// colour when it is hovered, pressed, selected or made insensitive.
constexpr GtkStateType colored_states[] = {GTK_STATE_NORMAL, GTK_STATE_ACTIVE, GTK_STATE_PRELIGHT,
                                           GTK_STATE_SELECTED, GTK_STATE_INSENSITIVE};

// How a label of the user's texts keeps to the screen.
enum class LongText { wrap, ellipsize };

// Fits the label to the text it holds: a text with a line too long for the
// screen wraps or is cut at a fixed width; any other keeps its own size.
void fit_long_text(GtkLabel* label, LongText mode)
{
    // The test looks at the longest line, not the whole text, so a text of many short lines keeps
    // its natural size.
    const bool is_long = kv_util_get_longest_line_length(gtk_label_get_text(label)) > long_label_width_chars;
    // As narrow as it is wide: GTK then never lays a long text out a
    // character to a line (which takes Pango seconds), and a window shrunk
    // to its least size still shows a readable width.
    const int width = is_long ? long_label_width_chars : -1;
    // Setting -1 unsets both widths, so a label whose text has become short drops a fixed width
    // left over from an earlier long text.
    gtk_label_set_width_chars(label, width);
    gtk_label_set_max_width_chars(label, width);
    // Wrapping and ellipsizing are both switched off again once the text is short.
    if (mode == LongText::wrap)
        gtk_label_set_line_wrap(label, is_long);
    else
        gtk_label_set_ellipsize(label, is_long ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_NONE);
}

// Runs on each change of the label's text property, whether it came from gtk_label_set_text or
// gtk_label_set_markup. The mode travels in the user-data pointer as an integer.
void on_long_text_label_changed(GObject* label, GParamSpec*, gpointer mode)
{
    fit_long_text(GTK_LABEL(label), static_cast<LongText>(GPOINTER_TO_INT(mode)));
}

// Fits the label once for its current text, then again whenever the text changes.
void follow_long_text(GtkLabel* label, LongText mode)
{
    fit_long_text(label, mode);
    g_signal_connect(label, "notify::label", G_CALLBACK(on_long_text_label_changed),
                     GINT_TO_POINTER(static_cast<int>(mode)));
}

// Notebook labels made from markup are aligned left and centred vertically.
GtkWidget* markup_label_for_notebook(const char* markup)
{
    return kv_gui_create_label_with_markup(markup, 0.0f, 0.5f);
}

}  // namespace

int kv_gui_get_default_margin(void)
{
    return default_margin;
}

// Dialog

GtkWidget* kv_gui_create_dialog(const char* title, int kind)
{
    GtkWidget* dialog = gtk_dialog_new();
    if (title)
        gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // Kinds are matched exactly, not as flags. A combined value such as 3 falls to the default
    // case and adds no button.
    switch (kind) {
    case KV_GUI_DIALOG_OK:
        gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
        break;
    case KV_GUI_DIALOG_CLOSE:
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Close", GTK_RESPONSE_CLOSE);
        break;
    case KV_GUI_DIALOG_YES_NO:
        gtk_dialog_add_button(GTK_DIALOG(dialog), "No", GTK_RESPONSE_NO);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Yes", GTK_RESPONSE_YES);
        // When GTK's alternative button order setting is on, Yes is placed before No; otherwise
        // the buttons stay in the order they were added.
        gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_YES, GTK_RESPONSE_NO, -1);
        break;
    default:
        break;
    }
    // Spreads the buttons over the whole width of the action area.
    gtk_button_box_set_layout(GTK_BUTTON_BOX(gtk_dialog_get_action_area(GTK_DIALOG(dialog))),
                              GTK_BUTTONBOX_EXPAND);
    // Removes the borders GTK puts around the action and content areas, so the dialog's spacing
    // comes only from the margins its contents are given.
    kv_css_style_widget(dialog,
                        "dialog { -GtkDialog-action-area-border: 0px; -GtkDialog-content-area-border: 0px }");
    return dialog;
}

// Window

GtkWidget* kv_gui_create_window(const char* title)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (title)
        gtk_window_set_title(GTK_WINDOW(window), title);
    // The border lies inside the window, around its child.
    gtk_container_set_border_width(GTK_CONTAINER(window), default_margin);
    return window;
}

// Setters and other operations

void kv_gui_set_surrounding_margin(GtkWidget* widget, int margin)
{
    // A container's border width pads its children inside the container's own allocation. Other
    // widgets have no border width, so they get the same value as margins outside themselves.
    if (GTK_IS_CONTAINER(widget))
        gtk_container_set_border_width(GTK_CONTAINER(widget), margin);
    else
        kv_gui_set_margins(widget, margin, margin, margin, margin);
}

void kv_gui_set_default_surrounding_margin(GtkWidget* widget)
{
    kv_gui_set_surrounding_margin(widget, default_margin);
}

void kv_gui_set_margins(GtkWidget* widget, int top, int right, int bottom, int left)
{
    // Right and left go to the end and start margins, which GTK mirrors in right-to-left locales.
    gtk_widget_set_margin_top(widget, top);
    gtk_widget_set_margin_end(widget, right);
    gtk_widget_set_margin_bottom(widget, bottom);
    gtk_widget_set_margin_start(widget, left);
}

void kv_gui_set_box_spacing(GtkWidget* box, int spacing)
{
    gtk_box_set_spacing(GTK_BOX(box), spacing);
}

void kv_gui_set_button_label(GtkWidget* button, const char* text)
{
    gtk_button_set_label(GTK_BUTTON(button), text);
    // This is the child that gtk_button_set_label just set up, so the padding must come after that
    // call. A child that is not a GtkMisc gets no padding.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
    if (child && GTK_IS_MISC(child))
        gtk_misc_set_padding(GTK_MISC(child), default_margin, 0);
}

const char* kv_gui_get_entry_text(GtkWidget* entry)
{
    // The returned string belongs to the entry and changes with its text.
    return gtk_entry_get_text(GTK_ENTRY(entry));
}

void kv_gui_set_entry_text(GtkWidget* entry, const char* text)
{
    gtk_entry_set_text(GTK_ENTRY(entry), text);
}

void kv_gui_set_label_text(GtkWidget* label, const char* text)
{
    gtk_label_set_text(GTK_LABEL(label), text);
}

void kv_gui_set_label_markup(GtkWidget* label, const char* markup)
{
    gtk_label_set_markup(GTK_LABEL(label), markup);
}

void kv_gui_set_label_wrapping(GtkWidget* label)
{
    // A path broken inside a name shows no hyphen that is not there.
    PangoAttrList* given = gtk_label_get_attributes(GTK_LABEL(label));
    // gtk_label_get_attributes returns the label's own list. It is copied rather than changed in
    // place, which keeps any attributes already set.
    PangoAttrList* attributes = given ? pango_attr_list_copy(given) : pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    // gtk_label_set_attributes keeps its own reference, so this one is released here.
    pango_attr_list_unref(attributes);
    // Lines break at word boundaries where possible, and between characters inside a word too long
    // for a line. fit_long_text turns wrapping on only for long texts.
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    follow_long_text(GTK_LABEL(label), LongText::wrap);
}

void kv_gui_set_label_ellipsizing(GtkWidget* label)
{
    follow_long_text(GTK_LABEL(label), LongText::ellipsize);
}

void kv_gui_set_frame_label(GtkWidget* frame, const char* text)
{
    gtk_frame_set_label(GTK_FRAME(frame), text);
}

void kv_gui_set_frame_label_markup(GtkWidget* frame, const char* markup)
{
    // A NULL label widget removes the frame's label.
    GtkWidget* label = markup ? kv_gui_create_label_with_markup(markup, 0.5f, 0.5f) : nullptr;
    gtk_frame_set_label_widget(GTK_FRAME(frame), label);
}

int kv_gui_set_widget_frame_label(GtkWidget* widget, const char* text)
{
    // gtk_widget_get_ancestor counts the widget itself, so a frame passed in is its own target.
    GtkWidget* frame = gtk_widget_get_ancestor(widget, GTK_TYPE_FRAME);
    if (!frame)
        return 0;
    kv_gui_set_frame_label(frame, text);
    return 1;
}

void kv_gui_set_notebook_tab_label_text(GtkWidget* notebook, GtkWidget* page, const char* text)
{
    gtk_notebook_set_tab_label_text(GTK_NOTEBOOK(notebook), page, text);
}

void kv_gui_set_notebook_menu_label_text(GtkWidget* notebook, GtkWidget* page, const char* text)
{
    gtk_notebook_set_menu_label_text(GTK_NOTEBOOK(notebook), page, text);
}

void kv_gui_set_notebook_label_text(GtkWidget* notebook, GtkWidget* page, const char* text)
{
    kv_gui_set_notebook_tab_label_text(notebook, page, text);
    kv_gui_set_notebook_menu_label_text(notebook, page, text);
}

void kv_gui_set_notebook_tab_label_markup(GtkWidget* notebook, GtkWidget* page, const char* markup)
{
    gtk_notebook_set_tab_label(GTK_NOTEBOOK(notebook), page, markup_label_for_notebook(markup));
}

void kv_gui_set_notebook_menu_label_markup(GtkWidget* notebook, GtkWidget* page, const char* markup)
{
    gtk_notebook_set_menu_label(GTK_NOTEBOOK(notebook), page, markup_label_for_notebook(markup));
}

void kv_gui_set_notebook_label_markup(GtkWidget* notebook, GtkWidget* page, const char* markup)
{
    kv_gui_set_notebook_tab_label_markup(notebook, page, markup);
    kv_gui_set_notebook_menu_label_markup(notebook, page, markup);
}

int kv_gui_append_notebook_page(GtkWidget* notebook, GtkWidget* page, const char* text, int margin)
{
    // With a NULL tab label, GTK shows its own default tab text until a text given here replaces
    // it.
    int index = gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, nullptr);
    // gtk_notebook_append_page returns -1 on failure; that value is passed back after the error is
    // recorded.
    if (index < 0) {
        kv_error_set("Error when adding notebook page.");
        return index;
    }
    if (text)
        kv_gui_set_notebook_label_text(notebook, page, text);
    // Any nonzero flag means the fixed default margin; the number itself is never used as a width.
    if (margin)
        kv_gui_set_default_surrounding_margin(page);
    return index;
}

void kv_gui_set_widget_bg(GtkWidget* widget, guint32 color)
{
    GdkColor gdk_color = widened(color);
    for (GtkStateType state : colored_states)
        gtk_widget_modify_bg(widget, state, &gdk_color);
}

void kv_gui_set_widget_fg(GtkWidget* widget, guint32 color)
{
    GdkColor gdk_color = widened(color);
    for (GtkStateType state : colored_states)
        gtk_widget_modify_fg(widget, state, &gdk_color);
}

void kv_gui_set_sensitivity(GtkWidget* widget, int value)
{
    // Any nonzero value, such as 1 or -1, makes the widget insensitive.
    gtk_widget_set_sensitive(widget, value == 0);
}

int kv_gui_get_sensitivity(GtkWidget* widget)
{
    // gtk_widget_is_sensitive also looks at the ancestors, so a widget inside an insensitive
    // container reads 1 even when its own flag is sensitive.
    return gtk_widget_is_sensitive(widget) ? 0 : 1;
}

void kv_gui_disable_emojis_in_entry(GtkWidget* entry)
{
    // Hides the entry's emoji icon; the input hints below also tell input methods not to offer
    // emoji.
    g_object_set(entry, "show-emoji-icon", FALSE, nullptr);
    GtkInputHints hints = gtk_entry_get_input_hints(GTK_ENTRY(entry));
    // Clears the EMOJI hint and adds NO_EMOJI, leaving every other hint as it was.
    gtk_entry_set_input_hints(GTK_ENTRY(entry),
                              static_cast<GtkInputHints>((hints & ~GTK_INPUT_HINT_EMOJI) | GTK_INPUT_HINT_NO_EMOJI));
}

void kv_gui_disable_emojis_in_text_view(GtkWidget* text_view)
{
    // A text view has no emoji icon property, so only its hints change.
    GtkInputHints hints = gtk_text_view_get_input_hints(GTK_TEXT_VIEW(text_view));
    gtk_text_view_set_input_hints(GTK_TEXT_VIEW(text_view),
                                  static_cast<GtkInputHints>((hints & ~GTK_INPUT_HINT_EMOJI) | GTK_INPUT_HINT_NO_EMOJI));
}

int kv_gui_does_text_exist_in_list_store(GtkTreeModel* model, const char* text)
{
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
        char* row_text = nullptr;
        // Column 0 must hold strings. The value comes back as a newly allocated copy, or as NULL
        // for an unset cell, which never matches.
        gtk_tree_model_get(model, &iter, 0, &row_text, -1);
        // It is handed to owned before the comparison, so it goes out of scope on the early return
        // as well as at the end of each pass.
        kv::GStr owned(row_text);
        if (row_text && strcmp(row_text, text) == 0)
            return 1;
    }
    return 0;
}

void kv_gui_remove_all_from_combo_box_text(GtkWidget* combo_box_text)
{
    GtkComboBox* combo = GTK_COMBO_BOX(combo_box_text);
    // Rows are removed by the active index: row 0 is made active and removed, then row 0 is made
    // active again. The loop ends when the empty model leaves nothing active and
    // gtk_combo_box_get_active returns -1.
    gtk_combo_box_set_active(combo, 0);
    for (int active = gtk_combo_box_get_active(combo); active >= 0; active = gtk_combo_box_get_active(combo)) {
        gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(combo_box_text), active);
        gtk_combo_box_set_active(combo, 0);
    }
}

void kv_gui_resize_window_to_minimum_unless_maximized(GtkWidget* window)
{
    // An unrealized window has no GdkWindow whose state could be read.
    if (!gtk_widget_get_realized(window))
        return;
    GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(window));
    if (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))
        return;
    // A request of 1 by 1 is below any window's minimum size, and GTK raises it to that minimum.
    gtk_window_resize(GTK_WINDOW(window), 1, 1);
}

char* kv_gui_generate_main_window_title(const char* program_title, const char* object_id)
{
    // For the program title "Viewer" and the ID "A1", this gives "A1 - Viewer 3.2.3". The result
    // is allocated with g_malloc.
    if (object_id)
        return g_strdup_printf("%s - %s %s", object_id, program_title, program_version);
    return g_strdup_printf("%s %s", program_title, program_version);
}

PangoFontDescription* kv_gui_get_font_description(GtkWidget* widget, int style, double fallback_size)
{
    PangoFontDescription* description = nullptr;
    if (widget) {
        GtkStyleContext* context = gtk_widget_get_style_context(widget);
        // The context's state is saved and restored around the lookup, so the font is read for the
        // normal state without disturbing the widget's current state.
        gtk_style_context_save(context);
        gtk_style_context_set_state(context, GTK_STATE_FLAG_NORMAL);
        // gtk_style_context_get hands back a new copy of the font description, which the caller
        // then owns.
        gtk_style_context_get(context, GTK_STATE_FLAG_NORMAL, GTK_STYLE_PROPERTY_FONT, &description, nullptr);
        gtk_style_context_restore(context);
    }
    if (!description) {
        description = pango_font_description_from_string("Sans");
        // Absolute sizes are in Pango units of device pixels, so a fallback of 12 becomes 12 *
        // 1024 = 12288.
        pango_font_description_set_absolute_size(description, fallback_size * PANGO_SCALE);
    }
    // An unknown style returns the description unchanged.
    switch (style) {
    case KV_GUI_FONT_STYLE_BOLD:
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
        break;
    case KV_GUI_FONT_STYLE_ITALIC:
        pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
        break;
    case KV_GUI_FONT_STYLE_LARGE_HEADER:
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
        pango_font_description_set_family(description, "Arial, Sans");
        // The size stays absolute or in points, whichever the font already had.
        kv_gui_scale_font_description(description, 1.6);
        break;
    default:
        break;
    }
    return description;
}

void kv_gui_scale_font_description(PangoFontDescription* description, double factor)
{
    // The result is truncated to whole Pango units. For example, 10 points is 10240, and 10240 *
    // 1.6 gives 16384, exactly 16 points.
    auto size = static_cast<gint>(pango_font_description_get_size(description) * factor);
    if (pango_font_description_get_size_is_absolute(description))
        pango_font_description_set_absolute_size(description, size);
    else
        pango_font_description_set_size(description, size);
}
