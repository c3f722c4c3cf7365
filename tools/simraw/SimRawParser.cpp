#include "tools/simraw/SimRawParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace simraw {
namespace {

constexpr uint16_t kAttributeTag = 65000;
constexpr uint32_t kMaxEntries = 4096;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    uint16_t U16(uint64_t at) const { return uint16_t(data_[at] | (data_[at + 1] << 8)); }
    uint32_t U32(uint64_t at) const {
        return uint32_t(data_[at]) | uint32_t(data_[at + 1]) << 8 | uint32_t(data_[at + 2]) << 16 |
               uint32_t(data_[at + 3]) << 24;
    }
    const uint8_t* At(uint64_t at) const { return data_ + at; }

private:
    const uint8_t* data_;
    size_t size_;
};

uint64_t TypeSize(uint16_t type) {
    switch (type) {
        case 1: case 2: case 6: case 7: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: return 8;
        default: return 0;
    }
}

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint64_t valueAt = 0;  // where the value bytes are
    uint64_t length = 0;
};

bool ReadEntries(const Bytes& b, uint64_t ifd, std::vector<Entry>& entries, std::string& error) {
    if (!b.Has(ifd, 2)) return error = "IFD offset outside the file", false;
    const uint32_t n = b.U16(ifd);
    if (n > kMaxEntries || !b.Has(ifd + 2, uint64_t(n) * 12 + 4)) return error = "IFD runs past the end", false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t at = ifd + 2 + uint64_t(i) * 12;
        Entry e;
        e.tag = b.U16(at);
        e.type = b.U16(at + 2);
        e.count = b.U32(at + 4);
        const uint64_t unit = TypeSize(e.type);
        if (unit == 0) return error = "unknown field type in tag " + std::to_string(e.tag), false;
        e.length = unit * e.count;
        e.valueAt = e.length <= 4 ? at + 8 : b.U32(at + 8);
        if (!b.Has(e.valueAt, e.length)) return error = "value of tag " + std::to_string(e.tag) + " outside the file", false;
        entries.push_back(e);
    }
    return true;
}

std::string Ascii(const Bytes& b, const Entry& e) {
    const char* text = reinterpret_cast<const char*>(b.At(e.valueAt));
    return std::string(text, strnlen(text, size_t(e.length)));
}

uint32_t Number(const Bytes& b, const Entry& e) {
    if (e.count < 1) return 0;
    return e.type == 3 ? b.U16(e.valueAt) : e.type == 4 ? b.U32(e.valueAt) : 0;
}

bool ReadTable(const Bytes& b, const Entry& e, SimRawInfo& info, std::string& error) {
    if (e.length < 12 || std::memcmp(b.At(e.valueAt), "SATT", 4) != 0) return error = "attribute table lacks SATT", false;
    info.tableVersion = b.U32(e.valueAt + 4);
    const uint32_t count = b.U32(e.valueAt + 8);
    uint64_t at = e.valueAt + 12;
    const uint64_t end = e.valueAt + e.length;
    if (count > (e.length - 12) / 16) return error = "attribute count exceeds the table", false;
    for (uint32_t i = 0; i < count; ++i) {
        if (end - at < 16) return error = "attribute record runs past the table", false;
        SimRawRecord r;
        r.id = b.U32(at);
        r.type = b.U16(at + 4);
        r.count = b.U32(at + 8);
        const uint64_t bytes = b.U32(at + 12);
        const uint64_t padded = (bytes + 3) / 4 * 4;
        at += 16;
        if (padded > end - at) return error = "attribute data runs past the table", false;
        r.data.assign(b.At(at), b.At(at) + bytes);
        at += padded;
        info.records.push_back(std::move(r));
    }
    return true;
}

std::string Values(const SimRawRecord& r) {
    char buffer[64];
    std::string out;
    auto append = [&](const char* text) { out += (out.empty() ? "" : " ") + std::string(text); };
    const size_t n = r.data.size();
    if (r.type == 5) {
        const std::string text(r.data.begin(), std::find(r.data.begin(), r.data.end(), uint8_t(0)));
        return "\"" + text + "\"";
    }
    if ((r.type == 9 || r.type == 17) && n % 2 == 0) {
        for (size_t i = 0; i < n; i += 2) {
            std::snprintf(buffer, sizeof buffer, "%d", int16_t(r.data[i] | (r.data[i + 1] << 8)));
            append(buffer);
        }
        return out;
    }
    if (n % 4 == 0 && r.type != 7) {
        for (size_t i = 0; i < n; i += 4) {
            uint32_t v = uint32_t(r.data[i]) | uint32_t(r.data[i + 1]) << 8 | uint32_t(r.data[i + 2]) << 16 |
                         uint32_t(r.data[i + 3]) << 24;
            if (r.type == 10 || r.type == 19) {
                float f;
                std::memcpy(&f, &v, sizeof f);
                std::snprintf(buffer, sizeof buffer, "%g", double(f));
            } else {
                std::snprintf(buffer, sizeof buffer, "%d", int32_t(v));
            }
            append(buffer);
        }
        return out;
    }
    for (uint8_t byte : r.data) {
        std::snprintf(buffer, sizeof buffer, "%02x", byte);
        out += buffer;
    }
    return out;
}

}  // namespace

bool SimRawParser::Parse(const uint8_t* data, size_t size, SimRawInfo& info, std::string& error) {
    info = SimRawInfo{};
    const Bytes b(data, size);
    if (!b.Has(0, 8) || std::memcmp(data, "II*\0", 4) != 0) return error = "not a little-endian TIFF", false;
    std::vector<Entry> entries;
    if (!ReadEntries(b, b.U32(4), entries, error)) return false;
    bool haveTable = false;
    info.levels = 1;
    for (const Entry& e : entries) {
        switch (e.tag) {
            case 256: info.width = Number(b, e); break;
            case 257: info.height = Number(b, e); break;
            case 271: info.make = Ascii(b, e); break;
            case 272: info.model = Ascii(b, e); break;
            case 306: info.date = Ascii(b, e); break;
            case 330: info.levels = 1 + e.count; break;
            case kAttributeTag:
                if (!ReadTable(b, e, info, error)) return false;
                haveTable = true;
                break;
            default: break;
        }
    }
    if (!haveTable) return error = "no attribute table", false;
    return true;
}

std::string SimRawParser::Dump(const SimRawInfo& info) {
    std::string out = "make " + info.make + "\nmodel " + info.model + "\ndate " + info.date + "\nsize " +
                      std::to_string(info.width) + " " + std::to_string(info.height) + "\nlevels " +
                      std::to_string(info.levels) + "\ntable version " + std::to_string(info.tableVersion) + "\n";
    std::vector<SimRawRecord> sorted = info.records;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& c) { return a.id < c.id; });
    for (const auto& r : sorted) {
        out += std::to_string(r.id) + " type " + std::to_string(r.type) + " count " + std::to_string(r.count) + ": " +
               Values(r) + "\n";
    }
    return out;
}

}  // namespace simraw
