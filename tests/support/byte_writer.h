#pragma once

// Builds binary inputs field by field, little-endian. Free of GoogleTest,
// so that the fuzz seed writer builds inputs with it too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvtest {

class ByteWriter {
public:
    ByteWriter& u8(uint8_t v);
    ByteWriter& u16(uint16_t v);
    ByteWriter& u32(uint32_t v);
    ByteWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    ByteWriter& u64(uint64_t v);
    ByteWriter& i64(int64_t v) { return u64(static_cast<uint64_t>(v)); }
    ByteWriter& f32(float v);
    ByteWriter& f64(double v);
    // Raw bytes, without a terminator.
    ByteWriter& bytes(std::string_view v);
    // Bytes followed by a NUL.
    ByteWriter& cstr(std::string_view v);
    ByteWriter& zeros(size_t n);

    const std::string& data() const { return data_; }
    size_t size() const { return data_.size(); }

private:
    std::string data_;
};

}  // namespace kvtest
