/*
 * A GTK 3 container that owns nine fixed children, five pickers and then four buttons, in slots
 * whose order matches DrawingPanelChildren and the layout module's indices. Every size query and
 * allocation gathers the visible children's natural sizes and passes them to the pure functions of
 * drawing_panel_layout, which decide whether the buttons share the picker row or move to a second
 * row. Each setter caches the active choice and pushes it to the matching child, and the getters
 * read only that cache. The children are sunk into the panel's own references at construction, and
 * destroy or remove releases them.
 */
#include "editor/drawing_panel.h"

#include "editor/color_picker.h"
#include "editor/drawing_panel_layout.h"
#include "editor/line_type_bar.h"
#include "editor/pattern_picker.h"
#include "editor/symbol_bar.h"
#include "editor/tool_picker.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"

// The active_* fields start at -1 in init and change only through the setters; a choice made
// inside a child is not read back here, so the cache follows the child only when the owner calls
// the setter.
struct _DrawingPanel {
    GtkContainer parent_instance;
    int active_color;
    int active_tool;
    int active_symbol;
    int active_line_type;
    int active_pattern_nr;
    int active_pattern_level;
    // Own references, in the order of DrawingPanelChildren.
    GtkWidget* children[drawing_panel_child_count];
    // The same pointers as children, kept under names; destroy resets them so that
    // drawing_panel_get_children hands out nulls afterwards rather than freed widgets.
    DrawingPanelChildren named;
};

G_DEFINE_TYPE(DrawingPanel, drawing_panel, GTK_TYPE_CONTAINER)

namespace {

// An empty slot or a hidden child keeps width and height 0 with visible false, which is what makes
// the layout skip a picker. Only the natural sizes are asked for; the children's minimums are
// never used.
PanelChildSizes natural_sizes(DrawingPanel* panel)
{
    PanelChildSizes sizes;
    for (int i = 0; i < drawing_panel_child_count; i++) {
        GtkWidget* child = panel->children[i];
        sizes[i].visible = child && gtk_widget_get_visible(child);
        if (sizes[i].visible) {
            gtk_widget_get_preferred_width(child, nullptr, &sizes[i].width);
            gtk_widget_get_preferred_height(child, nullptr, &sizes[i].height);
        }
    }
    return sizes;
}

// Nothing is cached: the rows are rebuilt on every query, so showing or hiding a child changes the
// very next measurement.
PanelRows rows_of(DrawingPanel* panel)
{
    return drawing_panel_rows(natural_sizes(panel), kv_gui_get_default_margin());
}

}  // namespace

static void drawing_panel_forall(GtkContainer* container, gboolean include_internals, GtkCallback callback,
                                 gpointer data)
{
    if (!include_internals)
        return;
    DrawingPanel* panel = EDITOR_DRAWING_PANEL(container);
    for (GtkWidget* child : panel->children)
        if (child)
            callback(child, data);
}

// Only the first slot that holds the widget is cleared; a widget the panel does not hold is
// ignored. The unref releases the reference taken by g_object_ref_sink in drawing_panel_new.
static void drawing_panel_remove(GtkContainer* container, GtkWidget* widget)
{
    DrawingPanel* panel = EDITOR_DRAWING_PANEL(container);
    for (GtkWidget*& child : panel->children) {
        if (child == widget) {
            child = nullptr;
            gtk_widget_unparent(widget);
            g_object_unref(widget);
            return;
        }
    }
}

static void drawing_panel_destroy(GtkWidget* widget)
{
    DrawingPanel* panel = EDITOR_DRAWING_PANEL(widget);
    // Each slot is cleared before its child is unparented, so a call back into forall or remove
    // during the unparent no longer finds that child.
    for (GtkWidget*& child : panel->children) {
        if (child) {
            GtkWidget* held = child;
            child = nullptr;
            gtk_widget_unparent(held);
            g_object_unref(held);
        }
    }
    panel->named = {};
    // The parent class's destroy runs only after all the children are released.
    GTK_WIDGET_CLASS(drawing_panel_parent_class)->destroy(widget);
}

// The height depends on the width because the buttons move to a second row when the panel is
// narrow.
static GtkSizeRequestMode drawing_panel_get_request_mode(GtkWidget*)
{
    return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

static void drawing_panel_get_preferred_width(GtkWidget* widget, int* minimum, int* natural)
{
    // The minimum is the wider row standing alone, and the natural width is both rows side by
    // side. For example, with first_width 300, second_width 150 and margin 6, the minimum is 300
    // and the natural width is 456.
    const PanelRows rows = rows_of(EDITOR_DRAWING_PANEL(widget));
    *minimum = drawing_panel_minimum_width(rows);
    *natural = drawing_panel_natural_width(rows);
}

static void drawing_panel_get_preferred_height_for_width(GtkWidget* widget, int width, int* minimum, int* natural)
{
    *minimum = *natural = drawing_panel_height_for_width(rows_of(EDITOR_DRAWING_PANEL(widget)), width);
}

static void drawing_panel_get_preferred_height(GtkWidget* widget, int* minimum, int* natural)
{
    // Without a width, the height is taken at the minimum width. That gives two rows whenever the
    // natural width exceeds the minimum, which is the tallest case.
    const PanelRows rows = rows_of(EDITOR_DRAWING_PANEL(widget));
    *minimum = *natural = drawing_panel_height_for_width(rows, drawing_panel_minimum_width(rows));
}

// The width does not depend on the height, so the given height is ignored.
static void drawing_panel_get_preferred_width_for_height(GtkWidget* widget, int, int* minimum, int* natural)
{
    drawing_panel_get_preferred_width(widget, minimum, natural);
}

static void drawing_panel_size_allocate(GtkWidget* widget, GtkAllocation* allocation)
{
    DrawingPanel* panel = EDITOR_DRAWING_PANEL(widget);
    gtk_widget_set_allocation(widget, allocation);
    // The places come from the natural sizes, so each child gets exactly its natural size even
    // when the allocation is narrower than the layout needs.
    const PanelPlaces places = drawing_panel_place(natural_sizes(panel), kv_gui_get_default_margin(), allocation->x,
                                                   allocation->y, allocation->width);
    for (int i = 0; i < drawing_panel_child_count; i++) {
        // Buttons are always marked as placed, so this visibility check is what keeps hidden
        // buttons unallocated.
        if (!panel->children[i] || !places[i].placed || !gtk_widget_get_visible(panel->children[i]))
            continue;
        GtkAllocation child = {places[i].x, places[i].y, places[i].width, places[i].height};
        gtk_widget_size_allocate(panel->children[i], &child);
    }
}

static void drawing_panel_init(DrawingPanel* panel)
{
    // Without its own GdkWindow the panel draws through its parent's window, and the allocation's
    // x and y are in that window's coordinates.
    gtk_widget_set_has_window(GTK_WIDGET(panel), FALSE);
    panel->active_color = panel->active_tool = panel->active_symbol = panel->active_line_type =
        panel->active_pattern_nr = panel->active_pattern_level = -1;
}

static void drawing_panel_class_init(DrawingPanelClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->destroy = drawing_panel_destroy;
    widget_class->get_request_mode = drawing_panel_get_request_mode;
    widget_class->get_preferred_width = drawing_panel_get_preferred_width;
    widget_class->get_preferred_height = drawing_panel_get_preferred_height;
    widget_class->get_preferred_height_for_width = drawing_panel_get_preferred_height_for_width;
    widget_class->get_preferred_width_for_height = drawing_panel_get_preferred_width_for_height;
    widget_class->size_allocate = drawing_panel_size_allocate;
    GtkContainerClass* container_class = GTK_CONTAINER_CLASS(klass);
    container_class->forall = drawing_panel_forall;
    container_class->remove = drawing_panel_remove;
}

GtkWidget* drawing_panel_new(EditorSession* session, GtkWindow* parent, ViewCanvas* canvas)
{
    DrawingPanel* panel = EDITOR_DRAWING_PANEL(g_object_new(TYPE_DRAWING_PANEL, nullptr));
    // This order must match DrawingPanelChildren and the layout indices: the five pickers first,
    // then the four buttons.
    GtkWidget* made[drawing_panel_child_count] = {
        color_picker_new(session, parent),
        tool_picker_new(session, canvas),
        symbol_bar_new(0),
        line_type_bar_new(session, 0),
        pattern_picker_new(session, parent),
        kv_gui_create_icon_button("Undo", nullptr),
        kv_gui_create_icon_button("Redo", nullptr),
        kv_gui_create_icon_button("Finish mark", "positive.png"),
        kv_gui_create_icon_button("Cancel", nullptr),
    };
    for (int i = 0; i < drawing_panel_child_count; i++) {
        // Sinking the floating reference gives the panel the reference that remove and destroy
        // later drop.
        panel->children[i] = GTK_WIDGET(g_object_ref_sink(made[i]));
        gtk_widget_set_parent(made[i], GTK_WIDGET(panel));
        gtk_widget_show(made[i]);
    }
    // The names are filled from the same array in slot order, so named and children point to the
    // same widgets.
    panel->named = {made[0], made[1], made[2], made[3], made[4], made[5], made[6], made[7], made[8]};
    return GTK_WIDGET(panel);
}

const DrawingPanelChildren* drawing_panel_get_children(DrawingPanel* panel) { return &panel->named; }

void drawing_panel_set_active_color(DrawingPanel* panel, int color)
{
    panel->active_color = color;
    color_picker_set_active_color(EDITOR_COLOR_PICKER(panel->named.color_picker), color);
}

int drawing_panel_get_active_color(DrawingPanel* panel) { return panel->active_color; }

void drawing_panel_set_active_tool(DrawingPanel* panel, int tool)
{
    panel->active_tool = tool;
    tool_picker_set_active_tool(EDITOR_TOOL_PICKER(panel->named.tool_picker), tool);
    // A negative tool hides the three bars, and nothing in this file shows them again when a tool
    // of 0 or above is set.
    if (tool < 0) {
        gtk_widget_hide(panel->named.symbol_bar);
        gtk_widget_hide(panel->named.line_type_bar);
        gtk_widget_hide(panel->named.pattern_picker);
    }
}

int drawing_panel_get_active_tool(DrawingPanel* panel) { return panel->active_tool; }

void drawing_panel_set_active_symbol(DrawingPanel* panel, int symbol)
{
    panel->active_symbol = symbol;
    symbol_bar_set_active_symbol(EDITOR_SYMBOL_BAR(panel->named.symbol_bar), symbol);
}

int drawing_panel_get_active_symbol(DrawingPanel* panel) { return panel->active_symbol; }

void drawing_panel_set_active_line_type(DrawingPanel* panel, int line_type)
{
    panel->active_line_type = line_type;
    line_type_bar_set_active_line_type(EDITOR_LINE_TYPE_BAR(panel->named.line_type_bar), line_type);
}

int drawing_panel_get_active_line_type(DrawingPanel* panel) { return panel->active_line_type; }

void drawing_panel_set_active_pattern(DrawingPanel* panel, int number, int level)
{
    panel->active_pattern_nr = number;
    panel->active_pattern_level = level;
    pattern_picker_set_active_pattern(EDITOR_PATTERN_PICKER(panel->named.pattern_picker), number, level);
}

int drawing_panel_get_active_pattern_nr(DrawingPanel* panel) { return panel->active_pattern_nr; }

int drawing_panel_get_active_pattern_level(DrawingPanel* panel) { return panel->active_pattern_level; }

// This choice is passed straight to the line-type bar and is not cached in the panel.
void drawing_panel_set_has_line_type_none_choice(DrawingPanel* panel, int flag)
{
    line_type_bar_set_has_line_type_none_choice(EDITOR_LINE_TYPE_BAR(panel->named.line_type_bar), flag);
}

KvRemarkList* drawing_panel_get_selected_remarks(DrawingPanel* panel)
{
    return tool_picker_get_selected_remarks(EDITOR_TOOL_PICKER(panel->named.tool_picker));
}

const char* drawing_panel_get_selected_text(DrawingPanel* panel)
{
    return tool_picker_get_selected_text(EDITOR_TOOL_PICKER(panel->named.tool_picker));
}
