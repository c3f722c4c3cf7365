#pragma once
// Reads a white-balance file on its own terms: a big-endian TIFF header, IFD0 and the IFD its tag
// 33424 points at, every entry with its type, count and value bytes (from the entry or from the
// offset it holds). Written from the file layout, sharing nothing with the writer.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wbfile {

struct Entry {
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t field = 0;          // the value or offset field as stored
    std::vector<uint8_t> value;  // the value's bytes
};

struct Parsed {
    bool ok = false;
    std::string error;
    uint32_t firstIfd = 0;
    uint32_t secondIfd = 0;
    uint32_t firstNext = 0xFFFFFFFF, secondNext = 0xFFFFFFFF;
    std::vector<uint16_t> firstTags, secondTags;  // in file order
    std::map<uint16_t, Entry> first, second;
};

inline uint32_t Big(const std::vector<uint8_t>& b, size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = (v << 8) | b[at + i];
    return v;
}

inline size_t TypeBytes(uint16_t type) {
    static const size_t kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < 13 ? kSizes[type] : 0;
}

inline bool ReadIfd(const std::vector<uint8_t>& b, uint32_t at, std::vector<uint16_t>& order,
                    std::map<uint16_t, Entry>& entries, uint32_t& next, std::string& error) {
    if (uint64_t{at} + 2 > b.size()) return error = "IFD past the end", false;
    const uint32_t n = Big(b, at, 2);
    if (uint64_t{at} + 2 + 12ull * n + 4 > b.size()) return error = "entries past the end", false;
    for (uint32_t i = 0; i < n; ++i) {
        const size_t e = at + 2 + 12 * size_t{i};
        Entry entry;
        const auto tag = static_cast<uint16_t>(Big(b, e, 2));
        entry.type = static_cast<uint16_t>(Big(b, e + 2, 2));
        entry.count = Big(b, e + 4, 4);
        entry.field = Big(b, e + 8, 4);
        const size_t bytes = TypeBytes(entry.type) * entry.count;
        if (TypeBytes(entry.type) == 0) return error = "unknown type of tag " + std::to_string(tag), false;
        const size_t from = bytes <= 4 ? e + 8 : entry.field;
        if (from + bytes > b.size()) return error = "value of tag " + std::to_string(tag) + " past the end", false;
        entry.value.assign(b.begin() + static_cast<ptrdiff_t>(from), b.begin() + static_cast<ptrdiff_t>(from + bytes));
        order.push_back(tag);
        entries[tag] = entry;
    }
    next = Big(b, at + 2 + 12 * size_t{n}, 4);
    return true;
}

inline Parsed Parse(const std::vector<uint8_t>& b) {
    Parsed p;
    if (b.size() < 8 || b[0] != 'M' || b[1] != 'M' || Big(b, 2, 2) != 42) return p.error = "not a big-endian TIFF", p;
    p.firstIfd = Big(b, 4, 4);
    if (!ReadIfd(b, p.firstIfd, p.firstTags, p.first, p.firstNext, p.error)) return p;
    const auto pointer = p.first.find(33424);
    if (pointer == p.first.end()) return p.error = "no tag 33424", p;
    p.secondIfd = pointer->second.field;
    if (!ReadIfd(b, p.secondIfd, p.secondTags, p.second, p.secondNext, p.error)) return p;
    p.ok = true;
    return p;
}

}  // namespace wbfile
