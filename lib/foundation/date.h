#pragma once

#include <glib.h>

// A calendar date. It is empty when its year, month or day is 0; the empty
// date is all zeros.
struct KvDate {
    gint32 year;
    gint32 month;  // 1 to 12
    gint32 day;    // 1 to 31
};

void kv_date_init_to_empty(KvDate* date);
// Today in the local time zone.
void kv_date_init_to_today(KvDate* date);
int kv_date_is_empty(const KvDate* date);
int kv_date_is_today(const KvDate* date);
// 1 when the date is a real calendar day.
int kv_date_is_valid(const KvDate* date);
// Year, then month, then day: -1, 0 or 1.
int kv_date_compare(const KvDate* a, const KvDate* b);
// The file formats' form: day + 32 * month + 416 * year.
guint32 kv_date_pack(const KvDate* date);
void kv_date_unpack(KvDate* out, guint32 packed);
