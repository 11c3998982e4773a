/*
 * Builds the remark-code popup from the object file's codesets, its other remarks and the recent
 * custom remarks, runs it, and acts on the choice only after the menu has closed. The activate
 * callbacks only write the Choice, and for a plain remark the borrowed pointer, into a RemarkMenu
 * on run_remark_menu's stack. The switch there then clones the remark, opens a dialog or builds a
 * list. The recent custom remarks are reloaded from the settings before the menu is built, and
 * stored again whenever a custom remark is chosen.
 */
#include "editor/remark_menu.h"

#include "editor/codeset_gui.h"
#include "editor/multiple_codes_gui.h"
#include "editor/remark_menu_entries.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "gui/gui_menu.h"
#include "gui/message.h"
#include "gui/remark_gui.h"
#include "model/codeset.h"
#include "model/object_file.h"
#include "model/workspace.h"

namespace {

// What the menu's activation recorded; none is the zero value, and it stays when the menu closes
// without an activation.
enum class Choice { none, remark, new_custom, multiple, codesets };

// State shared by the callbacks and run_remark_menu; result stays NULL unless a choice produced a
// list.
struct RemarkMenu {
    EditorSession* session;
    KvMarkAppearance* appearance;
    int offer_multiple;
    GtkWidget* menu;
    Choice choice;
    const KvRemark* chosen;  // borrowed from the list its entry shows
    KvRemarkList* result;
};

KvSettings* settings_of(const RemarkMenu* m) { return m->session->workspace->settings; }

// The item data is the remark pointer that append_remark attached; handling waits until the menu
// has closed.
void on_remark_activated(GtkMenuItem* item, gpointer data)
{
    auto* m = static_cast<RemarkMenu*>(data);
    m->choice = Choice::remark;
    m->chosen = static_cast<const KvRemark*>(kv_gui_menu_get_item_data(GTK_WIDGET(item)));
}

// The numbers match the GINT_TO_POINTER values build_menu attaches to its three commands; any
// other value leaves the choice unchanged.
void on_command_activated(GtkMenuItem* item, gpointer data)
{
    auto* m = static_cast<RemarkMenu*>(data);
    switch (GPOINTER_TO_INT(kv_gui_menu_get_item_data(GTK_WIDGET(item)))) {
    case 1:
        m->choice = Choice::new_custom;
        break;
    case 2:
        m->choice = Choice::multiple;
        break;
    case 3:
        m->choice = Choice::codesets;
        break;
    default:
        break;
    }
}

// The label is "code. description", and the flag argument is 1 exactly when the remark cannot be
// selected, that is when it would not merge into the file's or the edited mark's remarks.
void append_remark(RemarkMenu* m, GtkWidget* menu, const KvRemark* remark)
{
    kv::GStr label(remark_menu_entry_label(settings_of(m), remark));
    int selectable = remark_menu_remark_is_selectable(m->session->object_file->remarks,
                                                      m->session->edited_mark_remarks, remark);
    kv_gui_menu_append_latin1_item_with_activate_callback(menu, label.get(), const_cast<KvRemark*>(remark),
                                                          !selectable, G_CALLBACK(on_remark_activated), m);
}

void append_remarks(RemarkMenu* m, GtkWidget* menu, const KvRemarkList* remarks)
{
    KV_DLIST_FOR(remark, remarks->head)
        append_remark(m, menu, remark);
}

// A submenu entry (Latin-1 label); returns the submenu.
GtkWidget* append_submenu(GtkWidget* menu, const char* label, int sensitivity)
{
    GtkWidget* item = kv_gui_menu_append_latin1_item(menu, label, nullptr, sensitivity);
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    return submenu;
}

// The first codeset's remarks go straight into the top level; each later codeset gets a separator
// and a submenu named in the preferred language, or "" when it has no name. With codesets A and B
// the menu gets A's remarks, a separator, submenu B, then a separator.
void append_codesets(RemarkMenu* m)
{
    const KvObjectFile* object_file = m->session->object_file;
    // With no codesets there is no trailing separator either.
    if (kv::dlist::is_empty(object_file->codesets_head))
        return;
    KV_DLIST_FOR(codeset, object_file->codesets_head) {
        // codesets_head is a sentinel, so its next is the first real codeset.
        if (codeset == object_file->codesets_head->next) {
            append_remarks(m, m->menu, codeset->remarks);
            continue;
        }
        kv_gui_menu_append_separator(m->menu);
        const char* name = kv_util_get_langstr_string(settings_of(m), codeset->name);
        append_remarks(m, append_submenu(m->menu, name ? name : "", 0), codeset->remarks);
    }
    kv_gui_menu_append_separator(m->menu);
}

// The menu's order is the codesets, "Other remark codes" (only when there are any), the recent
// custom remarks, and "New custom remark code...". After separators come the optional
// multiple-codes command and the codesets dialog.
void build_menu(RemarkMenu* m)
{
    m->menu = gtk_menu_new();
    append_codesets(m);

    std::vector<const KvRemark*> others = remark_menu_other_remarks(m->session->object_file);
    if (!others.empty()) {
        GtkWidget* submenu = append_submenu(m->menu, "Other remark codes", 0);
        for (const KvRemark* remark : others)
            append_remark(m, submenu, remark);
    }

    const KvRemarkList* recent = settings_of(m)->recent_custom_remarks;
    // The recent submenu is always present; its flag is set when the list is empty.
    GtkWidget* submenu = append_submenu(m->menu, "Recent custom remark codes",
                                        kv::dlist::is_empty(recent->head));
    append_remarks(m, submenu, recent);

    GCallback command = G_CALLBACK(on_command_activated);
    kv_gui_menu_append_item_with_activate_callback(m->menu, "New custom remark code...", GINT_TO_POINTER(1), 0,
                                                   command, m);
    if (m->offer_multiple) {
        kv_gui_menu_append_separator(m->menu);
        kv_gui_menu_append_item_with_activate_callback(m->menu, "Select multiple codes...", GINT_TO_POINTER(2), 0,
                                                       command, m);
    }
    kv_gui_menu_append_separator(m->menu);
    kv_gui_menu_append_item_with_activate_callback(m->menu, "Included remark codesets...", GINT_TO_POINTER(3), 0,
                                                   command, m);
}

// Moves the remark to the front of the recent custom remarks, as stored on
// disk by now, and stores the group again. The settings are a convenience:
// when the file cannot be read or written the choice still stands.
void record_recent_custom_remark(KvSettings* settings, const KvRemark* remark)
{
    if (!kv_settings_load(settings, KV_SETTINGS_RECENT_CUSTOM_REMARKS))
        kv_error_clear();
    kv_settings_set_most_recent_custom_remark(settings, remark->code, remark->description);
    if (!kv_settings_save(settings, KV_SETTINGS_RECENT_CUSTOM_REMARKS))
        kv_error_clear();
}

KvRemarkList* list_of(KvRemark* remark)
{
    KvRemarkList* list = kv_remark_list_new();
    kv_remark_list_add_remark_last(list, remark);
    return list;
}

// Only a remark found among the recent custom remarks, with the same code and description, moves
// to their front; a codeset or file remark leaves that list alone.
KvRemarkList* choose_remark(RemarkMenu* m)
{
    // A clone first: reloading the settings replaces the recent remarks.
    KvRemark* remark = kv_remark_clone(m->chosen);
    KvSettings* settings = settings_of(m);
    if (kv_remark_list_has_remark(settings->recent_custom_remarks, remark->code, remark->description))
        record_recent_custom_remark(settings, remark);
    return list_of(remark);
}

// Cancel in the editor yields NULL. A code that the file or the edited mark already uses with a
// different description is refused with a message and also yields NULL. An accepted remark becomes
// the most recent custom remark.
KvRemarkList* choose_new_custom_remark(RemarkMenu* m)
{
    EditorSession* session = m->session;
    KvRemark* remark = kv_remark_new();
    if (!kv_remark_gui_edit_remark(session->window_stack, settings_of(m), remark, nullptr,
                                   "New custom remark code")) {
        kv_remark_destroy(remark);
        return nullptr;
    }
    if (!remark_menu_remark_is_selectable(session->object_file->remarks, session->edited_mark_remarks, remark)) {
        kv_message_show(session->window_stack,
                        "That remark code is already used in this object file, but with a different description.");
        kv_remark_destroy(remark);
        return nullptr;
    }
    record_recent_custom_remark(settings_of(m), remark);
    return list_of(remark);
}

}  // namespace

// Loads the recent custom remarks first, so the menu shows the stored list; a failed load is
// cleared and the menu uses whatever the settings already hold. The menu is destroyed before any
// follow-up dialog opens.
KvRemarkList* run_remark_menu(EditorSession* session, KvMarkAppearance* appearance, int offer_multiple)
{
    RemarkMenu m = {};
    m.session = session;
    m.appearance = appearance;
    m.offer_multiple = offer_multiple;
    if (!kv_settings_load(settings_of(&m), KV_SETTINGS_RECENT_CUSTOM_REMARKS))
        kv_error_clear();
    build_menu(&m);
    kv_gui_menu_run_and_destroy(m.menu, nullptr);

    switch (m.choice) {
    case Choice::remark:
        m.result = choose_remark(&m);
        break;
    case Choice::new_custom:
        m.result = choose_new_custom_remark(&m);
        break;
    case Choice::multiple:
        m.result = run_multiple_codes_dialog(session, appearance);
        break;
    // The codesets dialog gives no list, so the result stays NULL.
    case Choice::codesets:
        run_codeset_dialog(session);
        break;
    case Choice::none:
        break;
    }
    return m.result;
}
