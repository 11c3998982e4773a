// Object files of versions 9 to 21: each older layout, built byte by byte,
// reads in both readers to what the same content holds in version 22, and
// saves as those version-22 bytes; the conversions of older marks, reports,
// basic data and remarks; coordinates; damaged and truncated old files.

#include "model/object_file_io.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/uuid.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/text_sheet.h"
#include "model/view.h"
#include "object_file_bytes.h"
#include "object_file_io_fixture.h"
#include "object_file_samples.h"
#include "object_file_test_helpers.h"
#include "support/pixel_cap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using kvtest::dump;
using kvtest::dump_list;
using kvtest::dump_object_file;
using kvtest::ObjectFileBytes;
using kvtest::ObjectFilePtr;
using kvtest::SummaryPtr;
using kvtest::Translations;
using kvtest::samples::detail_closeup;
using kvtest::samples::first_report_sheet;
using kvtest::samples::front;
using kvtest::samples::item_id;
using kvtest::samples::jpeg;
using kvtest::samples::m1_appearance;
using kvtest::samples::m2_appearance;
using kvtest::samples::marks_file;
using kvtest::samples::material_blocks;
using kvtest::samples::no_segments;
using kvtest::samples::surface_segment;
using kvtest::samples::unused_uuid;
using kvtest::samples::views_file;
using kvtest::samples::views_scenario_codeset;

// The error text both readers give for a damaged file; it is checked directly only where the
// summary reader is expected to accept the bytes, so only the full reader's error can be compared.
constexpr const char* broken = kvtest::object_file_broken;
using kvtest::not_object_file;

// A report type of version 22 with the name older files give theirs.
void legacy_report_type_start(ObjectFileBytes& b, bool embryonic, uint32_t ongoing)
{
    // The name is fixed and only the embryonic flag and ongoing count pass through. The Swedish
    // text holds a single Latin-1 byte, as the model keeps every text in Latin-1 (see the
    // oldest-version test).
    b.report_type_start({{"en-uk", "Condition Report"}, {"sv", "Tillst\xe5ndsrapport"}}, embryonic, ongoing);
}

// The 16 bytes of each report's UUID in the first report type.
std::vector<std::string> uuids_of(const KvObjectFile* f)
{
    // The converted builders need these because a reader gives older reports UUIDs that are not in
    // the file and differ from read to read (see Version21GetsNewRandomUuids). The expected
    // version-22 bytes can only match if they reuse the UUIDs this very read produced.
    std::vector<std::string> uuids;
    // report_types_head and reports_head are sentinels, so ->next is the first report type, and
    // the loop visits its reports in file order.
    KV_DLIST_FOR(report, f->report_types_head->next->reports_head)
        uuids.emplace_back(reinterpret_cast<const char*>(report->uuid.bytes), sizeof report->uuid.bytes);
    return uuids;
}

// The same content as version 22 holds it.
std::string marks_file_converted(uint32_t v, const std::vector<std::string>& uuids)
{
    // From version 15 the old file carries mark IDs, labels and texts. Before that, the first mark
    // and its appearances are expected with a false flag, zero numbers and no text.
    const bool stored_ids = v >= 15;  // and ID labels and mark texts
    const bool sheets = v >= 15;
    ObjectFileBytes b;
    // Version 22 header, the object ID, and an empty inventory list, which is why the summary test
    // expects no inventory IDs.
    b.header(22).counted_string("Vase 12").string_list({});
    b.u32(1).image(jpeg());
    // The codeset's version text is expected only from version 16; older layouts convert to an
    // empty one. Z9 stays even though no mark uses it.
    b.u32(1).codeset({{"en", "Damage"}}, {{"en", "Museum"}}, v >= 16 ? "2.1" : "",
                     {{"A1", {{"en", "Crack"}, {"sv", "Spricka"}}}, {"Z9", {{"en", "Unused"}}}});
    b.u32(1);
    // Not embryonic and ongoing 1, so the last report is the ongoing one that hands over its basic
    // data and remarks.
    legacy_report_type_start(b, false, 1);
    // One view with three marks in the model, even though the third report shows only two of them.
    b.u32(1).view_start(0, 0, 10, 20).u32(3);
    if (stored_ids)
        b.mark(7, true, 12.5, 8, {{"en", "Glued"}});
    else
        b.mark(1, false, 0, 0, {});
    // The expected item ID comes from the samples' item_id helper, which takes the version, so it
    // can differ between layouts.
    b.mark(item_id(v, 8, 2), false, 0, 0, {});
    b.mark(item_id(v, 9, 3), stored_ids, stored_ids ? 100 : 0, stored_ids ? 200 : 0, {});

    // The UUID is taken by report position from the ones the old file was read with. From version
    // 16 a report's text carries the "en" language; before that, its language is empty.
    auto heading = [&](size_t report, uint32_t year, uint32_t month, uint32_t day, std::string_view text,
                       std::string_view signature) {
        if (v >= 16)
            b.report_heading(uuids.at(report), year, month, day, {{"en", text}}, signature);
        else
            b.report_heading(uuids.at(report), year, month, day, {{"", text}}, signature);
    };
    // View names gain the "en" language from version 15; the argument is the number of mark
    // appearances that follow.
    auto view_appearance = [&](uint32_t marks) {
        if (v >= 15)
            b.u32(1).view_appearance_start(0, {{"en", "Front"}}, {}, false, false, false);
        else
            b.u32(1).view_appearance_start(0, {{"", "Front"}}, {}, false, false, false);
        b.u32(marks);
    };
    // The first mark's appearance: red, with one figure, one text tag, one remark tag and, from
    // version 13, one symbol tag.
    auto m1 = [&] {
        if (stored_ids)
            b.mark_appearance_start(0, 0xFF0000, true, 12.5, 8, {{"en", "Crack at rim"}});
        else
            b.mark_appearance_start(0, 0xFF0000, false, 0, 0, {});
        // Figure attributes grow with the version. For example, version 12 gives figure(1, 1, 0,
        // 0, 0, 0, …) and a symbol tag count of zero, while version 10 also zeroes the second
        // attribute.
        const bool all = v >= 13;
        b.u32(1).figure(1, v >= 11 ? 1 : 0, all ? 3 : 0, all ? 1 : 0, all ? 2 : 0, all ? 1 : 0, {{1.5, 2}, {-10, 4.25}});
        b.u32(1).texttag("Rim", 7, 8);
        b.u32(1).remarktag({"A1"}, 9, 10);
        if (all)
            b.u32(1).symboltag(3, 11, 12);
        else
            b.u32(0);
    };
    // Blue, one figure of two points, and empty text, remark and symbol tag lists.
    auto m2 = [&] {
        b.mark_appearance_start(1, 0x0000FF, false, 0, 0, {});
        b.u32(1).figure(0, 0, 0, 0, 0, 0, {{20, 30}, {40, 50}}).u32(0).u32(0).u32(0);
    };
    // Green, with no figure and no text tag, only a remark tag naming A1 and B2; its stored ID
    // follows the same version rule as the first mark.
    auto m3 = [&] {
        b.mark_appearance_start(2, 0x00FF00, stored_ids, stored_ids ? 100 : 0, stored_ids ? 200 : 0, {});
        b.u32(0).u32(0).u32(1).remarktag({"A1", "B2"}, 50, 60).u32(0);
    };
    // Three reports follow, dated 2001, 2002 and 2003.
    b.u32(3);
    heading(0, 2001, 2, 3, "First", "AB");
    // Only from version 15 does a report carry basic data and a text segment. Older reports
    // convert to two empty counts.
    if (sheets) {
        material_blocks(b, "Clay");
        surface_segment(b);
    } else {
        b.u32(0).u32(0);
    }
    view_appearance(2);
    m1();
    m2();
    b.u32(0);  // close-ups
    b.remark_list({{"A1", {{"en", "Crack"}}}});

    // The second report shows all three marks, and its remarks add B2 for the third mark's tag.
    heading(1, 2002, 3, 4, "Second", "CD");
    if (sheets)
        material_blocks(b, "Clay and glaze");
    else
        b.u32(0);
    // no_segments stands for the empty text-segment part of the sheet here, whatever the version.
    no_segments(b);
    view_appearance(3);
    m1();
    m2();
    m3();
    b.u32(0);
    b.remark_list({{"A1", {{"en", "Crack"}}}, {"B2", {{"en", "Chip"}}}});

    // The ongoing report hands its basic data and remarks to the object.
    heading(2, 2003, 4, 5, "Third", "EF");
    b.u32(0);
    no_segments(b);
    // Only two appearances: the first mark is absent from the last report.
    view_appearance(2);
    m2();
    m3();
    b.u32(0);
    b.remark_list({});

    // The object's own basic data, equal to the first report's material for versions with sheets.
    if (sheets)
        material_blocks(b, "Clay");
    else
        b.u32(0);
    // The codeset's Swedish text joins the object's A1.
    b.remark_list({{"A1", {{"en", "Crack"}, {"sv", "Spricka"}}}, {"B2", {{"en", "Chip"}}}});
    // The last item ID is the third mark's, so the reader's counter is expected to continue after
    // it.
    b.i32(item_id(v, 9, 3));
    // The two trailing fields differ by version: from 17 they are expected as false and 1, before
    // 17 as true and 2.
    if (v >= 17)
        b.flag(false).i32(1);
    else
        b.flag(true).i32(2);
    return b.data();
}

// Expected bytes for the views layout used by versions 19 to 21: one view of two marks and two
// reports, the second of them locked.
std::string views_file_converted(uint32_t v, const std::vector<std::string>& uuids)
{
    ObjectFileBytes b;
    b.header(22).counted_string("Bowl 3").string_list({});
    b.u32(1).image(jpeg());
    b.u32(1);
    views_scenario_codeset(b);
    b.u32(1);
    // Only version 21 keeps the file's own report type name; 19 and 20 convert to the legacy name.
    if (v >= 21)
        b.report_type_start({{"en", "Condition"}}, false, 0);
    else
        legacy_report_type_start(b, false, 0);
    b.u32(1).view_start(0, 5, 10, 20);
    // Mark 4 has a stored ID and text, and mark 5 has none. The last item ID written at the end is
    // 6.
    b.u32(2).mark(4, true, 3, 4, {{"en", "Gone"}}).mark(5, false, 0, 0, {});
    b.u32(2);
    // From version 20 the view appearance is the samples' front(); before, it is a plain "Front"
    // appearance with no further data.
    auto appearance = [&] {
        if (v >= 20)
            front(b);
        else
            b.view_appearance_start(0, {{"en", "Front"}}, {}, false, false, false);
    };

    // Report position 0 takes the first UUID of the read file, as in the marks scenario.
    b.report_heading(uuids.at(0), 2010, 1, 2, {{"en", "First"}}, "AB");
    b.u32(1).block_start({{"en", "Object"}}, 1).row_start({{"en", "Material"}}, 2);
    b.field_text({{"en", "Clay"}}).field_checkbox({{"en", "Fragile"}}, true);
    // This entry converts to an empty language string before version 21, and to "Condition" from
    // 21.
    if (v >= 21)
        b.u32(1).langstr({{"en", "Condition"}});
    else
        b.u32(1).langstr({});
    // The first report's text segment: one unnamed block with one "Surface" row holding "Dusty".
    b.u32(1).block_start({}, 1).row_start({{"en", "Surface"}}, 1).field_text({{"en", "Dusty"}});
    b.u32(1);
    appearance();
    // Two mark appearances in the first report, followed by its close-up and remarks.
    b.u32(2);
    m1_appearance(b);
    m2_appearance(b);
    detail_closeup(b);
    b.remark_list({{"A1", {{"en", "Crack"}}}, {"B2", {{"en", "Chip"}}}});

    // The locked report keeps its basic data and remarks.
    b.report_heading(uuids.at(1), 2011, 5, 6, {{"en", "Second"}}, "CD");
    material_blocks(b, "Clay");
    no_segments(b);
    b.u32(1);
    appearance();
    // Only mark 5 still appears in the second report.
    b.u32(1);
    m2_appearance(b);
    detail_closeup(b);
    b.remark_list({{"A1", {{"en", "Crack"}}}, {"B2", {{"en", "Chip"}}}});

    // The object's basic data and remarks repeat the locked report's content.
    material_blocks(b, "Clay");
    b.remark_list({{"A1", {{"en", "Crack"}}}, {"B2", {{"en", "Chip"}}}});
    // Last item ID 6, then the two trailing fields as this layout stores them.
    b.i32(6).flag(true).i32(0);
    return b.data();
}

// Ties the builder of an old layout to the builder of the same content in version 22, plus what
// the summary must report for it.
struct Scenario {
    std::function<std::string(uint32_t)> file;
    // Takes the version and the UUIDs read from the old file, since the UUIDs cannot be known
    // before reading.
    std::function<std::string(uint32_t, const std::vector<std::string>&)> converted;
    const char* object_id;
    // The summary test compares this with the full reader's latest report as well.
    const char* latest_signature;  // of the summary's latest report
};

// Versions 9 to 18 use the marks layout and 19 to 21 the views layout. The statics are built once
// and shared by every parameter.
const Scenario& scenario_of(uint32_t v)
{
    static const Scenario marks{marks_file, marks_file_converted, "Vase 12", "EF"};
    static const Scenario views{views_file, views_file_converted, "Bowl 3", "CD"};
    return v <= 18 ? marks : views;
}

class OldVersions : public kvtest::ObjectFileIoTest {};

// Each older version, with the scenario its layout can hold.
class EveryOldVersion : public kvtest::ObjectFileIoTest, public testing::WithParamInterface<uint32_t> {
protected:
    uint32_t v() const { return GetParam(); }
    const Scenario& scenario() const { return scenario_of(v()); }
};

// testing::Range excludes its end, so this runs versions 9 to 21.
INSTANTIATE_TEST_SUITE_P(Versions9To21, EveryOldVersion, testing::Range(9u, 22u));

TEST_P(EveryOldVersion, ReadsAsVersion22HoldsTheSameContent)
{
    // The file's own version must survive the read, while every structure is expected as version
    // 22 holds it.
    ObjectFilePtr f = read_bytes(scenario().file(v()));
    ASSERT_NE(f, nullptr) << kv_error_get();
    EXPECT_EQ(f->format_version, v());
    const std::string converted = scenario().converted(v(), uuids_of(f.get()));
    // The expected bytes go through the same reader, so the two dumps compare models rather than
    // bytes.
    ObjectFilePtr expected = read_bytes(converted, "expected.kavelstrom");
    ASSERT_NE(expected, nullptr) << kv_error_get();
    EXPECT_EQ(dump_object_file(f.get()), dump_object_file(expected.get()));
    // Saved as version 22, byte for byte.
    EXPECT_EQ(written(f.get()), converted);
}

TEST_P(EveryOldVersion, SummaryKeepsTheLastReport)
{
    // The summary reader reads the same old bytes on its own, without the full reader's model.
    SummaryPtr summary = summary_of(scenario().file(v()));
    ASSERT_NE(summary, nullptr) << kv_error_get();
    EXPECT_STREQ(summary->id, scenario().object_id);
    EXPECT_EQ(summary->inventory_ids->len, 0u);
    EXPECT_EQ(summary->format_version, v());
    // The full reader's last report.
    ObjectFilePtr f = read_bytes(scenario().file(v()));
    ASSERT_NE(f, nullptr) << kv_error_get();
    // Report type 0's latest report as the full reader sees it, for comparing field by field with
    // the summary's copy.
    const KvReport* last = kv_report_type_get_latest_report(kv_object_file_get_report_type(f.get(), 0));
    ASSERT_NE(summary->latest_report, nullptr);
    EXPECT_STREQ(summary->latest_report->signature, scenario().latest_signature);
    EXPECT_STREQ(summary->latest_report->signature, last->signature);
    // A result of 0 means the two dates are equal.
    EXPECT_EQ(kv_report_compare_dates(summary->latest_report, last), 0);
    EXPECT_EQ(dump(summary->latest_report->description), dump(last->description));
}

TEST_P(EveryOldVersion, EveryTruncationFailsCleanly)
{
    const std::string bytes = scenario().file(v());
    // Fails the test if any shortened prefix of the file is accepted by either reader.
    expect_every_truncation_fails(bytes);
}

// No older writer leaves anything after the last field either.
TEST_P(EveryOldVersion, BytesAfterTheLastFieldMakeTheFileBroken)
{
    const std::string bytes = scenario().file(v());
    // The unchanged bytes must read first, so any refusal below comes from the appended bytes
    // alone.
    expect_both_read(bytes, "intact");
    expect_both_refuse_as_broken(bytes + '\0', "one NUL byte appended");
    expect_both_refuse_as_broken(bytes + std::string(4096, 'x'), "a page of bytes appended");
    // A second copy of the whole file still counts as trailing data, not as a second object.
    expect_both_refuse_as_broken(bytes + bytes, "written twice in a row");
}

TEST_F(OldVersions, VersionsBelow9AreTooOld)
{
    // Only the header and ID are written, so the version check must come before any further field
    // is read. Otherwise these bytes would be refused as broken instead.
    for (uint32_t v : {0u, 1u, 8u}) {
        const std::string bytes = ObjectFileBytes().header(v).counted_string("X").data();
        EXPECT_EQ(read_bytes(bytes), nullptr) << v;
        // Both readers must give this exact text, not the broken-file one.
        EXPECT_STREQ(kv_error_get(), "The file is too old for this version of the software.") << v;
        EXPECT_EQ(summary_of(bytes), nullptr) << v;
        EXPECT_STREQ(kv_error_get(), "The file is too old for this version of the software.") << v;
    }
}

// The oldest version: one view, one report and two marks.
TEST_F(OldVersions, OldestVersionExample)
{
    ObjectFileBytes b;
    b.header(9).counted_string("Jug 1");
    // The empty name still reads as the legacy name below, so version 9 takes the legacy name
    // whatever it stores.
    b.report_type_start({}, false, 1);  // ongoing
    b.u32(1).view_with_image({{"", "Side"}}, jpeg(), 0, 4, 2);
    b.u32(0);  // codesets
    // The stored UUID is unused: the test expects a non-nil UUID after reading.
    b.u32(1).report_heading(unused_uuid, 1999, 12, 31, {{"", "Before the move"}}, "K. L.");
    b.u32(2);
    b.mark_record(0, 0x112233, 0, 0, false, 0, 0, {}, {});
    // Version 9 stores only the line type, here 2; the later attributes convert to zero in the
    // dump below.
    b.u32(1).figure(2, 0, 0, 0, 0, 0, {{16, 32}});  // line type only
    b.u32(0).u32(0);
    b.mark_record(0, 0x445566, 0, 0, false, 0, 0, {}, {});
    // The second mark has no figure, one text tag and no remark tag. Its coordinates are exact
    // binary fractions, so they compare equal after conversion.
    b.u32(0).u32(1).texttag("Dent", 1.0625, -2.5).u32(0);
    const std::string bytes = b.data();

    ObjectFilePtr f = read_bytes(bytes);
    ASSERT_NE(f, nullptr) << kv_error_get();
    EXPECT_EQ(f->format_version, 9u);
    ASSERT_EQ(kv::dlist::count(f->report_types_head), 1);
    const KvReportType* type = kv_object_file_get_report_type(f.get(), 0);
    // The legacy name, Latin-1 as every text of the model.
    EXPECT_EQ(dump(type->name), "[en-uk:Condition Report,sv:Tillst\xe5ndsrapport]");
    EXPECT_EQ(type->embryonic, 0);
    EXPECT_EQ(type->ongoing, 1);
    ASSERT_EQ(kv::dlist::count(f->images_head), 1);
    const KvImage* image = kv_object_file_get_image(f.get(), 0);
    EXPECT_EQ(kvtest::image_bytes(image), jpeg());
    // 8 by 6 are the samples' JPEG size, which the reader takes from the image itself.
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 6);
    const KvView* view = type->views_head->next;
    EXPECT_EQ(view->image, image);
    // The two marks get item IDs 1 and 2 in file order.
    EXPECT_EQ(dump_list(view->marks_head), "{mark 1 0 0,0 []; mark 2 0 0,0 []}");
    // With two marks the last item ID becomes 2, so the next mark would get 3.
    EXPECT_EQ(f->last_item_id, 2);
    EXPECT_EQ(f->mark_id_style, KV_MARK_ID_STYLE_HASH);
    EXPECT_EQ(f->font_size_by_height, 1);
    // marks_tail is a sentinel, so ->prev is the last mark. With the hash style its ID 2 reads as
    // "#2".
    kv::GStr id(kv_object_file_get_item_id_string(f.get(), view->marks_tail->prev->item_id));
    EXPECT_STREQ(id.get(), "#2");

    ASSERT_EQ(kv::dlist::count(type->reports_head), 1);
    const KvReport* report = type->reports_head->next;
    EXPECT_FALSE(kv_uuid_is_nil(&report->uuid));
    // A version-9 text keeps an empty language.
    EXPECT_EQ(dump(report->description), "[:Before the move]");
    const KvViewAppearance* appearance = report->view_appearances_head->next;
    EXPECT_EQ(dump(appearance->name), "[:Side]");
    ASSERT_EQ(kv::dlist::count(appearance->mark_appearances_head), 2);
    const KvMarkAppearance* first = appearance->mark_appearances_head->next;
    EXPECT_EQ(first->color, 0x112233u);
    EXPECT_EQ(dump_list(first->figures_head), "{figure 0 2 0 0 0 0 offset 0,0{(16,32)}}");
    // first->next is the second mark's appearance, which holds the text tag.
    EXPECT_EQ(dump_list(first->next->texttags_head), "{texttag 'Dent' 1.0625,-2.5}");

    SummaryPtr summary = summary_of(bytes);
    ASSERT_NE(summary, nullptr) << kv_error_get();
    EXPECT_STREQ(summary->id, "Jug 1");
    ASSERT_NE(summary->latest_report, nullptr);
    EXPECT_STREQ(summary->latest_report->signature, "K. L.");
    // The summary reads its latest report from the version-9 file itself.
    EXPECT_EQ(summary->latest_report->date.year, 1999);
}

// A file of one report with one mark whose figure has one point, stored as
// the given bytes.
std::string file_with_point(uint32_t v, const std::function<void(ObjectFileBytes&)>& point)
{
    ObjectFileBytes b;
    b.header(v).counted_string("X");
    b.report_type_start({}, false, 1);
    b.u32(1).view_with_image({}, jpeg(), 0, 0, 0);
    b.u32(0);
    b.u32(1).report_heading(unused_uuid, 2000, 1, 1, {}, "");
    b.u32(1).mark_record(0, 0, 0, 1, false, 0, 0, {}, {});
    // One figure, then its line type.
    b.u32(1).u32(0);  // line type
    // Version 11 adds one figure attribute, and version 13 adds four more.
    if (v >= 11)
        b.u32(0);
    if (v >= 13)
        b.u32(0).u32(0).u32(0).u32(0);
    b.u32(1);
    point(b);
    // Text and remark tag counts; version 13 adds the symbol tag count.
    b.u32(0).u32(0);
    if (v >= 13)
        b.u32(0);
    // From 15 each report has a text sheet.
    if (v >= 15)
        b.u32(0).u32(0);
    // Only version 18 stores view appearances in the report.
    if (v == 18)
        b.u32(1).view_appearance_start(0, {}, {}, false, false, false);
    // Versions 15 to 17 end with the working report's text sheet.
    if (v >= 15 && v <= 17)
        b.u32(0).u32(0);
    // Last item ID 1 for the single mark.
    b.ending({}, 1, false, 0);
    return b.data();
}

TEST_F(OldVersions, CoordinatesOfOlderVersions)
{
    struct Case {
        uint32_t version;
        std::function<void(ObjectFileBytes&)> point;
        double x;
        double y;
    };
    // Version 12 to 14 doubles at or above 2^27 hold negative values raised by 2^28.
    constexpr double two_27 = 134217728.0;
    constexpr double two_28 = 268435456.0;
    // Version 11: 160 / 16 = 10. Version 9: INT32_MIN / 16 = -134217728. Version 13: 2^28 - 10 is
    // at least 2^27, so it reads as -10. Version 12: 2^27 reads as -2^27, while 2^27 - 0.5 stays.
    // Version 14: a stored -1 is below the threshold and stays.
    const std::vector<Case> cases = {
        // Sixteenths of a pixel.
        {11, [](ObjectFileBytes& b) { b.i32(160).i32(-160); }, 10.0, -10.0},
        {9, [](ObjectFileBytes& b) { b.i32(1).i32(INT32_MIN); }, 0.0625, -134217728.0},
        // Doubles with negative values stored 2^28 higher.
        {13, [](ObjectFileBytes& b) { b.f64(two_28 - 10).f64(10); }, -10.0, 10.0},
        {12, [](ObjectFileBytes& b) { b.f64(two_27).f64(two_27 - 0.5); }, -two_27, two_27 - 0.5},
        {14, [](ObjectFileBytes& b) { b.f64(two_28 + 3).f64(-1); }, 3.0, -1.0},
        // From version 15 as stored.
        {15, [](ObjectFileBytes& b) { b.f64(two_28 - 10).f64(-2.5); }, two_28 - 10, -2.5},
        {18, [](ObjectFileBytes& b) { b.f64(two_27).f64(0); }, two_27, 0.0},
    };
    for (const Case& c : cases) {
        const std::string bytes = file_with_point(c.version, c.point);
        ObjectFilePtr f = read_bytes(bytes);
        ASSERT_NE(f, nullptr) << c.version << ": " << kv_error_get();
        // Every head is a sentinel, so each ->next steps to the first element down to the first
        // point.
        const KvPoint* point = f->report_types_head->next->reports_head->next->view_appearances_head->next
                                   ->mark_appearances_head->next->figures_head->next->points_head->next;
        EXPECT_EQ(point->x, c.x) << c.version;
        EXPECT_EQ(point->y, c.y) << c.version;
        // The summary reader must step over the same bytes without failing.
        EXPECT_NE(summary_of(bytes), nullptr) << c.version << ": " << kv_error_get();
    }
}

// Version 16: three reports; a mark drawn in the first and erased in the
// third (the working report is position 0, so the third is position 3).
TEST_F(OldVersions, MarkErasedInTheThirdOfThreeReports)
{
    ObjectFileBytes b;
    b.header(16).counted_string("X");
    b.report_type_start({}, false, 0);
    b.u32(1).view_with_image({{"en", "Top"}}, jpeg(), 0, 0, 0);
    b.u32(0);
    // Three stored reports, with the working report at file position 0 before them.
    b.u32(3);
    for (uint32_t day = 1; day <= 3; ++day) {
        b.report_heading(unused_uuid, 2020, 1, day, {}, "");
        if (day == 1) {
            // View 0, blue, erased at position 3, item ID 5. The four counts are figures and text,
            // remark and symbol tags.
            b.u32(1).mark_record(0, 0xFF, 3, 5, false, 0, 0, {}, {});
            b.u32(0).u32(0).u32(0).u32(0);
        } else {
            b.u32(0);
        }
        // Each report's text sheet: an empty basic data count and an empty segment count.
        b.u32(0).u32(0);
    }
    b.u32(0).u32(0);  // the working report's text sheet
    // Last item ID 5 matches the mark.
    b.ending({}, 5, false, 0);

    ObjectFilePtr f = read_bytes(b.data());
    ASSERT_NE(f, nullptr) << kv_error_get();
    KvReportType* type = kv_object_file_get_report_type(f.get(), 0);
    // The working report is not kept as a fourth when dated reports exist.
    ASSERT_EQ(kv::dlist::count(type->reports_head), 3);
    EXPECT_EQ(type->embryonic, 0);
    const KvMark* mark = kv_view_get_mark(kv_report_type_get_view(type, 0), 0);
    ASSERT_NE(mark, nullptr);
    // In the model, index 2 is the third report. The file's position 3 counted the working report
    // as 0.
    KvReport* third = kv_report_type_get_report(type, 2);
    EXPECT_NE(kv_report_get_mark_appearance_for_mark(kv_report_type_get_report(type, 0), mark), nullptr);
    EXPECT_NE(kv_report_get_mark_appearance_for_mark(kv_report_type_get_report(type, 1), mark), nullptr);
    EXPECT_EQ(kv_report_get_mark_appearance_for_mark(third, mark), nullptr);
    // The report that drops the mark is also the one named as erasing it.
    EXPECT_EQ(kv_report_get_erasing_report_for_mark(third, mark), third);
    // Every report shows the view by the name it had.
    KV_DLIST_FOR(report, type->reports_head)
        EXPECT_EQ(dump(report->view_appearances_head->next->name), "[en:Top]");
}

// Version 17 without reports: the working report stays, the type is
// embryonic, the trailing text sheet is the working report's and its basic
// data is the object's.
TEST_F(OldVersions, Version17WithoutReportsKeepsTheWorkingReport)
{
    ObjectFileBytes b;
    b.header(17).counted_string("Plate");
    b.report_type_start({}, false, 0);
    b.u32(1).view_with_image({{"en", "Back"}}, jpeg(), 0, 3, 0);
    b.u32(0);
    // With no stored report, the working report becomes the only report.
    b.u32(0);  // reports
    material_blocks(b, "Porcelain");
    surface_segment(b);
    // Ending with last item ID 0, then the two trailing fields version 17 stores.
    b.ending({}, 0, true, 1);
    const std::string bytes = b.data();

    ObjectFilePtr f = read_bytes(bytes);
    ASSERT_NE(f, nullptr) << kv_error_get();
    const KvReportType* type = kv_object_file_get_report_type(f.get(), 0);
    EXPECT_EQ(type->embryonic, 1);
    ASSERT_EQ(kv::dlist::count(type->reports_head), 1);
    const KvReport* working = type->reports_head->next;
    // The working report has no UUID and no date.
    EXPECT_TRUE(kv_uuid_is_nil(&working->uuid));
    EXPECT_EQ(working->date.year, 0);
    EXPECT_EQ(dump(working->text_sheet),
              "sheet segment []{}{segment []{block []{row [en:Surface]{field 0 [en:Dusty] 0}}}}");
    // The working report's material block moves to the object, while its text segment stays in the
    // report.
    EXPECT_EQ(dump(f->basic_data_segment), "segment []{block [en:Object]{row [en:Material]{field 0 [en:Porcelain] 0}}}");
    ASSERT_EQ(kv::dlist::count(working->view_appearances_head), 1);
    EXPECT_EQ(working->view_appearances_head->next->view, type->views_head->next);
    EXPECT_EQ(dump(working->view_appearances_head->next->name), "[en:Back]");
    // Version 17 stores these.
    EXPECT_EQ(f->font_size_by_height, 1);
    EXPECT_EQ(f->mark_id_style, KV_MARK_ID_STYLE_M);

    SummaryPtr summary = summary_of(bytes);
    ASSERT_NE(summary, nullptr) << kv_error_get();
    // The working report is not counted as a latest report.
    EXPECT_EQ(summary->latest_report, nullptr);
}

// Version 20: the last report's basic data and remarks become the object's;
// a working or ongoing report hands them over, a locked one keeps copies.
TEST_F(OldVersions, Version20BasicDataAndRemarksFromTheLastReport)
{
    struct Case {
        const char* name;
        bool embryonic;
        uint32_t ongoing;
        bool report_keeps;
    };
    // Ongoing and embryonic types hand the last report's data over; the locked type keeps a copy
    // in the report.
    const std::vector<Case> cases = {
        {"ongoing", false, 1, false},
        {"embryonic", true, 0, false},
        {"locked", false, 0, true},
    };
    for (const Case& c : cases) {
        ObjectFileBytes b;
        b.header(20).counted_string("X");
        b.report_type_start({}, c.embryonic, c.ongoing);
        b.u32(0).u32(0);  // views, codesets
        b.u32(2);
        // Two reports in order, so "Oak" is the last report's material and remark.
        for (const char* material : {"Wood", "Oak"}) {
            b.report_heading(unused_uuid, 2019, 1, 1, {}, "");
            material_blocks(b, material);
            no_segments(b);
            b.u32(0);  // view appearances
            b.remark_list({{"W", {{"en", material}}}});
        }
        b.ending({}, 0, false, 0);

        ObjectFilePtr f = read_bytes(b.data());
        ASSERT_NE(f, nullptr) << c.name << ": " << kv_error_get();
        EXPECT_EQ(dump(f->basic_data_segment), "segment []{block [en:Object]{row [en:Material]{field 0 [en:Oak] 0}}}")
            << c.name;
        EXPECT_EQ(dump(f->remarks), "{'W' [en:Oak]}") << c.name;
        const KvReportType* type = kv_object_file_get_report_type(f.get(), 0);
        const KvReport* last = kv_report_type_get_latest_report(type);
        // The last report still has basic data only when it is locked.
        EXPECT_EQ(kv_text_sheet_segment_has_contents(last->text_sheet->basic_data_segment) != 0, c.report_keeps)
            << c.name;
        EXPECT_EQ(dump(last->remarks), c.report_keeps ? "{'W' [en:Oak]}" : "{}") << c.name;
        // The report before keeps its own.
        EXPECT_EQ(dump(last->prev->remarks), "{'W' [en:Wood]}") << c.name;
        // The live data serves the report it came from.
        EXPECT_EQ(kv_object_file_get_basic_data_segment_for_report(f.get(), type, last) == f->basic_data_segment,
                  !c.report_keeps)
            << c.name;
    }
}

TEST_F(OldVersions, Version21GetsNewRandomUuids)
{
    const std::string bytes = views_file(21);
    // Two reads of the same bytes, to show that the UUIDs are made anew on each read.
    ObjectFilePtr f = read_bytes(bytes);
    ASSERT_NE(f, nullptr) << kv_error_get();
    ObjectFilePtr again = read_bytes(bytes);
    ASSERT_NE(again, nullptr) << kv_error_get();
    std::set<std::string> seen;
    for (const auto& uuids : {uuids_of(f.get()), uuids_of(again.get())}) {
        for (const std::string& uuid : uuids) {
            EXPECT_NE(uuid, std::string(16, '\0'));
            // The high nibble of byte 6 is the UUID version, and 4 marks a random UUID.
            EXPECT_EQ(uint8_t(uuid[6]) >> 4, 4) << "a random UUID";
            seen.insert(uuid);
        }
    }
    // Two reports read twice give four UUIDs, all different.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(f->inventory_ids->len, 0u);

    // Saved as version 22, which then reads with the same UUIDs.
    const std::string saved = written(f.get());
    // Once saved as version 22, the UUIDs are stored, so a second read keeps them.
    ObjectFilePtr reread = read_bytes(saved, "saved.kavelstrom");
    ASSERT_NE(reread, nullptr) << kv_error_get();
    EXPECT_EQ(reread->format_version, 22u);
    EXPECT_EQ(uuids_of(reread.get()), uuids_of(f.get()));
    // Writing the reread file again gives identical bytes.
    EXPECT_EQ(written(reread.get(), "again.kavelstrom"), saved);
}

// Mended faults

// Versions 18 to 20 store the embryonic flag: a type may hold no report at
// all when its basic data would move.
TEST_F(OldVersions, TypeWithoutReportsHasNoBasicDataToHandOver)
{
    for (uint32_t v : {18u, 19u, 20u}) {
        ObjectFileBytes b;
        b.header(v).counted_string("Empty");
        // Embryonic and ongoing, yet with no report, so there is no last report to take basic data
        // and remarks from.
        b.report_type_start({}, true, 1);
        b.u32(0).u32(0).u32(0);  // views, codesets, reports
        b.ending({}, 0, false, 0);
        ObjectFilePtr f = read_bytes(b.data());
        ASSERT_NE(f, nullptr) << v << ": " << kv_error_get();
        const KvReportType* type = kv_object_file_get_report_type(f.get(), 0);
        EXPECT_EQ(type->embryonic, 1) << v;
        EXPECT_EQ(kv_report_type_get_latest_report(type), nullptr) << v;
        // The object keeps an empty segment and empty remarks.
        EXPECT_EQ(dump(f->basic_data_segment), "segment []{}") << v;
        EXPECT_EQ(dump(f->remarks), "{}") << v;
        SummaryPtr summary = summary_of(b.data());
        ASSERT_NE(summary, nullptr) << v << ": " << kv_error_get();
        EXPECT_EQ(summary->latest_report, nullptr) << v;
    }
}

// The silent codeset merge of versions 18 and older skips codes the object
// does not use; versions 19 and 20 keep the first remark of a code.
TEST_F(OldVersions, RemarkCodesWithoutARemarkAreSkipped)
{
    ObjectFileBytes b;
    b.header(18).counted_string("X");
    b.report_type_start({}, false, 1);
    b.u32(1).view_with_image({}, jpeg(), 0, 0, 0);
    b.u32(2);
    // Q is defined but no mark uses it. R is defined in both codesets with different languages.
    b.codeset({{"en", "One"}}, {}, "", {{"Q", {{"en", "Quiet"}, {"de", "Leise"}}}, {"R", {{"en", "Rust"}}}});
    b.codeset({{"en", "Two"}}, {}, "", {{"R", {{"en", "Rust"}, {"sv", "Rost"}}}});
    b.u32(1).report_heading(unused_uuid, 2018, 1, 1, {}, "");
    b.u32(1).mark_record(0, 0, 0, 1, false, 0, 0, {}, {});
    // The mark's remark tag names R, so only R becomes an object remark; Q is dropped.
    b.u32(0).u32(0).u32(1).remark_list_tag({{"R", {{"en", "Rust"}}}}, 0, 0).u32(0);
    b.u32(0).u32(0);
    b.u32(1).view_appearance_start(0, {}, {}, false, false, false);
    b.ending({}, 1, false, 0);
    ObjectFilePtr f = read_bytes(b.data());
    ASSERT_NE(f, nullptr) << kv_error_get();
    // The two definitions of R merge into one text, with English from the tag and Swedish from the
    // second codeset.
    EXPECT_EQ(dump(f->remarks), "{'R' [en:Rust,sv:Rost]}");

    ObjectFileBytes c;
    c.header(19).counted_string("X");
    c.report_type_start({}, false, 0).u32(0).u32(0);
    c.u32(1).report_heading(unused_uuid, 2018, 1, 1, {}, "").u32(0).u32(0).u32(0);
    // Codes 9 and 10 repeat. The first entry of each wins, so '10' keeps its empty text and later
    // texts are dropped.
    c.remark_list({{"9", {{"en", "a"}}}, {"10", {}}, {"9", {{"en", "b"}}}, {"10", {{"en", "c"}}}, {"9", {}}});
    c.ending({}, 0, false, 0);
    f = read_bytes(c.data());
    ASSERT_NE(f, nullptr) << kv_error_get();
    // The remarks stay in the report, in order of each code's first entry.
    EXPECT_EQ(dump(f->report_types_head->next->reports_head->next->remarks), "{'9' [en:a]; '10' []}");
}

// Older files that multiply: the marks of versions 18 and older are
// copied into every report after the one that drew them.

struct CarriedMarks {
    // Version 16 stores a working report and names each view there. Version 18 stores view
    // appearances per report.
    uint32_t version;   // 18 or 16 (with a working report)
    uint32_t views;     // each named in the working report before 18
    uint32_t marks;     // drawn in the first report, in the first view
    uint32_t points;    // of each mark's one figure
    // Report position in which the marks are erased.
    uint32_t erased_in; // 0: never erased
    uint32_t reports;
};

// Only the first report draws marks; every later report is empty, leaving the reader to carry the
// marks forward.
std::string carried_marks_file(const CarriedMarks& c)
{
    ObjectFileBytes b;
    b.header(c.version).counted_string("Carried");
    b.report_type_start({}, false, 1);
    b.u32(c.views);
    for (uint32_t v = 0; v < c.views; ++v)
        b.view_with_image({{"en", "View"}}, jpeg(), 0, 0, 0);
    b.u32(0);  // codesets
    b.u32(c.reports);
    for (uint32_t r = 0; r < c.reports; ++r) {
        b.report_heading(unused_uuid, 2018, 1, 1, {}, "");
        const uint32_t marks = r == 0 ? c.marks : 0;
        b.u32(marks);
        for (uint32_t m = 0; m < marks; ++m) {
            // Each mark gets item IDs 1, 2, 3 and so on, and all share the same erasing position.
            b.mark_record(0, 0xFF0000, c.erased_in, int32_t(m + 1), false, 0, 0, {}, {});
            // One figure, then its six attribute fields.
            b.u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);  // a figure's attributes
            b.u32(c.points);
            for (uint32_t p = 0; p < c.points; ++p)
                b.xy(p, p);
            b.u32(0).u32(0).u32(0);  // text, remark and symbol tags
        }
        b.u32(0).u32(0);  // text sheet
        // Version 18 lists one appearance of each view in every report.
        if (c.version == 18) {
            b.u32(c.views);
            for (uint32_t v = 0; v < c.views; ++v)
                b.view_appearance_start(v, {}, {}, false, false, false);
        }
    }
    if (c.version <= 17)
        b.u32(0).u32(0);  // the working report's text sheet
    // The last item ID equals the number of marks drawn.
    b.ending({}, int32_t(c.marks), false, 0);
    return b.data();
}

// What carrying the marks and views forward will need is added up before
// anything is copied; past the memory cap the file is refused. Real files
// stay far below it.
TEST_F(OldVersions, CopiesOfCarriedMarksPastTheMemoryCapAreRefused)
{
    // A cap value of 0 is used for the case named with the default cap; the other cases set 1 MiB.
    constexpr guint64 default_cap = 0;
    constexpr guint64 mebibyte = 1 << 20;
    struct Case {
        const char* name;
        CarriedMarks file;
        guint64 cap;
        bool refused;
    };
    // 2,000 marks copied into 1,999 later reports come to about 4 million mark copies of eight
    // points each. 100 marks through 100 reports is 9,900 copies, already past 1 MiB. 10 through
    // 10 is 90 copies and reads.
    const std::vector<Case> cases = {
        // About 5 GB of copies from a file of half a megabyte.
        {"2,000 marks through 2,000 reports", {18, 1, 2000, 8, 0, 2000}, default_cap, true},
        {"100 marks through 100 reports", {18, 1, 100, 8, 0, 100}, mebibyte, true},
        {"before version 18", {16, 1, 100, 8, 0, 100}, mebibyte, true},
        {"views copied into every report before version 18", {16, 100, 0, 0, 0, 100}, mebibyte, true},
        {"a few marks through a few reports", {18, 1, 10, 8, 0, 10}, mebibyte, false},
        {"a few before version 18", {16, 3, 10, 8, 0, 10}, mebibyte, false},
        // Erased in the report after the one that drew them: never copied.
        {"marks erased at once", {18, 1, 100, 8, 1, 100}, mebibyte, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cap is set only for this case, then restored at the end of the loop body.
        kvtest::PixelCapScope cap(c.cap);
        const std::string bytes = carried_marks_file(c.file);
        // Counts what the read allocates, to show the refusal comes before the copies.
        kvtest::AllocationWatch watch;
        ObjectFilePtr f = read_bytes(bytes);
        if (!c.refused) {
            ASSERT_NE(f, nullptr) << kv_error_get();
            const KvReport* last = kv_report_type_get_latest_report(kv_object_file_get_report_type(f.get(), 0));
            // Erased marks never reach the last report. Otherwise all of them are carried into its
            // first view.
            const size_t carried = c.file.erased_in ? 0 : c.file.marks;
            EXPECT_EQ(kv::dlist::count(last->view_appearances_head->next->mark_appearances_head), carried);
            continue;
        }
        EXPECT_EQ(f.get(), nullptr);
        EXPECT_STREQ(kv_error_get(), kvtest::out_of_memory_text);
        // The refusal is reported as running out of memory, not as a broken file.
        EXPECT_TRUE(kv_error_did_run_out_of_memory());
        // Refused before the copies were made.
        if (kvtest::AllocationWatch::available()) {
            // Far below what the copies would need, so the cost was added up before copying.
            EXPECT_LT(watch.total(), 64 * mebibyte);
        }
    }
}

// Damaged older files

struct BrokenCase {
    const char* name;
    std::function<std::string()> bytes;
    // The summary reader reads over remarks without looking at them.
    bool summary_refuses = true;
};

// A version-16 or version-18 file of one view and one report whose mark
// record is changed by `mark`.
std::string file_with_mark(uint32_t v, const std::function<void(ObjectFileBytes&)>& mark,
                           uint32_t view_appearance_view = 0)
{
    ObjectFileBytes b;
    b.header(v).counted_string("X");
    b.report_type_start({}, false, 0);
    b.u32(1).view_with_image({{"en", "V"}}, jpeg(), 0, 0, 0);
    b.u32(0);
    b.u32(1).report_heading(unused_uuid, 2000, 1, 1, {}, "");
    b.u32(1);
    mark(b);
    b.u32(0).u32(0);
    // For version 18, the single view appearance names view_appearance_view, so the caller can
    // point it past the end.
    if (v == 18)
        b.u32(1).view_appearance_start(view_appearance_view, {}, {}, false, false, false);
    // Before 18 the working report's text sheet follows.
    if (v <= 17)
        b.u32(0).u32(0);
    b.ending({}, 1, false, 0);
    return b.data();
}

void plain_mark(ObjectFileBytes& b)
{
    // A valid record on view 0 with item ID 1, no figures and no tags.
    b.mark_record(0, 0, 0, 1, false, 0, 0, {}, {}).u32(0).u32(0).u32(0).u32(0);
}

TEST_F(OldVersions, DamagedOlderFilesAreBroken)
{
    const std::vector<BrokenCase> cases = {
        {"mark record of a view past the end",
         [] {
             return file_with_mark(16, [](ObjectFileBytes& b) {
                 // View index 1 when the file holds only one view.
                 b.mark_record(1, 0, 0, 1, false, 0, 0, {}, {}).u32(0).u32(0).u32(0).u32(0);
             });
         }},
        {"mark of a view the report shows no appearance of",
         [] {
             // The second view has no appearance in the report.
             ObjectFileBytes b;
             b.header(18).counted_string("X");
             b.report_type_start({}, false, 0);
             // The mark draws on view 1, but the report has an appearance only of view 0.
             b.u32(2).view_with_image({}, jpeg(), 0, 0, 0).view_with_image({}, jpeg(), 0, 0, 0);
             b.u32(0);
             b.u32(1).report_heading(unused_uuid, 2000, 1, 1, {}, "");
             b.u32(1).mark_record(1, 0, 0, 1, false, 0, 0, {}, {}).u32(0).u32(0).u32(0).u32(0);
             b.u32(0).u32(0);
             b.u32(1).view_appearance_start(0, {}, {}, false, false, false);
             b.ending({}, 1, false, 0);
             return b.data();
         }},
        {"view appearance of a view past the end", [] { return file_with_mark(18, plain_mark, 1); }},
        {"remark tag whose remarks contradict each other",
         [] {
             return file_with_mark(16, [](ObjectFileBytes& b) {
                 b.mark_record(0, 0, 0, 1, false, 0, 0, {}, {}).u32(0).u32(0);
                 // Two entries for code A with different texts.
                 b.u32(1).remark_list_tag({{"A", {{"en", "x"}}}, {"A", {{"en", "y"}}}}, 0, 0).u32(0);
             });
         },
         false},
        {"view name without a NUL in its 200 bytes",
         [] {
             ObjectFileBytes b;
             b.header(14).counted_string("X");
             b.report_type_start({}, false, 0);
             // Version 14 stores view names in fixed 200 bytes; here all are 'n' and none ends the
             // name.
             b.u32(1).bytes(std::string(200, 'n')).image(jpeg()).i32(0).i32(0);
             b.u32(0).u32(0);
             return b.data();
         }},
        {"four billion figures in a mark record",
         [] {
             return file_with_mark(16, [](ObjectFileBytes& b) {
                 // The count is far more than the 64 bytes left could hold.
                 b.mark_record(0, 0, 0, 1, false, 0, 0, {}, {}).u32(0xFFFFFFFF).bytes(std::string(64, '\0'));
             });
         }},
        {"four billion views of version 12",
         [] {
             ObjectFileBytes b;
             b.header(12).counted_string("X");
             // The view count claims four billion, with only 400 bytes behind it.
             b.report_type_start({}, false, 0).u32(0xFFFFFFFF).bytes(std::string(400, '\0'));
             return b.data();
         }},
        {"view image longer than the file",
         [] {
             ObjectFileBytes b;
             b.header(20).counted_string("X");
             // The image claims 0x7FFFFFFF bytes while only 40 remain.
             b.report_type_start({}, false, 0).u32(1).u32(0x7FFFFFFF).bytes(std::string(40, '\0'));
             return b.data();
         }},
        {"mark record count of version 9 larger than what is left",
         [] {
             // Each record of version 9 is at least 24 bytes.
             ObjectFileBytes b;
             b.header(9).counted_string("X");
             b.report_type_start({}, false, 0).u32(0).u32(0);
             // Two records need at least 2 × 24 = 48 bytes, but only 47 follow.
             b.u32(1).report_heading(unused_uuid, 2000, 1, 1, {}, "").u32(2).bytes(std::string(47, '\0'));
             return b.data();
         }},
    };
    for (const auto& c : cases) {
        if (c.summary_refuses) {
            expect_both_refuse_as_broken(c.bytes(), c.name);
            continue;
        }
        EXPECT_EQ(read_bytes(c.bytes()), nullptr) << c.name;
        EXPECT_STREQ(kv_error_get(), broken) << c.name;
    }
    // The same files without their fault read.
    expect_both_read(file_with_mark(16, plain_mark), "version 16");
    expect_both_read(file_with_mark(18, plain_mark), "version 18");
}

// A report of version 18: the views its mark records draw on, then the
// views it has appearances of.
struct Drawn {
    // View index of each mark record, in order.
    std::vector<uint32_t> drawn_on;
    // View index of each view appearance, in order; repeats are allowed.
    std::vector<uint32_t> shown;
};

// A version-18 file of two views and the reports given.
std::string file_with_drawn_views(const std::vector<Drawn>& reports)
{
    ObjectFileBytes b;
    b.header(18).counted_string("X");
    b.report_type_start({}, false, 0);
    b.u32(2).view_with_image({}, jpeg(), 0, 0, 0).view_with_image({}, jpeg(), 0, 0, 0);
    b.u32(0);
    // Both views come with images, so any refusal comes from the reports.
    b.u32(uint32_t(reports.size()));
    for (const Drawn& report : reports) {
        b.report_heading(unused_uuid, 2000, 1, 1, {}, "");
        b.u32(uint32_t(report.drawn_on.size()));
        for (uint32_t view : report.drawn_on)
            b.mark_record(view, 0, 0, 1, false, 0, 0, {}, {}).u32(0).u32(0).u32(0).u32(0);
        b.u32(0).u32(0);
        b.u32(uint32_t(report.shown.size()));
        for (uint32_t view : report.shown)
            b.view_appearance_start(view, {}, {}, false, false, false);
    }
    b.ending({}, 1, false, 0);
    return b.data();
}

// Version 18 stores view appearances, and a mark joins its report's
// appearance of its view: without one the file is broken, in both readers.
TEST_F(OldVersions, MarksOfVersion18NeedAnAppearanceOfTheirViewInTheirReport)
{
    struct Case {
        const char* name;
        std::vector<Drawn> reports;
        bool broken;
    };
    // A mark needs an appearance of its view in its own report. "Views shown without marks" shows
    // view 1 twice and still reads, while "shown in the report before only" fails because the
    // second report draws on view 1 but shows only view 0.
    const std::vector<Case> cases = {
        {"one view drawn on and shown", {{{1}, {1}}}, false},
        {"both views drawn on, each shown", {{{1, 0, 1}, {1, 0}}}, false},
        {"nothing drawn, nothing shown", {{{}, {}}}, false},
        {"views shown without marks", {{{0}, {1, 0, 1}}}, false},
        {"each report shows the view it draws on", {{{0}, {0}}, {{1}, {1}}, {{1, 0}, {0, 1}}}, false},
        {"the other view shown", {{{1}, {0}}}, true},
        {"two marks on a view not shown", {{{1, 1}, {0}}}, true},
        {"one of two views drawn on not shown", {{{0, 1}, {1}}}, true},
        {"nothing shown", {{{0}, {}}}, true},
        {"shown in the report before only", {{{1}, {1}}, {{1}, {0}}}, true},
        {"shown in the report after only", {{{1}, {0}}, {{0}, {1}}}, true},
    };
    for (const Case& c : cases) {
        // Good and broken layouts go through both readers, so they must agree.
        const std::string bytes = file_with_drawn_views(c.reports);
        if (c.broken)
            expect_both_refuse_as_broken(bytes, c.name);
        else
            expect_both_read(bytes, c.name);
    }
}

}  // namespace
