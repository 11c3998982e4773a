// The builders of containers and layout widgets: boxes, frames, grids, tables, notebooks and the like.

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
using kv::gui::internal::default_margin;
using kv::gui::internal::expand_fill;
using kv::gui::internal::in_alignment;
using kv::gui::internal::shrink;

// The argument is a flag, not a pixel count: any non-zero value gives default_margin and zero
// gives none, so kv_gui_create_hbox(5) and kv_gui_create_hbox(1) get the same spacing.
int spacing_for(int spacing_flag)
{
    return spacing_flag ? default_margin : 0;
}

// Grid counterpart of the table attachment: cells are given as a left/top origin plus a
// width/height span instead of edge coordinates; it returns the child so builders can go on
// filling it.
GtkWidget* attached_to_grid(GtkWidget* grid, GtkWidget* widget, int left, int top, int width, int height)
{
    gtk_grid_attach(GTK_GRID(grid), widget, left, top, width, height);
    return widget;
}

// The framed widget keeps the default margin from the frame's edge.
GtkWidget* in_frame(GtkWidget* frame, GtkWidget* widget)
{
    // Returns the child, not the frame, so the caller fills the inner container; the frame stays
    // reachable as its parent.
    added(frame, widget);
    // The border width is set on the child, so the child must be a GtkContainer; the callers here
    // pass a box, an overlay or a table.
    gtk_container_set_border_width(GTK_CONTAINER(widget), default_margin);
    return widget;
}

GtkAttachOptions options_for(int expand_flag)
{
    // Turns a boolean expand flag into table attach options: non-zero gives expand_fill and zero
    // gives shrink.
    return expand_flag ? expand_fill : shrink;
}

}  // namespace

// Alignment

GtkWidget* kv_gui_create_alignment(float x_align, float y_align, float x_scale, float y_scale)
{
    // The create helpers here return widgets that are already shown, so the add, attach and pack
    // helpers need no separate show call.
    return shown(gtk_alignment_new(x_align, y_align, x_scale, y_scale));
}

GtkWidget* kv_gui_add_alignment(GtkWidget* container, float x_align, float y_align, float x_scale, float y_scale)
{
    // Add helpers put the new widget into any GtkContainer and return the new widget, not the
    // container.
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
    // Returns the alignment that wraps the widget rather than the widget itself, unlike the add
    // and pack helpers; the wrapped widget is not shown here.
    GtkWidget* alignment = kv_gui_create_alignment(x_align, y_align, x_scale, y_scale);
    added(alignment, widget);
    return alignment;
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
    // The expander is packed without expansion, and the hbox becomes its only child.
    GtkWidget* hbox = kv_gui_add_hbox(kv_gui_pack_expander(box, label), spacing);
    // The top margin keeps the hbox content clear of the expander's title row.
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
    // Created without a title so the label can be set as markup instead of plain text.
    GtkWidget* frame = kv_gui_create_frame(nullptr);
    kv_gui_set_frame_label_markup(frame, markup);
    return frame;
}

GtkWidget* kv_gui_create_frame_with_input_field_label(const char* field_name, int is_required)
{
    // The formatted markup is owned by the guard and lives only until this function returns, after
    // the frame's label has been set from it.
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
    // The same flag drives both row and column spacing, so a grid is spaced both ways or not at
    // all.
    gtk_grid_set_row_spacing(GTK_GRID(grid), spacing_for(spacing));
    gtk_grid_set_column_spacing(GTK_GRID(grid), spacing_for(spacing));
    return shown(grid);
}

// Boxes: the horizontal and vertical families differ only in orientation.

namespace {

// Shorthands for the orientation, which is the only thing that separates each horizontal builder
// from its vertical twin.
constexpr auto horizontal = GTK_ORIENTATION_HORIZONTAL;
constexpr auto vertical = GTK_ORIENTATION_VERTICAL;

GtkWidget* create_box(GtkOrientation orientation, int spacing)
{
    return shown(gtk_box_new(orientation, spacing_for(spacing)));
}

GtkWidget* attach_box(GtkOrientation orientation, GtkWidget* table, guint left, guint right, guint top,
                      guint bottom, int x_expand, int y_expand, int spacing)
{
    // Each axis is converted on its own, so x_expand=1, y_expand=0 gives a box that grows in width
    // but takes shrink on its height in the table cell.
    return attached(table, create_box(orientation, spacing), left, right, top, bottom, options_for(x_expand),
                    options_for(y_expand));
}

GtkWidget* pack_box_in_alignment(GtkOrientation orientation, GtkWidget* box, int expand, float x_align,
                                 float y_align, float x_scale, float y_scale, int spacing)
{
    // The box is created first and handed to in_alignment with the parent box and the alignment
    // settings; whatever in_alignment returns is what callers fill.
    return in_alignment(box, expand, x_align, y_align, x_scale, y_scale, create_box(orientation, spacing));
}

GtkWidget* pack_box_in_frame(GtkOrientation orientation, GtkWidget* box, int expand, const char* title,
                             int spacing)
{
    // The frame is packed into `box` first and the new box goes inside it with the default margin;
    // the inner box is returned, the frame is not.
    return in_frame(kv_gui_pack_frame(box, expand, title), create_box(orientation, spacing));
}

GtkWidget* pack_box_in_input_field_frame(GtkOrientation orientation, GtkWidget* box, int expand,
                                         const char* field_name, int is_required, int spacing)
{
    // Same as the titled frame case, but the frame's label is the formatted input-field markup
    // built from field_name and is_required.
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

// Table coordinates are cell edges, so left=0, right=2 spans two columns and top=1, bottom=2 is
// the second row.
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

// Grid coordinates are origin plus span, so left=0, top=1, width=2, height=1 places the box across
// two columns of the second row.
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

// Notebook

GtkWidget* kv_gui_create_notebook(void)
{
    GtkWidget* notebook = gtk_notebook_new();
    // Scrollable tabs keep many pages from widening the window, and the popup lets the user pick a
    // page from a menu opened on the tab area.
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
    gtk_notebook_popup_enable(GTK_NOTEBOOK(notebook));
    return shown(notebook);
}

GtkWidget* kv_gui_pack_notebook(GtkWidget* box)
{
    // Notebooks always expand and fill the box they are packed into.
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
    // The overlay is returned, not the frame, so callers add the main child and the overlays to
    // it.
    return in_frame(kv_gui_pack_frame(box, expand, title), kv_gui_create_overlay());
}

// Scrolled window

GtkWidget* kv_gui_create_scrolled_window(int width, int height, GtkPolicyType hscrollbar_policy,
                                         GtkPolicyType vscrollbar_policy, GtkShadowType shadow_type)
{
    GtkWidget* window = gtk_scrolled_window_new(nullptr, nullptr);
    // A width or height of -1 leaves that dimension at its natural size; other values request a
    // minimum size in pixels.
    gtk_widget_set_size_request(window, width, height);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(window), hscrollbar_policy, vscrollbar_policy);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(window), shadow_type);
    // With overlay scrolling off, scrollbars take their own space instead of fading in over the
    // content.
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
    // Scrolled windows always expand and fill the box; width and height act only as a minimum size
    // request.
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
    // An empty alignment serves as a blank placeholder: its zero alignment and scale have no child
    // to act on, so only the size request matters.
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
    // Gives a square gap of default_margin on each side, the same spacing that a non-zero spacing
    // flag gives boxes and grids.
    return kv_gui_pack_space(box, default_margin, default_margin);
}

// Stack

GtkWidget* kv_gui_create_stack(void)
{
    return shown(gtk_stack_new());
}

GtkWidget* kv_gui_pack_stack(GtkWidget* box)
{
    // The stack expands to fill the box while the sidebar keeps its natural size, so a sidebar and
    // a stack packed into one hbox give the stack all the spare width.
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
    // An untitled frame with an inset shadow, which draws a sunken border around its child.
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
    // Always packed expanding, unlike titled frames, whose expansion the caller chooses.
    return packed(box, kv_gui_create_sunken_frame(), TRUE);
}

// Table

GtkWidget* kv_gui_create_table(guint rows, guint columns, int homogeneous)
{
    // Unlike boxes and grids, row and column spacing are always default_margin; a non-zero
    // `homogeneous` makes every cell the size of the largest one.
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
    // The frame is packed without expansion, and the returned table sits inside it with the
    // default margin from the frame's edge.
    return in_frame(kv_gui_pack_frame(box, FALSE, title), kv_gui_create_table(rows, columns, homogeneous));
}
