// The main window's rules without a display: the layout, the report menu's
// flags, the printing notice, the zoom keys, the lock of a report and the
// remark merge of a finished mark.

#include "editor/canvas_clicks.h"
#include "editor/editor_session.h"
#include "editor/main_window_gui.h"
#include "editor/main_window_keys.h"
#include "editor/main_window_layout.h"
#include "editor/main_window_print.h"
#include "editor/mark_editing.h"
#include "model/codeset.h"
#include "model/mark.h"
#include "model/model_test_helpers.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::Owner;

// A report type of `reports` reports, each showing one view.
struct TypeFixture {
    // Every report gets an appearance of the single view, so appearance(i) is index 0 of report i;
    // embryonic and ongoing go straight onto the type.
    TypeFixture(int reports, int embryonic, int ongoing)
    {
        type = kv_report_type_new(nullptr);
        type->embryonic = embryonic;
        type->ongoing = ongoing;
        view = kv_view_new();
        kv_report_type_add_view(type, view);
        for (int i = 0; i < reports; i++) {
            KvReport* report = kv_report_new();
            kv_report_add_view_appearance(report, kv_view_appearance_new(view));
            kv_report_type_add_report(type, report);
        }
    }
    // Only the type is destroyed here; copying is deleted so that no two fixtures destroy the same
    // type.
    ~TypeFixture() { kv_report_type_destroy(type); }
    TypeFixture(const TypeFixture&) = delete;
    TypeFixture& operator=(const TypeFixture&) = delete;

    KvReport* report(int i) const { return kv_report_type_get_report(type, i); }
    KvViewAppearance* appearance(int i) const { return kv_report_get_view_appearance(report(i), 0); }

    KvReportType* type;
    KvView* view;
};

// Zero-initialising leaves read_only, editing and summary mode off. Every zoom, scroll and summary
// ability is turned on, so a test changes only the field it checks. A false view passes a null
// appearance, as when no view is shown.
MainWindowLayoutInput input_for(const TypeFixture& f, int report, bool view)
{
    MainWindowLayoutInput input = {};
    input.report_type = f.type;
    input.report = f.report(report);
    input.view_appearance = view ? f.appearance(report) : nullptr;
    input.can_zoom_in = input.can_zoom_out = input.can_zoom_to_fit = 1;
    input.can_scroll = 1;
    input.can_toggle_view_summary_mode = 1;
    return input;
}

// The type is neither ongoing nor embryonic, so even the last report is locked. The text asks for
// a new report, the view contents row is hidden and adding is disabled.
TEST(MainWindowLayoutTest, AllReportsLockedSaysToStartANewReportAndHidesAddMark)
{
    TypeFixture f(2, 0, 0);
    MainWindowLayoutInput input = input_for(f, 1, true);
    MainWindowLayout layout = main_window_layout(&input);
    EXPECT_TRUE(layout.info_row_visible);
    EXPECT_EQ(layout.info_text, "The selected report is locked. To make changes, first start a new report.");
    EXPECT_FALSE(layout.learn_more_visible);
    EXPECT_FALSE(layout.view_contents_row_visible);
    EXPECT_FALSE(layout.add_buttons_sensitive);
}

// With the type ongoing, report 0 is an earlier report, so the lock text points to the ongoing one
// instead.
TEST(MainWindowLayoutTest, AnEarlierReportOfAnOngoingTypeSaysToSelectTheOngoingOne)
{
    TypeFixture f(2, 0, 1);
    MainWindowLayoutInput input = input_for(f, 0, true);
    MainWindowLayout layout = main_window_layout(&input);
    EXPECT_EQ(layout.info_text, "The selected report is locked. To make changes, first select the ongoing report.");
    EXPECT_FALSE(layout.view_contents_row_visible);
}

// rfind from position 0 returns 0 only when the text starts with the given words, so this checks a
// prefix.
TEST(MainWindowLayoutTest, AnEmbryonicTypeOffersLearnMore)
{
    TypeFixture f(1, 1, 0);
    MainWindowLayoutInput input = input_for(f, 0, true);
    MainWindowLayout layout = main_window_layout(&input);
    EXPECT_TRUE(layout.info_row_visible);
    EXPECT_EQ(layout.info_text.rfind("No reports of this type exist yet", 0), 0u) << layout.info_text;
    EXPECT_TRUE(layout.learn_more_visible);
    EXPECT_FALSE(layout.view_contents_row_visible);
}

TEST(MainWindowLayoutTest, TheOngoingReportOffersAddingMarksOnViewsOnly)
{
    TypeFixture f(2, 0, 1);
    // Report 1 is the last of an ongoing type, so no info row shows. Only a view with nothing else
    // set shows the view contents row with adding enabled. Editing a mark shows the drawing panel,
    // and editing a close-up shows the close-up row, each in place of that row.
    struct Case {
        bool view;
        int read_only;
        int editing_mark;
        int editing_closeup;
        int row_visible;
        int add_sensitive;
        int panel_visible;
        int closeup_row_visible;
    } cases[] = {
        {true, 0, 0, 0, 1, 1, 0, 0},  {false, 0, 0, 0, 0, 0, 0, 0}, {true, 1, 0, 0, 0, 0, 0, 0},
        {true, 0, 1, 0, 0, 0, 1, 0},  {true, 0, 0, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        MainWindowLayoutInput input = input_for(f, 1, c.view);
        input.read_only = c.read_only;
        input.editing_mark = c.editing_mark;
        input.editing_closeup = c.editing_closeup;
        MainWindowLayout layout = main_window_layout(&input);
        SCOPED_TRACE(testing::Message() << "view " << c.view << " read-only " << c.read_only << " mark "
                                        << c.editing_mark << " close-up " << c.editing_closeup);
        EXPECT_FALSE(layout.info_row_visible);
        EXPECT_EQ(layout.view_contents_row_visible, c.row_visible);
        EXPECT_EQ(layout.add_buttons_sensitive, c.add_sensitive);
        EXPECT_EQ(layout.drawing_panel_row_visible, c.panel_visible);
        EXPECT_EQ(layout.closeup_row_visible, c.closeup_row_visible);
        // Either kind of editing makes the report controls insensitive; the object file menu also
        // needs the session not to be read-only.
        int editing = c.editing_mark || c.editing_closeup;
        EXPECT_EQ(layout.report_controls_sensitive, !editing);
        EXPECT_EQ(layout.object_file_menu_sensitive, !editing && !c.read_only);
        EXPECT_EQ(layout.zoom_column_visible, c.view);
    }
}

TEST(MainWindowLayoutTest, AViewTheOngoingReportLacksCannotTakeMarks)
{
    TypeFixture f(2, 0, 1);
    MainWindowLayoutInput input = input_for(f, 1, true);
    // The view of an earlier report, which the ongoing one no longer shows.
    kv_view_appearance_destroy(f.appearance(1));
    // The appearance given belongs to report 0 while the report is the ongoing report 1, so the
    // view cannot be modified and adding stays off.
    input.view_appearance = f.appearance(0);
    EXPECT_FALSE(main_window_can_modify_view(&input));
    EXPECT_FALSE(main_window_layout(&input).add_buttons_sensitive);
}

TEST(MainWindowLayoutTest, TeleportNeedsAScrollableViewOutsideTheSummary)
{
    TypeFixture f(1, 0, 1);
    // Each row after the first drops one condition (a view, summary mode off, scrolling), and any
    // one of them makes teleport insensitive.
    struct Case {
        bool view;
        int summary;
        int can_scroll;
        int sensitive;
    } cases[] = {{true, 0, 1, 1}, {false, 0, 1, 0}, {true, 1, 1, 0}, {true, 0, 0, 0}};
    for (const Case& c : cases) {
        MainWindowLayoutInput input = input_for(f, 0, c.view);
        input.view_summary_mode = c.summary;
        input.can_scroll = c.can_scroll;
        EXPECT_EQ(main_window_layout(&input).teleport_sensitive, c.sensitive)
            << c.view << " " << c.summary << " " << c.can_scroll;
    }
}

TEST(MainWindowLayoutTest, ReportMenuFlags)
{
    TypeFixture ongoing(2, 0, 1);
    TypeFixture locked(1, 0, 0);
    TypeFixture embryonic(1, 1, 0);
    const int change = REPORT_MENU_CHANGE_INSENSITIVE;
    const int add = REPORT_MENU_NEW_INSENSITIVE;
    // An ongoing type's last report blocks only starting a new report, and an earlier one blocks
    // changes too. A locked type allows a new report unless the session is read-only. An embryonic
    // type adds its own flag.
    struct Case {
        const TypeFixture* f;
        int report;
        int read_only;
        int flags;
    } cases[] = {
        {&ongoing, 1, 0, add},   {&ongoing, 0, 0, add | change},       {&locked, 0, 0, change},
        {&locked, 0, 1, add | change}, {&embryonic, 0, 0, REPORT_MENU_EMBRYONIC | change},
    };
    for (const Case& c : cases) {
        MainWindowLayoutInput input = input_for(*c.f, c.report, false);
        input.read_only = c.read_only;
        EXPECT_EQ(main_window_report_menu_flags(&input), c.flags) << c.report << " " << c.read_only;
    }
}

TEST(PrintInformationMessageTest, NamesTheChoicesInForce)
{
    // The six fields are positional. In the second case two flags are set, yet only Hide all marks
    // is named, so hiding all marks keeps the other mark choice off the list. One choice takes the
    // singular wording and no choice gives an empty text. The last field picks the background: 1
    // for milky, 2 for white.
    struct Case {
        PrintDisplayChoices choices;
        std::string text;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, ""},
        {{0, 1, 0, 1, 0, 0},
         "For your information: You have made the following choice which affects printouts.\n\n- Hide all marks"},
        {{1, 1, 1, 0, 1, 2},
         "For your information: You have made the following choices which affect printouts.\n\n- Show erased "
         "views\n- Show erased marks\n- Hide unchanged marks\n- Hide close-ups\n- White background"},
        {{0, 0, 0, 0, 0, 1},
         "For your information: You have made the following choice which affects printouts.\n\n- Milky background"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print_information_message(&c.choices), c.text);
}

TEST(ZoomKeysTest, EachKeyZoomsOncePerPress)
{
    // One held flag per zoom key; keys is shared across the steps, so each step depends on the
    // presses and releases before it.
    int held[4] = {};
    ZoomKeysHeld keys = {{&held[0], &held[1], &held[2], &held[3]}};
    // The output starts at 7 before each step. A fresh press of +, -, 0 or 1 writes 0 to 3. A
    // repeated press or a release is handled but writes -1. Any other key is not handled and also
    // writes -1.
    struct Step {
        guint32 key;
        int press;
        int handled;
        int zoom;
    } steps[] = {
        {'+', 1, 1, 0}, {'+', 1, 1, -1}, {'+', 0, 1, -1}, {'+', 1, 1, 0}, {'-', 1, 1, 1},
        {'0', 1, 1, 2}, {'1', 1, 1, 3},  {'1', 1, 1, -1}, {'a', 1, 0, -1}, {0x2212, 1, 0, -1},
    };
    for (const Step& s : steps) {
        int zoom = 7;
        EXPECT_EQ(zoom_key_event(&keys, s.key, s.press, &zoom), s.handled) << s.key;
        EXPECT_EQ(zoom, s.zoom) << s.key << " " << s.press;
    }
}

TEST(ReportLockTest, OnlyTheWorkingReportIsOpen)
{
    TypeFixture ongoing(2, 0, 1);
    TypeFixture locked(1, 0, 0);
    // A zeroed session is not read-only. Only the last report of an ongoing type is open, and each
    // locked case carries the text that says how to unlock it.
    EditorSession session = {};
    ReportLock open = report_lock_for(&session, ongoing.type, ongoing.report(1));
    EXPECT_EQ(open.locked, 0);
    ReportLock earlier = report_lock_for(&session, ongoing.type, ongoing.report(0));
    EXPECT_EQ(earlier.locked, 1);
    EXPECT_STREQ(earlier.text, "To make changes, first select the ongoing report.");
    ReportLock all_locked = report_lock_for(&session, locked.type, locked.report(0));
    EXPECT_STREQ(all_locked.text, "To make changes, first start a new report.");
    // Read-only locks even the ongoing report and gives no text.
    session.read_only = 1;
    ReportLock peeked = report_lock_for(&session, ongoing.type, ongoing.report(1));
    EXPECT_EQ(peeked.locked, 1);
    EXPECT_EQ(peeked.text, nullptr);
}

// An object file with remarks and codesets, and a mark appearance whose
// remark tags carry codes.
class RemarkMergeTest : public testing::Test {
protected:
    // The appearance is made from the mark, and the destructor frees them in the reverse order of
    // creation.
    RemarkMergeTest()
    {
        object_file = kv_object_file_new();
        mark = kv_mark_new();
        appearance = kv_mark_appearance_new(mark);
    }
    ~RemarkMergeTest() override
    {
        kv_mark_appearance_destroy(appearance);
        kv_mark_destroy(mark);
        kv_object_file_destroy(object_file);
    }

    // Remarks are appended in the order given, and the codeset joins the object file's list of
    // codesets.
    void add_codeset(std::initializer_list<KvRemark*> remarks)
    {
        KvCodeset* codeset = kv_codeset_new();
        for (KvRemark* r : remarks)
            kv_remark_list_add_remark_last(codeset->remarks, r);
        kv_object_file_add_codeset(object_file, codeset);
    }

    // As the tests below read them, new_languages names the codes whose remarks in the file gained
    // a language, and codesets names the codes first taken from a codeset.
    void merge(const KvRemarkList* edited)
    {
        merge_mark_remarks(object_file, edited, appearance, &new_languages, &codesets);
    }

    KvObjectFile* object_file;
    KvMark* mark;
    KvMarkAppearance* appearance;
    std::string new_languages;
    std::string codesets;
};

// The file lists A2 before A10 while the first tag names A10 first, and A2 is carried by two tags;
// the edited list still equals the file's list, one entry per code.
TEST_F(RemarkMergeTest, TheEditedListHoldsEachCodeOfTheTagsOnceInOrder)
{
    kv_remark_list_add_remark_last(object_file->remarks, kvtest::remark_of("A2", {{"en", "a2"}}));
    kv_remark_list_add_remark_last(object_file->remarks, kvtest::remark_of("A10", {{"en", "a10"}}));
    kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(0, 0, {"A10", "A2"}));
    kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(0, 0, {"A2"}));
    kvtest::RemarkListPtr list(create_edited_mark_remark_list(object_file, appearance));
    EXPECT_EQ(kvtest::dump(list.get()), kvtest::dump(object_file->remarks));
}

TEST_F(RemarkMergeTest, ANewCodeTakesTheCodesetsTranslationsAndIsListedOnce)
{
    // Both codesets hold C1, each with a different second language. The merged description takes
    // en, sv and fi, and C1 is reported once as coming from a codeset, not as a new language.
    add_codeset({kvtest::remark_of("C1", {{"en", "crack"}, {"sv", "spricka"}})});
    add_codeset({kvtest::remark_of("C1", {{"en", "crack"}, {"fi", "halkeama"}})});
    kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(0, 0, {"C1"}));
    kvtest::RemarkListPtr edited(kv_remark_list_new());
    kv_remark_list_add_remark_last(edited.get(), kvtest::remark_of("C1", {{"en", "crack"}}));
    // A code the appearance no longer carries stays out of the file.
    kv_remark_list_add_remark_last(edited.get(), kvtest::remark_of("D1", {{"en", "dent"}}));
    merge(edited.get());
    EXPECT_EQ(codesets, "C1");
    EXPECT_EQ(new_languages, "");
    ASSERT_NE(kv_remark_list_get_remark_for_code(object_file->remarks, "C1"), nullptr);
    EXPECT_EQ(kvtest::dump(kv_remark_list_get_remark_for_code(object_file->remarks, "C1")->description),
              kvtest::dump(kvtest::LangstrPtr(kvtest::langstr_of({{"en", "crack"}, {"sv", "spricka"}, {"fi",
                                                                                                   "halkeama"}}))
                               .get()));
    EXPECT_EQ(kv_remark_list_get_remark_for_code(object_file->remarks, "D1"), nullptr);
}

// A gains an Italian text and is reported; B's texts are unchanged, so it is not.
TEST_F(RemarkMergeTest, AKnownCodeGainingALanguageIsListedAndTheSameTextsAreNot)
{
    kv_remark_list_add_remark_last(object_file->remarks, kvtest::remark_of("A", {{"en", "a"}}));
    kv_remark_list_add_remark_last(object_file->remarks, kvtest::remark_of("B", {{"en", "b"}}));
    kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(0, 0, {"A", "B"}));
    kvtest::RemarkListPtr edited(kv_remark_list_new());
    kv_remark_list_add_remark_last(edited.get(), kvtest::remark_of("A", {{"en", "a"}, {"it", "a-it"}}));
    kv_remark_list_add_remark_last(edited.get(), kvtest::remark_of("B", {{"en", "b"}}));
    merge(edited.get());
    EXPECT_EQ(new_languages, "A");
    EXPECT_EQ(codesets, "");
    EXPECT_STREQ(kv_langstr_get_string(kv_remark_list_get_remark_for_code(object_file->remarks, "A")->description,
                                       "it", 0),
                 "a-it");
}

// X is in neither the file nor any codeset, so the edited remark enters as it is and neither
// report names it.
TEST_F(RemarkMergeTest, ACodeInNoCodesetStillEntersTheFile)
{
    kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(0, 0, {"X"}));
    kvtest::RemarkListPtr edited(kv_remark_list_new());
    kv_remark_list_add_remark_last(edited.get(), kvtest::remark_of("X", {{"en", "custom"}}));
    merge(edited.get());
    EXPECT_EQ(new_languages + codesets, "");
    EXPECT_EQ(kvtest::dump(object_file->remarks), kvtest::dump(edited.get()));
}

}  // namespace
