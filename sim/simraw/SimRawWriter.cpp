#include "sim/simraw/SimRawWriter.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace simraw {
namespace {

enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7 };

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> data;  // the value bytes (inline when at most 4)
};

class Buffer {
public:
    std::vector<uint8_t> bytes;
    void U16(uint16_t v) { Platform::AppendLittle16(bytes, v); }
    void U32(uint32_t v) { Platform::AppendLittle32(bytes, v); }
    void PatchU32(size_t at, uint32_t v) { Platform::StoreLittle32(&bytes[at], v); }
    void Align() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
};

std::vector<uint8_t> LE16(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values) Platform::AppendLittle16(out, v);
    return out;
}
std::vector<uint8_t> LE32(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) Platform::AppendLittle32(out, v);
    return out;
}
std::vector<uint8_t> Ascii(const std::string& s) {
    std::vector<uint8_t> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

Entry AsciiEntry(uint16_t tag, const std::string& text) {
    return {tag, kAscii, static_cast<uint32_t>(text.size() + 1), Ascii(text)};
}
Entry DateEntry(uint16_t tag, std::string date) {
    date.resize(19, ' ');
    return AsciiEntry(tag, date);
}
Entry RationalEntry(uint16_t tag, std::initializer_list<uint32_t> numeratorsAndDenominators) {
    return {tag, kRational, static_cast<uint32_t>(numeratorsAndDenominators.size() / 2),
            LE32(numeratorsAndDenominators)};
}
// A pointer to an IFD written later; its value is patched once that IFD has an offset.
Entry PointerEntry(uint16_t tag) { return {tag, kLong, 1, LE32({0})}; }

void AppendSamples(std::vector<uint8_t>& out, const std::vector<uint16_t>& samples) {
    const size_t at = out.size();
    out.resize(at + samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) Platform::StoreLittle16(&out[at + 2 * i], samples[i]);
}

// The colour filter of the sensor: red and green on even rows, green and blue on odd ones.
int32_t FilterChannel(int32_t x, int32_t y) { return (y & 1) ? ((x & 1) ? 2 : 1) : ((x & 1) ? 1 : 0); }

// The sensor's samples of the chart: one per pixel, the filter's channel of a colour sensor
// or the green channel of a monochrome one.
std::vector<uint16_t> SensorSamples(const RgbImage& blocks, int32_t width, int32_t height, bool monochrome) {
    std::vector<uint16_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint16_t* p = out.data();
    for (int32_t y = 0; y < height; ++y) {
        const int32_t j = SimChart::BlockOrigin(y, height) / 2;
        for (int32_t x = 0; x < width; ++x)
            *p++ = blocks.At(SimChart::BlockOrigin(x, width) / 2, j, monochrome ? 1 : FilterChannel(x, y));
    }
    return out;
}

bool IsMonochrome(const SimRawPicture& p) {
    const SimRawAttribute* colour = p.attributes.Find(1951);
    return p.monochrome || (colour && colour->bytes.size() >= 4 && colour->bytes[0] == 1 && colour->bytes[1] == 0 &&
                            colour->bytes[2] == 0 && colour->bytes[3] == 0);
}

// One IFD at the end of the buffer with its out-of-line values after it. Remembers where the
// value field of each tag lies, and where the out-of-line value of each tag starts.
struct WrittenIfd {
    uint32_t offset = 0;
    std::vector<std::pair<uint16_t, size_t>> valueFields;
    std::vector<std::pair<uint16_t, size_t>> outOfLine;

    size_t FieldOf(uint16_t tag) const { return Lookup(valueFields, tag); }
    size_t OutOfLineOf(uint16_t tag) const { return Lookup(outOfLine, tag); }

private:
    static size_t Lookup(const std::vector<std::pair<uint16_t, size_t>>& list, uint16_t tag) {
        for (const auto& [t, at] : list)
            if (t == tag) return at;
        return 0;
    }
};

WrittenIfd WriteIfd(Buffer& b, std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& c) { return a.tag < c.tag; });
    b.Align();
    WrittenIfd out;
    out.offset = b.Size();
    b.U16(static_cast<uint16_t>(entries.size()));
    for (const auto& e : entries) {
        b.U16(e.tag);
        b.U16(e.type);
        b.U32(e.count);
        out.valueFields.emplace_back(e.tag, b.bytes.size());
        b.U32(0);
    }
    b.U32(0);  // no next IFD
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& data = entries[i].data;
        const size_t field = out.valueFields[i].second;
        if (data.size() <= 4) {
            for (size_t k = 0; k < data.size(); ++k) b.bytes[field + k] = data[k];
        } else {
            b.Align();
            b.PatchU32(field, b.Size());
            out.outOfLine.emplace_back(entries[i].tag, b.bytes.size());
            b.bytes.insert(b.bytes.end(), data.begin(), data.end());
        }
    }
    return out;
}

// The sensor level: one 16-bit sample per pixel, a colour mosaic or grey.
std::vector<Entry> SensorEntries(int32_t width, int32_t height, bool monochrome) {
    const uint32_t stripBytes = static_cast<uint32_t>(int64_t(width) * height * 2);
    std::vector<Entry> entries{
        {254, kLong, 1, LE32({0})},
        {256, kLong, 1, LE32({static_cast<uint32_t>(width)})},
        {257, kLong, 1, LE32({static_cast<uint32_t>(height)})},
        {258, kShort, 1, LE16({16})},
        {259, kShort, 1, LE16({1})},
        {262, kShort, 1, LE16({uint16_t(monochrome ? 1 : 32803)})},
        {273, kLong, 1, LE32({0})},
        {277, kShort, 1, LE16({1})},
        {278, kLong, 1, LE32({static_cast<uint32_t>(height)})},
        {279, kLong, 1, LE32({stripBytes})},
    };
    if (!monochrome) {
        entries.push_back({33421, kShort, 2, LE16({2, 2})});
        entries.push_back({33422, kByte, 4, {0, 1, 1, 2}});
    }
    return entries;
}

std::vector<Entry> LevelEntries(const RgbImage& img, uint32_t subfileType) {
    const uint32_t stripBytes = static_cast<uint32_t>(img.samples.size() * 2);
    return {
        {254, kLong, 1, LE32({subfileType})},
        {256, kLong, 1, LE32({static_cast<uint32_t>(img.width)})},
        {257, kLong, 1, LE32({static_cast<uint32_t>(img.height)})},
        {258, kShort, 3, LE16({16, 16, 16})},
        {259, kShort, 1, LE16({1})},
        {262, kShort, 1, LE16({2})},
        {273, kLong, 1, LE32({0})},
        {277, kShort, 1, LE16({3})},
        {278, kLong, 1, LE32({static_cast<uint32_t>(img.height)})},
        {279, kLong, 1, LE32({stripBytes})},
    };
}

// The shooting data: 1/125 s at f/8, exposure index 100.
std::vector<Entry> PrivateEntries(const SimRawPicture& p) {
    return {RationalEntry(33434, {1, 125}), RationalEntry(33437, {8, 1}), RationalEntry(37397, {100, 1}),
            DateEntry(36867, p.date)};
}

std::vector<Entry> ExifEntries(const SimRawPicture& p) {
    std::vector<Entry> entries{
        RationalEntry(33434, {1, 125}),     RationalEntry(33437, {8, 1}),
        {34855, kShort, 1, LE16({100})},    {36864, kUndefined, 4, {'0', '2', '2', '1'}},
        DateEntry(36867, p.date),           DateEntry(36868, p.date),
        RationalEntry(37386, {80, 1}),      {40960, kUndefined, 4, {'0', '1', '0', '0'}},
        {40961, kShort, 1, LE16({0xFFFF})},  // uncalibrated: the camera's own colours
    };
    if (p.interoperability) entries.push_back(PointerEntry(40965));
    return entries;
}

std::vector<Entry> InteroperabilityEntries() {
    return {AsciiEntry(1, "R98"), {2, kUndefined, 4, {'0', '1', '0', '0'}}};
}

std::vector<Entry> GpsEntries() {
    return {
        {0, kByte, 4, {2, 2, 0, 0}},
        AsciiEntry(1, "N"),
        RationalEntry(2, {52, 1, 31, 1, 1234, 100}),
        AsciiEntry(3, "E"),
        RationalEntry(4, {13, 1, 24, 1, 567, 100}),
    };
}

}  // namespace

int32_t SimRawWriter::ThumbnailFactor(int32_t width, int32_t height) {
    const int32_t longest = std::max(width, height);
    int32_t factor = 1;
    while (longest / factor > 256) ++factor;
    return factor;
}

SimRawAttributes SimRawWriter::StandardAttributes(const SimRawPicture& p, const std::string& fileName,
                                                  const std::string& serial, const std::string& firmware,
                                                  int32_t number) {
    SimRawAttributes a;
    const int32_t thumb = ThumbnailFactor(p.width, p.height);
    a.AddText(525, p.date);
    a.AddText(526, fileName);
    a.AddText(501, serial);
    a.AddText(502, p.model);
    a.AddText(503, firmware);
    a.AddInt32(528, number);
    a.AddInt32(401, p.width);
    a.AddInt32(402, p.height);
    a.AddInt32s(530, 2, {0, 1, 2});
    a.AddInt32(403, std::max(p.width / 2, 1));
    a.AddInt32(404, std::max(p.height / 2, 1));
    a.AddInt32(405, std::max(p.width / thumb, 1));
    a.AddInt32(406, std::max(p.height / thumb, 1));
    return a;
}

std::vector<uint8_t> SimRawWriter::Write(const SimRawPicture& p) {
    const int32_t width = std::max(p.width, 2);
    const int32_t height = std::max(p.height, 2);
    const bool monochrome = IsMonochrome(p);
    const RgbImage blocks = SimChart::RenderBlocks(width, height, p.seed);
    const RgbImage thumbnail = SimChart::ReduceBlocks(blocks, width, height, ThumbnailFactor(width, height));

    Buffer b;
    b.bytes = {'I', 'I', 42, 0};
    b.U32(0);  // IFD0 offset, patched below

    auto ifd0Entries = SensorEntries(width, height, monochrome);
    ifd0Entries.push_back(AsciiEntry(271, p.make));
    ifd0Entries.push_back(AsciiEntry(272, p.model));
    ifd0Entries.push_back(RationalEntry(282, {300, 1}));
    ifd0Entries.push_back(RationalEntry(283, {300, 1}));
    ifd0Entries.push_back({296, kShort, 1, LE16({2})});
    ifd0Entries.push_back(DateEntry(306, p.date));
    ifd0Entries.push_back({330, kLong, 1, LE32({0})});
    ifd0Entries.push_back(PointerEntry(33424));
    ifd0Entries.push_back(PointerEntry(34665));
    if (p.gps) ifd0Entries.push_back(PointerEntry(34853));
    const auto table = p.attributes.Serialize();
    ifd0Entries.push_back({65000, kUndefined, static_cast<uint32_t>(table.size()), table});
    const WrittenIfd ifd0 = WriteIfd(b, ifd0Entries);
    b.PatchU32(4, ifd0.offset);

    const WrittenIfd thumbnailIfd = WriteIfd(b, LevelEntries(thumbnail, 1));
    b.PatchU32(ifd0.FieldOf(330), thumbnailIfd.offset);

    b.PatchU32(ifd0.FieldOf(33424), WriteIfd(b, PrivateEntries(p)).offset);
    const WrittenIfd exif = WriteIfd(b, ExifEntries(p));
    b.PatchU32(ifd0.FieldOf(34665), exif.offset);
    if (p.interoperability) b.PatchU32(exif.FieldOf(40965), WriteIfd(b, InteroperabilityEntries()).offset);
    if (p.gps) b.PatchU32(ifd0.FieldOf(34853), WriteIfd(b, GpsEntries()).offset);

    b.Align();
    b.PatchU32(thumbnailIfd.FieldOf(273), b.Size());
    AppendSamples(b.bytes, thumbnail.samples);
    b.Align();
    b.PatchU32(ifd0.FieldOf(273), b.Size());
    AppendSamples(b.bytes, SensorSamples(blocks, width, height, monochrome));
    if (p.padTo > b.bytes.size()) b.bytes.resize(p.padTo, 0);
    return std::move(b.bytes);
}

}  // namespace simraw
