/*
 * Turns the generic picker into a printer picker by giving it the option text and destroy
 * callbacks. populate fills it with the available printers, which the picker then owns and
 * destroys through destroy_option.
 */
#include "gui/printer_picker.h"

#include "printout/printer.h"

struct _KvPrinterPicker {
    KvGenericPicker parent_instance;
};

G_DEFINE_TYPE(KvPrinterPicker, kv_printer_picker, KV_TYPE_GENERIC_PICKER)

namespace {

// A new copy of the printer's info, or of its name when info is NULL or empty.
char* option_text(int, gpointer option, gpointer)
{
    const auto* printer = static_cast<const KvPrinter*>(option);
    return g_strdup(printer->info && *printer->info ? printer->info : printer->name);
}

void destroy_option(gpointer option)
{
    kv_printer_destroy(static_cast<KvPrinter*>(option));
}

}  // namespace

static void kv_printer_picker_class_init(KvPrinterPickerClass*) {}

static void kv_printer_picker_init(KvPrinterPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    kv_generic_picker_set_option_text_callback(generic, option_text, nullptr);
    kv_generic_picker_set_option_destroy_callback(generic, destroy_option);
    kv_generic_picker_set_no_options_text(generic, "No available printers found");
}

GtkWidget* kv_printer_picker_new(void)
{
    return GTK_WIDGET(g_object_new(KV_TYPE_PRINTER_PICKER, nullptr));
}

// Only the first default printer becomes current. With no default, the current index is left as it
// was. g_list_free frees only the list nodes, because the printers now belong to the picker.
void kv_printer_picker_populate(KvPrinterPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    GList* printers = kv_printer_get_available_printers();
    int current = -1;
    for (GList* l = printers; l; l = l->next) {
        auto* printer = static_cast<KvPrinter*>(l->data);
        int index = kv_generic_picker_add_option(generic, printer);
        if (printer->is_default && current < 0)
            current = index;
    }
    g_list_free(printers);
    if (current >= 0)
        kv_generic_picker_set_current_option_index(generic, current);
}

KvPrinter* kv_printer_picker_get_current(KvPrinterPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    return static_cast<KvPrinter*>(
        kv_generic_picker_get_option_at_index(generic, kv_generic_picker_get_current_option_index(generic)));
}
