#include "gui/gui.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "gui/css.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_util.h"

#include <string.h>

namespace {

using kv::gui::added;
using kv::gui::packed;
using kv::gui::shown;

constexpr int default_margin = 8;
constexpr char program_version[] = "3.2.3";

constexpr auto expand_fill = static_cast<GtkAttachOptions>(GTK_EXPAND | GTK_FILL);
constexpr auto shrink = GTK_SHRINK;

int spacing_for(int spacing_flag)
{
    return spacing_flag ? default_margin : 0;
}

GtkWidget* attached(GtkWidget* table, GtkWidget* widget, guint left, guint right, guint top, guint bottom,
                    GtkAttachOptions x_options, GtkAttachOptions y_options)
{
    gtk_table_attach(GTK_TABLE(table), widget, left, right, top, bottom, x_options, y_options, 0, 0);
    return widget;
}

GtkWidget* attached_with_defaults(GtkWidget* table, GtkWidget* widget, guint left, guint right, guint top,
                                  guint bottom)
{
    gtk_table_attach_defaults(GTK_TABLE(table), widget, left, right, top, bottom);
    return widget;
}

GtkWidget* attached_to_grid(GtkWidget* grid, GtkWidget* widget, int left, int top, int width, int height)
{
    gtk_grid_attach(GTK_GRID(grid), widget, left, top, width, height);
    return widget;
}

GtkWidget* in_alignment(GtkWidget* box, int expand, float x_align, float y_align, float x_scale, float y_scale,
                        GtkWidget* widget)
{
    return added(kv_gui_pack_alignment(box, expand, x_align, y_align, x_scale, y_scale), widget);
}

// The framed widget keeps the default margin from the frame's edge.
GtkWidget* in_frame(GtkWidget* frame, GtkWidget* widget)
{
    added(frame, widget);
    gtk_container_set_border_width(GTK_CONTAINER(widget), default_margin);
    return widget;
}

GtkWidget* with_default(GtkWidget* button, int is_default)
{
    if (is_default) {
        gtk_widget_set_can_default(button, TRUE);
        gtk_widget_grab_default(button);
    }
    return button;
}

GtkAttachOptions options_for(int expand_flag)
{
    return expand_flag ? expand_fill : shrink;
}

GdkColor widened(guint32 color)
{
    GdkColor result{};
    result.red = static_cast<guint16>(((color >> 16) & 0xFF) * 257);
    result.green = static_cast<guint16>(((color >> 8) & 0xFF) * 257);
    result.blue = static_cast<guint16>((color & 0xFF) * 257);
    return result;
}

constexpr GtkStateType colored_states[] = {GTK_STATE_NORMAL, GTK_STATE_ACTIVE, GTK_STATE_PRELIGHT,
                                           GTK_STATE_SELECTED, GTK_STATE_INSENSITIVE};

GtkWidget* markup_label_for_notebook(const char* markup)
{
    return kv_gui_create_label_with_markup(markup, 0.0f, 0.5f);
}

}  // namespace

int kv_gui_get_default_margin(void)
{
    return default_margin;
}

// Alignment

GtkWidget* kv_gui_create_alignment(float x_align, float y_align, float x_scale, float y_scale)
{
    return shown(gtk_alignment_new(x_align, y_align, x_scale, y_scale));
}

GtkWidget* kv_gui_add_alignment(GtkWidget* container, float x_align, float y_align, float x_scale, float y_scale)
{
    return added(container, kv_gui_create_alignment(x_align, y_align, x_scale, y_scale));
}

GtkWidget* kv_gui_pack_alignment(GtkWidget* box, int expand, float x_align, float y_align, float x_scale,
                                 float y_scale)
{
    return packed(box, kv_gui_create_alignment(x_align, y_align, x_scale, y_scale), expand);
}

GtkWidget* kv_gui_create_alignment_for_widget(GtkWidget* widget, float x_align, float y_align, float x_scale,
                                              float y_scale)
{
    GtkWidget* alignment = kv_gui_create_alignment(x_align, y_align, x_scale, y_scale);
    added(alignment, widget);
    return alignment;
}

// Button

GtkWidget* kv_gui_create_button(const char* label)
{
    return shown(label ? gtk_button_new_with_label(label) : gtk_button_new());
}

GtkWidget* kv_gui_add_button(GtkWidget* container, const char* label)
{
    return added(container, kv_gui_create_button(label));
}

GtkWidget* kv_gui_pack_button(GtkWidget* box, const char* label, int is_default)
{
    return with_default(packed(box, kv_gui_create_button(label), FALSE), is_default);
}

GtkWidget* kv_gui_pack_button_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                           float x_scale, float y_scale, const char* label, int is_default)
{
    return with_default(
        in_alignment(box, expand, x_align, y_align, x_scale, y_scale, kv_gui_create_button(label)), is_default);
}

// Check button

GtkWidget* kv_gui_create_check_button(const char* label, int is_active)
{
    GtkWidget* button = label ? gtk_check_button_new_with_label(label) : gtk_check_button_new();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), is_active != 0);
    return shown(button);
}

GtkWidget* kv_gui_add_check_button(GtkWidget* container, const char* label, int is_active)
{
    return added(container, kv_gui_create_check_button(label, is_active));
}

GtkWidget* kv_gui_pack_check_button(GtkWidget* box, const char* label, int is_active)
{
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

// Dialog

GtkWidget* kv_gui_create_dialog(const char* title, int kind)
{
    GtkWidget* dialog = gtk_dialog_new();
    if (title)
        gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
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
        gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_YES, GTK_RESPONSE_NO, -1);
        break;
    default:
        break;
    }
    gtk_button_box_set_layout(GTK_BUTTON_BOX(gtk_dialog_get_action_area(GTK_DIALOG(dialog))),
                              GTK_BUTTONBOX_EXPAND);
    kv_css_style_widget(dialog,
                        "dialog { -GtkDialog-action-area-border: 0px; -GtkDialog-content-area-border: 0px }");
    return dialog;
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
    return packed(box, kv_gui_create_drawing_area(), TRUE);
}

// Entry

GtkWidget* kv_gui_create_entry(const char* text, int activates_default)
{
    GtkWidget* entry = gtk_entry_new();
    if (text)
        gtk_entry_set_text(GTK_ENTRY(entry), text);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), activates_default != 0);
    kv_gui_disable_emojis_in_entry(entry);
    return shown(entry);
}

GtkWidget* kv_gui_attach_entry(GtkWidget* table, guint left, guint right, guint top, guint bottom,
                               const char* text, int activates_default)
{
    return attached(table, kv_gui_create_entry(text, activates_default), left, right, top, bottom, expand_fill,
                    shrink);
}

GtkWidget* kv_gui_pack_entry(GtkWidget* box, int expand, const char* text, int activates_default)
{
    return packed(box, kv_gui_create_entry(text, activates_default), expand);
}

// Event box

GtkWidget* kv_gui_create_event_box(void)
{
    return shown(gtk_event_box_new());
}

GtkWidget* kv_gui_add_event_box(GtkWidget* container)
{
    return added(container, kv_gui_create_event_box());
}

// Expander

GtkWidget* kv_gui_create_expander(const char* label)
{
    return shown(gtk_expander_new(label));
}

GtkWidget* kv_gui_pack_expander(GtkWidget* box, const char* label)
{
    return packed(box, kv_gui_create_expander(label), FALSE);
}

GtkWidget* kv_gui_pack_hbox_in_expander(GtkWidget* box, const char* label, int spacing)
{
    GtkWidget* hbox = kv_gui_add_hbox(kv_gui_pack_expander(box, label), spacing);
    gtk_widget_set_margin_top(hbox, default_margin);
    return hbox;
}

// Frame

GtkWidget* kv_gui_create_frame(const char* title)
{
    return shown(gtk_frame_new(title));
}

GtkWidget* kv_gui_pack_frame(GtkWidget* box, int expand, const char* title)
{
    return packed(box, kv_gui_create_frame(title), expand);
}

GtkWidget* kv_gui_create_frame_with_markup_label(const char* markup)
{
    GtkWidget* frame = kv_gui_create_frame(nullptr);
    kv_gui_set_frame_label_markup(frame, markup);
    return frame;
}

GtkWidget* kv_gui_create_frame_with_input_field_label(const char* field_name, int is_required)
{
    kv::GStr markup(kv_util_format_input_field_label_markup(field_name, is_required));
    return kv_gui_create_frame_with_markup_label(markup.get());
}

GtkWidget* kv_gui_pack_frame_with_input_field_label(GtkWidget* box, int expand, const char* field_name,
                                                    int is_required)
{
    return packed(box, kv_gui_create_frame_with_input_field_label(field_name, is_required), expand);
}

// Grid

GtkWidget* kv_gui_create_grid(int spacing)
{
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), spacing_for(spacing));
    gtk_grid_set_column_spacing(GTK_GRID(grid), spacing_for(spacing));
    return shown(grid);
}

// Boxes: the horizontal and vertical families differ only in orientation.

namespace {

constexpr auto horizontal = GTK_ORIENTATION_HORIZONTAL;
constexpr auto vertical = GTK_ORIENTATION_VERTICAL;

GtkWidget* create_box(GtkOrientation orientation, int spacing)
{
    return shown(gtk_box_new(orientation, spacing_for(spacing)));
}

GtkWidget* attach_box(GtkOrientation orientation, GtkWidget* table, guint left, guint right, guint top,
                      guint bottom, int x_expand, int y_expand, int spacing)
{
    return attached(table, create_box(orientation, spacing), left, right, top, bottom, options_for(x_expand),
                    options_for(y_expand));
}

GtkWidget* pack_box_in_alignment(GtkOrientation orientation, GtkWidget* box, int expand, float x_align,
                                 float y_align, float x_scale, float y_scale, int spacing)
{
    return in_alignment(box, expand, x_align, y_align, x_scale, y_scale, create_box(orientation, spacing));
}

GtkWidget* pack_box_in_frame(GtkOrientation orientation, GtkWidget* box, int expand, const char* title,
                             int spacing)
{
    return in_frame(kv_gui_pack_frame(box, expand, title), create_box(orientation, spacing));
}

GtkWidget* pack_box_in_input_field_frame(GtkOrientation orientation, GtkWidget* box, int expand,
                                         const char* field_name, int is_required, int spacing)
{
    return in_frame(kv_gui_pack_frame_with_input_field_label(box, expand, field_name, is_required),
                    create_box(orientation, spacing));
}

}  // namespace

GtkWidget* kv_gui_create_hbox(int spacing)
{
    return create_box(horizontal, spacing);
}

GtkWidget* kv_gui_add_hbox(GtkWidget* container, int spacing)
{
    return added(container, create_box(horizontal, spacing));
}

GtkWidget* kv_gui_attach_hbox(GtkWidget* table, guint left, guint right, guint top, guint bottom, int x_expand,
                              int y_expand, int spacing)
{
    return attach_box(horizontal, table, left, right, top, bottom, x_expand, y_expand, spacing);
}

GtkWidget* kv_gui_pack_hbox(GtkWidget* box, int expand, int spacing)
{
    return packed(box, create_box(horizontal, spacing), expand);
}

GtkWidget* kv_gui_pack_hbox_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                         float x_scale, float y_scale, int spacing)
{
    return pack_box_in_alignment(horizontal, box, expand, x_align, y_align, x_scale, y_scale, spacing);
}

GtkWidget* kv_gui_pack_hbox_in_frame(GtkWidget* box, int expand, const char* title, int spacing)
{
    return pack_box_in_frame(horizontal, box, expand, title, spacing);
}

GtkWidget* kv_gui_pack_hbox_in_frame_with_input_field_label(GtkWidget* box, int expand, const char* field_name,
                                                            int is_required, int spacing)
{
    return pack_box_in_input_field_frame(horizontal, box, expand, field_name, is_required, spacing);
}

GtkWidget* kv_gui_create_vbox(int spacing)
{
    return create_box(vertical, spacing);
}

GtkWidget* kv_gui_add_vbox(GtkWidget* container, int spacing)
{
    return added(container, create_box(vertical, spacing));
}

GtkWidget* kv_gui_attach_vbox(GtkWidget* table, guint left, guint right, guint top, guint bottom, int x_expand,
                              int y_expand, int spacing)
{
    return attach_box(vertical, table, left, right, top, bottom, x_expand, y_expand, spacing);
}

GtkWidget* kv_gui_attach_vbox_to_grid(GtkWidget* grid, int left, int top, int width, int height, int spacing)
{
    return attached_to_grid(grid, create_box(vertical, spacing), left, top, width, height);
}

GtkWidget* kv_gui_pack_vbox(GtkWidget* box, int expand, int spacing)
{
    return packed(box, create_box(vertical, spacing), expand);
}

GtkWidget* kv_gui_pack_vbox_in_alignment(GtkWidget* box, int expand, float x_align, float y_align,
                                         float x_scale, float y_scale, int spacing)
{
    return pack_box_in_alignment(vertical, box, expand, x_align, y_align, x_scale, y_scale, spacing);
}

GtkWidget* kv_gui_pack_vbox_in_frame(GtkWidget* box, int expand, const char* title, int spacing)
{
    return pack_box_in_frame(vertical, box, expand, title, spacing);
}

GtkWidget* kv_gui_pack_vbox_in_frame_with_input_field_label(GtkWidget* box, int expand, const char* field_name,
                                                            int is_required, int spacing)
{
    return pack_box_in_input_field_frame(vertical, box, expand, field_name, is_required, spacing);
}

// Scroll bars

GtkWidget* kv_gui_create_hscrollbar(void)
{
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
    return attached(table, kv_gui_create_vscrollbar(), left, right, top, bottom, shrink, expand_fill);
}

GtkWidget* kv_gui_pack_vscrollbar(GtkWidget* box)
{
    return packed(box, kv_gui_create_vscrollbar(), FALSE);
}

// Image from icon name

GtkWidget* kv_gui_create_image_from_icon_name(const char* icon_name, GtkIconSize size)
{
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
    return attached_with_defaults(table, kv_gui_create_label(text, x_align, y_align), left, right, top, bottom);
}

GtkWidget* kv_gui_pack_label(GtkWidget* box, const char* text, float x_align, float y_align)
{
    return packed(box, kv_gui_create_label(text, x_align, y_align), FALSE);
}

GtkWidget* kv_gui_create_label_with_markup(const char* markup, float x_align, float y_align)
{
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
    kv::GStr markup(kv_util_format_input_field_label_markup(field_name, is_required));
    return kv_gui_create_label_with_markup(markup.get(), x_align, y_align);
}

GtkWidget* kv_gui_pack_label_for_input_field(GtkWidget* box, const char* field_name, int is_required,
                                             float x_align, float y_align)
{
    return packed(box, kv_gui_create_label_for_input_field(field_name, is_required, x_align, y_align), FALSE);
}

// Notebook

GtkWidget* kv_gui_create_notebook(void)
{
    GtkWidget* notebook = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
    gtk_notebook_popup_enable(GTK_NOTEBOOK(notebook));
    return shown(notebook);
}

GtkWidget* kv_gui_pack_notebook(GtkWidget* box)
{
    return packed(box, kv_gui_create_notebook(), TRUE);
}

// Overlay

GtkWidget* kv_gui_create_overlay(void)
{
    return shown(gtk_overlay_new());
}

GtkWidget* kv_gui_add_overlay(GtkWidget* container)
{
    return added(container, kv_gui_create_overlay());
}

GtkWidget* kv_gui_pack_overlay_in_frame(GtkWidget* box, int expand, const char* title)
{
    return in_frame(kv_gui_pack_frame(box, expand, title), kv_gui_create_overlay());
}

// Radio buttons

GtkWidget* kv_gui_create_radio_button(GSList* group, const char* label, int is_active)
{
    GtkWidget* button = label ? gtk_radio_button_new_with_label(group, label) : gtk_radio_button_new(group);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), is_active != 0);
    return shown(button);
}

GtkWidget* kv_gui_pack_radio_button(GtkWidget* box, GSList* group, const char* label, int is_active)
{
    return packed(box, kv_gui_create_radio_button(group, label, is_active), FALSE);
}

GtkWidget* kv_gui_create_radio_button_from_widget(GtkWidget* member, const char* label, int is_active)
{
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

// Scrolled window

GtkWidget* kv_gui_create_scrolled_window(int width, int height, GtkPolicyType hscrollbar_policy,
                                         GtkPolicyType vscrollbar_policy, GtkShadowType shadow_type)
{
    GtkWidget* window = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(window, width, height);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(window), hscrollbar_policy, vscrollbar_policy);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(window), shadow_type);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(window), FALSE);
    return shown(window);
}

GtkWidget* kv_gui_add_scrolled_window(GtkWidget* container, int width, int height,
                                      GtkPolicyType hscrollbar_policy, GtkPolicyType vscrollbar_policy,
                                      GtkShadowType shadow_type)
{
    return added(container,
                 kv_gui_create_scrolled_window(width, height, hscrollbar_policy, vscrollbar_policy, shadow_type));
}

GtkWidget* kv_gui_pack_scrolled_window(GtkWidget* box, int width, int height, GtkPolicyType hscrollbar_policy,
                                       GtkPolicyType vscrollbar_policy, GtkShadowType shadow_type)
{
    return packed(box,
                  kv_gui_create_scrolled_window(width, height, hscrollbar_policy, vscrollbar_policy, shadow_type),
                  TRUE);
}

// Separator

GtkWidget* kv_gui_create_separator(GtkOrientation orientation)
{
    return shown(gtk_separator_new(orientation));
}

GtkWidget* kv_gui_pack_separator(GtkWidget* box, GtkOrientation orientation)
{
    return packed(box, kv_gui_create_separator(orientation), FALSE);
}

// Space

GtkWidget* kv_gui_create_space(int width, int height)
{
    GtkWidget* space = gtk_alignment_new(0.0f, 0.0f, 0.0f, 0.0f);
    gtk_widget_set_size_request(space, width, height);
    return shown(space);
}

GtkWidget* kv_gui_attach_space(GtkWidget* table, guint left, guint right, guint top, guint bottom, int width,
                               int height)
{
    return attached(table, kv_gui_create_space(width, height), left, right, top, bottom, shrink, shrink);
}

GtkWidget* kv_gui_attach_space_to_grid(GtkWidget* grid, int left, int top, int grid_width, int grid_height,
                                       int width, int height)
{
    return attached_to_grid(grid, kv_gui_create_space(width, height), left, top, grid_width, grid_height);
}

GtkWidget* kv_gui_pack_space(GtkWidget* box, int width, int height)
{
    return packed(box, kv_gui_create_space(width, height), FALSE);
}

GtkWidget* kv_gui_pack_default_margin_space(GtkWidget* box)
{
    return kv_gui_pack_space(box, default_margin, default_margin);
}

// Stack

GtkWidget* kv_gui_create_stack(void)
{
    return shown(gtk_stack_new());
}

GtkWidget* kv_gui_pack_stack(GtkWidget* box)
{
    return packed(box, kv_gui_create_stack(), TRUE);
}

GtkWidget* kv_gui_create_stack_sidebar(void)
{
    return shown(gtk_stack_sidebar_new());
}

GtkWidget* kv_gui_pack_stack_sidebar(GtkWidget* box)
{
    return packed(box, kv_gui_create_stack_sidebar(), FALSE);
}

// Sunken frame

GtkWidget* kv_gui_create_sunken_frame(void)
{
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    return shown(frame);
}

GtkWidget* kv_gui_attach_sunken_frame(GtkWidget* table, guint left, guint right, guint top, guint bottom)
{
    return attached_with_defaults(table, kv_gui_create_sunken_frame(), left, right, top, bottom);
}

GtkWidget* kv_gui_attach_sunken_frame_to_grid(GtkWidget* grid, int left, int top, int width, int height)
{
    return attached_to_grid(grid, kv_gui_create_sunken_frame(), left, top, width, height);
}

GtkWidget* kv_gui_pack_sunken_frame(GtkWidget* box)
{
    return packed(box, kv_gui_create_sunken_frame(), TRUE);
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

// Table

GtkWidget* kv_gui_create_table(guint rows, guint columns, int homogeneous)
{
    GtkWidget* table = gtk_table_new(rows, columns, homogeneous != 0);
    gtk_table_set_row_spacings(GTK_TABLE(table), default_margin);
    gtk_table_set_col_spacings(GTK_TABLE(table), default_margin);
    return shown(table);
}

GtkWidget* kv_gui_add_table(GtkWidget* container, guint rows, guint columns, int homogeneous)
{
    return added(container, kv_gui_create_table(rows, columns, homogeneous));
}

GtkWidget* kv_gui_pack_table(GtkWidget* box, int expand, guint rows, guint columns, int homogeneous)
{
    return packed(box, kv_gui_create_table(rows, columns, homogeneous), expand);
}

GtkWidget* kv_gui_pack_table_in_frame(GtkWidget* box, const char* title, guint rows, guint columns,
                                      int homogeneous)
{
    return in_frame(kv_gui_pack_frame(box, FALSE, title), kv_gui_create_table(rows, columns, homogeneous));
}

// Text view

GtkWidget* kv_gui_create_text_view(int editable)
{
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), editable != 0);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), editable != 0);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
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
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), fixed_height_mode != 0);
    if (multiple_selection)
        gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_MULTIPLE);
    return shown(view);
}

GtkWidget* kv_gui_add_tree_view(GtkWidget* container, int headers_visible, int fixed_height_mode,
                                int multiple_selection)
{
    return added(container, kv_gui_create_tree_view(headers_visible, fixed_height_mode, multiple_selection));
}

// Window

GtkWidget* kv_gui_create_window(const char* title)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (title)
        gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_container_set_border_width(GTK_CONTAINER(window), default_margin);
    return window;
}

// Setters and other operations

void kv_gui_set_surrounding_margin(GtkWidget* widget, int margin)
{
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
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
    if (child && GTK_IS_MISC(child))
        gtk_misc_set_padding(GTK_MISC(child), default_margin, 0);
}

const char* kv_gui_get_entry_text(GtkWidget* entry)
{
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

void kv_gui_set_frame_label(GtkWidget* frame, const char* text)
{
    gtk_frame_set_label(GTK_FRAME(frame), text);
}

void kv_gui_set_frame_label_markup(GtkWidget* frame, const char* markup)
{
    GtkWidget* label = markup ? kv_gui_create_label_with_markup(markup, 0.5f, 0.5f) : nullptr;
    gtk_frame_set_label_widget(GTK_FRAME(frame), label);
}

int kv_gui_set_widget_frame_label(GtkWidget* widget, const char* text)
{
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
    int index = gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, nullptr);
    if (index < 0) {
        kv_error_set("Error when adding notebook page.");
        return index;
    }
    if (text)
        kv_gui_set_notebook_label_text(notebook, page, text);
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
    gtk_widget_set_sensitive(widget, value == 0);
}

int kv_gui_get_sensitivity(GtkWidget* widget)
{
    return gtk_widget_is_sensitive(widget) ? 0 : 1;
}

void kv_gui_disable_emojis_in_entry(GtkWidget* entry)
{
    g_object_set(entry, "show-emoji-icon", FALSE, nullptr);
    GtkInputHints hints = gtk_entry_get_input_hints(GTK_ENTRY(entry));
    gtk_entry_set_input_hints(GTK_ENTRY(entry),
                              static_cast<GtkInputHints>((hints & ~GTK_INPUT_HINT_EMOJI) | GTK_INPUT_HINT_NO_EMOJI));
}

void kv_gui_disable_emojis_in_text_view(GtkWidget* text_view)
{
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
        gtk_tree_model_get(model, &iter, 0, &row_text, -1);
        kv::GStr owned(row_text);
        if (row_text && strcmp(row_text, text) == 0)
            return 1;
    }
    return 0;
}

void kv_gui_remove_all_from_combo_box_text(GtkWidget* combo_box_text)
{
    GtkComboBox* combo = GTK_COMBO_BOX(combo_box_text);
    gtk_combo_box_set_active(combo, 0);
    for (int active = gtk_combo_box_get_active(combo); active >= 0; active = gtk_combo_box_get_active(combo)) {
        gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(combo_box_text), active);
        gtk_combo_box_set_active(combo, 0);
    }
}

void kv_gui_resize_window_to_minimum_unless_maximized(GtkWidget* window)
{
    if (!gtk_widget_get_realized(window))
        return;
    GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(window));
    if (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))
        return;
    gtk_window_resize(GTK_WINDOW(window), 1, 1);
}

char* kv_gui_generate_main_window_title(const char* program_title, const char* object_id)
{
    if (object_id)
        return g_strdup_printf("%s - %s %s", object_id, program_title, program_version);
    return g_strdup_printf("%s %s", program_title, program_version);
}

PangoFontDescription* kv_gui_get_font_description(GtkWidget* widget, int style, double fallback_size)
{
    PangoFontDescription* description = nullptr;
    if (widget) {
        GtkStyleContext* context = gtk_widget_get_style_context(widget);
        gtk_style_context_save(context);
        gtk_style_context_set_state(context, GTK_STATE_FLAG_NORMAL);
        gtk_style_context_get(context, GTK_STATE_FLAG_NORMAL, GTK_STYLE_PROPERTY_FONT, &description, nullptr);
        gtk_style_context_restore(context);
    }
    if (!description) {
        description = pango_font_description_from_string("Sans");
        pango_font_description_set_absolute_size(description, fallback_size * PANGO_SCALE);
    }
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
        kv_gui_scale_font_description(description, 1.6);
        break;
    default:
        break;
    }
    return description;
}

void kv_gui_scale_font_description(PangoFontDescription* description, double factor)
{
    auto size = static_cast<gint>(pango_font_description_get_size(description) * factor);
    if (pango_font_description_get_size_is_absolute(description))
        pango_font_description_set_absolute_size(description, size);
    else
        pango_font_description_set_size(description, size);
}
