// The object-file format: files built byte by byte read to the expected
// records and write back to the same bytes; every message of the readers;
// damaged and truncated files; atomic, failing and refused saves.

#include "model/object_file_io.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/platform.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"
#include "object_file_bytes.h"
#include "object_file_io_fixture.h"
#include "object_file_samples.h"
#include "object_file_test_helpers.h"
#include "support/open_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::dump;
using kvtest::dump_list;
using kvtest::dump_object_file;
using kvtest::ObjectFileBytes;
using kvtest::ObjectFilePtr;
using kvtest::SummaryPtr;

// The message both readers give for a file whose bytes stop or disagree with the layout; the
// header cases table and several tests compare against it.
constexpr const char* broken = kvtest::object_file_broken;
using kvtest::not_object_file;
// The explicit length of 16 makes the view hold exactly the sixteen bytes that the uuid encoding
// writes as they are. The documented file's report stores it, and the test compares the read UUID
// against it byte for byte.
constexpr std::string_view uuid16{"\x01\x23\x45\x67\x89\xab\xcd\xef\xfe\xdc\xba\x98\x76\x54\x32\x10", 16};

using kvtest::samples::jpeg;

// The smallest version-22 file: header, object ID, an empty inventory list, zero images, codesets
// and report types, then an ending with no remarks and zeros. Without an ID it is 24 + 4 + 4 + 12
// + 17 = 61 bytes, so the ID's length alone decides the file's size.
ObjectFileBytes minimal_file(std::string_view id = "OBJ-1")
{
    ObjectFileBytes b;
    // header(22) also sets the builder's version, so every record method called afterwards writes
    // the version-22 layout.
    b.header(22).counted_string(id).string_list({});
    b.u32(0);  // images
    b.u32(0);  // codesets
    b.u32(0);  // report types
    // ending() writes a zero count of basic-data blocks before the remarks. The file therefore has
    // an empty basic-data segment.
    b.ending({}, 0, false, 0);
    return b;
}

// What the damaged-file cases change in the documented file.
struct Knobs {
    // Positions index zero-based lists. 0 is the documented file's only image, view and mark, so 1
    // is already one past the end of each list.
    uint32_t image_position = 0;
    uint32_t view_position = 0;
    uint32_t mark_position = 0;
    // With 1, documented_file writes a checkbox field with its selected flag. Any other value
    // writes only the type and the label, so 0 still makes a valid text field and 2 makes an
    // unknown field type.
    uint32_t field_type = 1;
    // The language tag of the second field's label. A non-ASCII tag here must make both readers
    // refuse the file.
    std::string_view language = "en";
    // The count written before the one report type that follows. A larger count leaves the readers
    // expecting report types where the ending begins.
    uint32_t report_type_count = 1;
    // A std::string rather than a view, so that a case can hold a generated text of up to 99,990
    // bytes.
    std::string signature = "A. Conservator";
    // The bytes stored as the file's one image. Replacing them tests the JPEG size check and files
    // with photographs larger than the reader's buffer.
    std::string image = jpeg();
};

// An object file with one of everything: two inventory IDs, an image, a
// codeset, an ongoing report type with a view and a mark, one report with a
// text sheet, a view appearance, a mark appearance with each kind of drawn
// item, a close-up, and the object's basic data and remarks.
ObjectFileBytes documented_file(const Knobs& k = {})
{
    // Every record below goes through the version-22 layout that header(22) selects. Counts are
    // written by hand just before the elements they count.
    ObjectFileBytes b;
    b.header(22).counted_string("Vase 12").string_list({"INV-1", "INV-2"});
    // One image. Views refer to it by its position in this list (Knobs::image_position), not by
    // any ID.
    b.u32(1).image(k.image);
    // One codeset with a version string, which version 22 stores, and one remark "A1". The report
    // and the object reuse the same code later.
    b.u32(1).codeset({{"en", "Damage"}}, {{"en", "Museum"}}, "2.1", {{"A1", {{"en", "Crack"}}}});
    b.u32(k.report_type_count);
    // The tag "en-uk" appears only here; the dump check shows that the reader keeps a tag longer
    // than two letters as it stands. The type is not embryonic and has ongoing 1.
    b.report_type_start({{"en-uk", "Condition Report"}}, false, 1);
    // The view's image position comes from the knobs. Sides 5, frame 10 and mount 20 are distinct
    // values, so a swapped field would show in the read records.
    b.u32(1).view_start(k.image_position, 5, 10, 20);
    // Mark with item ID 1, placed, removal position (30.5, 40.25). The fractions survive only
    // because version 22 stores positions as f64.
    b.u32(1).mark(1, true, 30.5, 40.25, {{"en", "Glued"}});
    // A single report with the fixed UUID and the date 2023-05-17. The signature comes from the
    // knobs so that the string-length cases can change it.
    b.u32(1).report_heading(uuid16, 2023, 5, 17, {{"en", "Spring check"}}, k.signature);
    // Text sheet: basic-data blocks, then segments.
    b.u32(1).block_start({{"en", "Object"}}, 1).row_start({{"en", "Material"}}, 2);
    // The first field of the basic-data row is a text field (type 0). It has no selected flag.
    b.field_text({{"en", "Clay"}});
    // The second field is written with u32 and langstr rather than field_checkbox, so the knobs
    // can change both its type and its label's language tag.
    b.u32(k.field_type).langstr({{k.language, "Fragile"}});
    // Only a checkbox carries the selected byte. With field_type 2 nothing follows the label, and
    // the reader must stop at the unknown type.
    if (k.field_type == 1)
        b.flag(true);
    // One segment: its header langstr "Condition", a block count of 1, then a block with an empty
    // header holding one row of one field.
    b.u32(1).langstr({{"en", "Condition"}}).u32(1).block_start({}, 1).row_start({{"en", "Surface"}}, 1);
    b.field_text({{"en", "Dusty"}});
    // View appearances.
    b.u32(1).view_appearance_start(k.view_position, {{"en", "Front"}}, {{"en", "Seen from the front"}}, false, true,
                                   false);
    // The mark appearance names its mark by position in the view that the view appearance shows; 0
    // is the only mark. Colour 0xFF0000, ID placed at (12.5, 8.0).
    b.u32(1).mark_appearance_start(k.mark_position, 0xFF0000, true, 12.5, 8.0, {{"en", "Crack at rim"}});
    // Attributes in file order are line type 1, arrow 1, kind 0, closed 0, pattern 0 and level 0.
    // The points are counted and written with xy.
    b.u32(1).figure(1, 1, 0, 0, 0, 0, {{1, 2}, {3, 4}, {5.5, 6.5}});
    // Texttag "Rim" at (7, 8), written as a counted string with no NUL, unlike the NUL-terminated
    // strings elsewhere.
    b.u32(1).texttag("Rim", 7, 8);
    b.u32(1).remarktag({"A1"}, 9, 10);
    b.u32(1).symboltag(3, 11, 12);
    // Close-up with item ID 2. It is the largest ID in the file, equal to the last item ID written
    // at the end.
    b.u32(1).closeup(2, 100, 110, 300, 200, {{"en", "Detail"}});
    // The report's remarks close the report's record.
    b.remark_list({{"A1", {{"en", "Crack"}}}});
    // The object's basic data, remarks and numbers.
    b.u32(1).block_start({{"en", "Object"}}, 1).row_start({{"en", "Material"}}, 1).field_text({{"en", "Clay"}});
    // Object remarks with two translations, to show that a langstr keeps more than one language in
    // file order.
    b.remark_list({{"A1", {{"en", "Crack"}, {"sv", "Spricka"}}}});
    // The end of the file is written by hand because ending() always writes zero basic-data
    // blocks, while this file has one. Last item ID 2, font size by height set, mark ID style 1.
    b.i32(2).flag(true).i32(1);
    return b;
}

using ObjectFileIo = kvtest::ObjectFileIoTest;

// Reading files built byte by byte

TEST_F(ObjectFileIo, MinimalFileReadsAndWritesBackTheSameBytes)
{
    // 66 bytes: the 61 bytes of an empty-ID minimal file plus the five bytes of "OBJ-1".
    const std::string bytes = minimal_file().data();
    ObjectFilePtr object_file = read_bytes(bytes);
    ASSERT_NE(object_file, nullptr) << kv_error_get();
    EXPECT_STREQ(object_file->id, "OBJ-1");
    EXPECT_EQ(object_file->inventory_ids->len, 0u);
    // The reader records the version it found in the header.
    EXPECT_EQ(object_file->format_version, 22u);
    EXPECT_EQ(dump_object_file(object_file.get()),
              "object 'OBJ-1' inventory {} images {} codesets {} types {} basic segment []{} remarks {} last 0 "
              "by height 0 style 0");
    // Equal bytes after writing show that the writer produces exactly the layout that the builder
    // states, count for count.
    EXPECT_EQ(written(object_file.get()), bytes);
}

TEST_F(ObjectFileIo, DocumentedFileReadsToItsRecords)
{
    // The default knobs make every position valid and every field known, so the read must succeed.
    ObjectFilePtr f = read_bytes(documented_file().data());
    ASSERT_NE(f, nullptr) << kv_error_get();

    EXPECT_STREQ(f->id, "Vase 12");
    ASSERT_EQ(f->inventory_ids->len, 2u);
    EXPECT_STREQ(static_cast<const char*>(g_ptr_array_index(f->inventory_ids, 1)), "INV-2");

    KvImage* image = kv_object_file_get_image(f.get(), 0);
    ASSERT_NE(image, nullptr);
    // The file stores only the JPEG bytes and their length, so width 8 and height 6 can only come
    // from the image's own header.
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 6);
    // The image's bytes come back unchanged from wherever the reader copied them.
    EXPECT_EQ(kvtest::image_bytes(image), jpeg());

    EXPECT_EQ(dump_list(f->codesets_head), "{codeset [en:Damage] [en:Museum] '2.1' {'A1' [en:Crack]}}");

    KvReportType* type = kv_object_file_get_report_type(f.get(), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(dump(type->name), "[en-uk:Condition Report]");
    EXPECT_EQ(type->embryonic, 0);
    EXPECT_EQ(type->ongoing, 1);
    KvView* view = kv_report_type_get_view(type, 0);
    ASSERT_NE(view, nullptr);
    // The stored position 0 is turned into a pointer to the same image record that
    // kv_object_file_get_image returns.
    EXPECT_EQ(view->image, image);
    EXPECT_EQ(view->sides_size, 5);
    EXPECT_EQ(view->frame_size, 10);
    EXPECT_EQ(view->mount_size, 20);
    EXPECT_EQ(dump_list(view->marks_head), "{mark 1 1 30.5,40.25 [en:Glued]}");

    KvReport* report = kv_report_type_get_report(type, 0);
    ASSERT_NE(report, nullptr);
    // The reader keeps the sixteen UUID bytes as they stood in the file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(report->uuid.bytes), 16), uuid16);
    EXPECT_EQ(report->date.year, 2023);
    EXPECT_EQ(report->date.month, 5);
    EXPECT_EQ(report->date.day, 17);
    EXPECT_EQ(dump(report->description), "[en:Spring check]");
    EXPECT_STREQ(report->signature, "A. Conservator");
    // The dump shows the basic-data blocks first, then each segment with its header. The checkbox
    // shows selected 1, and the text fields show 0.
    EXPECT_EQ(dump(report->text_sheet),
              "sheet segment []{block [en:Object]{row [en:Material]{field 0 [en:Clay] 0; field 1 [en:Fragile] 1}}}"
              "{segment [en:Condition]{block []{row [en:Surface]{field 0 [en:Dusty] 0}}}}");

    KvViewAppearance* va = kv_report_get_view_appearance(report, 0);
    ASSERT_NE(va, nullptr);
    // The view appearance's stored position resolves to the type's view object, not to a copy of
    // it.
    EXPECT_EQ(va->view, view);
    EXPECT_EQ(dump(va->name), "[en:Front]");
    EXPECT_EQ(dump(va->comment), "[en:Seen from the front]");
    EXPECT_EQ(va->omit_name, 0);
    EXPECT_EQ(va->omit_legend, 1);
    EXPECT_EQ(va->extra_copy_without_closeups, 0);
    // Lists hang from a head record; the first element is the head's next.
    KvMarkAppearance* ma = va->mark_appearances_head->next;
    ASSERT_NE(ma->next, nullptr);
    // Mark position 0 resolves within the shown view's own marks.
    EXPECT_EQ(ma->mark, kv_view_get_mark(view, 0));
    EXPECT_EQ(ma->color, 0xFF0000u);
    EXPECT_EQ(ma->id_placed, 1);
    EXPECT_EQ(ma->x, 12.5);
    EXPECT_EQ(ma->y, 8.0);
    EXPECT_EQ(dump(ma->description), "[en:Crack at rim]");
    // The figure's six attributes come in the file's order: line type,
    // arrow, kind, closed, pattern, level.
    EXPECT_EQ(dump_list(ma->figures_head), "{figure 0 1 1 0 0 0 offset 0,0{(1,2); (3,4); (5.5,6.5)}}");
    // The texttag keeps its text and its f64 position.
    EXPECT_EQ(dump_list(ma->texttags_head), "{texttag 'Rim' 7,8}");
    // The remark tag keeps its codes as a string list. They are not checked against the codeset's
    // remarks here.
    EXPECT_EQ(dump_list(ma->remarktags_head), "{remarktag 9,10{'A1'}}");
    EXPECT_EQ(dump_list(ma->symboltags_head), "{symboltag 3 11,12}");
    EXPECT_EQ(dump_list(va->closeups_head), "{closeup 2 100,110 300x200 [en:Detail]}");
    EXPECT_EQ(dump(report->remarks), "{'A1' [en:Crack]}");

    // The object's basic-data segment has no header, shown as [].
    EXPECT_EQ(dump(f->basic_data_segment), "segment []{block [en:Object]{row [en:Material]{field 0 [en:Clay] 0}}}");
    EXPECT_EQ(dump(f->remarks), "{'A1' [en:Crack,sv:Spricka]}");
    // Counter 2 written at the end; the largest ID in use is the close-up's 2, so the result is 2
    // either way.
    EXPECT_EQ(f->last_item_id, 2);
    // The flag byte 1 reads as 1 and mark ID style 1 as written.
    EXPECT_EQ(f->font_size_by_height, 1);
    EXPECT_EQ(f->mark_id_style, 1);
}

TEST_F(ObjectFileIo, DocumentedFileWritesBackTheSameBytes)
{
    // The same bytes as the read test, now checked only for a byte-exact round trip.
    const std::string bytes = documented_file().data();
    ObjectFilePtr object_file = read_bytes(bytes);
    ASSERT_NE(object_file, nullptr) << kv_error_get();
    // Any field the writer reorders, drops or re-encodes would change these bytes.
    EXPECT_EQ(written(object_file.get()), bytes);
}

TEST_F(ObjectFileIo, StoredValuesAreKeptAsTheyAre)
{
    // Drawing values out of their tables, remarks out of order and with a
    // repeated code, an empty codeset version and language tag, an
    // unlikely mark ID style: all survive reading and writing.
    ObjectFileBytes b;
    // Empty object ID and one empty inventory ID: empty strings are stored as a NUL or a zero
    // length, not left out.
    b.header(22).counted_string("").string_list({""});
    b.u32(1).image(jpeg());
    // A name with an empty language tag, no author translations, an empty version, and remarks
    // "B2", "A1", "A1" out of order and with a repeated code.
    b.u32(1).codeset({{"", "Unnamed"}}, {}, "", {{"B2", {}}, {"A1", {{"en", "x"}}}, {"A1", {{"en", "y"}}}});
    // An embryonic type with ongoing 0 and an empty name.
    b.u32(1).report_type_start({}, true, 0);
    // Sides -1 goes through i32 as a negative value. The mark has ID -5 and is not placed.
    b.u32(1).view_start(0, -1, 0, 0).u32(1).mark(-5, false, 0, 0, {});
    // Zero date and empty description and signature.
    b.u32(1).report_heading(std::string(16, '\0'), 0, 0, 0, {}, "");
    // A text sheet with zero basic-data blocks and zero segments.
    b.u32(0).u32(0);
    // All three view-appearance flags set, to check each one's byte position.
    b.u32(1).view_appearance_start(0, {}, {}, true, true, true);
    // Colour 0xFFFFFFFF uses all 32 bits of the u32.
    b.u32(1).mark_appearance_start(0, 0xFFFFFFFF, false, 0, 0, {});
    // Line type 7, arrow 3, kind 9, closed 4, pattern 99 and level 5, with no points; the read
    // keeps every value as stored.
    b.u32(1).figure(7, 3, 9, 4, 99, 5, {});
    // Extreme doubles go through f64 unchanged, because version 22 stores positions without any
    // offset.
    b.u32(1).texttag("", -1e300, 1e-300);
    b.u32(1).remarktag({}, 0, 0);
    b.u32(1).symboltag(42, 0, 0);
    // Zero close-ups.
    b.u32(0);
    // Report remarks stay in file order ("Z" before "A"), not sorted.
    b.remark_list({{"Z", {}}, {"A", {}}});
    // Last item ID -3 stays, because the only ID in use is the mark's -5, smaller than the
    // counter. The bytes written back are therefore unchanged.
    b.ending({{"b", {}}, {"a", {}}}, -3, false, 9);
    const std::string bytes = b.data();

    ObjectFilePtr f = read_bytes(bytes);
    ASSERT_NE(f, nullptr) << kv_error_get();
    // An empty codeset version reads as no version (NULL). The writer must turn it back into an
    // empty string for the bytes to match.
    EXPECT_EQ(f->codesets_head->next->version, nullptr);
    // Every list is reached through its head's next, down from the type to the first figure.
    const KvFigure* figure = kv_object_file_get_report_type(f.get(), 0)
                                 ->reports_head->next->view_appearances_head->next->mark_appearances_head->next
                                 ->figures_head->next;
    EXPECT_EQ(figure->line_type, 7);
    EXPECT_EQ(figure->pattern_number, 99);
    EXPECT_EQ(dump(f->remarks), "{'b' []; 'a' []}");
    EXPECT_EQ(f->mark_id_style, 9);
    // The strongest check: every odd value above returns in the same bytes.
    EXPECT_EQ(written(f.get()), bytes);
}

TEST_F(ObjectFileIo, UnplacedIdLabelsReadAtTheOrigin)
{
    ObjectFileBytes b;
    // One image and no codesets; the type is built up to its view in the next lines.
    b.header(22).counted_string("X").string_list({}).u32(1).image(jpeg()).u32(0);
    b.u32(1).report_type_start({}, false, 1);
    // A mark that is not placed but stores removal position (33, 44).
    b.u32(1).view_start(0, 0, 0, 0).u32(1).mark(1, false, 33, 44, {});
    // One report with an empty text sheet: zero blocks, zero segments.
    b.u32(1).report_heading(uuid16, 2024, 1, 2, {}, "").u32(0).u32(0);
    b.u32(1).view_appearance_start(0, {}, {}, false, false, false);
    // A mark appearance, not placed, at (55, 66), followed by empty lists of figures, texttags,
    // remark tags and symbol tags.
    b.u32(1).mark_appearance_start(0, 0, false, 55, 66, {}).u32(0).u32(0).u32(0).u32(0);
    // Zero close-ups, then the report's empty remark list.
    b.u32(0).remark_list({});
    b.ending({}, 1, false, 0);

    ObjectFilePtr f = read_bytes(b.data());
    ASSERT_NE(f, nullptr) << kv_error_get();
    const KvReportType* type = f->report_types_head->next;
    const KvMark* mark = type->views_head->next->marks_head->next;
    // A stored position counts only when its ID is placed; otherwise the reader sets it to (0, 0).
    EXPECT_EQ(mark->removal_x, 0.0);
    EXPECT_EQ(mark->removal_y, 0.0);
    const KvMarkAppearance* ma = type->reports_head->next->view_appearances_head->next->mark_appearances_head->next;
    EXPECT_EQ(ma->x, 0.0);
    EXPECT_EQ(ma->y, 0.0);
}

TEST_F(ObjectFileIo, AnyNonZeroFlagByteReadsAsSet)
{
    ObjectFileBytes b;
    // No images, no codesets, and one report type whose fields follow by hand.
    b.header(22).counted_string("X").string_list({}).u32(0).u32(0).u32(1);
    // Empty name, embryonic byte 7 instead of 1, ongoing 0, then zero views and zero reports.
    b.langstr({}).u8(7).u32(0).u32(0).u32(0);
    // Zero basic-data blocks, no remarks, last item 0, font-size byte 2, style 0.
    b.u32(0).remark_list({}).i32(0).u8(2).i32(0);
    ObjectFilePtr f = read_bytes(b.data());
    ASSERT_NE(f, nullptr) << kv_error_get();
    // Any non-zero flag byte is stored as 1, so writing back such a file would not give the same
    // bytes.
    EXPECT_EQ(f->report_types_head->next->embryonic, 1);
    EXPECT_EQ(f->font_size_by_height, 1);
}

TEST_F(ObjectFileIo, LastItemIdIsAtLeastTheLargestIdInUse)
{
    // The counter says 1, but a mark has 7 and a close-up 9: new items must
    // not take an ID that is in use.
    ObjectFileBytes b;
    b.header(22).counted_string("X").string_list({}).u32(1).image(jpeg()).u32(0);
    b.u32(1).report_type_start({}, false, 1);
    // Two marks with IDs 7 and 3. The stored order is kept, and the larger one comes first.
    b.u32(1).view_start(0, 0, 0, 0).u32(2).mark(7, false, 0, 0, {}).mark(3, false, 0, 0, {});
    b.u32(1).report_heading(uuid16, 2024, 1, 2, {}, "").u32(0).u32(0);
    b.u32(1).view_appearance_start(0, {}, {}, false, false, false).u32(0);
    // A close-up with ID 9, the largest in the file.
    b.u32(1).closeup(9, 0, 0, 10, 10, {});
    b.remark_list({});
    b.ending({}, 1, false, 0);
    ObjectFilePtr f = read_bytes(b.data());
    ASSERT_NE(f, nullptr) << kv_error_get();
    // 9 = max(counter 1, mark IDs 7 and 3, close-up ID 9).
    EXPECT_EQ(f->last_item_id, 9);

    // A larger counter stays.
    f = read_bytes(minimal_file().data());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->last_item_id, 0);
}

TEST_F(ObjectFileIo, LongestStringReads)
{
    Knobs knobs;
    // 99,989 characters plus the terminating NUL make 99,990 bytes; the damaged-file cases show
    // that one more character breaks the file.
    knobs.signature = std::string(99989, 's');
    ObjectFilePtr f = read_bytes(documented_file(knobs).data());
    ASSERT_NE(f, nullptr) << kv_error_get();
    // The whole signature survives the read.
    EXPECT_EQ(strlen(kv_report_type_get_report(kv_object_file_get_report_type(f.get(), 0), 0)->signature), 99989u);
}

// Messages of the readers

struct HeaderCase {
    // Used as the failure label for the case.
    const char* name;
    // A function, so that every reader gets freshly built bytes.
    std::function<std::string()> bytes;
    // The exact message that kv_error_get must return after either reader fails.
    std::string error;
};

std::vector<HeaderCase> header_cases()
{
    // Fewer than 20 bytes or a wrong magic give "not an object file". A complete magic with no
    // full version gives "broken". Version 8 is too old. After a newer version, a flag byte 0 or
    // an empty message gives the default text, and flag 1 with a message shows the message
    // converted from Latin-1 (é becomes two UTF-8 bytes). A missing or unterminated message gives
    // "broken".
    return {
        {"ten bytes", [] { return std::string("This is an"); }, not_object_file},
        {"empty", [] { return std::string(); }, not_object_file},
        {"other magic", [] { return ObjectFileBytes().bytes("This is an OXU filE").u8(0).u32(22).data(); },
         not_object_file},
        {"magic without its NUL", [] { return ObjectFileBytes().bytes("This is an OXU file!").u32(22).data(); },
         not_object_file},
        {"no version", [] { return ObjectFileBytes().bytes(ObjectFileBytes::magic).u8(22).data(); }, broken},
        {"version 8", [] { return ObjectFileBytes().header(8).data(); },
         "The file is too old for this version of the software."},
        {"version 23", [] { return ObjectFileBytes().header(23).u8(0).data(); },
         "The file needs more recent software."},
        {"version 23 with an empty message", [] { return ObjectFileBytes().header(23).u8(1).string("").data(); },
         "The file needs more recent software."},
        {"version 23 with nothing more", [] { return ObjectFileBytes().header(23).data(); }, broken},
        {"version 23 with an unterminated message", [] { return ObjectFileBytes().header(23).u8(1).bytes("Hi").data(); },
         broken},
        // The message is shown as it stands, never as markup or a format.
        {"version 40 with its message",
         [] { return ObjectFileBytes().header(40).u8(1).string("Use 100% <b>new</b> %s%n software, caf\xe9").data(); },
         "Use 100% <b>new</b> %s%n software, caf\xc3\xa9"},
    };
}

TEST_F(ObjectFileIo, HeaderMessagesOfBothReaders)
{
    for (const auto& c : header_cases()) {
        // bytes() is called again for each reader, so both readers see identical files written by
        // each helper.
        EXPECT_EQ(read_bytes(c.bytes()), nullptr) << c.name;
        // kv_error_get is compared as a std::string through EXPECT_EQ with the case's text.
        EXPECT_EQ(kv_error_get(), c.error) << c.name;
        EXPECT_EQ(summary_of(c.bytes()), nullptr) << c.name;
        EXPECT_EQ(kv_error_get(), c.error) << c.name;
    }
}

TEST_F(ObjectFileIo, MissingFileAndFolderMessages)
{
    kv_error_clear();
    EXPECT_EQ(kv_object_file_io_read(path("missing.kavelstrom").c_str()), nullptr);
    // The opening failure text is followed by the system's errno number and its text. 2 is the "No
    // such file or directory" case.
    EXPECT_EQ(std::string(kv_error_get()), "Cannot open file.\n\nError 2: No such file or directory");
    EXPECT_EQ(kv_object_file_io_read_summary(path("missing.kavelstrom").c_str()), nullptr);
    EXPECT_EQ(std::string(kv_error_get()), "Cannot open file.\n\nError 2: No such file or directory");

    // A folder with the file's name opens as a path but fails as a file, giving the "Is a
    // directory" error.
    std::filesystem::create_directory(path("folder.kavelstrom"));
    kv_error_clear();
    EXPECT_EQ(kv_object_file_io_read(path("folder.kavelstrom").c_str()), nullptr);
    EXPECT_STREQ(kv_error_get(), "Cannot open file.\n\nError 21: Is a directory");
    // A file that opens but cannot be read.
    kv_error_clear();
    // A file that opens but fails on reading gives a separate message with no errno text. Only the
    // whole-file reader is checked here.
    EXPECT_EQ(kv_object_file_io_read(kvtest::unreadable_file), nullptr);
    EXPECT_STREQ(kv_error_get(), "File I/O error when reading file.");
}

TEST_F(ObjectFileIo, JpegWhoseHeaderCannotBeReadFailsWithTheCodecsMessage)
{
    Knobs knobs;
    knobs.image = "not a JPEG at all";
    EXPECT_EQ(read_bytes(documented_file(knobs).data()), nullptr);
    // rfind with position 0 tests whether the message starts with the codec's text, which may be
    // followed by further details.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Failed reading JPEG image dimensions.", 0), 0u) << kv_error_get();
    // The summary does not look at images.
    SummaryPtr summary = summary_of(documented_file(knobs).data());
    EXPECT_NE(summary, nullptr) << kv_error_get();
}

// The image copy's messages while reading: the temporary file that takes
// the image cannot be made, or cannot be written.
TEST_F(ObjectFileIo, ImageThatCannotBeCopiedOutFailsWithItsMessage)
{
    const std::string bytes = documented_file().data();
    // The object file is written before the size limit applies, so only the reader's own writes
    // can hit it.
    kvtest::write_file(path(), bytes);
    ObjectFilePtr read;
    {
        // Files may not grow past 10 bytes: the image's temporary file fills.
        kvtest::FileSizeLimit full(10);
        kv_error_clear();
        // The reader must write the image's copy, and the limit makes that write fail.
        read.reset(kv_object_file_io_read(path().c_str()));
    }
    EXPECT_EQ(read, nullptr);
    // The message begins with the write failure's text and the errno number that follows it.
    EXPECT_EQ(std::string(kv_error_get()).rfind("I/O error writing to temp file for image.\n\nError 27: ", 0), 0u)
        << kv_error_get();

    // The images' temporary files go beside the object file, else into the
    // cache folder, else into the temp folder: the read fails only when
    // none of them takes new files.
    ASSERT_EQ(g_mkdir_with_parents(g_get_user_cache_dir(), 0700), 0);
    // The order of closing is temp, then the test folder, then cache. Case 1 closes only temp,
    // case 2 also the folder, and case 3 all three.
    const std::vector<std::string> folders = {g_get_tmp_dir(), dir_.path(), g_get_user_cache_dir()};
    std::vector<mode_t> modes;
    for (const std::string& folder : folders) {
        struct stat status;
        ASSERT_EQ(stat(folder.c_str(), &status), 0);
        // Only the permission bits are kept, so chmod can restore each folder after the read.
        modes.push_back(status.st_mode & 07777);
    }
    // With 1 or 2 folders closed, the cache or the remaining folder still takes the copy. Only
    // with all 3 closed does the read fail.
    for (size_t closed = 1; closed <= folders.size(); ++closed) {
        // Mode 0555 keeps the folder readable but refuses new files.
        for (size_t i = 0; i < closed; ++i)
            ASSERT_EQ(chmod(folders[i].c_str(), 0555), 0);
        {
            // The read runs within this guard's scope; the modes are restored right after it.
            kvtest::WithoutAccessOverride as_plain_user;
            kv_error_clear();
            read.reset(kv_object_file_io_read(path().c_str()));
        }
        // The modes are restored before any expectation, so a failing check does not leave a
        // folder closed.
        for (size_t i = 0; i < closed; ++i)
            chmod(folders[i].c_str(), modes[i]);
        if (closed < folders.size()) {
            // With a fallback still open, the read must succeed; the loop then goes on to close
            // one more folder.
            EXPECT_NE(read, nullptr) << closed << ": " << kv_error_get();
            continue;
        }
        EXPECT_EQ(read, nullptr);
        // Only the creation of the copy fails, so the message names the creation step and not the
        // write step.
        EXPECT_EQ(std::string(kv_error_get()).rfind("I/O error creating temp file for image.\n\n", 0), 0u)
            << kv_error_get();
    }
}

TEST_F(ObjectFileIo, PhotographsAreCopiedBesideTheFileElseIntoTheCacheElseIntoTheTempFolder)
{
    const std::string bytes = documented_file().data();
    kvtest::write_file(path(), bytes);
    // An unrestricted read gives reference image bytes to compare each later copy with.
    ObjectFilePtr whole = read_bytes(bytes);
    ASSERT_NE(whole, nullptr) << kv_error_get();
    ASSERT_EQ(g_mkdir_with_parents(g_get_user_cache_dir(), 0700), 0);
    // Canonical paths, so that symbolic links in the temp or cache paths do not defeat the
    // comparison with folder_of_open_file.
    const std::string folder = std::filesystem::canonical(dir_.path());
    const std::string cache = std::filesystem::canonical(g_get_user_cache_dir());
    const std::string temp = std::filesystem::canonical(g_get_tmp_dir());
    struct Case {
        std::vector<std::string> closed;  // made read-only
        std::string expected;
    };
    // Each case closes one more folder than the previous one and expects the next in the order:
    // beside the file, cache, temp.
    const Case cases[] = {
        {{}, folder},
        {{folder}, cache},
        {{folder, cache}, temp},
    };
    for (const Case& c : cases) {
        std::vector<mode_t> modes;
        for (const std::string& closed : c.closed) {
            struct stat status;
            ASSERT_EQ(stat(closed.c_str(), &status), 0);
            modes.push_back(status.st_mode & 07777);
            // Read-only: existing files stay readable, but no new file can be created there.
            ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
        }
        ObjectFilePtr read;
        {
            kvtest::WithoutAccessOverride as_plain_user;
            kv_error_clear();
            read.reset(kv_object_file_io_read(path().c_str()));
        }
        // The closed folders are restored before the assertions below can end the test.
        for (size_t i = 0; i < c.closed.size(); ++i)
            chmod(c.closed[i].c_str(), modes[i]);
        ASSERT_NE(read, nullptr) << c.expected << ": " << kv_error_get();
        // The same number of images as the reference read, before they are compared one by one.
        ASSERT_EQ(kv::dlist::count(read->images_head), kv::dlist::count(whole->images_head));
        for (int i = 0; i < kv::dlist::count(read->images_head); ++i) {
            KvImage* image = kv_object_file_get_image(read.get(), i);
            // The image's open stream shows which folder its copy was made in.
            EXPECT_EQ(kvtest::folder_of_open_file(image->file), c.expected) << i;
            EXPECT_EQ(kvtest::image_bytes(image), kvtest::image_bytes(kv_object_file_get_image(whole.get(), i))) << i;
        }
        // Unnamed: nothing is left in the folder but the object file.
        EXPECT_EQ(kvtest::folder_entries(folder), (std::vector<std::string>{"vase.kavelstrom"}));
    }
}

// A file that a file server has leased to a client is read once the client
// gives it up, by the reader of whole files and by the one of listings.
TEST_F(ObjectFileIo, BothReadersWaitForALeaseOnTheFileToBeGivenUp)
{
    // Both readers read the same documented file, each while a fresh lease is held.
    const std::string bytes = documented_file().data();
    kvtest::write_file(path(), bytes);
    const struct {
        const char* reader;
        std::function<bool()> read;
    } readers[] = {
        {"whole", [&] { return ObjectFilePtr(kv_object_file_io_read(path().c_str())) != nullptr; }},
        {"summary", [&] { return SummaryPtr(kv_object_file_io_read_summary(path().c_str())) != nullptr; }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.reader);
        // A lease on the object file is taken for the reader's attempt; held() confirms that it
        // took.
        kvtest::LeaseHolder lease(path(), 200);
        ASSERT_TRUE(lease.held());
        // The read runs in a child process; the result text is a marker on success, else the error
        // message, so the parent can compare one string.
        const kvtest::ChildRun run = kvtest::run_in_child([&] {
            kv_error_clear();
            return reader.read() ? std::string("<READ>") : std::string(kv_error_get());
        }, 20);
        // The reader got the file after waiting, rather than failing on the lease.
        EXPECT_EQ(run.result, "<READ>");
        // The reader's open made the lease holder give the lease up.
        EXPECT_TRUE(lease.was_broken());
    }
}

// Whether the file system can reserve room (fallocate), or not (ext2, many
// FUSE and network file systems), or seems to have room that it has not
// (blocks of its own, a quota), a full one is passed over and keeps nothing.
TEST_F(ObjectFileIo, PhotographsOfAFileOnAFullDiskAreCopiedIntoTheCache)
{
    // A photograph larger than the reader's buffer, on a file system with
    // room for what is buffered but not for the rest.
    const size_t room = 192 * 1024;
    Knobs knobs;
    // Appending 384 KiB of NULs makes the photograph larger than the free room. The reader copies
    // the stored bytes as they are.
    knobs.image = jpeg() + std::string(2 * room, '\0');
    const std::string bytes = documented_file(knobs).data();
    ObjectFilePtr whole = read_bytes(bytes);
    ASSERT_NE(whole, nullptr) << kv_error_get();
    ASSERT_EQ(g_mkdir_with_parents(g_get_user_cache_dir(), 0700), 0);
    const std::string cache = std::filesystem::canonical(g_get_user_cache_dir());
    // The mount point for the small file system, inside the test's folder.
    const std::string full = dir_.file("full");
    ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
    // One "cache same" line for each image: every copy goes to the cache and keeps its bytes.
    std::string expected;
    for (int i = 0; i < kv::dlist::count(whole->images_head); ++i)
        expected += "cache same\n";
    ASSERT_FALSE(expected.empty());
    // Afterwards the full file system lists only the filler and the object file, and no file is
    // still open there.
    expected += "full: filler vase.kavelstrom\n";

    const struct {
        const char* name;
        bool fallocate;
        bool look_for_room;
    } cases[] = {
        {"with fallocate", true, true},
        {"without fallocate", false, true},
        {"room check says yes", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In a child with mounts of its own: a small file system that the
        // object file and a filler fill up.
        const kvtest::ChildRun run = kvtest::run_in_child(
            [&]() -> std::string {
                // These switches act inside the child only.
                kv_platform_use_fallocate(c.fallocate);
                kv_platform_look_for_room(c.look_for_room);
                // The tmpfs size leaves room for the object file and about 384 KiB more before the
                // filler is written.
                const std::string size = "size=" + std::to_string(bytes.size() + 2 * room);
                // A private mount namespace, with / made private, keeps the tmpfs mount within
                // this child.
                if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount("tmpfs", full.c_str(), "tmpfs", 0, size.c_str()) != 0)
                    return std::string("cannot mount a file system: ") + g_strerror(errno);
                const std::string file = full + "/vase.kavelstrom";
                kvtest::write_file(file, bytes);
                // The filler is written in 4096-byte blocks until a write fails.
                kv::Fd filler(open((full + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
                const std::string block(4096, 'f');
                while (write(filler.get(), block.data(), block.size()) > 0) {
                }
                // Anything other than ENOSPC means the file system did not fill as planned, and
                // the case reports that instead of reading.
                if (errno != ENOSPC)
                    return std::string("filling: ") + g_strerror(errno);
                struct stat status;
                // Shortening the filler by 192 KiB frees that much room. The photograph is at
                // least twice as large, so its copy cannot fit.
                if (fstat(filler.get(), &status) != 0 || ftruncate(filler.get(), status.st_size - room) != 0)
                    return std::string("making room: ") + g_strerror(errno);
                // The filler is closed, so it does not appear among the open files listed later.
                filler.reset();

                kv_error_clear();
                ObjectFilePtr read(kv_object_file_io_read(file.c_str()));
                if (!read)
                    return kv_error_get();
                std::string result;
                for (int i = 0; i < kv::dlist::count(read->images_head); ++i) {
                    KvImage* image = kv_object_file_get_image(read.get(), i);
                    // Any image not copied into the cache shows as "elsewhere".
                    result += kvtest::folder_of_open_file(image->file) == cache ? "cache " : "elsewhere ";
                    result += kvtest::image_bytes(image) ==
                                      kvtest::image_bytes(kv_object_file_get_image(whole.get(), i))
                                  ? "same\n"
                                  : "different\n";
                }
                // A temporary file dropped there is neither named nor open.
                result += "full:";
                for (const std::string& entry : kvtest::folder_entries(full))
                    result += " " + entry;
                // Files still open under the full mount are listed, so a copy dropped there
                // without a name would still show.
                for (const std::string& open : kvtest::open_files_in(full))
                    result += " open " + open;
                return result + "\n";
            },
            60);
        // The child's one string carries every check: folders, bytes, entries and open files.
        EXPECT_EQ(run.result, expected);
    }
}

struct BrokenCase {
    const char* name;
    std::function<std::string()> bytes;
};

// Applies one change to default knobs and returns the documented file's bytes, so each case
// differs from a valid file in one field.
std::string with(std::function<void(Knobs&)> change)
{
    Knobs knobs;
    change(knobs);
    return documented_file(knobs).data();
}

TEST_F(ObjectFileIo, DamagedFilesAreBroken)
{
    // Each case breaks one rule. Positions at or past their list's end, an unknown field type, a
    // non-ASCII tag, a string with no NUL within 99,990 bytes, and counts or lengths larger than
    // the rest of the file. The last case's 20 NULs can hold at most ten translations, because
    // each translation takes at least two.
    const std::vector<BrokenCase> cases = {
        {"view image at the image count", [] { return with([](Knobs& k) { k.image_position = 1; }); }},
        {"view image far past the end", [] { return with([](Knobs& k) { k.image_position = 0xFFFFFFFF; }); }},
        {"view appearance of a missing view", [] { return with([](Knobs& k) { k.view_position = 1; }); }},
        {"mark appearance of a missing mark", [] { return with([](Knobs& k) { k.mark_position = 1; }); }},
        {"field of an unknown type", [] { return with([](Knobs& k) { k.field_type = 2; }); }},
        {"language tag that is not ASCII", [] { return with([](Knobs& k) { k.language = "sv\xe9"; }); }},
        {"string without a NUL in its 99,990 bytes",
         [] { return with([](Knobs& k) { k.signature = std::string(99990, 's'); }); }},
        {"four billion report types", [] { return with([](Knobs& k) { k.report_type_count = 0xFFFFFFFF; }); }},
        {"image longer than the file",
         [] {
             // One image whose length 0xFFFFFFF0 is followed by no bytes at all.
             return ObjectFileBytes().header(22).counted_string("X").string_list({}).u32(1).u32(0xFFFFFFF0).data();
         }},
        {"object ID longer than the file",
         [] { return ObjectFileBytes().header(22).u32(0x7FFFFFFF).bytes("abc").data(); }},
        {"four billion inventory IDs",
         [] { return ObjectFileBytes().header(22).counted_string("X").u32(0xFFFFFFFF).string("a").data(); }},
        {"four billion translations",
         [] {
             // A codeset whose name has four billion translations.
             return ObjectFileBytes()
                 .header(22)
                 .counted_string("X")
                 .string_list({})
                 .u32(0)
                 .u32(1)
                 .u32(0xFFFFFFFF)
                 .bytes(std::string(20, '\0'))
                 .data();
         }},
    };
    // The summary reader refuses them as well.
    for (const auto& c : cases)
        expect_both_refuse_as_broken(c.bytes(), c.name);
}

TEST_F(ObjectFileIo, EveryTruncationFailsCleanly)
{
    // Every prefix from 0 to one byte short is tried.
    const std::string bytes = documented_file().data();
    // Prefixes under 20 bytes lack a full magic and are not object files. From 20 bytes on,
    // including a complete magic without its full version, each is broken.
    expect_every_truncation_fails(bytes);
    // The full bytes still read, so each failure above comes from the truncation alone.
    EXPECT_NE(read_bytes(bytes), nullptr) << kv_error_get();
}

// Bytes left after the last field: a file damaged in the middle, one with
// something appended, one written twice in a row.
TEST_F(ObjectFileIo, BytesAfterTheLastFieldMakeTheFileBroken)
{
    const std::string bytes = documented_file().data();
    const std::string minimal = minimal_file().data();
    // Both unchanged files read, so each refusal below comes from its change alone.
    expect_both_read(bytes, "documented file");
    expect_both_read(minimal, "minimal file");
    // Zeroed from the count of codesets on, the rest reads as a file without
    // codesets, report types, basic data or remarks.
    const size_t codesets_at = ObjectFileBytes()
                                   .header(22)
                                   .counted_string("Vase 12")
                                   .string_list({"INV-1", "INV-2"})
                                   .u32(1)
                                   .image(jpeg())
                                   .size();
    // The zeroed run must lie within the file, past the codeset count.
    ASSERT_GT(bytes.size(), codesets_at + 256);
    std::string zeroed = bytes;
    // The first 25 zero bytes read as zero codesets, zero report types, zero blocks, no remarks,
    // last item 0, flag 0 and style 0. The other 231 zeros and the rest of the file are left over.
    std::fill_n(zeroed.begin() + std::ptrdiff_t(codesets_at), 256, '\0');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"256 bytes zeroed from the count of codesets", zeroed},
        {"one NUL byte appended", bytes + '\0'},
        {"one byte appended", bytes + 'x'},
        {"one byte appended to the minimal file", minimal + '\0'},
        {"a page of bytes appended", bytes + std::string(4096, 'x')},
        {"more bytes appended than the reader buffers", bytes + std::string(300000, '\0')},
        {"written twice in a row", bytes + bytes},
        {"the minimal file written twice in a row", minimal + minimal},
    };
    for (const auto& [name, damaged] : cases)
        expect_both_refuse_as_broken(damaged, name);
    // Files that end just where a read of the summary's or the full
    // reader's buffer ends, with and without a byte more.
    const size_t without_id = minimal_file("").size();
    for (size_t size : {size_t(4096), size_t(128 * 1024)}) {
        // The sizes 4096 and 128 KiB put the file's end exactly at a buffer boundary of one of the
        // readers.
        const std::string ending = minimal_file(std::string(size - without_id, 'x')).data();
        // Guards the size arithmetic: the file must end exactly at the boundary.
        ASSERT_EQ(ending.size(), size);
        expect_both_read(ending, std::to_string(size) + " bytes");
        // One byte past the boundary must still be found as trailing data.
        expect_both_refuse_as_broken(ending + 'x', std::to_string(size) + " bytes and one more");
    }
}

// The positions in a file of any version; each is the last of its list
// unless a case changes it.
struct PositionKnobs {
    uint32_t image = 1;     // of the second view (v >= 21), of two images
    uint32_t drawn_on = 1;  // view of the mark record (v <= 18), of two views
    uint32_t shown = 1;     // view of the view appearance (v >= 18), of two views
    // For the first view, which has one mark, 0 is the last position. The cases set shown to 0 for
    // that.
    uint32_t mark = 1;      // of the mark appearance (v >= 19), in the shown view
};

// Two images; from version 21 a first report type of three views with
// three marks each, which the second's positions do not see. The (last)
// report type has two views, the first with one mark and the second with
// two (v >= 19), and one report: before version 19 a mark record of one
// view, from version 18 an appearance of one view, from version 19 with an
// appearance of one of that view's marks.
std::string file_with_positions(uint32_t v, const PositionKnobs& p)
{
    using kvtest::samples::unused_uuid;
    ObjectFileBytes b;
    // header(v) makes every record method below follow version v's layout.
    b.header(v).counted_string("X");
    // Version 21 has no inventory IDs.
    if (v >= 22)
        b.string_list({});
    if (v >= 21) {
        // Two images, so image position 1 is the last valid one.
        b.u32(2).image(jpeg()).image(jpeg());
        b.u32(0);  // codesets
        // The first of two report types has three views of three marks each. Positions in the
        // second type must not count these.
        b.u32(2).report_type_start({{"en", "Larger"}}, false, 0).u32(3);
        for (int view = 0; view < 3; ++view) {
            // Each of the first type's views uses image 0 and has three marks, with IDs 10 to 18.
            b.view_start(0, 0, 0, 0).u32(3);
            for (int mark = 0; mark < 3; ++mark)
                b.mark(10 + 3 * view + mark, false, 0, 0, {});
        }
        // The first type has no reports.
        b.u32(0);  // reports
    }
    // The report type that the cases test. Before version 21 it is the file's only type, with no
    // count before it.
    b.report_type_start({{"en", "Smaller"}}, false, 0).u32(2);
    for (uint32_t view = 0; view < 2; ++view) {
        if (v >= 21)
            b.view_start(view == 1 ? p.image : 0, 0, 0, 0);
        else
            b.view_with_image({}, jpeg(), 0, 0, 0);
        if (v >= 19) {
            // Mark counts are 1 and 2, with IDs 1, then 2 and 3.
            b.u32(view + 1);
            for (uint32_t mark = 0; mark <= view; ++mark)
                b.mark(int32_t(1 + view + mark), false, 0, 0, {});
        }
    }
    // Before version 21 a report type stores its own codesets after its views.
    if (v <= 20)
        b.u32(0);  // codesets
    // Before version 16 the empty description is written as an empty string.
    b.u32(1).report_heading(unused_uuid, 2000, 1, 1, {}, "");
    if (v <= 18) {
        // A mark record drawn on view p.drawn_on, with empty lists of figures, texttags and remark
        // tags.
        b.u32(1).mark_record(p.drawn_on, 0, 0, 1, false, 0, 0, {}, {}).u32(0).u32(0).u32(0);
        // Symbol tags exist from version 13, so their empty count is written only then.
        if (v >= 13)
            b.u32(0);
    }
    // An empty text sheet from version 15: zero blocks, then zero segments or, before version 21,
    // a zero count of headerless blocks.
    if (v >= 15)
        b.u32(0).u32(0);  // text sheet
    if (v >= 18)
        b.u32(1).view_appearance_start(p.shown, {}, {}, false, false, false);
    if (v >= 19) {
        // The mark position counts within the shown view's marks, followed by four empty tag
        // lists.
        b.u32(1).mark_appearance_start(p.mark, 0, false, 0, 0, {}).u32(0).u32(0).u32(0).u32(0);
        b.u32(0);  // close-ups
        b.u32(0);  // remarks
    }
    // Versions 15 to 17 keep a working text sheet after the type's reports.
    if (v >= 15 && v <= 17)
        b.u32(0).u32(0);  // the working report's text sheet
    // Last item ID 20 is above every mark ID (at most 18).
    b.ending({}, 20, false, 0);
    return b.data();
}

// Each kind of position in every version that stores it: at the last
// element of its list both readers take the file, one further both refuse
// it as broken. Views are counted per report type, marks per view.
TEST_F(ObjectFileIo, PositionsPastTheEndOfTheirListMakeTheFileBroken)
{
    struct Case {
        const char* name;
        uint32_t first_version;
        uint32_t last_version;
        // Sets the position to the last of its list plus the number given.
        std::function<void(PositionKnobs&, uint32_t)> set;
    };
    const std::vector<Case> cases = {
        {"image of a view", 21, 22, [](PositionKnobs& p, uint32_t past) { p.image = 1 + past; }},
        {"view of a mark record", 9, 18, [](PositionKnobs& p, uint32_t past) { p.drawn_on = 1 + past; }},
        {"view of a view appearance", 18, 22, [](PositionKnobs& p, uint32_t past) { p.shown = 1 + past; }},
        {"mark of the second view", 19, 22, [](PositionKnobs& p, uint32_t past) { p.mark = 1 + past; }},
        {"mark of the first view", 19, 22,
         [](PositionKnobs& p, uint32_t past) {
             // Shows the first view, whose single mark makes position 0 the last and 1 past it.
             p.shown = 0;
             p.mark = past;
         }},
    };
    for (const Case& c : cases) {
        // Every version from the first that stores the position to the last; the mark record is
        // tested from version 9.
        for (uint32_t v = c.first_version; v <= c.last_version; ++v) {
            const std::string name = std::string(c.name) + ", version " + std::to_string(v);
            // 0 is the last element, 1 is one past it, and 0x7FFFFFFF is far beyond it.
            for (uint32_t past : {0u, 1u, 0x7FFFFFFFu}) {
                PositionKnobs p;
                c.set(p, past);
                const std::string bytes = file_with_positions(v, p);
                if (past == 0)
                    expect_both_read(bytes, name + ", the last element");
                else
                    expect_both_refuse_as_broken(bytes, name + ", " + std::to_string(past) + " past the last");
            }
        }
    }
}

// Summaries

TEST_F(ObjectFileIo, SummaryOfTheDocumentedFile)
{
    SummaryPtr summary = summary_of(documented_file().data());
    ASSERT_NE(summary, nullptr) << kv_error_get();
    EXPECT_STREQ(summary->id, "Vase 12");
    ASSERT_EQ(summary->inventory_ids->len, 2u);
    EXPECT_STREQ(static_cast<const char*>(g_ptr_array_index(summary->inventory_ids, 0)), "INV-1");
    EXPECT_EQ(summary->format_version, 22u);
    // The summary holds one report, the latest, with only its heading.
    ASSERT_NE(summary->latest_report, nullptr);
    EXPECT_EQ(summary->latest_report->date.year, 2023);
    EXPECT_EQ(summary->latest_report->date.month, 5);
    EXPECT_EQ(summary->latest_report->date.day, 17);
    EXPECT_EQ(dump(summary->latest_report->description), "[en:Spring check]");
    EXPECT_STREQ(summary->latest_report->signature, "A. Conservator");

    summary = summary_of(minimal_file("Bowl").data());
    ASSERT_NE(summary, nullptr) << kv_error_get();
    EXPECT_STREQ(summary->id, "Bowl");
    // A file with no report types gives no latest report.
    EXPECT_EQ(summary->latest_report, nullptr);
}

// A report type with reports of the given dates and signatures.
void type_with_reports(ObjectFileBytes& b, bool embryonic, std::initializer_list<std::pair<uint32_t, const char*>> reports)
{
    // Zero views, then the report count.
    b.report_type_start({{"en", "Type"}}, embryonic, 0).u32(0);
    b.u32(uint32_t(reports.size()));
    for (auto [day, signature] : reports) {
        // The same text serves as description and signature, so a check on either shows which
        // report was kept. The date is 2024-03-day.
        b.report_heading(uuid16, 2024, 3, day, {{"en", signature}}, signature);
        // An empty text sheet (zero blocks and segments), no view appearances, and no remarks end
        // each report.
        b.u32(0).u32(0).u32(0).remark_list({});
    }
}

std::string file_with_types(std::function<void(ObjectFileBytes&)> types, uint32_t count)
{
    ObjectFileBytes b;
    // The count is written separately from the types, so callers must pass the number they write.
    b.header(22).counted_string("X").string_list({}).u32(0).u32(0).u32(count);
    types(b);
    b.ending({}, 0, false, 0);
    return b.data();
}

TEST_F(ObjectFileIo, SummaryKeepsTheLatestLastReportOfTheStartedTypes)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* signature;  // of the latest report, NULL for none
    };
    // Embryonic types are ignored. Within a type the last report counts, not its latest date.
    // Equal dates keep the earlier type's report, and a later date wins.
    const std::vector<Case> cases = {
        {"embryonic only", file_with_types([](auto& b) { type_with_reports(b, true, {{9, "working"}}); }, 1),
         nullptr},
        {"last report of a type", file_with_types([](auto& b) { type_with_reports(b, false, {{9, "old"}, {1, "last"}}); }, 1),
         "last"},
        {"same date: the first type's",
         file_with_types(
             [](auto& b) {
                 type_with_reports(b, false, {{5, "first"}});
                 type_with_reports(b, false, {{5, "second"}});
             },
             2),
         "first"},
        {"a later date wins",
         file_with_types(
             [](auto& b) {
                 type_with_reports(b, false, {{5, "first"}});
                 type_with_reports(b, false, {{6, "second"}});
                 type_with_reports(b, true, {{7, "working"}});
             },
             3),
         "second"},
    };
    for (const auto& c : cases) {
        SummaryPtr summary = summary_of(c.bytes);
        ASSERT_NE(summary, nullptr) << c.name << ": " << kv_error_get();
        if (!c.signature) {
            EXPECT_EQ(summary->latest_report, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(summary->latest_report, nullptr) << c.name;
        EXPECT_STREQ(summary->latest_report->signature, c.signature) << c.name;
        // Both texts were written from the same string, so the description must match the kept
        // signature.
        EXPECT_EQ(dump(summary->latest_report->description), "[en:" + std::string(c.signature) + "]") << c.name;
    }
}

TEST_F(ObjectFileIo, SummaryReadsTextsOfEveryLengthAndChecksEveryHeading)
{
    // Texts that cross the first reads, up to the longest the format holds.
    for (size_t length : {4000, 4095, 9000, 70000, 99989}) {  // 99989: the longest
        const std::string early(length, 'e');
        const std::string last(length, 'l');
        SummaryPtr summary = summary_of(file_with_types(
            [&](auto& b) { type_with_reports(b, false, {{1, early.c_str()}, {2, last.c_str()}}); }, 1));
        ASSERT_NE(summary, nullptr) << length << ": " << kv_error_get();
        ASSERT_NE(summary->latest_report, nullptr) << length;
        // The later report is kept even when both texts cross several buffer reads.
        EXPECT_EQ(summary->latest_report->signature, last) << length;
    }

    // An earlier report's heading is checked though it is not kept: its
    // language tag is not ASCII.
    const std::string broken = file_with_types(
        [](auto& b) {
            b.report_type_start({{"en", "Type"}}, false, 0).u32(0);
            b.u32(2);
            b.report_heading(uuid16, 2024, 3, 1, {{"\xe9n", "early"}}, "early");
            b.u32(0).u32(0).u32(0).remark_list({});
            b.report_heading(uuid16, 2024, 3, 2, {{"en", "last"}}, "last");
            b.u32(0).u32(0).u32(0).remark_list({});
        },
        1);
    EXPECT_EQ(summary_of(broken), nullptr);
    // The same broken-file message as the full reader gives.
    EXPECT_STREQ(kv_error_get(), "File I/O error when reading file: The file is broken.");
}

TEST_F(ObjectFileIo, SummaryChecksTheLanguageTagsOfSkippedTexts)
{
    // Tags and texts of an earlier report's description, which the summary
    // reads over 16 bytes at a time: high bytes at either side of that
    // stride, texts (which may hold any byte) beside the tags, and many
    // short strings in one stride.
    using Translations = std::vector<std::pair<std::string, std::string>>;
    const std::string long_tag(40, 'x');
    Translations many;
    // Twelve translations with tags of 0, 1 or 2 letters. Every odd one has the one-byte text
    // \xe5, so high bytes sit right beside short tags.
    for (int n = 0; n < 12; ++n)
        many.push_back({std::string(n % 3, 'a' + n), n % 2 ? "\xe5" : ""});
    // A non-ASCII tag after the twelve short translations.
    Translations many_then_high = many;
    many_then_high.push_back({"e\xe9", "x"});
    // A 99,990-byte text, one more than the longest allowed, after the short ones.
    Translations many_too_long = many;
    many_too_long.push_back({"en", std::string(99990, 'z')});
    struct Case {
        const char* name;
        Translations translations;
        bool broken;
    };
    // Texts may hold any byte. A high byte in any tag, at any offset, breaks the file.
    const std::vector<Case> cases = {
        {"short tag", {{"en", "early"}}, false},
        {"empty tag and text", {{"", ""}}, false},
        {"tag of 40 bytes", {{long_tag, "early"}}, false},
        {"texts with high bytes", {{"en", "caf\xe9 " + std::string(30, '\xe9')}, {"sv", "\xe5"}}, false},
        {"a high-byte text beside the next tag", {{"en", "\xe9"}, {"sv", "\xe5\xe5"}, {"fi", "\xe9"}}, false},
        {"many short strings", many, false},
        {"high byte in a short tag", {{"\xe9n", "early"}}, true},
        {"high byte at a tag's 16th byte", {{std::string(15, 'x') + "\xe9", "early"}}, true},
        {"high byte at a tag's 17th byte", {{std::string(16, 'x') + "\xe9", "early"}}, true},
        {"high byte late in a long tag", {{long_tag + "\xe9", "early"}}, true},
        {"high byte in a second tag", {{"en", "early"}, {"s\xe9", "\xe5"}}, true},
        {"high byte in a tag after many short strings", many_then_high, true},
        {"a text longer than the format holds after many short strings", many_too_long, true},
    };
    for (const auto& c : cases) {
        const std::string bytes = file_with_types(
            [&](auto& b) {
                b.report_type_start({{"en", "Type"}}, false, 0).u32(0);
                b.u32(2);
                // A vector of pairs goes through the template overloads, since it is not an
                // initializer list.
                b.report_heading(uuid16, 2024, 3, 1, c.translations, "early");
                b.u32(0).u32(0).u32(0).remark_list({});
                b.report_heading(uuid16, 2024, 3, 2, {{"en", "last"}}, "last");
                b.u32(0).u32(0).u32(0).remark_list({});
            },
            1);
        kv_error_clear();
        SummaryPtr summary = summary_of(bytes);
        // A broken case must fail with exactly the broken-file message.
        if (c.broken) {
            EXPECT_EQ(summary, nullptr) << c.name;
            EXPECT_STREQ(kv_error_get(), "File I/O error when reading file: The file is broken.") << c.name;
        } else {
            ASSERT_NE(summary, nullptr) << c.name << ": " << kv_error_get();
            ASSERT_NE(summary->latest_report, nullptr) << c.name;
            // Otherwise the later report is kept, as the earlier one's description is only
            // checked.
            EXPECT_STREQ(summary->latest_report->signature, "last") << c.name;
        }
    }
}

// The bytes this process has read from files so far.
uint64_t bytes_read_so_far()
{
    // rchar in /proc/self/io counts the bytes this process has read so far, by reads of any kind.
    const std::string io = kvtest::read_file("/proc/self/io");
    const size_t at = io.find("rchar: ");
    // 7 is the length of "rchar: ". stoull stops at the line's end. Without the file, 0 is
    // returned.
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

// An object file with a photograph of `photograph_size` bytes (any bytes:
// the writer copies them as they are) and `report_count` reports, each with
// a text sheet of 20 rows; the reports are signed with their number.
ObjectFilePtr file_with_reports(size_t photograph_size, int report_count)
{
    ObjectFilePtr f(kv_object_file_new());
    kv_object_file_set_id(f.get(), "Jar 7");
    // The photograph lives in an unnamed temporary stream.
    FILE* photograph = tmpfile();
    const std::string bytes(photograph_size, '\x5a');
    fwrite(bytes.data(), 1, bytes.size(), photograph);
    // Width 40 and height 30 are given directly; the bytes are not a JPEG and are never decoded.
    kv_object_file_add_image(f.get(), kv_image_new(photograph, guint32(bytes.size()), 40, 30));
    KvReportType* type = kv_report_type_new_legacy();
    kv_object_file_add_report_type(f.get(), type);
    for (int r = 0; r < report_count; ++r) {
        KvReport* report = kv_report_new();
        // Years 2000 + r rise with r, so the last report is also the latest.
        report->date = {2000 + r, 1, 1};
        // The signature is the report's number, so the summary's choice can be checked.
        kv_report_set_signature(report, std::to_string(r).c_str());
        KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
        KvTextSheetBlock* block = kv_text_sheet_block_new(nullptr);
        for (int row_number = 0; row_number < 20; ++row_number) {
            KvLangstr* header = nullptr;
            kv_langstr_set_translation(&header, "en", ("Row " + std::to_string(row_number)).c_str());
            KvTextSheetRow* row = kv_text_sheet_row_new(header);
            kv_langstr_free(header);
            KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT);
            kv_langstr_set_translation(&field->value, "en", "A line of typed text about the condition.");
            kv_text_sheet_row_add_field(row, field);
            kv_text_sheet_block_add_row(block, row);
        }
        kv_text_sheet_segment_add_block(segment, block);
        kv_text_sheet_add_segment(report->text_sheet, segment);
        kv_report_type_add_report(type, report);
    }
    return f;
}

TEST_F(ObjectFileIo, SummaryReadsNoPhotographAndWalksReportsWithoutAllocating)
{
    // 3 << 20 is a 3 MiB photograph, far larger than any buffer the summary may read.
    constexpr size_t photograph_size = 3 << 20;
    struct Sizes {
        uint64_t file;
        uint64_t read;
        size_t allocated;
    };
    auto summarise = [&](int report_count) {
        // The writer makes the file, so its size grows with the report count.
        const std::string bytes = written(file_with_reports(photograph_size, report_count).get());
        kvtest::write_file(path(), bytes);
        kv_error_clear();
        // Allocations are counted from here, around the summary read only.
        kvtest::AllocationWatch watch;
        const uint64_t before = bytes_read_so_far();
        SummaryPtr summary(kv_object_file_io_read_summary(path().c_str()));
        Sizes sizes{bytes.size(), bytes_read_so_far() - before, watch.total()};
        if (summary && summary->latest_report) {
            EXPECT_STREQ(summary->id, "Jar 7");
            // The latest report is number report_count - 1, for example "199" of 200.
            EXPECT_EQ(summary->latest_report->signature, std::to_string(report_count - 1));
        } else {
            ADD_FAILURE() << "no latest report of " << report_count << ": " << kv_error_get();
        }
        return sizes;
    };
    const Sizes few = summarise(2);
    const Sizes many = summarise(200);
    // Everything but the photograph, with the first read of the head (and
    // the few bytes the count itself reads).
    constexpr uint64_t first_read = 4096;
    constexpr uint64_t counting = 512;
    // Bytes read may be at most the file minus the photograph, plus a 4096-byte first read and 512
    // for the count.
    EXPECT_LE(few.read, few.file - photograph_size + first_read + counting);
    EXPECT_LE(many.read, many.file - photograph_size + first_read + counting);
    // The two files differ by over 100,000 bytes, so equal allocations below mean the skipped
    // reports cost none.
    EXPECT_GT(many.file - few.file, 100000u);
    if (kvtest::AllocationWatch::available()) {
        // The skipped reports cost no allocations: only the larger buffer
        // for the rest of the file differs.
        EXPECT_LE(many.allocated, few.allocated + 128 * 1024);
    }
}

// Writing

// An object file built with the model's own functions.
ObjectFilePtr built_object_file()
{
    ObjectFilePtr f(kv_object_file_new());
    // The ID ends in Latin-1 é.
    kv_object_file_set_id(f.get(), "Bowl \xe9");
    kv_object_file_add_inventory_id(f.get(), "I-1");
    for (int i = 0; i < 2; ++i) {
        // Two distinct images of 4×3 and 5×3 pixels.
        const std::string bytes = kvtest::small_jpeg(4 + i, 3);
        FILE* file = tmpfile();
        fwrite(bytes.data(), 1, bytes.size(), file);  // left in the stream's buffer
        kv_object_file_add_image(f.get(), kv_image_new(file, guint32(bytes.size()), 4 + i, 3));
    }
    KvReportType* type = kv_report_type_new_legacy();
    kv_object_file_add_report_type(f.get(), type);
    for (int i = 0; i < 2; ++i) {
        KvView* view = kv_view_new();
        // View 0 uses image 1 and view 1 uses image 0, so a position equal to the view's own index
        // would be caught.
        view->image = kv_object_file_get_image(f.get(), 1 - i);
        for (int m = 0; m < 3; ++m) {
            KvMark* mark = kv_mark_new();
            // IDs 1, 2, 3 on the first view and 11, 12, 13 on the second.
            mark->item_id = 10 * i + m + 1;
            kv_view_add_mark(view, mark);
        }
        kv_report_type_add_view(type, view);
    }
    KvReport* report = kv_report_new();
    kv_report_type_add_report(type, report);
    KvView* second = kv_report_type_get_view(type, 1);
    KvViewAppearance* va = kv_view_appearance_new(second);
    kv_report_add_view_appearance(report, va);
    // The third mark of the second view, ID 13, becomes mark position 2 on writing.
    KvMarkAppearance* ma = kv_mark_appearance_new(kv_view_get_mark(second, 2));
    ma->color = 0x00FF00;
    // A polygon figure with three points.
    kv_mark_appearance_add_figure(ma, kvtest::figure_of(KV_FIGURE_KIND_POLYGON, {{1, 1}, {2, 3}, {5, 8}}));
    kv_view_appearance_add_mark_appearance(va, ma);
    // 13 equals the largest item ID, so reading back leaves it unchanged.
    f->last_item_id = 13;
    return f;
}

TEST_F(ObjectFileIo, ModelWrittenAndReadBackIsEqual)
{
    ObjectFilePtr f = built_object_file();
    const std::string bytes = written(f.get());
    ObjectFilePtr read = read_bytes(bytes, "copy.kavelstrom");
    ASSERT_NE(read, nullptr) << kv_error_get();
    // The whole model survives a write and a read.
    EXPECT_EQ(dump_object_file(read.get()), dump_object_file(f.get()));
    // Image 1's bytes, left in its stream's buffer, reach the file.
    EXPECT_EQ(kvtest::image_bytes(kv_object_file_get_image(read.get(), 1)),
              kvtest::image_bytes(kv_object_file_get_image(f.get(), 1)));
    EXPECT_EQ(read->format_version, 22u);
    // Writing the read copy gives the same bytes again.
    EXPECT_EQ(written(read.get(), "again.kavelstrom"), bytes);
}

TEST_F(ObjectFileIo, SaveReplacesTheOldFileAndKeepsItsMode)
{
    kvtest::write_file(path(), "old content");
    // An unusual mode, so that a default mode on the replacement would show.
    ASSERT_EQ(chmod(path().c_str(), 0604), 0);
    ObjectFilePtr f = built_object_file();
    kv_error_clear();
    ASSERT_TRUE(kv_object_file_io_write(f.get(), path().c_str())) << kv_error_get();
    struct stat status;
    ASSERT_EQ(stat(path().c_str(), &status), 0);
    // The new file has the old file's permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    // Nothing else is left in the folder.
    EXPECT_EQ(entries(), std::vector<std::string>{"vase.kavelstrom"});
    // The new bytes read as an object file.
    EXPECT_NE(read_bytes(kvtest::read_file(path()), "check.kavelstrom"), nullptr);
}

// A failed save leaves the old file as it was and nothing beside it.
class FailedSave : public ObjectFileIo {
protected:
    void SetUp() override
    {
        // The old file holds the documented file's bytes, which every failed save must leave
        // untouched.
        kvtest::write_file(path(), old_);
        object_file_ = built_object_file();
        // The images' own files are not what these tests fill.
        KV_DLIST_FOR(image, object_file_->images_head)
            fflush(image->file);
    }
    // The old bytes are unchanged and nothing new sits beside them.
    void expect_old_file_alone()
    {
        EXPECT_EQ(kvtest::read_file(path()), old_);
        EXPECT_EQ(entries(), std::vector<std::string>{"vase.kavelstrom"});
    }
    // Returns the writer's result; 0 is failure.
    int save()
    {
        kv_error_clear();
        return kv_object_file_io_write(object_file_.get(), path().c_str());
    }

    // The old file's bytes, built once per test.
    const std::string old_ = documented_file().data();
    ObjectFilePtr object_file_;
};

TEST_F(FailedSave, DiskFull)
{
    // Every limit is smaller than the new file, so each save fails at a different point of
    // writing.
    for (uint64_t limit : {0, 10, 100, 300, 1000}) {
        int result;
        {
            // The size limit applies only inside this block, around the save.
            kvtest::FileSizeLimit full(limit);
            result = save();
        }
        EXPECT_EQ(result, 0) << limit;
        // The message is built from the writing text and EFBIG.
        EXPECT_EQ(kv_error_get(), kvtest::errno_message("File I/O error when writing to file.", EFBIG)) << limit;
        expect_old_file_alone();
    }
}

TEST_F(FailedSave, NoPermission)
{
    // A read-only folder: the old file stays, but no new file can be created next to it.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
    int result;
    {
        kvtest::WithoutAccessOverride as_plain_user;
        // A probe file checks that the read-only mode is in force before the save is judged.
        const std::string probe = path("probe");
        FILE* file = fopen(probe.c_str(), "wb");
        if (file)
            fclose(file);
        ASSERT_EQ(file, nullptr) << "the read-only folder takes new files";
        result = save();
    }
    // Restored so the folder can be cleaned up.
    chmod(dir_.path().c_str(), 0755);
    EXPECT_EQ(result, 0);
    // The nested messages say that the save's own file could not be created.
    EXPECT_EQ(std::string(kv_error_get()), "Cannot create file.\n\nCannot open file.\n\nError 13: Permission denied");
    expect_old_file_alone();
}

TEST_F(FailedSave, FolderInTheWay)
{
    // A folder takes the target's place.
    std::filesystem::remove(path());
    std::filesystem::create_directory(path());
    EXPECT_EQ(save(), 0);
    // The save fails at the rename step, after writing its new file.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot access file.\n\nCannot rename file/folder.\n\n", 0), 0u)
        << kv_error_get();
    EXPECT_TRUE(std::filesystem::is_directory(path()));
    // The new file is gone again; only the folder remains.
    EXPECT_EQ(entries(), std::vector<std::string>{"vase.kavelstrom"});

    kv_error_clear();
    // A missing parent folder fails at creating the file.
    EXPECT_EQ(kv_object_file_io_write(object_file_.get(), path("missing/x.kavelstrom").c_str()), 0);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot create file.\n\nCannot open file.\n\n", 0), 0u)
        << kv_error_get();
}

TEST_F(FailedSave, TextTooLongForTheReader)
{
    KvReport* report = kv_report_type_get_report(kv_object_file_get_report_type(object_file_.get(), 0), 0);
    // 99,990 characters, one more than a file can hold.
    kv_report_set_signature(report, std::string(99990, 's').c_str());
    EXPECT_EQ(save(), 0);
    // The writer refuses before it touches the old file.
    EXPECT_STREQ(kv_error_get(), "A text is too long to be saved in an object file.");
    expect_old_file_alone();
}

TEST_F(FailedSave, ImageShorterThanItsSize)
{
    // The image claims one byte more than its stream holds.
    kv_object_file_get_image(object_file_.get(), 0)->size += 1;
    EXPECT_EQ(save(), 0);
    EXPECT_STREQ(kv_error_get(), "I/O error: Image data truncated.");
    expect_old_file_alone();
}

// The image copy's messages while writing: an image file that cannot be
// rewound or read.
TEST_F(FailedSave, ImageThatCannotBeCopiedIn)
{
    KvImage* image = kv_object_file_get_image(object_file_.get(), 0);
    const std::string jpeg_bytes = kvtest::image_bytes(image);
    // Closes the image's stream and puts the given one in its place.
    auto replace_file = [image](FILE* file) {
        ASSERT_NE(file, nullptr);
        fclose(image->file);
        image->file = file;
    };

    // A pipe cannot be rewound.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    // Only the read end of the pipe stays open.
    close(channel[1]);
    replace_file(fdopen(channel[0], "rb"));
    EXPECT_EQ(save(), 0);
    // The image's stream cannot be rewound.
    EXPECT_EQ(std::string(kv_error_get()).rfind("I/O error seeking to start of image.\n\n", 0), 0u)
        << kv_error_get();
    expect_old_file_alone();

    // A file open for writing only cannot be read.
    const std::string image_path = dir_.file("image.jpg");
    FILE* write_only = fopen(image_path.c_str(), "wb");
    ASSERT_NE(write_only, nullptr);
    fwrite(jpeg_bytes.data(), 1, jpeg_bytes.size(), write_only);
    fflush(write_only);
    // The file's name is removed; only the write-only stream remains.
    std::filesystem::remove(image_path);
    replace_file(write_only);
    EXPECT_EQ(save(), 0);
    // Reading from a write-only stream fails with a message without errno text.
    EXPECT_STREQ(kv_error_get(), "I/O error reading image.");
    expect_old_file_alone();
}

TEST_F(FailedSave, ReferenceOutOfItsList)
{
    // A mark appearance of the second view refers to a mark of the first.
    KvReportType* type = kv_object_file_get_report_type(object_file_.get(), 0);
    KvMarkAppearance* ma = kv_report_type_get_report(type, 0)->view_appearances_head->next->mark_appearances_head->next;
    // The second view's mark appearance points at the first view's mark 0. The writer cannot find
    // it among the second view's marks.
    ma->mark = kv_view_get_mark(kv_report_type_get_view(type, 0), 0);
    EXPECT_EQ(save(), 0);
    // The writer gives its generic error text.
    EXPECT_STREQ(kv_error_get(), "An unknown program error has occured.");
    expect_old_file_alone();
}

}  // namespace
