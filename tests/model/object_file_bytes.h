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

#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "support/test_support.h"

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
    ObjectFileBytes& xy(double x, double y) { return f64(x).f64(y); }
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
    ObjectFileBytes& langstr(Translations v)
    {
        u32(uint32_t(v.size()));
        for (auto [language, text] : v)
            string(language).string(text);
        return *this;
    }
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

    // The start of every file: magic and version.
    ObjectFileBytes& header(uint32_t version = 22) { return bytes(magic).u32(version); }

    // A codeset: name, author, version ("" for none), remarks.
    ObjectFileBytes& codeset(Translations name, Translations author, std::string_view version,
                             std::initializer_list<RemarkBytes> remarks)
    {
        return langstr(name).langstr(author).string(version).remark_list(remarks);
    }
    // A report type up to its views: name, embryonic (flag), ongoing (u32).
    ObjectFileBytes& report_type_start(Translations name, bool embryonic, uint32_t ongoing)
    {
        return langstr(name).flag(embryonic).u32(ongoing);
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
    // A report up to its text sheet: UUID, date, description, signature.
    ObjectFileBytes& report_heading(std::string_view uuid16, uint32_t year, uint32_t month, uint32_t day,
                                    Translations description, std::string_view signature)
    {
        return uuid(uuid16).date(year, month, day).langstr(description).string(signature);
    }
    // A text-sheet block up to its rows: header, u32 count of rows.
    ObjectFileBytes& block_start(Translations header, uint32_t rows) { return langstr(header).u32(rows); }
    // A row up to its fields: header, u32 count of fields.
    ObjectFileBytes& row_start(Translations header, uint32_t fields) { return langstr(header).u32(fields); }
    // Fields: type (u32: 0 text, 1 checkbox), value, and for a checkbox
    // selected (flag).
    ObjectFileBytes& field_text(Translations value) { return u32(0).langstr(value); }
    ObjectFileBytes& field_checkbox(Translations label, bool selected)
    {
        return u32(1).langstr(label).flag(selected);
    }
    // A view appearance up to its mark appearances: view position, name,
    // comment, omit name, omit legend, extra copy without close-ups (flags).
    ObjectFileBytes& view_appearance_start(uint32_t view, Translations name, Translations comment, bool omit_name,
                                           bool omit_legend, bool extra_copy)
    {
        return u32(view).langstr(name).langstr(comment).flag(omit_name).flag(omit_legend).flag(extra_copy);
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
    // (six u32 in this order), then the points.
    ObjectFileBytes& figure(uint32_t line_type, uint32_t arrow, uint32_t kind, uint32_t closed, uint32_t pattern,
                            uint32_t level, std::initializer_list<std::pair<double, double>> points)
    {
        u32(line_type).u32(arrow).u32(kind).u32(closed).u32(pattern).u32(level).u32(uint32_t(points.size()));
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
    // The end of every file: basic-data blocks (none), object remarks, last
    // item ID, font size by height, mark ID style.
    ObjectFileBytes& ending(std::initializer_list<RemarkBytes> remarks, int32_t last_item_id, bool by_height,
                            int32_t style)
    {
        return u32(0).remark_list(remarks).i32(last_item_id).flag(by_height).i32(style);
    }

    const std::string& data() const { return w_.data(); }
    size_t size() const { return w_.size(); }
    void save(const std::string& path) const { w_.save(path); }

private:
    ObjectFileBytes& put(ByteWriter&) { return *this; }

    ByteWriter w_;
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
