#pragma once

// The small menu icon on a report type's notebook tab: three horizontal
// bars in the theme's foreground colour.
//
// Signal "clicked" (no arguments): mouse button 1 was released over it.

#include <gtk/gtk.h>

#define TYPE_TAB_MENU_ICON (tab_menu_icon_get_type())
G_DECLARE_FINAL_TYPE(TabMenuIcon, tab_menu_icon, TAB_MENU, ICON, GtkWidget)

GtkWidget* tab_menu_icon_new(void);
