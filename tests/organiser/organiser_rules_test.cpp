/*
 * Checks the Organiser's rule functions without any window: the refresh timer step, refresh on
 * focus return, button sensitivity, archive ID filtering and the question asked when several rows
 * are selected. Each test runs a table of inputs through one function and compares every field of
 * the result.
 */
#include "organiser/organiser_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(OrganiserRefresh, TickTable)
{
    struct Case {
        int page;
        int active;
        int have_archive;
        int never_refreshed;
        gint64 elapsed;
        OrganiserRefreshStep expect;
    };
    // In each row the expected step reads stop, refresh, wait. A refresh is due 5 s before the
    // interval ends, and otherwise the wait is the time left, capped at 30 s. For example, page 0
    // active at 20 s waits 30 − 20 = 10, page 0 inactive at 100 s would wait 200 but gets 30, and
    // the wait after a refresh is 30.
    const Case cases[] = {
        // page 0 active: interval 30 s, refreshed from 25 s on
        {0, 1, 1, 0, 20, {0, 0, 10}},
        {0, 1, 0, 0, 24, {0, 0, 6}},
        {0, 1, 0, 0, 25, {0, 1, 30}},
        {0, 1, 1, 0, 27, {0, 1, 30}},
        // page 0 inactive: interval 300 s, waits capped at 30 s
        {0, 0, 1, 0, 100, {0, 0, 30}},
        {0, 0, 1, 0, 280, {0, 0, 20}},
        {0, 0, 1, 0, 295, {0, 1, 30}},
        // page 1 active: interval 180 s
        {1, 1, 1, 0, 160, {0, 0, 20}},
        {1, 1, 1, 0, 175, {0, 1, 30}},
        // page 1 inactive: interval 900 s
        {1, 0, 1, 0, 600, {0, 0, 30}},
        {1, 0, 1, 0, 894, {0, 0, 6}},
        {1, 0, 1, 0, 895, {0, 1, 30}},
        // never refreshed: at once, whatever the clock says
        {0, 1, 1, 1, 0, {0, 1, 30}},
        {1, 0, 1, 1, -5000, {0, 1, 30}},
        // no archive stops the timer on page 1 only
        {1, 1, 0, 0, 1000, {1, 0, 0}},
        {1, 0, 0, 1, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        OrganiserRefreshStep step = organiser_refresh_tick(c.page, c.active, c.have_archive, c.never_refreshed,
                                                           c.elapsed);
        // The trace tags any failure of the three checks below with the row's inputs, since the
        // table rows have no names of their own.
        SCOPED_TRACE(testing::Message() << "page " << c.page << " active " << c.active << " archive "
                                        << c.have_archive << " never " << c.never_refreshed << " E "
                                        << c.elapsed);
        EXPECT_EQ(step.stop, c.expect.stop);
        EXPECT_EQ(step.refresh, c.expect.refresh);
        EXPECT_EQ(step.wait_seconds, c.expect.wait_seconds);
    }
}

// Ten seconds is the first value that refreshes on page 0; page 1 never refreshes on focus return,
// even after 1000 s.
TEST(OrganiserRefresh, FocusReturnRefreshesAfterMoreThanNineSecondsOnPageZero)
{
    EXPECT_TRUE(organiser_focus_return_refreshes(0, 10));
    EXPECT_FALSE(organiser_focus_return_refreshes(0, 9));
    EXPECT_FALSE(organiser_focus_return_refreshes(0, 0));
    EXPECT_FALSE(organiser_focus_return_refreshes(1, 1000));
}

// rows_selected follows whether any row is selected, whatever the count; check_in also needs the
// archive open, so 1 selected with no archive gives rows but no check-in.
TEST(OrganiserButtons, Sensitivity)
{
    struct Case {
        int selected;
        int archive_open;
        int rows;
        int check_in;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 1, 0, 0}, Case{1, 0, 1, 0}, Case{1, 1, 1, 1},
                          Case{4, 1, 1, 1}}) {
        OrganiserWorkspaceSensitivity s = organiser_workspace_sensitivity(c.selected, c.archive_open);
        EXPECT_EQ(s.rows_selected, c.rows) << c.selected << " " << c.archive_open;
        EXPECT_EQ(s.check_in, c.check_in) << c.selected << " " << c.archive_open;
    }
    // Any count of selected rows from 1 up enables the archive buttons.
    EXPECT_FALSE(organiser_archive_buttons_sensitive(0));
    EXPECT_TRUE(organiser_archive_buttons_sensitive(1));
    EXPECT_TRUE(organiser_archive_buttons_sensitive(7));
}

TEST(OrganiserArchiveFilter, LowerCasedContainment)
{
    struct Case {
        const char* id;
        const char* search;
        int shows;
    };
    // The ID is lower-cased and must contain the search as a plain substring, so the hyphen in a-b
    // blocks ab, an empty or null search shows every ID, and lower-casing reaches letters beyond
    // ASCII.
    for (const Case& c : {Case{"XAB-1", "ab", 1}, Case{"ab2", "ab", 1}, Case{"a-b", "ab", 0},
                          Case{"a-b", "", 1}, Case{"a-b", nullptr, 1}, Case{"ÄBC", "äb", 1},
                          Case{"xyz", "AB", 0}}) {
        EXPECT_EQ(organiser_archive_filter_shows(c.id, c.search), c.shows)
            << c.id << " / " << (c.search ? c.search : "(null)");
    }
}

}  // namespace

namespace {

// The wording turns on the count: 2 says both, 3 to 5 say all and the number, 6 adds a closing
// remark, and the verb goes in unchanged.
TEST(OrganiserQuestion, SeveralRows)
{
    struct Case {
        const char* verb;
        int count;
        const char* text;
    };
    const Case cases[] = {
        {"open", 2, "You have selected more than one object file. Do you want to open both selected files?"},
        {"open", 3, "You have selected more than one object file. Do you want to open all 3 selected files?"},
        {"open", 5, "You have selected more than one object file. Do you want to open all 5 selected files?"},
        {"open", 6,
         "You have selected more than one object file. Do you want to open all 6 selected files? That is quite a "
         "few."},
        {"peek at", 2, "You have selected more than one object file. Do you want to peek at both selected files?"},
    };
    for (const Case& c : cases) {
        // The question is a newly allocated string that the caller releases with g_free.
        char* text = organiser_build_multiple_selection_question(c.verb, c.count);
        EXPECT_STREQ(text, c.text);
        g_free(text);
    }
}

}  // namespace
