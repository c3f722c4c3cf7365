#include "sim/simraw/SimRawParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ByteOrder.h"

namespace simraw {
namespace {

constexpr uint16_t kAttributeTag = 65000;
constexpr uint32_t kMaxEntries = 4096;
constexpr uint64_t kMaxValueBytes = 64ull << 20;

class Source {
public:
    Source(const SimRawParser::ReadFn& read, uint64_t size) : read_(read), size_(size) {}
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    bool Read(uint64_t offset, uint64_t length, std::vector<uint8_t>& out) const {
        if (!Has(offset, length) || length > kMaxValueBytes) return false;
        out.resize(static_cast<size_t>(length));
        return length == 0 || read_(offset, static_cast<size_t>(length), out.data());
    }

private:
    const SimRawParser::ReadFn& read_;
    uint64_t size_;
};

uint64_t TypeSize(uint16_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 0;
    }
}

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint64_t entryAt = 0;
    uint64_t valueAt = 0;  // where the value bytes are
    uint64_t length = 0;
};

bool ReadEntries(const Source& s, uint64_t ifd, std::vector<Entry>& entries, std::string& error) {
    std::vector<uint8_t> head;
    if (!s.Read(ifd, 2, head)) return error = "IFD offset outside the file", false;
    const uint32_t n = Platform::LoadLittle16(head.data());
    std::vector<uint8_t> raw;
    if (n > kMaxEntries || !s.Read(ifd + 2, uint64_t(n) * 12 + 4, raw)) return error = "IFD runs past the end", false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* at = raw.data() + size_t(i) * 12;
        Entry e;
        e.tag = Platform::LoadLittle16(at);
        e.type = Platform::LoadLittle16(at + 2);
        e.count = Platform::LoadLittle32(at + 4);
        e.entryAt = ifd + 2 + uint64_t(i) * 12;
        const uint64_t unit = TypeSize(e.type);
        if (unit == 0) return error = "unknown field type in tag " + std::to_string(e.tag), false;
        e.length = unit * e.count;
        e.valueAt = e.length <= 4 ? e.entryAt + 8 : Platform::LoadLittle32(at + 8);
        if (!s.Has(e.valueAt, e.length))
            return error = "value of tag " + std::to_string(e.tag) + " outside the file", false;
        entries.push_back(e);
    }
    return true;
}

bool Value(const Source& s, const Entry& e, std::vector<uint8_t>& out) { return s.Read(e.valueAt, e.length, out); }

std::string Ascii(const Source& s, const Entry& e) {
    std::vector<uint8_t> bytes;
    if (!Value(s, e, bytes)) return {};
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t(0)));
}

// The first value of a SHORT or LONG field; 0 otherwise.
uint32_t Number(const Source& s, const Entry& e, uint32_t index = 0) {
    if (index >= e.count) return 0;
    std::vector<uint8_t> bytes;
    if (!Value(s, e, bytes)) return 0;
    if (e.type == 3) return Platform::LoadLittle16(bytes.data() + size_t(index) * 2);
    if (e.type == 4 || e.type == 13) return Platform::LoadLittle32(bytes.data() + size_t(index) * 4);
    return 0;
}

const Entry* FindTag(const std::vector<Entry>& entries, uint16_t tag) {
    for (const Entry& e : entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

// A level counts only as the plug-ins store it: one uncompressed strip of 16-bit samples, three
// a pixel (RGB), or one (the sensor: a red-green/green-blue mosaic, or grey).
bool ReadLevel(const Source& s, const std::vector<Entry>& entries, SimRawLevel& level) {
    const Entry* width = FindTag(entries, 256);
    const Entry* height = FindTag(entries, 257);
    const Entry* offset = FindTag(entries, 273);
    const Entry* bytes = FindTag(entries, 279);
    const Entry* samples = FindTag(entries, 277);
    const Entry* bits = FindTag(entries, 258);
    const Entry* compression = FindTag(entries, 259);
    const Entry* photometric = FindTag(entries, 262);
    if (!width || !height || !offset || !bytes || !samples || !bits) return false;
    if (offset->count != 1 || bytes->count != 1) return false;
    level.samples = Number(s, *samples);
    if (level.samples != 1 && level.samples != 3) return false;
    if (compression && Number(s, *compression) != 1) return false;
    for (uint32_t i = 0; i < level.samples; ++i)
        if (Number(s, *bits, bits->count == 1 ? 0 : i) != 16) return false;
    level.mosaic = level.samples == 1 && photometric && Number(s, *photometric) == 32803;
    if (level.mosaic) {
        const Entry* pattern = FindTag(entries, 33422);
        std::vector<uint8_t> colours;
        const uint8_t redGreenGreenBlue[] = {0, 1, 1, 2};
        if (!pattern || pattern->length != 4 || !Value(s, *pattern, colours) ||
            std::memcmp(colours.data(), redGreenGreenBlue, 4) != 0)
            return false;
    }
    level.width = Number(s, *width);
    level.height = Number(s, *height);
    level.offset = Number(s, *offset);
    const uint64_t size = uint64_t(level.width) * level.height * level.samples * 2;
    return level.width > 0 && level.height > 0 && Number(s, *bytes) == size && s.Has(level.offset, size);
}

void ReadLevels(const Source& s, const std::vector<Entry>& ifd0, SimRawInfo& info) {
    SimRawLevel level;
    if (!ReadLevel(s, ifd0, level)) return;
    info.pixelLevels.push_back(level);
    const Entry* sub = FindTag(ifd0, 330);
    for (uint32_t i = 0; sub && i < sub->count && i < 8; ++i) {
        std::vector<Entry> entries;
        std::string ignored;
        if (!ReadEntries(s, Number(s, *sub, i), entries, ignored) || !ReadLevel(s, entries, level)) return;
        info.pixelLevels.push_back(level);
    }
}

bool ReadTable(const Source& s, const Entry& e, SimRawInfo& info, std::string& error) {
    std::vector<uint8_t> table;
    if (e.length < 12 || !Value(s, e, table) || std::memcmp(table.data(), "SATT", 4) != 0)
        return error = "attribute table lacks SATT", false;
    info.tableEntryAt = e.entryAt;
    info.tableAt = e.valueAt;
    info.tableLength = e.length;
    info.tableVersion = Platform::LoadLittle32(table.data() + 4);
    const uint32_t count = Platform::LoadLittle32(table.data() + 8);
    uint64_t at = 12;
    const uint64_t end = table.size();
    if (count > (end - 12) / 16) return error = "attribute count exceeds the table", false;
    for (uint32_t i = 0; i < count; ++i) {
        if (end - at < 16) return error = "attribute record runs past the table", false;
        const uint8_t* record = table.data() + at;
        SimRawRecord r;
        r.id = Platform::LoadLittle32(record);
        r.type = Platform::LoadLittle16(record + 4);
        r.count = Platform::LoadLittle32(record + 8);
        const uint64_t bytes = Platform::LoadLittle32(record + 12);
        const uint64_t padded = (bytes + 3) / 4 * 4;
        at += 16;
        if (padded > end - at) return error = "attribute data runs past the table", false;
        r.data.assign(table.data() + at, table.data() + at + bytes);
        at += padded;
        info.records.push_back(std::move(r));
    }
    return true;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buffer[3];
    for (uint8_t byte : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x", byte);
        out += buffer;
    }
    return out;
}

// Printable characters up to a NUL, and nothing but NULs after it.
bool IsText(const std::vector<uint8_t>& bytes) {
    auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    const bool printable =
        std::all_of(bytes.begin(), end, [](uint8_t c) { return (c >= 0x20 && c < 0x7F) || c == '\n'; });
    return printable && std::all_of(end, bytes.end(), [](uint8_t c) { return c == 0; });
}

std::string Values(const SimRawRecord& r) {
    char buffer[64];
    std::string out;
    auto append = [&](const char* text) { out += (out.empty() ? "" : " ") + std::string(text); };
    const size_t n = r.data.size();
    if (r.type == 5 && !IsText(r.data)) return Hex(r.data);
    if (r.type == 5) {
        std::string text = "\"";
        for (auto it = r.data.begin(); it != r.data.end() && *it; ++it)
            text += *it == '\n' ? std::string("\\n") : std::string(1, char(*it));
        return text + "\"";
    }
    if ((r.type == 9 || r.type == 17) && n % 2 == 0) {
        for (size_t i = 0; i < n; i += 2) {
            std::snprintf(buffer, sizeof buffer, "%d", int16_t(Platform::LoadLittle16(&r.data[i])));
            append(buffer);
        }
        return out;
    }
    if (n % 4 == 0 && r.type != 7) {
        for (size_t i = 0; i < n; i += 4) {
            const uint32_t v = Platform::LoadLittle32(r.data.data() + i);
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
    return Hex(r.data);
}

}  // namespace

bool SimRawParser::Parse(const uint8_t* data, size_t size, SimRawInfo& info, std::string& error) {
    const ReadFn read = [data](uint64_t offset, size_t length, uint8_t* out) {
        std::memcpy(out, data + offset, length);
        return true;
    };
    return Parse(read, size, info, error);
}

bool SimRawParser::Parse(const ReadFn& read, uint64_t size, SimRawInfo& info, std::string& error) {
    info = SimRawInfo{};
    const Source s(read, size);
    std::vector<uint8_t> header;
    if (!s.Read(0, 8, header) || std::memcmp(header.data(), "II*\0", 4) != 0)
        return error = "not a little-endian TIFF", false;
    std::vector<Entry> entries;
    if (!ReadEntries(s, Platform::LoadLittle32(header.data() + 4), entries, error)) return false;
    bool haveTable = false;
    info.levels = 1;
    for (const Entry& e : entries) {
        switch (e.tag) {
            case 256:
                info.width = Number(s, e);
                break;
            case 257:
                info.height = Number(s, e);
                break;
            case 271:
                info.make = Ascii(s, e);
                break;
            case 272:
                info.model = Ascii(s, e);
                break;
            case 306:
                info.date = Ascii(s, e);
                break;
            case 330:
                info.levels = 1 + e.count;
                break;
            case kAttributeTag:
                if (!ReadTable(s, e, info, error)) return false;
                haveTable = true;
                break;
            default:
                break;
        }
    }
    if (!haveTable) return error = "no attribute table", false;
    ReadLevels(s, entries, info);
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
