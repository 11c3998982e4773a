#pragma once

// The frame every page window of the Settings window shares: a window titled
// with the page's name, a vertical box for the page's controls, and a bottom
// row with "OK" (the default) at the left and "Cancel" at the far right.
// The page's groups are read again from the settings file as it opens, so
// that it shows (and the program uses) what another program may have saved
// meanwhile. OK lets the page store its controls' values into the settings,
// then saves only the values the user changed on the page onto the groups as
// the file holds them then, and the settings take the saved groups; a failed
// save is shown as a warning and the window stays open with its values. The
// page reports the groups whose values in the settings changed while it was
// open, by the user or read from the file.

#include "gui/window_stack.h"

#include <gtk/gtk.h>

struct KvSettings;
struct KvSettingsPage;

// Stores the page's controls into `settings`; returns the change bits.
typedef int (*KvSettingsPageStoreFunc)(KvSettingsPage* page, KvSettings* settings, gpointer data);

struct KvSettingsPage {
    KvWindowStack* stack;
    KvSettings* settings;
    int groups;  // saved on OK
    KvSettingsPageStoreFunc store;
    gpointer store_data;
    GtkWidget* window;
    GtkWidget* vbox;          // the page's controls go here
    GtkWidget* folder_entry;  // a folder page's entry
    const char* folder_dialog_text;
    int changes;  // the change bits reported
    KvSettings* before;  // the settings before the page read its groups again
    KvSettings* shown;   // the controls' values as the window opened
};

// Reads the page's groups again (a failed read keeps the values the program
// has, with a warning) and makes the window and its box.
void kv_settings_page_init(KvSettingsPage* page, KvWindowStack* stack, KvSettings* settings, const char* title,
                           int groups, KvSettingsPageStoreFunc store, gpointer store_data);
// A row: the input-field label, an entry 70 characters wide (expanding,
// Enter activates OK) with `path`, and "Browse...", which asks for a folder
// with the dialog text and puts it into the entry. Returns the entry.
GtkWidget* kv_settings_page_pack_folder_row(KvSettingsPage* page, GtkWidget* box, const char* field_name,
                                            const char* path, const char* dialog_text);
// Packs the bottom row; with `spaced`, a label of twenty blanks stands
// between OK and Cancel. Call after the page's controls.
void kv_settings_page_pack_buttons(KvSettingsPage* page, int spaced);
// Runs the window on the stack with `focus` focused (or nothing) until it is
// closed; returns the change bits: what OK stored, and the groups whose
// values in the settings differ from those before the page opened.
int kv_settings_page_run(KvSettingsPage* page, GtkWidget* focus);
