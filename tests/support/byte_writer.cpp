/*
 * Appends values to one growing string, low byte first: each wider integer is split into halves
 * and the low half is written first, floats go out as their bit patterns, and every method returns
 * the writer so that calls chain.
 */
#include "support/byte_writer.h"

#include <cstring>

namespace kvtest {

ByteWriter& ByteWriter::u8(uint8_t v)
{
    data_.push_back(static_cast<char>(v));
    return *this;
}

ByteWriter& ByteWriter::u16(uint16_t v)
{
    // For example, 0x1234 appends 0x34 and then 0x12.
    return u8(v & 0xFF).u8(v >> 8);
}

ByteWriter& ByteWriter::u32(uint32_t v)
{
    return u16(v & 0xFFFF).u16(v >> 16);
}

ByteWriter& ByteWriter::u64(uint64_t v)
{
    return u32(v & 0xFFFFFFFFu).u32(static_cast<uint32_t>(v >> 32));
}

ByteWriter& ByteWriter::f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

ByteWriter& ByteWriter::f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u64(bits);
}

ByteWriter& ByteWriter::bytes(std::string_view v)
{
    data_.append(v);
    return *this;
}

ByteWriter& ByteWriter::cstr(std::string_view v)
{
    data_.append(v);
    data_.push_back('\0');
    return *this;
}

ByteWriter& ByteWriter::zeros(size_t n)
{
    data_.append(n, '\0');
    return *this;
}

}  // namespace kvtest
