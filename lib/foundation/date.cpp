/*
 * Implements the KvDate operations: today's date comes from GLib in the local time zone, validity
 * is a range check followed by GLib's calendar check, and dates compare field by field and pack
 * into one integer for the file formats.
 */
#include "foundation/date.h"

#include <time.h>

namespace {

int compare_int(gint32 a, gint32 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

void kv_date_init_to_empty(KvDate* date)
{
    *date = KvDate{};
}

void kv_date_init_to_today(KvDate* date)
{
    GDate today;
    // A GDate must be cleared before any of its fields are set.
    g_date_clear(&today, 1);
    g_date_set_time_t(&today, time(nullptr));
    date->year = g_date_get_year(&today);
    date->month = g_date_get_month(&today);
    date->day = g_date_get_day(&today);
}

int kv_date_is_empty(const KvDate* date)
{
    return date->year == 0 || date->month == 0 || date->day == 0;
}

int kv_date_is_today(const KvDate* date)
{
    KvDate today;
    kv_date_init_to_today(&today);
    return kv_date_compare(date, &today) == 0;
}

int kv_date_is_valid(const KvDate* date)
{
    // GLib's narrow day, month and year types would wrap larger values into
    // valid ones.
    if (date->day < 1 || date->day > 31 || date->month < 1 || date->month > 12 || date->year < 1 ||
        date->year > G_MAXUINT16)
        return 0;
    return g_date_valid_dmy(static_cast<GDateDay>(date->day), static_cast<GDateMonth>(date->month),
                            static_cast<GDateYear>(date->year));
}

int kv_date_compare(const KvDate* a, const KvDate* b)
{
    if (int c = compare_int(a->year, b->year))
        return c;
    if (int c = compare_int(a->month, b->month))
        return c;
    return compare_int(a->day, b->day);
}

guint32 kv_date_pack(const KvDate* date)
{
    // Day stays below 32 and month below 13, so 416 = 32 * 13 keeps the three fields apart:
    // 2024-03-15 gives 15 + 96 + 841984 = 842095.
    return static_cast<guint32>(date->day) + 32u * static_cast<guint32>(date->month) +
           416u * static_cast<guint32>(date->year);
}

void kv_date_unpack(KvDate* out, guint32 packed)
{
    out->day = static_cast<gint32>(packed & 0x1F);
    // This reverses the packing for 842095: 842095 & 31 = 15, 842095 / 32 = 26315 and 26315 % 13 =
    // 3, and 842095 / 416 = 2024.
    out->month = static_cast<gint32>(packed / 32 % 13);
    out->year = static_cast<gint32>(packed / 416);
}
