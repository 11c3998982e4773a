// The builders of controls: buttons, entries, combo boxes, labels, images, text and tree views and the like.

#include "gui/gui.h"

#include "foundation/guards.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_internal.h"
#include "gui/gui_util.h"

namespace {

using kv::gui::added;
using kv::gui::packed;
using kv::gui::shown;
using kv::gui::internal::attached;
using kv::gui::internal::attached_with_defaults;
using kv::gui::internal::expand_fill;
using kv::gui::internal::in_alignment;
using kv::gui::internal::long_label_width_chars;
using kv::gui::internal::shrink;
using kv::gui::internal::with_default;

}  // namespace

// Button

GtkWidget* kv_gui_create_button(const char* label)
{
    // A null label gives an empty button, leaving room for a caller to add an image or another
    // child.
    return shown(label ? gtk_button_new_with_label(label) : gtk_button_new());
}

GtkWidget* kv_gui_add_button(GtkWidget* container, const char* label)
{
    return added(container, kv_gui_create_button(label));
}

GtkWidget* kv_gui_pack_button(GtkWidget* box, const char* label, int is_default)
{
    // Buttons never expand in the box; the is_default flag is handed to with_default after
    // packing.
    return with_default(packed(box, kv_gui_create_button(label), FALSE), is_default);
}

GtkWidget* kv_gui_pack_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                           float x_scale, float y_scale, const char* label, int is_default)
{
    // Same as the packed button, but placed through in_alignment so the alignment values set its
    // position in the spare space; pack_two_button_row uses x_align 1.0 to put Cancel at the
    // right.
    return with_default(
        in_alignment(box, expand, x_align, y_align, x_scale, y_scale, kv_gui_create_button(label)), is_default);
}

// Check button

GtkWidget* kv_gui_create_check_button(const char* label, int is_active)
{
    GtkWidget* button = label ? gtk_check_button_new_with_label(label) : gtk_check_button_new();
    // The initial state is set on the new button before anything can connect to it, so no caller's
    // toggled handler runs for it.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), is_active != 0);
    return shown(button);
}

GtkWidget* kv_gui_add_check_button(GtkWidget* container, const char* label, int is_active)
{
    return added(container, kv_gui_create_check_button(label, is_active));
}

GtkWidget* kv_gui_pack_check_button(GtkWidget* box, const char* label, int is_active)
{
    // Check buttons never expand in the box.
    return packed(box, kv_gui_create_check_button(label, is_active), FALSE);
}

GtkWidget* kv_gui_pack_check_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                 float x_scale, float y_scale, const char* label, int is_active)
{
    return in_alignment(box, expand, x_align, y_align, x_scale, y_scale,
                        kv_gui_create_check_button(label, is_active));
}

// Combo boxes

GtkWidget* kv_gui_create_combo_box(void)
{
    return shown(gtk_combo_box_new());
}

GtkWidget* kv_gui_pack_combo_box(GtkWidget* box)
{
    // Packed at its natural size; the plain combo box has no model or cell renderers until the
    // caller adds them.
    return packed(box, kv_gui_create_combo_box(), FALSE);
}

GtkWidget* kv_gui_create_combo_box_text(void)
{
    return shown(gtk_combo_box_text_new());
}

GtkWidget* kv_gui_add_combo_box_text(GtkWidget* container)
{
    return added(container, kv_gui_create_combo_box_text());
}

GtkWidget* kv_gui_attach_combo_box_text(GtkWidget* table, guint left, guint right, guint top, guint bottom)
{
    // Attached with expand_fill across and shrink vertically, the same split that entries and the
    // horizontal scrollbar use.
    return attached(table, kv_gui_create_combo_box_text(), left, right, top, bottom, expand_fill, shrink);
}

GtkWidget* kv_gui_pack_combo_box_text(GtkWidget* box, int expand)
{
    return packed(box, kv_gui_create_combo_box_text(), expand);
}

GtkWidget* kv_gui_pack_combo_box_text_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                   float x_scale, float y_scale)
{
    return in_alignment(box, expand, x_align, y_align, x_scale, y_scale, kv_gui_create_combo_box_text());
}

// Drawing area

GtkWidget* kv_gui_create_drawing_area(void)
{
    return shown(gtk_drawing_area_new());
}

GtkWidget* kv_gui_add_drawing_area(GtkWidget* container)
{
    return added(container, kv_gui_create_drawing_area());
}

GtkWidget* kv_gui_pack_drawing_area(GtkWidget* box)
{
    // Drawing areas always expand and fill the box.
    return packed(box, kv_gui_create_drawing_area(), TRUE);
}

// Entry

GtkWidget* kv_gui_create_entry(const char* text, int activates_default)
{
    GtkWidget* entry = gtk_entry_new();
    // A null text leaves the entry empty instead of setting it.
    if (text)
        gtk_entry_set_text(GTK_ENTRY(entry), text);
    // When set, pressing Enter in the entry activates the window's default widget.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), activates_default != 0);
    // Emoji input is turned off for every entry built here.
    kv_gui_disable_emojis_in_entry(entry);
    return shown(entry);
}

GtkWidget* kv_gui_attach_entry(GtkWidget* table, guint left, guint right, guint top, guint bottom,
                               const char* text, int activates_default)
{
    return attached(table, kv_gui_create_entry(text, activates_default), left, right, top, bottom, expand_fill,
                    shrink);
}

// Here `expand` is a plain flag, unlike entries attached to a table, which always take expand_fill
// across.
GtkWidget* kv_gui_pack_entry(GtkWidget* box, int expand, const char* text, int activates_default)
{
    return packed(box, kv_gui_create_entry(text, activates_default), expand);
}

// Scroll bars

GtkWidget* kv_gui_create_hscrollbar(void)
{
    // A null adjustment makes GTK create a new one for the scrollbar.
    return shown(gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, nullptr));
}

GtkWidget* kv_gui_attach_hscrollbar(GtkWidget* table, guint left, guint right, guint top, guint bottom)
{
    return attached(table, kv_gui_create_hscrollbar(), left, right, top, bottom, expand_fill, shrink);
}

GtkWidget* kv_gui_create_vscrollbar(void)
{
    return shown(gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr));
}

GtkWidget* kv_gui_attach_vscrollbar(GtkWidget* table, guint left, guint right, guint top, guint bottom)
{
    // The vertical scrollbar gets expand_fill on the y axis and shrink on x, the mirror of the
    // horizontal one.
    return attached(table, kv_gui_create_vscrollbar(), left, right, top, bottom, shrink, expand_fill);
}

GtkWidget* kv_gui_pack_vscrollbar(GtkWidget* box)
{
    return packed(box, kv_gui_create_vscrollbar(), FALSE);
}

// Image from icon name

GtkWidget* kv_gui_create_image_from_icon_name(const char* icon_name, GtkIconSize size)
{
    // The icon is looked up by name in the current icon theme at the given GtkIconSize.
    return shown(gtk_image_new_from_icon_name(icon_name, size));
}

GtkWidget* kv_gui_add_image_from_icon_name(GtkWidget* container, const char* icon_name, GtkIconSize size)
{
    return added(container, kv_gui_create_image_from_icon_name(icon_name, size));
}

GtkWidget* kv_gui_pack_image_from_icon_name(GtkWidget* box, const char* icon_name, GtkIconSize size)
{
    return packed(box, kv_gui_create_image_from_icon_name(icon_name, size), FALSE);
}

GtkWidget* kv_gui_pack_image_from_icon_name_in_alignment(GtkWidget* box, int expand, float x_align,
                                                         float y_align, float x_scale, float y_scale,
                                                         const char* icon_name, GtkIconSize size)
{
    return in_alignment(box, expand, x_align, y_align, x_scale, y_scale,
                        kv_gui_create_image_from_icon_name(icon_name, size));
}

// Labels

GtkWidget* kv_gui_create_label(const char* text, float x_align, float y_align)
{
    GtkWidget* label = gtk_label_new(text);
    // x_align and y_align run from 0.0 (left/top) to 1.0 (right/bottom); for example 0.0, 0.5
    // gives left-aligned text centred vertically.
    gtk_misc_set_alignment(GTK_MISC(label), x_align, y_align);
    return shown(label);
}

GtkWidget* kv_gui_add_label(GtkWidget* container, const char* text, float x_align, float y_align)
{
    return added(container, kv_gui_create_label(text, x_align, y_align));
}

GtkWidget* kv_gui_attach_label(GtkWidget* table, guint left, guint right, guint top, guint bottom,
                               const char* text, float x_align, float y_align)
{
    // Attached with the table helper's default options, unlike entries and combo boxes, which pass
    // their options explicitly.
    return attached_with_defaults(table, kv_gui_create_label(text, x_align, y_align), left, right, top, bottom);
}

GtkWidget* kv_gui_pack_label(GtkWidget* box, const char* text, float x_align, float y_align)
{
    return packed(box, kv_gui_create_label(text, x_align, y_align), FALSE);
}

GtkWidget* kv_gui_pack_wrapping_label(GtkWidget* box, const char* text, float x_align, float y_align,
                                      int max_lines)
{
    GtkWidget* label = kv_gui_create_label(text, x_align, y_align);
    // Wrapping is turned on before deciding where the label goes, so both branches return a
    // wrapping label.
    kv_gui_set_label_wrapping(label);
    // The line count is estimated at long_label_width_chars per line; if it fits within max_lines
    // the label is packed directly without expansion, and otherwise it goes into a scroller.
    if (kv_util_get_wrapped_line_count(text, long_label_width_chars) <= max_lines)
        return packed(box, label, FALSE);
    GtkWidget* scrolled =
        kv_gui_pack_scrolled_window(box, -1, -1, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC, GTK_SHADOW_NONE);
    // Propagating the natural size lets the scroller grow as large as the label, up to the height
    // cap set below, rather than collapsing to a minimum.
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    int line_height = 0;
    // The height of one line is measured from a one-character layout in the label's own font.
    PangoLayout* line = gtk_widget_create_pango_layout(label, "X");
    pango_layout_get_pixel_size(line, nullptr, &line_height);
    // The layout is a new object owned here, so it is released once it has been measured.
    g_object_unref(line);
    // Caps the visible text at max_lines lines; for example max_lines 4 with 17-pixel lines gives
    // 68 pixels before the scrollbar appears.
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), max_lines * line_height);
    // Returns the label in both branches, never the scrolled window, so callers get the same kind
    // of widget either way.
    return added(scrolled, label);
}

GtkWidget* kv_gui_create_label_with_markup(const char* markup, float x_align, float y_align)
{
    // Created with no text so the markup, not plain text, becomes the label's content.
    GtkWidget* label = kv_gui_create_label(nullptr, x_align, y_align);
    gtk_label_set_markup(GTK_LABEL(label), markup);
    return label;
}

GtkWidget* kv_gui_pack_label_with_markup(GtkWidget* box, const char* markup, float x_align, float y_align)
{
    return packed(box, kv_gui_create_label_with_markup(markup, x_align, y_align), FALSE);
}

GtkWidget* kv_gui_create_label_for_input_field(const char* field_name, int is_required, float x_align,
                                               float y_align)
{
    // The guard owns the formatted markup until this function returns, after the label has been
    // built from it.
    kv::GStr markup(kv_util_format_input_field_label_markup(field_name, is_required));
    return kv_gui_create_label_with_markup(markup.get(), x_align, y_align);
}

GtkWidget* kv_gui_pack_label_for_input_field(GtkWidget* box, const char* field_name, int is_required,
                                             float x_align, float y_align)
{
    return packed(box, kv_gui_create_label_for_input_field(field_name, is_required, x_align, y_align), FALSE);
}

// Radio buttons

GtkWidget* kv_gui_create_radio_button(GSList* group, const char* label, int is_active)
{
    // A null group starts a new group; passing an existing group's list joins that group.
    GtkWidget* button = label ? gtk_radio_button_new_with_label(group, label) : gtk_radio_button_new(group);
    // Setting one button active clears the others in its group, so when several calls pass
    // is_active the last one wins.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), is_active != 0);
    return shown(button);
}

GtkWidget* kv_gui_pack_radio_button(GtkWidget* box, GSList* group, const char* label, int is_active)
{
    return packed(box, kv_gui_create_radio_button(group, label, is_active), FALSE);
}

GtkWidget* kv_gui_create_radio_button_from_widget(GtkWidget* member, const char* label, int is_active)
{
    // A null member starts a new group; otherwise the new button joins the member's group.
    GtkRadioButton* radio_member = member ? GTK_RADIO_BUTTON(member) : nullptr;
    GtkWidget* button = label ? gtk_radio_button_new_with_label_from_widget(radio_member, label)
                              : gtk_radio_button_new_from_widget(radio_member);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), is_active != 0);
    return shown(button);
}

GtkWidget* kv_gui_pack_radio_button_from_widget(GtkWidget* box, GtkWidget* member, const char* label,
                                                int is_active)
{
    return packed(box, kv_gui_create_radio_button_from_widget(member, label, is_active), FALSE);
}

// Switch

GtkWidget* kv_gui_create_switch(int is_active)
{
    GtkWidget* widget = gtk_switch_new();
    gtk_switch_set_active(GTK_SWITCH(widget), is_active != 0);
    return shown(widget);
}

GtkWidget* kv_gui_pack_switch(GtkWidget* box, int is_active)
{
    return packed(box, kv_gui_create_switch(is_active), FALSE);
}

// Text view

GtkWidget* kv_gui_create_text_view(int editable)
{
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), editable != 0);
    // The editable flag also drives cursor visibility, so a read-only view shows no text cursor.
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), editable != 0);
    // Text always wraps at word boundaries.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
    // Emoji input is turned off, as it is for entries.
    kv_gui_disable_emojis_in_text_view(view);
    return shown(view);
}

GtkWidget* kv_gui_add_text_view(GtkWidget* container, int editable)
{
    return added(container, kv_gui_create_text_view(editable));
}

// Toggle button

GtkWidget* kv_gui_create_toggle_button(const char* label)
{
    // A null label gives a toggle button with no child, as for plain buttons.
    return shown(label ? gtk_toggle_button_new_with_label(label) : gtk_toggle_button_new());
}

GtkWidget* kv_gui_add_toggle_button(GtkWidget* container, const char* label)
{
    return added(container, kv_gui_create_toggle_button(label));
}

GtkWidget* kv_gui_pack_toggle_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                  float x_scale, float y_scale, const char* label)
{
    return in_alignment(box, expand, x_align, y_align, x_scale, y_scale, kv_gui_create_toggle_button(label));
}

// Tree view

GtkWidget* kv_gui_create_tree_view(int headers_visible, int fixed_height_mode, int multiple_selection)
{
    GtkWidget* view = gtk_tree_view_new();
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), headers_visible != 0);
    // With fixed height mode on, GTK requires every column added later to use fixed sizing, and
    // all rows share one height.
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), fixed_height_mode != 0);
    // Only multiple selection is set explicitly; otherwise the view keeps GTK's default single
    // selection.
    if (multiple_selection)
        gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_MULTIPLE);
    return shown(view);
}

GtkWidget* kv_gui_add_tree_view(GtkWidget* container, int headers_visible, int fixed_height_mode,
                                int multiple_selection)
{
    return added(container, kv_gui_create_tree_view(headers_visible, fixed_height_mode, multiple_selection));
}
