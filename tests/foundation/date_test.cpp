/*
 * Checks the date helpers: packing a date into an unsigned integer and back, emptiness, validity,
 * ordering, and today's date. Today's date is compared with the local clock that GLib reports.
 */
#include "foundation/date.h"

#include <gtest/gtest.h>

namespace {

TEST(Date, PackAndUnpack)
{
    KvDate date = {2019, 12, 31};
    // The packed value is compared with a fixed number, and the unpacked fields must give back the
    // same year, month and day.
    EXPECT_EQ(kv_date_pack(&date), 840319u);
    KvDate back;
    kv_date_unpack(&back, 840319);
    EXPECT_EQ(back.year, 2019);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 31);

    // The round trip must hold at both ends of the year range, at the epoch and on a leap day.
    for (KvDate d : {KvDate{1, 1, 1}, KvDate{1970, 1, 1}, KvDate{2024, 2, 29}, KvDate{9999, 12, 31}}) {
        kv_date_unpack(&back, kv_date_pack(&d));
        EXPECT_EQ(kv_date_compare(&back, &d), 0) << d.year << "-" << d.month << "-" << d.day;
    }

    KvDate empty;
    kv_date_init_to_empty(&empty);
    // An empty date packs to 0, and 0 unpacks to an empty date.
    EXPECT_EQ(kv_date_pack(&empty), 0u);
    kv_date_unpack(&back, 0);
    EXPECT_TRUE(kv_date_is_empty(&back));
}

TEST(Date, Emptiness)
{
    KvDate date = {2019, 5, 17};
    EXPECT_FALSE(kv_date_is_empty(&date));
    // A single zero field is enough to make a date empty.
    for (KvDate d : {KvDate{0, 5, 17}, KvDate{2019, 0, 17}, KvDate{2019, 5, 0}})
        EXPECT_TRUE(kv_date_is_empty(&d));
    kv_date_init_to_empty(&date);
    EXPECT_EQ(date.year, 0);
    EXPECT_EQ(date.month, 0);
    EXPECT_EQ(date.day, 0);
}

TEST(Date, Validity)
{
    struct Case {
        KvDate date;
        bool valid;
    } cases[] = {
        {{2019, 12, 31}, true},  {{2020, 2, 29}, true},   {{2019, 2, 29}, false}, {{2019, 4, 31}, false},
        {{2019, 13, 1}, false},  {{2019, 0, 1}, false},   {{2019, 1, 0}, false},  {{0, 1, 1}, false},
        {{2019, 1, 257}, false}, {{2019, 269, 1}, false}, {{67555, 1, 1}, false}, {{-1, 1, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv_date_is_valid(&c.date) != 0, c.valid) << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

TEST(Date, Compare)
{
    struct Case {
        KvDate a, b;
        int expected;
    } cases[] = {
        {{2019, 12, 31}, {2020, 1, 1}, -1},
        {{2020, 1, 1}, {2019, 12, 31}, 1},
        {{2020, 2, 1}, {2020, 1, 31}, 1},
        {{2020, 1, 30}, {2020, 1, 31}, -1},
        {{2020, 1, 31}, {2020, 1, 31}, 0},
        {{0, 0, 0}, {2020, 1, 31}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv_date_compare(&c.a, &c.b), c.expected);
}

TEST(Date, Today)
{
    // Read the clock on both sides, so that a run across midnight still
    // finds today's date on one of them.
    auto local_today = []() {
        GDateTime* now = g_date_time_new_now_local();
        KvDate d = {g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
        g_date_time_unref(now);
        return d;
    };
    KvDate before = local_today();
    KvDate today;
    kv_date_init_to_today(&today);
    KvDate after = local_today();
    // If midnight passes during the test, today matches either the reading before or the reading
    // after.
    EXPECT_TRUE(kv_date_compare(&today, &before) == 0 || kv_date_compare(&today, &after) == 0);
    EXPECT_TRUE(kv_date_is_valid(&today));

    KvDate empty{};
    // An empty date is never today.
    EXPECT_FALSE(kv_date_is_today(&empty));
    KvDate long_ago = {2000, 1, 1};
    EXPECT_FALSE(kv_date_is_today(&long_ago));
    KvDate now = local_today();
    bool is_today = kv_date_is_today(&now);
    KvDate later = local_today();
    // is_today may be false only if the date changed between the two clock readings.
    EXPECT_TRUE(is_today || kv_date_compare(&now, &later) != 0);
}

}  // namespace
