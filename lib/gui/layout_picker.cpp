/*
 * Specialises the generic picker for printout layouts: the generic picker stores the options and
 * calls back here for each option's text and for destroying it. A new picker holds only a NULL
 * option at index 0, the built-in layout. populate moves every summary out of the workspace's list
 * into the picker, which becomes their owner, and preselects the layout whose file name the
 * settings give as default. get_current returns the stored pointer without giving up ownership.
 */
#include "gui/layout_picker.h"

#include "foundation/settings.h"
#include "gui/picker_text.h"
#include "model/layout.h"
#include "model/workspace.h"

struct _KvLayoutPicker {
    KvGenericPicker parent_instance;
    // Borrowed; every populate call reads the layout list from it again.
    const KvWorkspace* workspace;
};

G_DEFINE_TYPE(KvLayoutPicker, kv_layout_picker, KV_TYPE_GENERIC_PICKER)

namespace {

void destroy_option(gpointer option)
{
    kv_layout_summary_destroy(static_cast<KvLayoutSummary*>(option));
}

// Compares only the last path component, so a summary at "a/b/x.layout" matches the default
// "x.layout". A NULL default matches nothing.
bool is_default_layout(const KvLayoutSummary* summary, const char* default_file_name)
{
    if (!default_file_name)
        return false;
    char* name = g_path_get_basename(summary->path);
    bool same = g_strcmp0(name, default_file_name) == 0;
    g_free(name);
    return same;
}

}  // namespace

static void kv_layout_picker_class_init(KvLayoutPickerClass*) {}

static void kv_layout_picker_init(KvLayoutPicker*) {}

GtkWidget* kv_layout_picker_new(const KvWorkspace* workspace)
{
    auto* picker = KV_LAYOUT_PICKER(g_object_new(KV_TYPE_LAYOUT_PICKER, nullptr));
    auto* generic = KV_GENERIC_PICKER(picker);
    picker->workspace = workspace;
    // The workspace goes to the text callback as its data; the cast only drops const to fit the
    // untyped pointer.
    kv_generic_picker_set_option_text_callback(generic, kv_layout_picker_option_text,
                                               const_cast<KvWorkspace*>(workspace));
    kv_generic_picker_set_option_destroy_callback(generic, destroy_option);
    // This NULL option stands for the built-in layout and keeps index 0 for it.
    kv_generic_picker_add_option(generic, nullptr);
    kv_generic_picker_set_current_option_index(generic, 0);
    return GTK_WIDGET(picker);
}

int kv_layout_picker_populate(KvLayoutPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    KvLayoutSummaryList* list = kv_layout_summary_list_read_from_workspace(picker->workspace);
    if (!list)
        return 0;
    const KvSettings* settings = picker->workspace->settings;
    const char* default_file_name = settings ? settings->printout_layout_file_name : nullptr;
    kv_generic_picker_add_separator(generic);
    int current = 0;
    // Each pass detaches the first summary, so the loop ends when head->next reaches tail and the
    // list is empty; destroying it afterwards frees none of the summaries the picker now owns.
    while (list->head->next != list->tail) {
        KvLayoutSummary* summary = list->head->next;
        kv_layout_summary_remove(summary);
        int index = kv_generic_picker_add_option(generic, summary);
        // The first match wins. If no layout matches, current stays 0 and the built-in layout
        // stays selected.
        if (current == 0 && is_default_layout(summary, default_file_name))
            current = index;
    }
    kv_generic_picker_set_current_option_index(generic, current);
    kv_layout_summary_list_destroy(list);
    return 1;
}

// Index 0 yields the NULL option, that is, the built-in layout.
KvLayoutSummary* kv_layout_picker_get_current(KvLayoutPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    return static_cast<KvLayoutSummary*>(
        kv_generic_picker_get_option_at_index(generic, kv_generic_picker_get_current_option_index(generic)));
}
