/*
 * Without a previous date every date passes, an empty one included; a date equal to the previous
 * one is accepted.
 */
#include "editor/report_details_check.h"

const char* report_details_check_date(const KvDate* date, const KvDate* previous_date)
{
    if (!previous_date)
        return nullptr;
    if (kv_date_is_empty(date) || kv_date_compare(date, previous_date) < 0)
        return "Date cannot be before the previous report.";
    return nullptr;
}
