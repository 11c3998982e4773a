/*
 * A GtkBin that pairs a pattern button with a drop-down pattern bar through the BarPicker helper.
 * The helper receives the picked signal, session, parent window, button and the make_bar factory.
 * The picker stores the active number and level. The setter passes them to the button at once,
 * while make_bar copies them into each bar the helper builds.
 */
#include "editor/pattern_picker.h"

#include "editor/bar_drawing.h"
#include "editor/bar_picker.h"
#include "editor/pattern_bar.h"
#include "editor/pattern_button.h"

struct _PatternPicker {
    GtkBin parent_instance;
    int active_number;
    int active_level;
    BarPicker picker;
};

G_DEFINE_TYPE(PatternPicker, pattern_picker, GTK_TYPE_BIN)

static guint picked_signal;

// Called by the helper with the picker widget; the new bar marks the pattern active at that
// moment.
static GtkWidget* make_bar(GtkWidget* owner)
{
    PatternPicker* picker = EDITOR_PATTERN_PICKER(owner);
    GtkWidget* bar = pattern_bar_new(picker->picker.session);
    pattern_bar_set_active_pattern(EDITOR_PATTERN_BAR(bar), picker->active_number, picker->active_level);
    return bar;
}

static void pattern_picker_destroy(GtkWidget* widget)
{
    // Releases the helper's resources before chaining up to GtkBin's destroy.
    bar_picker_destroy(&EDITOR_PATTERN_PICKER(widget)->picker);
    GTK_WIDGET_CLASS(pattern_picker_parent_class)->destroy(widget);
}

static void pattern_picker_init(PatternPicker* picker)
{
    // Has no GDK window of its own; drawing and events go through its child.
    gtk_widget_set_has_window(GTK_WIDGET(picker), FALSE);
    picker->active_number = -1;
    picker->active_level = -1;
}

static void pattern_picker_class_init(PatternPickerClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = pattern_picker_destroy;
    picked_signal = bar_add_picked_signal(TYPE_PATTERN_PICKER);
}

GtkWidget* pattern_picker_new(EditorSession* session, GtkWindow* parent)
{
    PatternPicker* picker = EDITOR_PATTERN_PICKER(g_object_new(TYPE_PATTERN_PICKER, nullptr));
    bar_picker_init(&picker->picker, GTK_WIDGET(picker), picked_signal, session, parent,
                    pattern_button_new(session), make_bar);
    return GTK_WIDGET(picker);
}

void pattern_picker_set_active_pattern(PatternPicker* picker, int number, int level)
{
    picker->active_number = number;
    picker->active_level = level;
    // Only the button is updated; a bar that is already open keeps the pattern it was built with.
    pattern_button_set_active_pattern(EDITOR_PATTERN_BUTTON(picker->picker.button), number, level);
}
