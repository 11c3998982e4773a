/*
 * Converts between the stored text of a length and a number plus an index into length_value_units.
 * Both directions reject units outside that table.
 */
#include "layouts_manager/length_value.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/util.h"

#include <string.h>

int length_value_find_unit(const char* unit)
{
    for (int i = 0; i < length_value_unit_count; ++i) {
        // Exact, case-sensitive match: "pt" gives 3, while "PT" or "pt " gives -1.
        if (strcmp(unit, length_value_units[i]) == 0)
            return i;
    }
    return -1;
}

int length_value_split(const char* text, double* number, int* unit_index)
{
    const char* unit = nullptr;
    if (!kv_util_parse_double_with_unit(number, &unit, text))
        return 0;
    *unit_index = length_value_find_unit(unit);
    if (*unit_index < 0) {
        kv_error_set("Unsupported length unit.");
        return 0;
    }
    return 1;
}

int length_value_compose(const char* number_text, int unit_index, char** value)
{
    *value = nullptr;
    // A trimmed copy is parsed, so "  12 " reads as 12, and text of only blanks returns success
    // with *value still NULL.
    kv::GStr trimmed(g_strstrip(g_strdup(number_text)));
    if (!trimmed.get()[0])
        return 1;
    double number = 0;
    if (!kv_util_parse_double_for_locale(&number, trimmed.get()))
        return 0;
    if (unit_index < 0 || unit_index >= length_value_unit_count) {
        kv_error_set("Unsupported length unit.");
        return 0;
    }
    *value = kv_util_format_double_with_unit(number, length_value_units[unit_index]);
    return 1;
}
