/*
 * Implements a drop-down chooser over caller-supplied option pointers: a toggle button with a
 * label and an arrow, and a menu built fresh on each click. Options and separators share one list,
 * and indexes count both, so the menu, the current index and the picked signal all use list
 * positions. The text callback turns an option into label and menu text, and the destroy callback
 * frees options when the widget is destroyed. Choosing a menu item first sets the current index,
 * which relabels the button, and then emits picked.
 */
#include "gui/generic_picker.h"

#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_menu.h"
#include "gui/gui_style.h"
#include "gui/picker_button.h"

namespace {

// The marker of a separator among the options.
char separator_dummy;

}  // namespace

// options holds option pointers plus the address of separator_dummy for separators.
// current_option_index is -1 until set and may name a separator or lie past the end. toggle_button
// and label carry extra references so destroy drops them itself.
struct KvGenericPickerPrivate {
    KvGenericPickerOptionDestroyFunc option_destroy;
    KvGenericPickerOptionTextFunc option_text;
    gpointer option_text_data;
    GSList* options;
    int current_option_index;
    GtkWidget* toggle_button;
    GtkWidget* label;
    gulong clicked_handler;
};

G_DEFINE_TYPE_WITH_PRIVATE(KvGenericPicker, kv_generic_picker, GTK_TYPE_BIN)

namespace {

guint picked_signal;

KvGenericPickerPrivate* private_of(KvGenericPicker* picker)
{
    return static_cast<KvGenericPickerPrivate*>(kv_generic_picker_get_instance_private(picker));
}

// The option's text, or NULL for a separator, a missing option or no text
// callback.
char* option_text(KvGenericPickerPrivate* p, int index)
{
    if (index < 0 || !p->option_text)
        return nullptr;
    // g_slist_nth returns NULL past the end, which the check below turns into no text.
    GSList* link = g_slist_nth(p->options, static_cast<guint>(index));
    if (!link || link->data == &separator_dummy)
        return nullptr;
    return p->option_text(index, link->data, p->option_text_data);
}

// Whether any option is there, separators aside.
bool has_options(const KvGenericPickerPrivate* p)
{
    for (GSList* l = p->options; l; l = l->next) {
        if (l->data != &separator_dummy)
            return true;
    }
    return false;
}

void on_item_activate(GtkWidget* item, gpointer data)
{
    auto* picker = static_cast<KvGenericPicker*>(data);
    // The item's data is the option's list index, stored there by build_menu.
    int index = GPOINTER_TO_INT(kv_gui_menu_get_item_data(item));
    // The label changes before the signal, so handlers already see the new index.
    kv_generic_picker_set_current_option_index(picker, index);
    g_signal_emit(picker, picked_signal, 0, index);
}

GtkWidget* build_menu(KvGenericPicker* picker)
{
    KvGenericPickerPrivate* p = private_of(picker);
    GtkWidget* menu = gtk_menu_new();
    int index = 0;
    // index also advances on separators, keeping menu positions equal to list indexes: with a
    // separator at 0, the options at 1 and 2 still report 1 and 2.
    for (GSList* l = p->options; l; l = l->next, index++) {
        if (l->data == &separator_dummy) {
            kv_gui_menu_append_separator(menu);
            continue;
        }
        kv::GStr text(p->option_text ? p->option_text(index, l->data, p->option_text_data) : nullptr);
        GtkWidget* item = kv_gui_menu_append_item_with_activate_callback(
            menu, text ? text.get() : "", GINT_TO_POINTER(index), 0, G_CALLBACK(on_item_activate), picker);
        if (index == p->current_option_index)
            kv_gui_style_selected_menu_item(item);
    }
    return menu;
}

void on_clicked(GtkWidget* button, gpointer data)
{
    // Setting the button inactive below emits clicked again; this early return keeps that second
    // call from opening another menu.
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
        return;
    auto* picker = static_cast<KvGenericPicker*>(data);
    // A "picked" handler may destroy the picker inside the menu's loop.
    g_object_ref(picker);
    g_object_ref(button);
    kv_gui_menu_run_and_destroy(build_menu(picker), button);
    // Pops the toggle back out once the menu closes, whatever was chosen.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), FALSE);
    g_object_unref(button);
    g_object_unref(picker);
}

}  // namespace

static void kv_generic_picker_destroy(GtkWidget* widget)
{
    KvGenericPickerPrivate* p = private_of(KV_GENERIC_PICKER(widget));
    // Destroy can run more than once; each field is cleared here, so a repeated call finds nothing
    // left to disconnect or free.
    g_clear_signal_handler(&p->clicked_handler, p->toggle_button);
    g_clear_object(&p->toggle_button);
    g_clear_object(&p->label);
    for (GSList* l = p->options; l; l = l->next) {
        // Separators never reach the destroy callback, and without a callback the options are not
        // freed.
        if (l->data != &separator_dummy && p->option_destroy)
            p->option_destroy(l->data);
    }
    g_slist_free(p->options);
    p->options = nullptr;
    GTK_WIDGET_CLASS(kv_generic_picker_parent_class)->destroy(widget);
}

static void kv_generic_picker_class_init(KvGenericPickerClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = kv_generic_picker_destroy;
    // RUN_FIRST with no class handler; the single int argument is the picked index.
    picked_signal = g_signal_new("picked", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr,
                                 nullptr, G_TYPE_NONE, 1, G_TYPE_INT);
}

static void kv_generic_picker_init(KvGenericPicker* picker)
{
    KvGenericPickerPrivate* p = private_of(picker);
    p->current_option_index = -1;
    p->toggle_button = GTK_WIDGET(g_object_ref(kv_gui_add_toggle_button(GTK_WIDGET(picker), nullptr)));
    GtkWidget* box = nullptr;
    p->label = GTK_WIDGET(g_object_ref(kv_picker_button_add_label(p->toggle_button, &box)));
    kv_picker_button_pack_arrow(box);
    p->clicked_handler = g_signal_connect(p->toggle_button, "clicked", G_CALLBACK(on_clicked), picker);
    // It stays insensitive until add_option adds an option.
    gtk_widget_set_sensitive(p->toggle_button, FALSE);
}

GtkWidget* kv_generic_picker_new(void)
{
    return GTK_WIDGET(g_object_new(KV_TYPE_GENERIC_PICKER, nullptr));
}

void kv_generic_picker_set_option_text_callback(KvGenericPicker* picker, KvGenericPickerOptionTextFunc callback,
                                                gpointer data)
{
    KvGenericPickerPrivate* p = private_of(picker);
    p->option_text = callback;
    p->option_text_data = data;
}

void kv_generic_picker_set_option_destroy_callback(KvGenericPicker* picker,
                                                   KvGenericPickerOptionDestroyFunc callback)
{
    private_of(picker)->option_destroy = callback;
}

int kv_generic_picker_add_option(KvGenericPicker* picker, gpointer option)
{
    KvGenericPickerPrivate* p = private_of(picker);
    // Checked before appending, and separators do not count, so the first option added after
    // separators still counts as first.
    const bool first = !has_options(p);
    p->options = g_slist_append(p->options, option);
    if (p->toggle_button)
        gtk_widget_set_sensitive(p->toggle_button, TRUE);
    // The no-options text goes with the first option.
    if (first)
        kv_generic_picker_set_current_option_index(picker, p->current_option_index);
    // The index counts separators: after one separator, the first option returns 1.
    return static_cast<int>(g_slist_length(p->options)) - 1;
}

void kv_generic_picker_add_separator(KvGenericPicker* picker)
{
    KvGenericPickerPrivate* p = private_of(picker);
    // Separators neither make the button sensitive nor replace the no-options text.
    p->options = g_slist_append(p->options, &separator_dummy);
}

gpointer kv_generic_picker_get_option_at_index(KvGenericPicker* picker, int index)
{
    if (index < 0)
        return nullptr;
    gpointer option = g_slist_nth_data(private_of(picker)->options, static_cast<guint>(index));
    return option == &separator_dummy ? nullptr : option;
}

int kv_generic_picker_get_current_option_index(KvGenericPicker* picker)
{
    return private_of(picker)->current_option_index;
}

void kv_generic_picker_set_current_option_index(KvGenericPicker* picker, int index)
{
    KvGenericPickerPrivate* p = private_of(picker);
    // The index is stored without a range check, so an index that names no option still becomes
    // current.
    p->current_option_index = index;
    kv::GStr text(option_text(p, index));
    if (p->label)
        gtk_label_set_text(GTK_LABEL(p->label), text ? text.get() : "");
}

int kv_generic_picker_set_current_option(KvGenericPicker* picker, gpointer option)
{
    // g_slist_index finds the first match, so a pointer added twice selects its first position.
    int index = g_slist_index(private_of(picker)->options, option);
    if (index < 0 || option == &separator_dummy)
        return 0;
    kv_generic_picker_set_current_option_index(picker, index);
    return 1;
}

void kv_generic_picker_set_no_options_text(KvGenericPicker* picker, const char* text)
{
    KvGenericPickerPrivate* p = private_of(picker);
    // Ignored once an option exists, since the label then shows option text.
    if (!has_options(p) && p->label)
        gtk_label_set_text(GTK_LABEL(p->label), text);
}
