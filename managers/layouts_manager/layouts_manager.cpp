/*
 * Wires the Layouts Manager into the shared components window. configure sets the application id
 * and a run function, which starts the components manager with the main-window routine. That
 * routine opens the components window on the workspace's "layouts" folder and passes three
 * callbacks, each given the KvComponentsManager as data. The text callback describes a file by its
 * summary and falls back to the legacy reader. The editable callback accepts only simple layouts,
 * and the edit callback hands the path to the layout editing window.
 */
#include "layouts_manager/layouts_manager.h"

#include "components/components_gui.h"
#include "components/components_manager.h"
#include "foundation/error.h"
#include "gui/kvinternal.h"
#include "model/layout.h"
#include "model/workspace.h"
#include "layouts_manager/layout_editing_gui.h"

#include <memory>

namespace {

using SummaryPtr = std::unique_ptr<KvLayoutSummary, decltype(&kv_layout_summary_destroy)>;
using LegacyPtr = std::unique_ptr<KvLegacyLayoutSummary, decltype(&kv_legacy_layout_free_summary)>;

int edit_callback(const char* path, void* data)
{
    // The editing window's result is passed back unchanged, so 1 means the layout was saved.
    return run_editing_window(static_cast<KvComponentsManager*>(data), path);
}

void run(int, char**)
{
    // The command-line arguments are ignored; all startup goes through the components manager with
    // the main-window routine.
    kv_components_manager_run(layouts_manager_run_main_window);
}

}  // namespace

char* layouts_manager_text_callback(const char* path, void* data)
{
    const KvSettings* settings = static_cast<KvComponentsManager*>(data)->workspace->settings;
    kv::ErrorChainKeeper keeper;
    SummaryPtr summary(kv_layout_summary_read_from_file(path), kv_layout_summary_destroy);
    if (summary)
        return kv_util_get_layout_string(settings, summary.get());
    // Reached only when the modern summary reader rejects the file; NULL when the legacy reader
    // rejects it as well.
    LegacyPtr legacy(kv_legacy_layout_read_summary(path), kv_legacy_layout_free_summary);
    return legacy ? kv_util_get_legacy_layout_string(settings, legacy.get()) : nullptr;
}

int layouts_manager_is_editable_callback(const char* path, void*)
{
    kv::ErrorChainKeeper keeper;
    SummaryPtr summary(kv_layout_summary_read_from_file(path), kv_layout_summary_destroy);
    // An unreadable file gives a null summary and so counts as not editable, as does any readable
    // layout whose type is not simple.
    return summary && summary->type == KV_LAYOUT_TYPE_SIMPLE;
}

void layouts_manager_run_main_window(KvComponentsManager* manager)
{
    kv_components_gui_main_window_run(manager->window_stack, manager->workspace, "Kavelstrom Layouts Manager 3.2.3",
                                      "layouts", KV_FILE_TYPE_LAYOUT, 1, layouts_manager_text_callback,
                                      edit_callback, layouts_manager_is_editable_callback, manager);
}

void layouts_manager_configure(KvApplicationConfiguration* config)
{
    config->application_id = "org.kavelstrom.LayoutsManager";
    config->run = run;
}
