#pragma once

#include <gtk/gtk.h>
#include <pango/pango.h>

// The builder functions every window is made with, so that spacing, margins,
// packing, emoji handling and label markup are the same everywhere.
//
// Each widget kind has up to seven variants:
//   kv_gui_create_K(own...)            makes the widget, applies the kind's
//                                      settings, shows it and returns it
//   kv_gui_add_K(container, own...)    create, then gtk_container_add
//   kv_gui_pack_K(box[, expand], own...)
//                                      create, then gtk_box_pack_start with
//                                      expand and fill equal to the flag (or
//                                      to the kind's fixed value), padding 0
//   kv_gui_attach_K(table, left, right, top, bottom, own...)
//                                      create, then gtk_table_attach with the
//                                      kind's x and y options, padding 0
//   kv_gui_attach_K_to_grid(grid, left, top, width, height, own...)
//   kv_gui_pack_K_in_alignment(box, expand, x align, y align, x scale,
//                              y scale, own...)
//                                      an alignment packed into the box, the
//                                      widget added into it
//   kv_gui_pack_K_in_frame(box, expand, frame title, own...)
//                                      a frame packed into the box, the widget
//                                      added into it with an 8-pixel border
// The in-alignment and in-frame variants return the inner widget.
//
// Created widgets are shown at once; only windows and dialogs are returned
// hidden. Where a button variant takes a default flag, a set flag lets the
// button be the window's default and grabs the default (the button must
// then already be inside its window). Entries and text views are made with
// emoji input switched off.

// 8: box and table spacing, frame and window borders, notebook page margins.
int kv_gui_get_default_margin(void);

// Alignment
GtkWidget* kv_gui_create_alignment(float x_align, float y_align, float x_scale, float y_scale);
GtkWidget* kv_gui_add_alignment(GtkWidget* container, float x_align, float y_align, float x_scale, float y_scale);
GtkWidget* kv_gui_pack_alignment(GtkWidget* box, int expand, float x_align, float y_align, float x_scale,
                                 float y_scale);
// An alignment with `widget` inside it.
GtkWidget* kv_gui_create_alignment_for_widget(GtkWidget* widget, float x_align, float y_align, float x_scale,
                                              float y_scale);

// Button: `label` may be NULL for a button without label. Packed buttons do
// not expand.
GtkWidget* kv_gui_create_button(const char* label);
GtkWidget* kv_gui_add_button(GtkWidget* container, const char* label);
GtkWidget* kv_gui_pack_button(GtkWidget* box, const char* label, int is_default);
GtkWidget* kv_gui_pack_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                           float x_scale, float y_scale, const char* label, int is_default);

// Check button: label or NULL, initial state. Packed ones do not expand.
GtkWidget* kv_gui_create_check_button(const char* label, int is_active);
GtkWidget* kv_gui_add_check_button(GtkWidget* container, const char* label, int is_active);
GtkWidget* kv_gui_pack_check_button(GtkWidget* box, const char* label, int is_active);
GtkWidget* kv_gui_pack_check_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                 float x_scale, float y_scale, const char* label, int is_active);

// Combo box (does not expand when packed).
GtkWidget* kv_gui_create_combo_box(void);
GtkWidget* kv_gui_pack_combo_box(GtkWidget* box);

// Text combo box; attached with x GTK_EXPAND | GTK_FILL, y GTK_SHRINK.
GtkWidget* kv_gui_create_combo_box_text(void);
GtkWidget* kv_gui_add_combo_box_text(GtkWidget* container);
GtkWidget* kv_gui_attach_combo_box_text(GtkWidget* table, guint left, guint right, guint top, guint bottom);
GtkWidget* kv_gui_pack_combo_box_text(GtkWidget* box, int expand);
GtkWidget* kv_gui_pack_combo_box_text_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                   float x_scale, float y_scale);

// Dialog kinds: which buttons the action area gets.
enum {
    KV_GUI_DIALOG_NO_BUTTONS = 0,
    KV_GUI_DIALOG_OK = 1,      // "OK" (GTK_RESPONSE_OK)
    KV_GUI_DIALOG_CLOSE = 2,   // "Close" (GTK_RESPONSE_CLOSE)
    KV_GUI_DIALOG_YES_NO = 4,  // "No" (GTK_RESPONSE_NO) and "Yes" (GTK_RESPONSE_YES)
};
// A modal dialog, destroyed with its parent, its buttons spread over the
// action area; any other kind adds no button. Returned hidden.
GtkWidget* kv_gui_create_dialog(const char* title, int kind);

// Drawing area (expands when packed).
GtkWidget* kv_gui_create_drawing_area(void);
GtkWidget* kv_gui_add_drawing_area(GtkWidget* container);
GtkWidget* kv_gui_pack_drawing_area(GtkWidget* box);

// Entry: initial text or NULL; Enter activates the window's default when
// `activates_default` is set. Attached with x GTK_EXPAND | GTK_FILL,
// y GTK_SHRINK.
GtkWidget* kv_gui_create_entry(const char* text, int activates_default);
GtkWidget* kv_gui_attach_entry(GtkWidget* table, guint left, guint right, guint top, guint bottom,
                               const char* text, int activates_default);
GtkWidget* kv_gui_pack_entry(GtkWidget* box, int expand, const char* text, int activates_default);

// Event box
GtkWidget* kv_gui_create_event_box(void);
GtkWidget* kv_gui_add_event_box(GtkWidget* container);

// Expander (does not expand when packed).
GtkWidget* kv_gui_create_expander(const char* label);
GtkWidget* kv_gui_pack_expander(GtkWidget* box, const char* label);
// An expander packed into the box holding a horizontal box with a top
// margin of 8 and no other margin; returns the horizontal box.
GtkWidget* kv_gui_pack_hbox_in_expander(GtkWidget* box, const char* label, int spacing);

// Frame with a title (or NULL).
GtkWidget* kv_gui_create_frame(const char* title);
GtkWidget* kv_gui_pack_frame(GtkWidget* box, int expand, const char* title);
GtkWidget* kv_gui_create_frame_with_markup_label(const char* markup);
GtkWidget* kv_gui_create_frame_with_input_field_label(const char* field_name, int is_required);
GtkWidget* kv_gui_pack_frame_with_input_field_label(GtkWidget* box, int expand, const char* field_name,
                                                    int is_required);

// Grid: 8-pixel row and column spacing when `spacing` is set, else 0.
GtkWidget* kv_gui_create_grid(int spacing);

// Horizontal and vertical boxes: 8-pixel spacing when `spacing` is set, else
// 0; not homogeneous. Attached with x GTK_EXPAND | GTK_FILL when `x_expand`
// is set, else GTK_SHRINK, and the same for y.
GtkWidget* kv_gui_create_hbox(int spacing);
GtkWidget* kv_gui_add_hbox(GtkWidget* container, int spacing);
GtkWidget* kv_gui_attach_hbox(GtkWidget* table, guint left, guint right, guint top, guint bottom, int x_expand,
                              int y_expand, int spacing);
GtkWidget* kv_gui_pack_hbox(GtkWidget* box, int expand, int spacing);
GtkWidget* kv_gui_pack_hbox_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                         float x_scale, float y_scale, int spacing);
GtkWidget* kv_gui_pack_hbox_in_frame(GtkWidget* box, int expand, const char* title, int spacing);
GtkWidget* kv_gui_pack_hbox_in_frame_with_input_field_label(GtkWidget* box, int expand, const char* field_name,
                                                            int is_required, int spacing);
GtkWidget* kv_gui_create_vbox(int spacing);
GtkWidget* kv_gui_add_vbox(GtkWidget* container, int spacing);
GtkWidget* kv_gui_attach_vbox(GtkWidget* table, guint left, guint right, guint top, guint bottom, int x_expand,
                              int y_expand, int spacing);
GtkWidget* kv_gui_attach_vbox_to_grid(GtkWidget* grid, int left, int top, int width, int height, int spacing);
GtkWidget* kv_gui_pack_vbox(GtkWidget* box, int expand, int spacing);
GtkWidget* kv_gui_pack_vbox_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                         float x_scale, float y_scale, int spacing);
GtkWidget* kv_gui_pack_vbox_in_frame(GtkWidget* box, int expand, const char* title, int spacing);
GtkWidget* kv_gui_pack_vbox_in_frame_with_input_field_label(GtkWidget* box, int expand, const char* field_name,
                                                            int is_required, int spacing);

// Scroll bars without adjustment. Attached horizontal ones take x
// GTK_EXPAND | GTK_FILL, y GTK_SHRINK; vertical ones the other way round.
// A packed vertical one does not expand.
GtkWidget* kv_gui_create_hscrollbar(void);
GtkWidget* kv_gui_attach_hscrollbar(GtkWidget* table, guint left, guint right, guint top, guint bottom);
GtkWidget* kv_gui_create_vscrollbar(void);
GtkWidget* kv_gui_attach_vscrollbar(GtkWidget* table, guint left, guint right, guint top, guint bottom);
GtkWidget* kv_gui_pack_vscrollbar(GtkWidget* box);

// Image from a themed icon (does not expand when packed).
GtkWidget* kv_gui_create_image_from_icon_name(const char* icon_name, GtkIconSize size);
GtkWidget* kv_gui_add_image_from_icon_name(GtkWidget* container, const char* icon_name, GtkIconSize size);
GtkWidget* kv_gui_pack_image_from_icon_name(GtkWidget* box, const char* icon_name, GtkIconSize size);
GtkWidget* kv_gui_pack_image_from_icon_name_in_alignment(GtkWidget* box, int expand, float x_align,
                                                         float y_align, float x_scale, float y_scale,
                                                         const char* icon_name, GtkIconSize size);

// Label aligned within its area (gtk_misc_set_alignment). Attached with
// gtk_table_attach_defaults; packed ones do not expand.
GtkWidget* kv_gui_create_label(const char* text, float x_align, float y_align);
GtkWidget* kv_gui_add_label(GtkWidget* container, const char* text, float x_align, float y_align);
GtkWidget* kv_gui_attach_label(GtkWidget* table, guint left, guint right, guint top, guint bottom,
                               const char* text, float x_align, float y_align);
GtkWidget* kv_gui_pack_label(GtkWidget* box, const char* text, float x_align, float y_align);
// A label of a text of the user's that may be long (kv_gui_set_label_wrapping);
// a text of more than `max_lines` lines scrolls, so that the window keeps to
// the screen. Packed expanding when it scrolls, else not.
GtkWidget* kv_gui_pack_wrapping_label(GtkWidget* box, const char* text, float x_align, float y_align,
                                      int max_lines);
GtkWidget* kv_gui_create_label_with_markup(const char* markup, float x_align, float y_align);
GtkWidget* kv_gui_pack_label_with_markup(GtkWidget* box, const char* markup, float x_align, float y_align);
// The label of an input field: its name, a colon and for a required field
// an italic, half-transparent "(Required)".
GtkWidget* kv_gui_create_label_for_input_field(const char* field_name, int is_required, float x_align,
                                               float y_align);
GtkWidget* kv_gui_pack_label_for_input_field(GtkWidget* box, const char* field_name, int is_required,
                                             float x_align, float y_align);

// Notebook with scrollable tabs and the tab popup menu (expands when
// packed).
GtkWidget* kv_gui_create_notebook(void);
GtkWidget* kv_gui_pack_notebook(GtkWidget* box);

// Overlay
GtkWidget* kv_gui_create_overlay(void);
GtkWidget* kv_gui_add_overlay(GtkWidget* container);
GtkWidget* kv_gui_pack_overlay_in_frame(GtkWidget* box, int expand, const char* title);

// Radio button of a group (NULL starts a new one), or of the group of
// `member`; label or NULL, initial state. Packed ones do not expand.
GtkWidget* kv_gui_create_radio_button(GSList* group, const char* label, int is_active);
GtkWidget* kv_gui_pack_radio_button(GtkWidget* box, GSList* group, const char* label, int is_active);
GtkWidget* kv_gui_create_radio_button_from_widget(GtkWidget* member, const char* label, int is_active);
GtkWidget* kv_gui_pack_radio_button_from_widget(GtkWidget* box, GtkWidget* member, const char* label,
                                                int is_active);

// Scrolled window with a size request (-1 leaves a side unset), scroll-bar
// policies and shadow; overlay scrolling off. Expands when packed.
GtkWidget* kv_gui_create_scrolled_window(int width, int height, GtkPolicyType hscrollbar_policy,
                                         GtkPolicyType vscrollbar_policy, GtkShadowType shadow_type);
GtkWidget* kv_gui_add_scrolled_window(GtkWidget* container, int width, int height,
                                      GtkPolicyType hscrollbar_policy, GtkPolicyType vscrollbar_policy,
                                      GtkShadowType shadow_type);
GtkWidget* kv_gui_pack_scrolled_window(GtkWidget* box, int width, int height, GtkPolicyType hscrollbar_policy,
                                       GtkPolicyType vscrollbar_policy, GtkShadowType shadow_type);

// Separator (does not expand when packed).
GtkWidget* kv_gui_create_separator(GtkOrientation orientation);
GtkWidget* kv_gui_pack_separator(GtkWidget* box, GtkOrientation orientation);

// Space: an empty widget of the given size request. Attached with
// GTK_SHRINK both ways; packed ones do not expand.
GtkWidget* kv_gui_create_space(int width, int height);
GtkWidget* kv_gui_attach_space(GtkWidget* table, guint left, guint right, guint top, guint bottom, int width,
                               int height);
GtkWidget* kv_gui_attach_space_to_grid(GtkWidget* grid, int left, int top, int grid_width, int grid_height,
                                       int width, int height);
GtkWidget* kv_gui_pack_space(GtkWidget* box, int width, int height);
// An 8 by 8 space.
GtkWidget* kv_gui_pack_default_margin_space(GtkWidget* box);

// Stack (expands when packed) and stack sidebar (does not).
GtkWidget* kv_gui_create_stack(void);
GtkWidget* kv_gui_pack_stack(GtkWidget* box);
GtkWidget* kv_gui_create_stack_sidebar(void);
GtkWidget* kv_gui_pack_stack_sidebar(GtkWidget* box);

// Sunken frame: a frame without label, shadow GTK_SHADOW_IN. Attached with
// gtk_table_attach_defaults; expands when packed.
GtkWidget* kv_gui_create_sunken_frame(void);
GtkWidget* kv_gui_attach_sunken_frame(GtkWidget* table, guint left, guint right, guint top, guint bottom);
GtkWidget* kv_gui_attach_sunken_frame_to_grid(GtkWidget* grid, int left, int top, int width, int height);
GtkWidget* kv_gui_pack_sunken_frame(GtkWidget* box);

// Switch (does not expand when packed).
GtkWidget* kv_gui_create_switch(int is_active);
GtkWidget* kv_gui_pack_switch(GtkWidget* box, int is_active);

// Table with row and column spacing 8. The frame of the in-frame variant
// does not expand.
GtkWidget* kv_gui_create_table(guint rows, guint columns, int homogeneous);
GtkWidget* kv_gui_add_table(GtkWidget* container, guint rows, guint columns, int homogeneous);
GtkWidget* kv_gui_pack_table(GtkWidget* box, int expand, guint rows, guint columns, int homogeneous);
GtkWidget* kv_gui_pack_table_in_frame(GtkWidget* box, const char* title, guint rows, guint columns,
                                      int homogeneous);

// Text view wrapping at words; the cursor is shown when editable.
GtkWidget* kv_gui_create_text_view(int editable);
GtkWidget* kv_gui_add_text_view(GtkWidget* container, int editable);

// Toggle button: label or NULL.
GtkWidget* kv_gui_create_toggle_button(const char* label);
GtkWidget* kv_gui_add_toggle_button(GtkWidget* container, const char* label);
GtkWidget* kv_gui_pack_toggle_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                                  float x_scale, float y_scale, const char* label);

// Tree view; GTK_SELECTION_MULTIPLE when `multiple_selection` is set.
GtkWidget* kv_gui_create_tree_view(int headers_visible, int fixed_height_mode, int multiple_selection);
GtkWidget* kv_gui_add_tree_view(GtkWidget* container, int headers_visible, int fixed_height_mode,
                                int multiple_selection);

// Top-level window with title (or NULL) and an 8-pixel border. Hidden.
GtkWidget* kv_gui_create_window(const char* title);

// Setters and other operations

// A container gets the margin as its border width, any other widget as its
// four margins.
void kv_gui_set_surrounding_margin(GtkWidget* widget, int margin);
void kv_gui_set_default_surrounding_margin(GtkWidget* widget);
void kv_gui_set_margins(GtkWidget* widget, int top, int right, int bottom, int left);
void kv_gui_set_box_spacing(GtkWidget* box, int spacing);
// Sets the label, with 8 pixels of horizontal padding around its text.
void kv_gui_set_button_label(GtkWidget* button, const char* text);
// Borrowed.
const char* kv_gui_get_entry_text(GtkWidget* entry);
void kv_gui_set_entry_text(GtkWidget* entry, const char* text);
void kv_gui_set_label_text(GtkWidget* label, const char* text);
void kv_gui_set_label_markup(GtkWidget* label, const char* markup);
// For a label whose text comes from the user (a path, an object ID), which
// may run to thousands of characters without a blank: long lines wrap, at a
// blank where there is one and anywhere else otherwise, so the label never
// widens its window past the screen. The text itself is kept as it is. The
// label follows its text from then on: while its lines all fit, it keeps
// its own size.
void kv_gui_set_label_wrapping(GtkWidget* label);
// The same for a label that keeps to one line: a long text is cut in the
// middle with an ellipsis.
void kv_gui_set_label_ellipsizing(GtkWidget* label);
void kv_gui_set_frame_label(GtkWidget* frame, const char* text);
// The frame's label becomes a centred label made from the markup; NULL
// removes it.
void kv_gui_set_frame_label_markup(GtkWidget* frame, const char* markup);
// Sets the label of the nearest frame that is or encloses the widget; 0 when
// there is none, else 1.
int kv_gui_set_widget_frame_label(GtkWidget* widget, const char* text);

// Notebook labels of a page: the tab, the tab popup menu, or both.
void kv_gui_set_notebook_tab_label_text(GtkWidget* notebook, GtkWidget* page, const char* text);
void kv_gui_set_notebook_menu_label_text(GtkWidget* notebook, GtkWidget* page, const char* text);
void kv_gui_set_notebook_label_text(GtkWidget* notebook, GtkWidget* page, const char* text);
// The same with a label made from markup, aligned left and centred
// vertically.
void kv_gui_set_notebook_tab_label_markup(GtkWidget* notebook, GtkWidget* page, const char* markup);
void kv_gui_set_notebook_menu_label_markup(GtkWidget* notebook, GtkWidget* page, const char* markup);
void kv_gui_set_notebook_label_markup(GtkWidget* notebook, GtkWidget* page, const char* markup);
// Appends the page; a text sets its tab and menu labels, `margin` gives it an
// 8-pixel surrounding margin. Returns the page index, or a negative value
// after setting the error chain.
int kv_gui_append_notebook_page(GtkWidget* notebook, GtkWidget* page, const char* text, int margin);

// Background or foreground colour 0xRRGGBB for the normal, active, prelight,
// selected and insensitive states.
void kv_gui_set_widget_bg(GtkWidget* widget, guint32 color);
void kv_gui_set_widget_fg(GtkWidget* widget, guint32 color);

// 0 makes the widget sensitive, any other value insensitive.
void kv_gui_set_sensitivity(GtkWidget* widget, int value);
// 0 when the widget and all its ancestors are sensitive, else 1.
int kv_gui_get_sensitivity(GtkWidget* widget);

void kv_gui_disable_emojis_in_entry(GtkWidget* entry);
void kv_gui_disable_emojis_in_text_view(GtkWidget* text_view);

// 1 when column 0 (a string) of a row equals the text byte for byte.
int kv_gui_does_text_exist_in_list_store(GtkTreeModel* model, const char* text);
void kv_gui_remove_all_from_combo_box_text(GtkWidget* combo_box_text);
// Shrinks a realized window that is neither maximized nor full-screen to
// its natural size.
void kv_gui_resize_window_to_minimum_unless_maximized(GtkWidget* window);
// "<object ID> - <program title> 3.2.3", without the ID part when
// `object_id` is NULL. New text; the caller frees it.
char* kv_gui_generate_main_window_title(const char* program_title, const char* object_id);

// Font descriptions, for kv_gui_get_font_description's `style`.
enum {
    KV_GUI_FONT_STYLE_PLAIN = 0,
    KV_GUI_FONT_STYLE_BOLD = 1,
    KV_GUI_FONT_STYLE_ITALIC = 2,
    KV_GUI_FONT_STYLE_LARGE_HEADER = 3,  // bold "Arial, Sans", 1.6 times the size
};
// The widget's font in the normal state, else (or for a NULL widget) "Sans"
// at `fallback_size` pixels, in the given style. New; free with pango_font_description_free.
PangoFontDescription* kv_gui_get_font_description(GtkWidget* widget, int style, double fallback_size);
// Multiplies the size by `factor` (whole Pango units), keeping it absolute
// when it was absolute.
void kv_gui_scale_font_description(PangoFontDescription* description, double factor);
