/*
 * A GTK widget with its own window that draws one part of a template as a text sheet and
 * implements GtkScrollable, so a scrolled window can drive it through the horizontal and vertical
 * adjustments. Drawing goes through the shared text-sheet context with rectangle recording on. The
 * click handler tests those recorded rectangles to find the segment, block or row under the
 * pointer, then runs the template menu for it. Each draw measures the content height and
 * reconfigures the vertical adjustment when it changes, so the scroll range follows edits made
 * through the menus.
 */
#include "templates_manager/text_sheet_editor.h"

#include "foundation/dlist.h"
#include "gfx/gfx_text_sheet.h"
#include "gui/gui_widget.h"
#include "gui/text_sheet_menu_gui.h"
#include "model/template.h"
#include "model/workspace.h"
#include "components/components_manager.h"
#include "templates_manager/text_sheet_editor_hits.h"

// The adjustments are owned references, sunk when set and released on destroy. `startup`, `templ`
// and `report_type` are borrowed, and a NULL `report_type` selects the basic-data sheet.
// `content_height` is the unscrolled height of the last drawing, and `add_segments_rectangle` is
// where the last drawing put the "Add segments" line.
struct _TextSheetEditor {
    GtkWidget parent_instance;
    GtkAdjustment* hadjustment;
    GtkScrollablePolicy hscroll_policy;
    GtkAdjustment* vadjustment;
    GtkScrollablePolicy vscroll_policy;
    KvComponentsManager* startup;
    KvTemplate* templ;
    KvTemplateReportType* report_type;
    KvGfxTextSheetContext context;
    int content_height;
    KvRectangle add_segments_rectangle;
};

// Property ids for the four GtkScrollable properties overridden in class init; PROP_0 keeps the
// zero id unused, as GObject property ids start at 1.
enum {
    PROP_0,
    PROP_HADJUSTMENT,
    PROP_HSCROLL_POLICY,
    PROP_VADJUSTMENT,
    PROP_VSCROLL_POLICY,
};

G_DEFINE_TYPE_WITH_CODE(TextSheetEditor, text_sheet_editor, GTK_TYPE_WIDGET,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_SCROLLABLE, nullptr))

namespace {

// The window's own size allocation, which the editor extends.
void (*own_window_size_allocate)(GtkWidget*, GtkAllocation*);

// Copies a computed adjustment into a GtkAdjustment in one call, so the value is set together with
// its new range.
void configure(GtkAdjustment* adjustment, const TextSheetEditorAdjustment& values)
{
    gtk_adjustment_configure(adjustment, values.value, values.lower, values.upper, values.step_increment,
                             values.page_increment, values.page_size);
}

// The horizontal range always equals the allocated width; nothing happens while no adjustment has
// been set.
void configure_hadjustment(TextSheetEditor* editor)
{
    if (editor->hadjustment)
        configure(editor->hadjustment,
                  text_sheet_editor_compute_hadjustment(gtk_widget_get_allocated_width(GTK_WIDGET(editor))));
}

// Passes the current value so the scroll position is kept, clamped by the computation when the
// content or the allocation has shrunk.
void configure_vadjustment(TextSheetEditor* editor)
{
    if (editor->vadjustment)
        configure(editor->vadjustment,
                  text_sheet_editor_compute_vadjustment(gtk_widget_get_allocated_height(GTK_WIDGET(editor)),
                                                        editor->content_height,
                                                        gtk_adjustment_get_value(editor->vadjustment)));
}

// A scroll only moves the drawing offset, so a redraw is all it needs.
void on_value_changed(GtkAdjustment*, gpointer data)
{
    gtk_widget_queue_draw(GTK_WIDGET(data));
}

// Disconnects this editor's handler before dropping its reference, since other holders of the
// adjustment can keep it alive after the editor is gone. A NULL slot is left as is.
void release_adjustment(TextSheetEditor* editor, GtkAdjustment** slot)
{
    if (!*slot)
        return;
    g_signal_handlers_disconnect_by_func(*slot, reinterpret_cast<gpointer>(on_value_changed), editor);
    g_clear_object(slot);
}

// Setting the same adjustment again does nothing. Setting NULL replaces the old adjustment with a
// fresh empty one, so the slot is not NULL after a set. The new adjustment is sunk and referenced,
// gets the redraw handler and is configured for the current allocation before the change is
// notified.
void set_adjustment(TextSheetEditor* editor, GtkAdjustment** slot, GtkAdjustment* adjustment, const char* property)
{
    if (adjustment && adjustment == *slot)
        return;
    release_adjustment(editor, slot);
    if (!adjustment)
        adjustment = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
    g_signal_connect(adjustment, "value-changed", G_CALLBACK(on_value_changed), editor);
    *slot = GTK_ADJUSTMENT(g_object_ref_sink(adjustment));
    // The slot's address tells which axis is being set.
    if (slot == &editor->hadjustment)
        configure_hadjustment(editor);
    else
        configure_vadjustment(editor);
    g_object_notify(G_OBJECT(editor), property);
}

// The policy is stored without a check for change, and a resize is queued because the scroll
// policy concerns how the widget is sized.
void set_policy(TextSheetEditor* editor, GtkScrollablePolicy* slot, int policy, const char* property)
{
    *slot = GtkScrollablePolicy(policy);
    gtk_widget_queue_resize(GTK_WIDGET(editor));
    g_object_notify(G_OBJECT(editor), property);
}

// Runs the template text-sheet menu for the given element; all three elements NULL is used for the
// "Add segments" line. Callers treat a result of 1 as a change that needs a redraw.
int run_menu(TextSheetEditor* editor, KvTextSheetSegment* segment, KvTextSheetBlock* block, KvTextSheetRow* row)
{
    return kv_text_sheet_menu_run_for_template(editor->startup->window_stack, editor->startup->workspace,
                                               editor->templ, editor->report_type, segment, block, row);
}

// The menu of what was hit; a row stays highlighted while its menu runs.
void run_menu_for_hit(TextSheetEditor* editor, const TextSheetEditorHit& hit)
{
    GtkWidget* widget = GTK_WIDGET(editor);
    // For a row, the sheet is redrawn before the menu to show the highlight and after it to clear
    // it, whatever the menu returned. For a block or segment, it is redrawn only when the menu
    // returns 1.
    if (hit.row) {
        editor->context.highlighted_row = hit.row;
        gtk_widget_queue_draw(widget);
        run_menu(editor, hit.segment, hit.block, hit.row);
        editor->context.highlighted_row = nullptr;
        gtk_widget_queue_draw(widget);
    } else if (run_menu(editor, hit.segment, hit.block, nullptr) == 1) {
        gtk_widget_queue_draw(widget);
    }
}

}  // namespace

// Routes the four GtkScrollable properties to the shared adjustment and policy setters.
static void text_sheet_editor_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    auto* editor = TEXT_SHEET_EDITOR(object);
    switch (id) {
    case PROP_HADJUSTMENT:
        set_adjustment(editor, &editor->hadjustment, GTK_ADJUSTMENT(g_value_get_object(value)), "hadjustment");
        break;
    case PROP_HSCROLL_POLICY:
        set_policy(editor, &editor->hscroll_policy, g_value_get_enum(value), "hscroll-policy");
        break;
    case PROP_VADJUSTMENT:
        set_adjustment(editor, &editor->vadjustment, GTK_ADJUSTMENT(g_value_get_object(value)), "vadjustment");
        break;
    case PROP_VSCROLL_POLICY:
        set_policy(editor, &editor->vscroll_policy, g_value_get_enum(value), "vscroll-policy");
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// The adjustments read here are NULL until they have been set.
static void text_sheet_editor_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    auto* editor = TEXT_SHEET_EDITOR(object);
    switch (id) {
    case PROP_HADJUSTMENT:
        g_value_set_object(value, editor->hadjustment);
        break;
    case PROP_HSCROLL_POLICY:
        g_value_set_enum(value, editor->hscroll_policy);
        break;
    case PROP_VADJUSTMENT:
        g_value_set_object(value, editor->vadjustment);
        break;
    case PROP_VSCROLL_POLICY:
        g_value_set_enum(value, editor->vscroll_policy);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// Releases both adjustments before chaining up, so no value-changed handler can queue a draw on a
// destroyed editor; the slots are cleared, so a repeated destroy releases nothing twice.
static void text_sheet_editor_destroy(GtkWidget* widget)
{
    auto* editor = TEXT_SHEET_EDITOR(widget);
    release_adjustment(editor, &editor->hadjustment);
    release_adjustment(editor, &editor->vadjustment);
    GTK_WIDGET_CLASS(text_sheet_editor_parent_class)->destroy(widget);
}

// Paints a white page, resets the stroke to a plain one-pixel solid black line, then draws from y
// = 25 shifted up by the scroll value. Each drawing call returns the y below what it drew, which
// becomes the next start.
static gboolean text_sheet_editor_draw(GtkWidget* widget, cairo_t* cr)
{
    auto* editor = TEXT_SHEET_EDITOR(widget);
    const int width = gtk_widget_get_allocated_width(widget);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    KvGfxTextSheetContext* context = &editor->context;
    // The context holds the cairo context only for the length of this call and is cleared again
    // after drawing.
    context->cr = cr;
    context->width = width;
    const int offset = editor->vadjustment ? int(gtk_adjustment_get_value(editor->vadjustment)) : 0;
    int y = 25 - offset;
    // Basic-data sheet: a large header, whose area is written into the segment's rectangle, then a
    // 25-pixel gap, then the basic-data segment.
    if (!editor->report_type) {
        KvTextSheetSegment* segment = editor->templ->basic_data_segment;
        y = kv_gfx_text_sheet_draw_large_header(context, y, "Basic data", 1, &segment->rectangle);
        y = kv_gfx_text_sheet_draw_segment(context, y + 25, segment, 0, 0);
    } else {
        // Report-type sheet: the "Add segments" line comes first, with its area recorded for the
        // click handler, then the segments in order.
        y = kv_gfx_text_sheet_draw_add_segments(context, y, &editor->add_segments_rectangle);
        KV_DLIST_FOR(segment, editor->report_type->segments_head) {
            y = kv_gfx_text_sheet_draw_segment(context, y, segment, 1, 0);
            // A separator is drawn only when the next node has a successor, so none follows the
            // last segment.
            if (segment->next->next)
                y = kv_gfx_text_sheet_draw_separator(context, y, 1);
        }
    }
    context->cr = nullptr;
    // `y + offset` is the unscrolled bottom. For example, with the view scrolled by 40 and drawing
    // ending at y = 460, the content is 500 pixels high. Only a change reconfigures the vertical
    // adjustment, so an unchanged height does not reset it on every redraw.
    if (y + offset != editor->content_height) {
        editor->content_height = y + offset;
        configure_vadjustment(editor);
    }
    // FALSE lets any other draw handlers run as well.
    return FALSE;
}

// A fixed 100-pixel minimum and natural size in both directions; the rest of the sheet is reached
// by scrolling.
static void text_sheet_editor_get_preferred_size(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = 100;
}

// Chains to the allocation captured in class init, then refits both adjustments to the new size.
static void text_sheet_editor_size_allocate(GtkWidget* widget, GtkAllocation* allocation)
{
    own_window_size_allocate(widget, allocation);
    auto* editor = TEXT_SHEET_EDITOR(widget);
    configure_hadjustment(editor);
    configure_vadjustment(editor);
}

// Only a single press of the first button is handled; other buttons and double-click events return
// FALSE and propagate. TRUE is returned whenever a menu ran.
static gboolean text_sheet_editor_button_press_event(GtkWidget* widget, GdkEventButton* event)
{
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
        return FALSE;
    auto* editor = TEXT_SHEET_EDITOR(widget);
    // The rectangles were recorded at the scrolled positions of the last drawing, so the event
    // coordinates are tested as they are.
    const int x = int(event->x);
    const int y = int(event->y);
    if (!editor->report_type) {
        const TextSheetEditorHit hit = text_sheet_editor_find_in_segment(editor->templ->basic_data_segment, x, y);
        if (!hit.segment)
            return FALSE;
        run_menu_for_hit(editor, hit);
        return TRUE;
    }
    // The "Add segments" line is tested before the segments, and its menu runs with no element.
    if (kv_rectangle_test(&editor->add_segments_rectangle, x, y)) {
        if (run_menu(editor, nullptr, nullptr, nullptr) == 1)
            gtk_widget_queue_draw(widget);
        return TRUE;
    }
    const TextSheetEditorHit hit = text_sheet_editor_find_in_segments(editor->report_type->segments_head, x, y);
    if (!hit.segment)
        return FALSE;
    run_menu_for_hit(editor, hit);
    return TRUE;
}

// The size_allocate installed by the window-callback helper must be saved before it is replaced,
// so that the editor's version can chain to it; swapping these two lines would make the editor
// call itself.
static void text_sheet_editor_class_init(TextSheetEditorClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = text_sheet_editor_set_property;
    object_class->get_property = text_sheet_editor_get_property;
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    kv_gui_widget_attach_window_callbacks(widget_class, GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK, 0);
    own_window_size_allocate = widget_class->size_allocate;
    widget_class->size_allocate = text_sheet_editor_size_allocate;
    widget_class->destroy = text_sheet_editor_destroy;
    widget_class->draw = text_sheet_editor_draw;
    widget_class->get_preferred_width = text_sheet_editor_get_preferred_size;
    widget_class->get_preferred_height = text_sheet_editor_get_preferred_size;
    widget_class->button_press_event = text_sheet_editor_button_press_event;
    // GtkScrollable implementers must override these four interface properties.
    g_object_class_override_property(object_class, PROP_HADJUSTMENT, "hadjustment");
    g_object_class_override_property(object_class, PROP_HSCROLL_POLICY, "hscroll-policy");
    g_object_class_override_property(object_class, PROP_VADJUSTMENT, "vadjustment");
    g_object_class_override_property(object_class, PROP_VSCROLL_POLICY, "vscroll-policy");
}

// Gives the widget its own GdkWindow, which receives the button-press and scroll events enabled in
// class init.
static void text_sheet_editor_init(TextSheetEditor* editor)
{
    gtk_widget_set_has_window(GTK_WIDGET(editor), TRUE);
}

// Fills the fields that no construction property covers. `record_rectangles` makes each drawing
// store the hit rectangles the click handler tests, and the settings come from the start-up
// record's workspace.
GtkWidget* text_sheet_editor_new_for_report_type(KvComponentsManager* startup, KvTemplate* templ,
                                                 KvTemplateReportType* report_type)
{
    auto* editor = TEXT_SHEET_EDITOR(g_object_new(TYPE_TEXT_SHEET_EDITOR, nullptr));
    editor->startup = startup;
    editor->templ = templ;
    editor->report_type = report_type;
    editor->context.settings = startup->workspace->settings;
    editor->context.widget = GTK_WIDGET(editor);
    editor->context.record_rectangles = 1;
    editor->context.edit_mode = 1;
    return GTK_WIDGET(editor);
}

GtkWidget* text_sheet_editor_new_for_basic_data(KvComponentsManager* startup, KvTemplate* templ)
{
    return text_sheet_editor_new_for_report_type(startup, templ, nullptr);
}

KvTemplateReportType* text_sheet_editor_get_report_type(TextSheetEditor* editor)
{
    return editor->report_type;
}
