/*
 * A bin that hands the button, the drop-down and the signal to a BarPicker, giving it a colour
 * button and a factory for the colour bar. The active colour lives here. The setter updates the
 * button at once, while make_bar copies the colour into each new bar only, so a bar that is
 * already open keeps its old mark.
 */
#include "editor/color_picker.h"

#include "editor/bar_drawing.h"
#include "editor/bar_picker.h"
#include "editor/color_bar.h"
#include "editor/color_button.h"

struct _ColorPicker {
    GtkBin parent_instance;
    int active_color;
    BarPicker picker;
};

G_DEFINE_TYPE(ColorPicker, color_picker, GTK_TYPE_BIN)

static guint picked_signal;

// BarPicker calls this factory with the picker as owner; the new bar starts marked with the colour
// current at that moment.
static GtkWidget* make_bar(GtkWidget* owner)
{
    GtkWidget* bar = color_bar_new();
    color_bar_set_active_color(EDITOR_COLOR_BAR(bar), EDITOR_COLOR_PICKER(owner)->active_color);
    return bar;
}

static void color_picker_destroy(GtkWidget* widget)
{
    // Releases the BarPicker before the parent class's destroy runs.
    bar_picker_destroy(&EDITOR_COLOR_PICKER(widget)->picker);
    GTK_WIDGET_CLASS(color_picker_parent_class)->destroy(widget);
}

static void color_picker_init(ColorPicker* picker)
{
    gtk_widget_set_has_window(GTK_WIDGET(picker), FALSE);
    picker->active_color = -1;
}

static void color_picker_class_init(ColorPickerClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = color_picker_destroy;
    picked_signal = bar_add_picked_signal(TYPE_COLOR_PICKER);
}

GtkWidget* color_picker_new(EditorSession* session, GtkWindow* parent)
{
    ColorPicker* picker = EDITOR_COLOR_PICKER(g_object_new(TYPE_COLOR_PICKER, nullptr));
    // BarPicker gets the picker's own "picked" id and emits it when a colour is chosen in the bar.
    bar_picker_init(&picker->picker, GTK_WIDGET(picker), picked_signal, session, parent, color_button_new(),
                    make_bar);
    return GTK_WIDGET(picker);
}

void color_picker_set_active_color(ColorPicker* picker, int color)
{
    picker->active_color = color;
    color_button_set_active_color(EDITOR_COLOR_BUTTON(picker->picker.button), color);
}
