#pragma once

// Builds object files byte by byte, so that tests state the format
// independently of our writer. All numbers are little-endian.
//
// Encodings (one method each):
//   u32            4 bytes; signed fields in two's complement
//   flag           1 byte, 0 or 1
//   f64            8 bytes, IEEE 754 binary64
//   xy             two f64: x, then y
//   string         Latin-1 bytes and a NUL
//   counted_string u32 length and the bytes, no NUL
//   string_list    u32 count and the strings
//   langstr        u32 count, then per translation: language tag (string)
//                  and text (string)
//   remark_list    u32 count, then per remark: code (string), description
//                  (langstr)
//   image          u32 length and the JPEG bytes
//   uuid           16 bytes as held
//   date           year, month, day: three u32
//
// The version-22 file, in order (each list is its u32 count followed by its
// elements; the record methods below write one element's fields):
//   header(22)                       magic (20 bytes) and version
//   counted_string                   object ID
//   string_list                      inventory IDs
//   u32 + image...                   images
//   u32 + codeset...                 codesets
//   u32 + report type...             report types:
//       report_type_start            name, embryonic (flag), ongoing (u32)
//       u32 + view...                views: view_start, then u32 + mark...
//       u32 + report...              reports: report_heading, text sheet,
//                                    u32 + view appearance..., remark_list
//   blocks                           the object's basic-data segment
//   remark_list                      object remarks
//   u32 last item ID, flag font size by height, u32 mark ID style
//
// Text sheets: blocks (u32 count, then per block block_start and its rows),
// per row row_start and its fields (field_text / field_checkbox); a report's
// text sheet is its basic-data blocks, then u32 count of segments and per
// segment its header (langstr) and blocks.
//
// Older versions. header(v) makes the record methods below write the layout
// of version v; what differs from version 22, in file order:
//   inventory IDs                    v >= 22 only
//   images, codesets, report-type    v >= 21 only; before, exactly one
//   count                            report type follows the inventory IDs
//   report_type_start                name v >= 21, embryonic flag v >= 18,
//                                    ongoing (u32) always
//   views                            v <= 20 view_with_image: name (v <= 17;
//                                    v <= 14 a 200-byte field holding one
//                                    text and NULs, else langstr), the
//                                    image itself, sides (v >= 19), frame,
//                                    mount, and for v = 10 one more u32;
//                                    marks (u32 + mark...) only v >= 19
//   codesets of the type             v <= 20: u32 + codeset..., after the
//                                    views; codeset version v >= 16
//   reports                          report_heading: UUID v >= 22, date,
//                                    description (v <= 15 a string),
//                                    signature; then
//                                    v <= 18: u32 + mark_record..., each
//                                      followed by u32 + figure...,
//                                      u32 + texttag..., u32 +
//                                      remark_list_tag..., and for v >= 13
//                                      u32 + symboltag...
//                                    v >= 15: the text sheet; v <= 20 its
//                                      segments are one u32 count of blocks
//                                      (a segment without header); v <= 17
//                                      a row is row_value (header and one
//                                      langstr)
//                                    v >= 18: u32 + view appearance...;
//                                      view_appearance_start has comment
//                                      and flags from v = 20; mark
//                                      appearances and close-ups follow
//                                      from v = 19
//                                    v >= 19: remark_list
//   working text sheet               15 <= v <= 17: a text sheet after the
//                                    reports of the type
//   basic-data blocks, remarks       v >= 21
//   last item ID                     v >= 15
//   font size by height, style       v >= 17
// Encodings that differ: xy before 12 two i32 in sixteenths of a pixel,
// from 12 to 14 two f64 with a negative value stored 2^28 higher; a
// figure's attributes before 11 only the line type, before 13 line type and
// arrow.

#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "support/byte_writer.h"

#include <glib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvtest {

using Translations = std::initializer_list<std::pair<std::string_view, std::string_view>>;

struct RemarkBytes {
    std::string_view code;
    Translations description;
};

class ObjectFileBytes {
public:
    static constexpr std::string_view magic{"This is an OXU file\0", 20};

    // Encodings.
    ObjectFileBytes& u8(uint8_t v) { return put(w_.u8(v)); }
    ObjectFileBytes& u32(uint32_t v) { return put(w_.u32(v)); }
    ObjectFileBytes& i32(int32_t v) { return put(w_.i32(v)); }
    ObjectFileBytes& flag(bool v) { return put(w_.u8(v ? 1 : 0)); }
    ObjectFileBytes& f64(double v) { return put(w_.f64(v)); }
    // A position in the current version's encoding.
    ObjectFileBytes& xy(double x, double y)
    {
        if (version_ <= 11)
            return i32(int32_t(x * 16)).i32(int32_t(y * 16));
        if (version_ <= 14)
            return f64(x < 0 ? x + 268435456.0 : x).f64(y < 0 ? y + 268435456.0 : y);
        return f64(x).f64(y);
    }
    ObjectFileBytes& bytes(std::string_view v) { return put(w_.bytes(v)); }
    ObjectFileBytes& string(std::string_view v) { return put(w_.cstr(v)); }
    ObjectFileBytes& counted_string(std::string_view v) { return u32(uint32_t(v.size())).bytes(v); }
    ObjectFileBytes& string_list(std::initializer_list<std::string_view> v)
    {
        u32(uint32_t(v.size()));
        for (auto s : v)
            string(s);
        return *this;
    }
    // Any range of (language, text) pairs.
    template <class Pairs>
    ObjectFileBytes& langstr(const Pairs& v)
    {
        u32(uint32_t(std::size(v)));
        for (const auto& [language, text] : v)
            string(language).string(text);
        return *this;
    }
    ObjectFileBytes& langstr(Translations v) { return langstr<Translations>(v); }
    ObjectFileBytes& remark_list(std::initializer_list<RemarkBytes> v)
    {
        u32(uint32_t(v.size()));
        for (const auto& remark : v)
            string(remark.code).langstr(remark.description);
        return *this;
    }
    ObjectFileBytes& image(std::string_view jpeg) { return counted_string(jpeg); }
    ObjectFileBytes& uuid(std::string_view sixteen_bytes) { return bytes(sixteen_bytes); }
    ObjectFileBytes& date(uint32_t year, uint32_t month, uint32_t day) { return u32(year).u32(month).u32(day); }

    // The start of every file: magic and version; the methods below follow
    // the version's layout.
    ObjectFileBytes& header(uint32_t version = 22)
    {
        version_ = version;
        return bytes(magic).u32(version);
    }
    uint32_t version() const { return version_; }

    // A codeset: name, author, version ("" for none; v >= 16), remarks.
    ObjectFileBytes& codeset(Translations name, Translations author, std::string_view version,
                             std::initializer_list<RemarkBytes> remarks)
    {
        langstr(name).langstr(author);
        if (version_ >= 16)
            string(version);
        return remark_list(remarks);
    }
    // A report type up to its views: name (v >= 21), embryonic (flag,
    // v >= 18), ongoing (u32).
    ObjectFileBytes& report_type_start(Translations name, bool embryonic, uint32_t ongoing)
    {
        if (version_ >= 21)
            langstr(name);
        if (version_ >= 18)
            flag(embryonic);
        return u32(ongoing);
    }
    // A view of v <= 20 up to its marks: name (v <= 17: v <= 14 a 200-byte
    // field with the text of no language, else a langstr), the image itself,
    // sides (v >= 19), frame and mount sizes, and for v = 10 one more u32.
    ObjectFileBytes& view_with_image(Translations name, std::string_view jpeg, int32_t sides, int32_t frame,
                                     int32_t mount)
    {
        if (version_ <= 14) {
            std::string field(name.size() ? name.begin()->second : std::string_view());
            field.resize(200, '\0');
            bytes(field);
        } else if (version_ <= 17) {
            langstr(name);
        }
        image(jpeg);
        if (version_ >= 19)
            i32(sides);
        i32(frame).i32(mount);
        if (version_ == 10)
            u32(0xDEADBEEF);
        return *this;
    }
    // A view up to its marks: image position, sides, frame and mount sizes.
    ObjectFileBytes& view_start(uint32_t image, int32_t sides, int32_t frame, int32_t mount)
    {
        return u32(image).i32(sides).i32(frame).i32(mount);
    }
    // A mark: item ID, removal ID placed (flag), removal position, removal
    // comment.
    ObjectFileBytes& mark(int32_t item_id, bool placed, double x, double y, Translations comment)
    {
        return i32(item_id).flag(placed).xy(x, y).langstr(comment);
    }
    // A report up to its text sheet: UUID (v >= 22), date, description (a
    // langstr; v <= 15 a string holding the first translation's text),
    // signature.
    template <class Pairs>
    ObjectFileBytes& report_heading(std::string_view uuid16, uint32_t year, uint32_t month, uint32_t day,
                                    const Pairs& description, std::string_view signature)
    {
        if (version_ >= 22)
            uuid(uuid16);
        date(year, month, day);
        if (version_ >= 16)
            langstr(description);
        else
            string(std::size(description) ? std::string_view(std::begin(description)->second) : std::string_view());
        return string(signature);
    }
    ObjectFileBytes& report_heading(std::string_view uuid16, uint32_t year, uint32_t month, uint32_t day,
                                    Translations description, std::string_view signature)
    {
        return report_heading<Translations>(uuid16, year, month, day, description, signature);
    }
    // A mark of v <= 18, stored with the report that drew it, up to its
    // figures: view position, colour, position of the report that erased it
    // (u32 each), then for v >= 15 item ID (u32), ID placed (u32), ID
    // position, description and removal comment (langstrs).
    ObjectFileBytes& mark_record(uint32_t view, uint32_t colour, uint32_t erased_in, int32_t item_id, bool id_placed,
                                 double x, double y, Translations description, Translations removal_comment)
    {
        u32(view).u32(colour).u32(erased_in);
        if (version_ >= 15)
            i32(item_id).u32(id_placed ? 1 : 0).xy(x, y).langstr(description).langstr(removal_comment);
        return *this;
    }
    // A remark tag of v <= 18: its remarks (remark list), position.
    ObjectFileBytes& remark_list_tag(std::initializer_list<RemarkBytes> remarks, double x, double y)
    {
        return remark_list(remarks).xy(x, y);
    }
    // A text-sheet block up to its rows: header, u32 count of rows.
    ObjectFileBytes& block_start(Translations header, uint32_t rows) { return langstr(header).u32(rows); }
    // A row up to its fields: header, u32 count of fields.
    ObjectFileBytes& row_start(Translations header, uint32_t fields) { return langstr(header).u32(fields); }
    // A row of v <= 17: header and its one text (langstr).
    ObjectFileBytes& row_value(Translations header, Translations value) { return langstr(header).langstr(value); }
    // Fields: type (u32: 0 text, 1 checkbox), value, and for a checkbox
    // selected (flag).
    ObjectFileBytes& field_text(Translations value) { return u32(0).langstr(value); }
    ObjectFileBytes& field_checkbox(Translations label, bool selected)
    {
        return u32(1).langstr(label).flag(selected);
    }
    // A view appearance up to its mark appearances: view position, name,
    // and from v = 20 comment, omit name, omit legend, extra copy without
    // close-ups (flags).
    ObjectFileBytes& view_appearance_start(uint32_t view, Translations name, Translations comment, bool omit_name,
                                           bool omit_legend, bool extra_copy)
    {
        u32(view).langstr(name);
        if (version_ >= 20)
            langstr(comment).flag(omit_name).flag(omit_legend).flag(extra_copy);
        return *this;
    }
    // A mark appearance up to its figures: mark position, colour, ID placed
    // (flag), ID position, description. Then figures, text tags, remark tags
    // and symbol tags, each list with its count.
    ObjectFileBytes& mark_appearance_start(uint32_t mark, uint32_t colour, bool id_placed, double x, double y,
                                           Translations description)
    {
        return u32(mark).u32(colour).flag(id_placed).xy(x, y).langstr(description);
    }
    // A figure: line type, arrow, kind, closed, pattern number, pattern level
    // (six u32 in this order; v <= 10 only the line type, v <= 12 line type
    // and arrow), then the points.
    ObjectFileBytes& figure(uint32_t line_type, uint32_t arrow, uint32_t kind, uint32_t closed, uint32_t pattern,
                            uint32_t level, std::initializer_list<std::pair<double, double>> points)
    {
        u32(line_type);
        if (version_ >= 11)
            u32(arrow);
        if (version_ >= 13)
            u32(kind).u32(closed).u32(pattern).u32(level);
        u32(uint32_t(points.size()));
        for (auto [x, y] : points)
            xy(x, y);
        return *this;
    }
    // A text tag: text (counted string), position.
    ObjectFileBytes& texttag(std::string_view text, double x, double y) { return counted_string(text).xy(x, y); }
    // A remark tag: the codes (string list), position.
    ObjectFileBytes& remarktag(std::initializer_list<std::string_view> codes, double x, double y)
    {
        return string_list(codes).xy(x, y);
    }
    // A symbol tag: symbol (u32), position.
    ObjectFileBytes& symboltag(uint32_t symbol, double x, double y) { return u32(symbol).xy(x, y); }
    // A close-up: item ID, x, y, width, height (five u32), comment.
    ObjectFileBytes& closeup(int32_t item_id, int32_t x, int32_t y, int32_t width, int32_t height,
                             Translations comment)
    {
        return i32(item_id).i32(x).i32(y).i32(width).i32(height).langstr(comment);
    }
    // The end of every file: basic-data blocks (none) and object remarks
    // (v >= 21), last item ID (v >= 15), font size by height and mark ID
    // style (v >= 17).
    ObjectFileBytes& ending(std::initializer_list<RemarkBytes> remarks, int32_t last_item_id, bool by_height,
                            int32_t style)
    {
        if (version_ >= 21)
            u32(0).remark_list(remarks);
        if (version_ >= 15)
            i32(last_item_id);
        if (version_ >= 17)
            flag(by_height).i32(style);
        return *this;
    }

    const std::string& data() const { return w_.data(); }
    size_t size() const { return w_.size(); }

private:
    ObjectFileBytes& put(ByteWriter&) { return *this; }

    ByteWriter w_;
    uint32_t version_ = 22;
};

// A small real JPEG (the reader takes the size from its header).
inline std::string small_jpeg(int width, int height, guint32 colour = 0x3366CC)
{
    std::vector<guint32> pixels(size_t(width) * height, colour);
    gsize length = 0;
    kv::GPtr<guint8> data(kv_jpeg_compress_to_memory(pixels.data(), width, height, 90, &length));
    return data ? std::string(reinterpret_cast<const char*>(data.get()), length) : std::string();
}

}  // namespace kvtest
