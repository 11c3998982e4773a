// The template editing window's rules: the codesets entry, the stored order
// of report types and the allowed tab moves.

#include "templates_manager/template_editing.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "model/template_builders.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::english;
using kvtest::report_type_of;
using kvtest::template_of;

// Renders the template's codesets as "<name>" per entry in list order, so an empty list gives ""
// and any change of order shows in the comparison.
std::string codesets_of(const KvTemplate* templ)
{
    std::string out;
    KV_DLIST_FOR(codeset, templ->codesets_head) {
        out += std::string("<") + codeset->file_name + ">";
    }
    return out;
}

// Renders report types the same way, by each one's name text, to check the order that relinking
// leaves.
std::string report_types_of(const KvTemplate* templ)
{
    std::string out;
    KV_DLIST_FOR(report_type, templ->report_types_head) {
        out += std::string("<") + report_type->name->text + ">";
    }
    return out;
}

TEST(TemplateEditingTest, CodesetsTextKeepsOnlyTrimmedNonEmptyNames)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Each case pairs entry text with the expected names: empty pieces between commas and the
    // spaces or tabs around a name are dropped, while a space inside a name, as in "x y.codeset",
    // is kept.
    const std::vector<Case> cases = {
        {"", {}},
        {" , ,", {}},
        {"wood.codeset", {"wood.codeset"}},
        {"a.codeset,,  b.codeset ,", {"a.codeset", "b.codeset"}},
        {" x y.codeset\t, z.codeset", {"x y.codeset", "z.codeset"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(template_editing_split_codesets(c.text), c.names) << c.text;
    // A null text is expected to give an empty list.
    EXPECT_TRUE(template_editing_split_codesets(nullptr).empty());
}

TEST(TemplateEditingTest, CodesetsAreReplacedInOrderAndJoinedForTheEntry)
{
    // The template starts with two codesets so that joining can be checked before any replace;
    // joined names are separated by ", ".
    kv::TemplatePtr templ(template_of(english("T"), {"old.codeset", "other.codeset"}, {}));
    EXPECT_EQ(kvtest::take(template_editing_join_codesets(templ.get())), "old.codeset, other.codeset");
    // The new list follows the order of the text, not alphabetical order, and leaves out the empty
    // piece and the surrounding spaces.
    template_editing_replace_codesets(templ.get(), "b.codeset,, a.codeset , ");
    EXPECT_EQ(codesets_of(templ.get()), "<b.codeset><a.codeset>");
    EXPECT_EQ(kvtest::take(template_editing_join_codesets(templ.get())), "b.codeset, a.codeset");
    // Replacing with empty text clears the list, and joining an empty list gives "".
    template_editing_replace_codesets(templ.get(), "");
    EXPECT_EQ(codesets_of(templ.get()), "");
    EXPECT_EQ(kvtest::take(template_editing_join_codesets(templ.get())), "");
}

// A codeset file name names a file of the codesets folder, nothing else.
TEST(TemplateEditingTest, CodesetNamesWithAPathAreRefusedAndChangeNothing)
{
    struct Case {
        const char* text;
        const char* refused;  // UTF-8
    };
    const Case cases[] = {
        {"a.codeset, ../../../../../etc/passwd", "../../../../../etc/passwd"},
        {"sub/x.codeset", "sub/x.codeset"},
        {"/etc/passwd", "/etc/passwd"},
        {"a.codeset, ., b.codeset", "."},
        {"..", ".."},
        {"x.codeset/", "x.codeset/"},
        {"\xe5/\xe5.codeset", "\xc3\xa5/\xc3\xa5.codeset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh template and a cleared error for each case, so a message or an unchanged list
        // can't be left over from an earlier case.
        kv::TemplatePtr templ(template_of(english("T"), {"old.codeset"}, {}));
        kv_error_clear();
        EXPECT_FALSE(template_editing_replace_codesets(templ.get(), c.text));
        // The message names the refused piece; in the first and fourth cases the valid names
        // before it are not applied either, as the next check shows.
        EXPECT_EQ(std::string(kv_error_get()), std::string("Illegal codeset file name: ") + c.refused);
        EXPECT_EQ(codesets_of(templ.get()), "<old.codeset>");
    }
    kv::TemplatePtr templ(template_of(english("T"), {"old.codeset"}, {}));
    // Dots inside a name and a backslash are accepted; only forms like those above, with a slash
    // or a bare "." or "..", are refused.
    EXPECT_TRUE(template_editing_replace_codesets(templ.get(), "..a..codeset, back\\slash.codeset"));
    EXPECT_EQ(codesets_of(templ.get()), "<..a..codeset><back\\slash.codeset>");
}

TEST(TemplateEditingTest, ReportTypesAreRelinkedInTheGivenOrder)
{
    KvTemplateReportType* a = report_type_of(english("A"), {});
    KvTemplateReportType* b = report_type_of(english("B"), {});
    KvTemplateReportType* c = report_type_of(english("C"), {});
    kv::TemplatePtr templ(template_of(english("T"), {}, {a, b, c}));
    // Relinking back to the first order afterwards checks that the list can be relinked more than
    // once.
    template_editing_relink_report_types(templ.get(), {c, a, b});
    EXPECT_EQ(report_types_of(templ.get()), "<C><A><B>");
    template_editing_relink_report_types(templ.get(), {a, b, c});
    EXPECT_EQ(report_types_of(templ.get()), "<A><B><C>");
}

TEST(TemplateEditingTest, ReportTypeTabsNeverPassTheBasicDataPage)
{
    struct Case {
        int page, count;
        bool left, right;
    };
    // Report type tabs run from page 1 to count - 1, so page 1 can't move left and page count - 1
    // can't move right; with count 2 the single report type can move neither way.
    const std::vector<Case> cases = {
        {1, 2, false, false},  // the only report type
        {1, 4, false, true},
        {2, 4, true, true},
        {3, 4, true, false},
    };
    for (const Case& c : cases) {
        // Moving left depends on the page alone, while moving right also needs the page count.
        EXPECT_EQ(template_editing_can_move_left(c.page), c.left) << c.page << "/" << c.count;
        EXPECT_EQ(template_editing_can_move_right(c.page, c.count), c.right) << c.page << "/" << c.count;
    }
}

}  // namespace
