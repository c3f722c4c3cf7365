#pragma once
// Reads a laid-out big-endian TIFF block back as a TIFF reader would, for the tests of the
// header builder and of what the exporters put into it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camera_images/export/TiffBuilder.h"

namespace exporttest {

inline uint16_t Big16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// One laid-out IFD entry, read back big-endian.
struct Laid {
    uint16_t tag = 0, type = 0;
    uint32_t count = 0, value = 0;
};

class TiffBlockReader {
public:
    explicit TiffBlockReader(PictavelCore::TiffBuilder& b)
        : data_(static_cast<const uint8_t*>(b.GetData())), size_(b.GetSize()) {}
    uint32_t Size() const { return size_; }
    const uint8_t* At(uint32_t offset) const { return data_ + offset; }
    uint32_t FirstIfd() const { return Big32(data_ + 4); }
    std::vector<Laid> Entries(uint32_t ifd) const {
        std::vector<Laid> out;
        const uint16_t n = Big16(data_ + ifd);
        for (uint16_t i = 0; i < n; ++i) {
            const uint8_t* e = data_ + ifd + 2 + 12 * i;
            out.push_back({Big16(e), Big16(e + 2), Big32(e + 4), Big32(e + 8)});
        }
        return out;
    }
    std::vector<uint16_t> Tags(uint32_t ifd) const {
        std::vector<uint16_t> tags;
        for (const Laid& e : Entries(ifd)) tags.push_back(e.tag);
        return tags;
    }
    uint32_t Next(uint32_t ifd) const { return Big32(data_ + ifd + 2 + 12 * Big16(data_ + ifd)); }
    uint32_t End(uint32_t ifd) const { return ifd + 2 + 12 * Big16(data_ + ifd) + 4; }
    bool Has(uint32_t ifd, uint16_t tag) const {
        for (const Laid& e : Entries(ifd))
            if (e.tag == tag) return true;
        return false;
    }
    Laid Find(uint32_t ifd, uint16_t tag) const {
        for (const Laid& e : Entries(ifd))
            if (e.tag == tag) return e;
        ADD_FAILURE() << "no tag " << tag;
        return {};
    }
    // An ASCII or UNDEFINED value's bytes, inline or not.
    std::string Bytes(uint32_t ifd, uint16_t tag) const {
        const Laid e = Find(ifd, tag);
        if (e.count <= 4) {
            const uint8_t field[4] = {uint8_t(e.value >> 24), uint8_t(e.value >> 16), uint8_t(e.value >> 8),
                                      uint8_t(e.value)};
            return std::string(reinterpret_cast<const char*>(field), e.count);
        }
        return std::string(reinterpret_cast<const char*>(At(e.value)), e.count);
    }
    // The value of a one-item SHORT (left-justified) or LONG entry.
    uint32_t Number(uint32_t ifd, uint16_t tag) const {
        const Laid e = Find(ifd, tag);
        return e.type == 3 ? e.value >> 16 : e.value;
    }

private:
    const uint8_t* data_;
    uint32_t size_;
};

}  // namespace exporttest
