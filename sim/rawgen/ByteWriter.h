#pragma once
// Appends and patches integers in a chosen byte order. The generators' own writer:
// nothing here is shared with the readers they test.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rawgen {

enum class ByteOrder { II, MM };

class ByteWriter {
public:
    explicit ByteWriter(ByteOrder order = ByteOrder::MM) : order_(order) {}

    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void Bytes(const std::vector<uint8_t>& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void PadTo(size_t size, uint8_t fill = 0);
    void PatchU16(size_t at, uint16_t value);
    void PatchU32(size_t at, uint32_t value);

    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Data() { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::endian Order() const { return order_ == ByteOrder::MM ? std::endian::big : std::endian::little; }

    ByteOrder order_;
    std::vector<uint8_t> bytes_;
};

}  // namespace rawgen
