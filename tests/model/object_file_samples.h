#pragma once

// Object files of versions 9 to 21 built byte by byte, one scenario for
// each family of older layouts, and the pieces the tests also use to build
// the same content as version 22 holds it. Shared by the tests of older
// versions and the fuzz seed writer.

#include "object_file_bytes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kvtest::samples {

// Older files hold no UUIDs: whatever the builder is given is not written.
inline constexpr std::string_view unused_uuid{"0123456789abcdef", 16};

inline const std::string& jpeg()
{
    static const std::string bytes = kvtest::small_jpeg(8, 6);
    return bytes;
}

// A text-sheet row of one text field: before version 18 its header and the
// text, later a row with one text field.
inline void text_row(ObjectFileBytes& b, Translations header, Translations value)
{
    if (b.version() <= 17)
        b.row_value(header, value);
    else
        b.row_start(header, 1).field_text(value);
}

// Blocks of the basic data: one block "Object" with the row "Material".
inline void material_blocks(ObjectFileBytes& b, std::string_view material)
{
    b.u32(1).block_start({{"en", "Object"}}, 1);
    text_row(b, {{"en", "Material"}}, {{"en", material}});
}

// The segments of a report's text sheet: versions before 21 one count of
// blocks (a segment without header), later segments with their headers.
inline void surface_segment(ObjectFileBytes& b)
{
    if (b.version() >= 21)
        b.u32(1).langstr({});
    b.u32(1).block_start({}, 1);
    text_row(b, {{"en", "Surface"}}, {{"en", "Dusty"}});
}

inline void no_segments(ObjectFileBytes& b)
{
    b.u32(0);
}

// The marks scenario, versions 9 to 18: marks stored with the reports that
// drew them. One view "Front" and three reports of an ongoing type: the
// first draws marks M1 (erased in the third) and M2, the second draws M3,
// the third draws nothing. The codeset's Z9 is used nowhere.

// Item IDs as stored from version 15; older files number marks as read.
inline int32_t item_id(uint32_t v, int32_t stored, int32_t numbered)
{
    return v >= 15 ? stored : numbered;
}

inline std::string marks_file(uint32_t v)
{
    // Position of the first stored report: before version 18 a working
    // report comes first.
    const uint32_t first = v <= 17 ? 1 : 0;
    ObjectFileBytes b;
    b.header(v).counted_string("Vase 12");
    b.report_type_start({}, false, 1);
    b.u32(1).view_with_image({{"en", "Front"}}, jpeg(), 0, 10, 20);
    b.u32(1).codeset({{"en", "Damage"}}, {{"en", "Museum"}}, "2.1",
                     {{"A1", {{"en", "Crack"}, {"sv", "Spricka"}}}, {"Z9", {{"en", "Unused"}}}});
    b.u32(3);

    b.report_heading(unused_uuid, 2001, 2, 3, {{"en", "First"}}, "AB");
    b.u32(2);
    b.mark_record(0, 0xFF0000, first + 2, 7, true, 12.5, 8, {{"en", "Crack at rim"}}, {{"en", "Glued"}});
    b.u32(1).figure(1, 1, 3, 1, 2, 1, {{1.5, 2}, {-10, 4.25}});
    b.u32(1).texttag("Rim", 7, 8);
    b.u32(1).remark_list_tag({{"A1", {{"en", "Crack"}}}}, 9, 10);
    if (v >= 13)
        b.u32(1).symboltag(3, 11, 12);
    b.mark_record(0, 0x0000FF, 0, 8, false, 33, 44, {}, {});
    b.u32(1).figure(0, 0, 0, 0, 0, 0, {{20, 30}, {40, 50}});
    b.u32(0).u32(0);
    if (v >= 13)
        b.u32(0);
    if (v >= 15) {
        material_blocks(b, "Clay");
        surface_segment(b);
    }
    if (v >= 18)
        b.u32(1).view_appearance_start(0, {{"en", "Front"}}, {}, false, false, false);

    b.report_heading(unused_uuid, 2002, 3, 4, {{"en", "Second"}}, "CD");
    b.u32(1).mark_record(0, 0x00FF00, 0, 9, true, 100, 200, {}, {});
    b.u32(0).u32(0);
    b.u32(1).remark_list_tag({{"A1", {{"en", "Crack"}}}, {"B2", {{"en", "Chip"}}}}, 50, 60);
    if (v >= 13)
        b.u32(0);
    if (v >= 15) {
        material_blocks(b, "Clay and glaze");
        no_segments(b);
    }
    if (v >= 18)
        b.u32(1).view_appearance_start(0, {{"en", "Front"}}, {}, false, false, false);

    b.report_heading(unused_uuid, 2003, 4, 5, {{"en", "Third"}}, "EF");
    b.u32(0);
    if (v >= 15) {
        material_blocks(b, "Clay");
        no_segments(b);
    }
    if (v >= 18)
        b.u32(1).view_appearance_start(0, {{"en", "Front"}}, {}, false, false, false);

    // The working report's text sheet, dropped: the type has reports.
    if (v >= 15 && v <= 17) {
        material_blocks(b, "Next");
        no_segments(b);
    }
    b.ending({}, 9, false, 1);
    return b.data();
}

// The views scenario, versions 19 to 21: marks kept with the views. One
// view with marks M1 and M2 and two reports of a locked type; the second
// erased M1. The codeset's translation stays out of the object's remarks.
inline void views_scenario_codeset(ObjectFileBytes& b)
{
    b.codeset({{"en", "Damage"}}, {}, "2.1", {{"A1", {{"en", "Crack"}, {"sv", "Spricka"}}}});
}

// The view's appearance up to its mark appearances, as the version stores
// it: version 19 has no comment and no flags.
inline void front(ObjectFileBytes& b)
{
    b.view_appearance_start(0, {{"en", "Front"}}, {{"en", "Seen from the front"}}, false, true, false);
}

inline void m1_appearance(ObjectFileBytes& b)
{
    b.mark_appearance_start(0, 0xFF0000, true, 12.5, 8, {{"en", "Crack at rim"}});
    b.u32(1).figure(1, 1, 3, 1, 2, 1, {{1.5, 2}, {-10, 4.25}});
    b.u32(1).texttag("Rim", 7, 8).u32(1).remarktag({"A1"}, 9, 10).u32(1).symboltag(3, 11, 12);
}

inline void m2_appearance(ObjectFileBytes& b)
{
    b.mark_appearance_start(1, 0x0000FF, false, 0, 0, {}).u32(0).u32(0).u32(0).u32(0);
}

inline void detail_closeup(ObjectFileBytes& b)
{
    b.u32(1).closeup(6, 100, 110, 300, 200, {{"en", "Detail"}});
}

inline void first_report_sheet(ObjectFileBytes& b)
{
    b.u32(1).block_start({{"en", "Object"}}, 1).row_start({{"en", "Material"}}, 2);
    b.field_text({{"en", "Clay"}}).field_checkbox({{"en", "Fragile"}}, true);
    if (b.version() >= 21) {
        b.u32(1).langstr({{"en", "Condition"}});
    }
    b.u32(1).block_start({}, 1).row_start({{"en", "Surface"}}, 1).field_text({{"en", "Dusty"}});
}

inline std::string views_file(uint32_t v)
{
    ObjectFileBytes b;
    b.header(v).counted_string("Bowl 3");
    if (v >= 21) {
        b.u32(1).image(jpeg());
        b.u32(1);
        views_scenario_codeset(b);
        b.u32(1);
    }
    b.report_type_start({{"en", "Condition"}}, false, 0);
    b.u32(1);
    if (v >= 21)
        b.view_start(0, 5, 10, 20);
    else
        b.view_with_image({}, jpeg(), 5, 10, 20);
    b.u32(2).mark(4, true, 3, 4, {{"en", "Gone"}}).mark(5, false, 0, 0, {});
    if (v <= 20) {
        b.u32(1);
        views_scenario_codeset(b);
    }
    b.u32(2);

    b.report_heading(unused_uuid, 2010, 1, 2, {{"en", "First"}}, "AB");
    first_report_sheet(b);
    b.u32(1);
    front(b);
    b.u32(2);
    m1_appearance(b);
    m2_appearance(b);
    detail_closeup(b);
    // Before version 21 the first remark of a code counts.
    if (v <= 20)
        b.remark_list({{"A1", {{"en", "Crack"}}}, {"A1", {{"en", "Other"}}}, {"B2", {{"en", "Chip"}}}});
    else
        b.remark_list({{"A1", {{"en", "Crack"}}}, {"B2", {{"en", "Chip"}}}});

    b.report_heading(unused_uuid, 2011, 5, 6, {{"en", "Second"}}, "CD");
    material_blocks(b, "Clay");
    no_segments(b);
    b.u32(1);
    front(b);
    b.u32(1);
    m2_appearance(b);
    detail_closeup(b);
    b.remark_list({{"A1", {{"en", "Crack"}}}, {"B2", {{"en", "Chip"}}}});

    if (v >= 21) {
        material_blocks(b, "Clay");
        b.remark_list({{"A1", {{"en", "Crack"}}}, {"B2", {{"en", "Chip"}}}});
    }
    b.i32(6).flag(true).i32(0);
    return b.data();
}

// The scenario whose layout version v (9 to 21) can hold: the marks
// scenario to version 18, the views scenario from version 19.
inline std::string old_version_file(uint32_t v)
{
    return v <= 18 ? marks_file(v) : views_file(v);
}

}  // namespace kvtest::samples
