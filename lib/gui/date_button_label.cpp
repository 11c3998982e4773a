/*
 * Chooses the date button's text, with fixed words for an empty date or one the platform cannot
 * format.
 */
#include "gui/date_button_label.h"

#include "foundation/platform_locale.h"

char* kv_date_button_label_text(const KvDate* date)
{
    if (kv_date_is_empty(date))
        return g_strdup("Not set");
    char* text = kv_platform_get_date_string(date);
    return text ? text : g_strdup("Unknown");
}
