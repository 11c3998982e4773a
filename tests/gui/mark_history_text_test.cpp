/*
 * Tests the text that lists a mark's changes from report to report. History builds a report type
 * with one view and one mark. Each added report has a view appearance that holds either nothing, a
 * new mark appearance, or a clone of the latest one, and text() joins the runs with bold ones
 * wrapped in asterisks. The tests cover Created, changed colour and Erased entries, skipping
 * unchanged reports, the remark code lines, ID and comment changes, and erasure with a removal ID.
 */
#include "gui/mark_history_text.h"

#include "foundation/langstr.h"
#include "foundation/settings.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One report type with one view and one mark; each report is signed with
// its name, so that its heading is "(name)".
class History {
public:
    History()
    {
        kv_report_type_add_view(type_, view_);
        mark_->item_id = 1;
        kv_view_add_mark(view_, mark_);
    }
    // Only the report type is destroyed here; the view, the mark and every report were added to
    // it.
    ~History() { kv_report_type_destroy(type_); }
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // A report without the mark.
    void empty_report(const char* name) { add_report(name); }
    // A report with a new appearance of the mark (black, nothing placed).
    KvMarkAppearance* drawn(const char* name)
    {
        KvMarkAppearance* appearance = kv_mark_appearance_new(mark_);
        kv_view_appearance_add_mark_appearance(add_report(name), appearance);
        // last_ is remembered so that same() clones this appearance.
        last_ = appearance;
        return appearance;
    }
    // A report with a copy of the latest appearance.
    KvMarkAppearance* same(const char* name)
    {
        // last_ must already be set by drawn() before same() is called.
        KvMarkAppearance* appearance = kv_mark_appearance_clone(last_);
        kv_view_appearance_add_mark_appearance(add_report(name), appearance);
        last_ = appearance;
        return appearance;
    }

    KvMark* mark() { return mark_; }

    // The text with the bold runs in asterisks.
    std::string text() const
    {
        std::string text;
        for (const KvMarkHistoryRun& run : kv_mark_history_build_text(nullptr, type_, mark_))
            text += run.bold ? "*" + run.text + "*" : run.text;
        return text;
    }

private:
    KvViewAppearance* add_report(const char* name)
    {
        KvReport* report = kv_report_new();
        kv_report_set_signature(report, name);
        kv_report_type_add_report(type_, report);
        KvViewAppearance* appearance = kv_view_appearance_new(view_);
        kv_report_add_view_appearance(report, appearance);
        return appearance;
    }

    KvReportType* type_ = kv_report_type_new(nullptr);
    KvView* view_ = kv_view_new();
    KvMark* mark_ = kv_mark_new();
    KvMarkAppearance* last_ = nullptr;
};

// Adds one remark tag holding all the given codes, each code copied with g_strdup.
void add_codes(KvMarkAppearance* appearance, const std::vector<const char*>& codes)
{
    KvRemarktag* tag = kv_remarktag_new();
    for (const char* code : codes) {
        KvRemarktagCode* tag_code = kv_remarktag_code_new();
        tag_code->code = g_strdup(code);
        kv_remarktag_add_code(tag, tag_code);
    }
    kv_mark_appearance_add_remarktag(appearance, tag);
}

// Replaces any description; a null text leaves the appearance without one.
void describe(KvMarkAppearance* appearance, const char* text)
{
    kv_langstr_free(appearance->description);
    appearance->description = nullptr;
    if (text)
        kv_langstr_set_translation(&appearance->description, "en", text);
}

TEST(MarkHistoryText, CreatedRecolouredAndErasedSkipsTheUnchangedReport)
{
    History history;
    history.drawn("R1");
    history.same("R2");
    // R2 is an unchanged clone and gets no entry. R3 differs only in colour, and R4 has no
    // appearance, so it shows as Erased.
    history.same("R3")->color = 0xff0000;
    history.empty_report("R4");
    EXPECT_EQ(history.text(), "*(R1)*\n\n- Created\n\n*(R3)*\n\n- Changed colour\n\n*(R4)*\n\n- Erased");
}

TEST(MarkHistoryText, ReportsBeforeTheMarkWasDrawnAndAfterItWasErasedAreLeftOut)
{
    History history;
    history.empty_report("R1");
    history.drawn("R2");
    history.empty_report("R3");
    // The second drawing in R4, after the erasure in R3, adds nothing to the text.
    history.drawn("R4");
    EXPECT_EQ(history.text(), "*(R2)*\n\n- Created\n\n*(R3)*\n\n- Erased");
}

TEST(MarkHistoryText, MarkNeverDrawnHasNoText)
{
    History history;
    history.empty_report("R1");
    EXPECT_EQ(history.text(), "");
}

TEST(MarkHistoryText, CodesLineListsNewCodesOnceInNaturalOrder)
{
    struct Case {
        std::vector<std::vector<const char*>> tags;
        std::string line;
    };
    // Codes are listed once even if several tags carry them, and sorted so that A2 comes before
    // A10. Two codes are joined with "and"; longer lists use commas and a final "and". A Latin-1
    // code is shown in UTF-8.
    const Case cases[] = {
        {{}, ""},
        {{{"A1"}}, "\n- Added remark code A1"},
        {{{"A2", "A1"}}, "\n- Added remark codes A1 and A2"},
        {{{"A10", "A2"}, {"A1", "A2"}}, "\n- Added remark codes A1, A2 and A10"},
        {{{"B"}, {"A"}, {"D"}, {"C"}}, "\n- Added remark codes A, B, C and D"},
        {{{"\xe5t"}}, "\n- Added remark code \xc3\xa5t"},
    };
    for (const Case& c : cases) {
        History history;
        KvMarkAppearance* appearance = history.drawn("R1");
        for (const auto& tag : c.tags)
            add_codes(appearance, tag);
        // A null second appearance means every code counts as new.
        EXPECT_EQ(kv_mark_history_create_codes_line("Added", appearance, nullptr), c.line) << c.line;
    }
}

TEST(MarkHistoryText, CodesLineLeavesOutTheCodesTheOtherAppearanceCarries)
{
    History history;
    KvMarkAppearance* before = history.drawn("R1");
    add_codes(before, {"A1", "A2"});
    KvMarkAppearance* after = history.drawn("R2");
    add_codes(after, {"A2", "A3"});
    // Only codes missing from the other appearance are listed, in either direction, so comparing
    // an appearance with itself gives "".
    EXPECT_EQ(kv_mark_history_create_codes_line("Added", after, before), "\n- Added remark code A3");
    EXPECT_EQ(kv_mark_history_create_codes_line("Removed", before, after), "\n- Removed remark code A1");
    EXPECT_EQ(kv_mark_history_create_codes_line("Added", after, after), "");
}

TEST(MarkHistoryText, CreationListsCodesAndTheIdentifier)
{
    History history;
    KvMarkAppearance* appearance = history.drawn("R1");
    add_codes(appearance, {"A2", "A1"});
    appearance->id_placed = 1;
    describe(appearance, "crack");
    // On creation, the order is Created, then the code line, then the ID line.
    EXPECT_EQ(history.text(), "*(R1)*\n\n- Created\n- Added remark codes A1 and A2\n- Added ID and comment");
}

TEST(MarkHistoryText, ChangesAreListedInOrder)
{
    History history;
    KvMarkAppearance* first = history.drawn("R1");
    add_codes(first, {"A1", "A2"});
    KvMarkAppearance* second = history.drawn("R2");
    second->color = 0x00ff00;
    add_codes(second, {"A2", "A3", "A4"});
    second->id_placed = 1;
    // The new appearance is green instead of black, which gives "Changed colour". Placing the ID
    // also gives "Changed drawing", before the code lines and the ID line.
    EXPECT_EQ(history.text(),
              "*(R1)*\n\n- Created\n- Added remark codes A1 and A2\n\n*(R2)*\n\n- Changed colour\n- Changed drawing"
              "\n- Added remark codes A3 and A4\n- Removed remark code A1\n- Added ID");
}

TEST(MarkHistoryText, IdentifierAndCommentChanges)
{
    struct Side {
        int id_placed;
        const char* description;
    };
    struct Case {
        Side before;
        Side after;
        std::string lines;
    };
    const Case cases[] = {
        {{1, nullptr}, {1, "new"}, "\n- Added comment"},
        {{1, "old"}, {1, "new"}, "\n- Changed comment"},
        {{1, "old"}, {1, nullptr}, "\n- Removed comment"},
        {{0, nullptr}, {1, "new"}, "\n- Changed drawing\n- Added ID and comment"},
        {{0, nullptr}, {1, nullptr}, "\n- Changed drawing\n- Added ID"},
        {{1, "old"}, {0, nullptr}, "\n- Changed drawing\n- Removed ID and comment"},
        {{1, nullptr}, {0, nullptr}, "\n- Changed drawing\n- Removed ID"},
        {{0, "old"}, {0, "new"}, ""},
    };
    for (const Case& c : cases) {
        History history;
        KvMarkAppearance* before = history.drawn("R1");
        before->id_placed = c.before.id_placed;
        describe(before, c.before.description);
        KvMarkAppearance* after = history.same("R2");
        after->id_placed = c.after.id_placed;
        describe(after, c.after.description);
        // The first report's lines depend on whether the earlier appearance already had an ID and
        // a comment.
        const std::string created = c.before.id_placed
                                        ? (c.before.description ? "\n- Added ID and comment" : "\n- Added ID")
                                        : "";
        // The R2 heading appears even when no lines follow it, as in the last case, where only the
        // comment changes and no ID is placed.
        EXPECT_EQ(history.text(), "*(R1)*\n\n- Created" + created + "\n\n*(R2)*\n" + c.lines) << c.lines;
    }
}

TEST(MarkHistoryText, ErasureWithTheRemovalIdentifier)
{
    struct Case {
        int removal_id_placed;
        const char* removal_comment;
        int last_id_placed;
        std::string lines;
    };
    // A removal comment without a removal ID adds nothing. When the last appearance already had an
    // ID, only the removal comment is reported.
    const Case cases[] = {
        {0, "gone", 0, "\n- Erased"},
        {1, nullptr, 0, "\n- Erased\n- Added ID"},
        {1, "gone", 0, "\n- Erased\n- Added ID and removal comment"},
        {1, "gone", 1, "\n- Erased\n- Added removal comment"},
        {1, nullptr, 1, "\n- Erased"},
    };
    for (const Case& c : cases) {
        History history;
        history.drawn("R1")->id_placed = c.last_id_placed;
        history.empty_report("R2");
        history.mark()->removal_id_placed = c.removal_id_placed;
        if (c.removal_comment)
            kv_langstr_set_translation(&history.mark()->removal_comment, "en", c.removal_comment);
        const std::string created = c.last_id_placed ? "\n- Added ID" : "";
        EXPECT_EQ(history.text(), "*(R1)*\n\n- Created" + created + "\n\n*(R2)*\n" + c.lines) << c.lines;
    }
}

}  // namespace
