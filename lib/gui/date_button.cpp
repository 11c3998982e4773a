/*
 * A GtkButton subclass that holds a KvDate and labels itself with it. A click builds a dropdown
 * panel with a calendar set to the date, then connects three handlers. A day selection writes the
 * date and relabels the button, and a double click destroys the panel. The panel's destroy handler
 * disconnects all three and drops the button's references. A non-NULL panel marks the calendar as
 * open, so only one is open at a time, and destroying the button first destroys an open panel.
 */
#include "gui/date_button.h"

#include "foundation/guards.h"
#include "gui/date_button_label.h"
#include "gui/dropdown_panel.h"

struct _KvDateButton {
    GtkButton parent_instance;
    // Borrowed; handed to the dropdown panel on each click.
    KvWindowStack* stack;
    GtkWindow* parent;
    // Set from the caller's date or to the empty date, and afterwards changed only by
    // on_day_selected.
    KvDate date;
    GtkWidget* panel;
    GtkWidget* calendar;
    // Kept so that on_panel_destroy disconnects exactly these connections; zero while no panel is
    // open.
    gulong panel_destroy_handler;
    gulong day_selected_handler;
    gulong double_click_handler;
};

G_DEFINE_TYPE(KvDateButton, kv_date_button, GTK_TYPE_BUTTON)

namespace {

void relabel(KvDateButton* button)
{
    kv::GStr text(kv_date_button_label_text(&button->date));
    gtk_button_set_label(GTK_BUTTON(button), text.get());
}

void on_day_selected(GtkCalendar* calendar, gpointer data)
{
    auto* button = static_cast<KvDateButton*>(data);
    guint year = 0, month = 0, day = 0;
    // A day in March comes back as month 2 and is stored as 3.
    gtk_calendar_get_date(calendar, &year, &month, &day);
    // GtkCalendar counts months from 0.
    button->date.year = static_cast<gint32>(year);
    button->date.month = static_cast<gint32>(month) + 1;
    button->date.day = static_cast<gint32>(day);
    relabel(button);
}

void on_double_click(GtkCalendar*, gpointer data)
{
    gtk_widget_destroy(static_cast<KvDateButton*>(data)->panel);
}

// However the panel goes, the button lets go of it and its calendar.
void on_panel_destroy(GtkWidget*, gpointer data)
{
    auto* button = static_cast<KvDateButton*>(data);
    // The handlers are disconnected before the references are dropped, so none of them can reach
    // the button after the panel is gone.
    g_signal_handler_disconnect(button->calendar, button->day_selected_handler);
    g_signal_handler_disconnect(button->calendar, button->double_click_handler);
    g_signal_handler_disconnect(button->panel, button->panel_destroy_handler);
    button->day_selected_handler = 0;
    button->double_click_handler = 0;
    button->panel_destroy_handler = 0;
    g_clear_object(&button->calendar);
    g_clear_object(&button->panel);
}

}  // namespace

static void kv_date_button_clicked(GtkButton* widget)
{
    auto* button = KV_DATE_BUTTON(widget);
    // A click while the calendar is already open does nothing.
    if (button->panel)
        return;
    // The button takes its own references to the panel and calendar, so both stay valid until
    // on_panel_destroy clears them.
    button->panel = GTK_WIDGET(g_object_ref(kv_dropdown_panel_new(button->stack, button->parent, 1)));
    button->calendar = GTK_WIDGET(g_object_ref(gtk_calendar_new()));
    GtkCalendar* calendar = GTK_CALENDAR(button->calendar);
    // A date that names no calendar day (only an empty one is expected)
    // leaves the calendar at today.
    if (kv_date_is_valid(&button->date)) {
        // KvDate counts months from 1, hence the minus one for GtkCalendar. The month is chosen
        // before the day.
        gtk_calendar_select_month(calendar, static_cast<guint>(button->date.month - 1),
                                  static_cast<guint>(button->date.year));
        gtk_calendar_select_day(calendar, static_cast<guint>(button->date.day));
    }
    gtk_widget_show(button->calendar);
    gtk_container_add(GTK_CONTAINER(button->panel), button->calendar);
    button->day_selected_handler =
        g_signal_connect(calendar, "day-selected", G_CALLBACK(on_day_selected), button);
    button->double_click_handler =
        g_signal_connect(calendar, "day-selected-double-click", G_CALLBACK(on_double_click), button);
    button->panel_destroy_handler =
        g_signal_connect(button->panel, "destroy", G_CALLBACK(on_panel_destroy), button);
    kv_dropdown_panel_open(KV_DROPDOWN_PANEL(button->panel));
}

static void kv_date_button_destroy(GtkWidget* widget)
{
    auto* button = KV_DATE_BUTTON(widget);
    // Destroying the panel runs on_panel_destroy, which disconnects the handlers and clears the
    // fields before the button itself goes.
    if (button->panel)
        gtk_widget_destroy(button->panel);
    GTK_WIDGET_CLASS(kv_date_button_parent_class)->destroy(widget);
}

static void kv_date_button_class_init(KvDateButtonClass* klass)
{
    GTK_BUTTON_CLASS(klass)->clicked = kv_date_button_clicked;
    GTK_WIDGET_CLASS(klass)->destroy = kv_date_button_destroy;
}

static void kv_date_button_init(KvDateButton*) {}

GtkWidget* kv_date_button_new(KvWindowStack* stack, GtkWindow* parent, const KvDate* date)
{
    auto* button = KV_DATE_BUTTON(g_object_new(KV_TYPE_DATE_BUTTON, nullptr));
    button->stack = stack;
    button->parent = parent;
    if (date)
        button->date = *date;
    else
        kv_date_init_to_empty(&button->date);
    relabel(button);
    return GTK_WIDGET(button);
}

void kv_date_button_get_date(KvDateButton* button, KvDate* date)
{
    *date = button->date;
}
