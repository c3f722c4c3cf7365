#include "sim/firegen/CameraPropertyFileWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"

namespace firegen {
namespace {

void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, bool fill) {
    std::string t = text.substr(0, 32);
    if (fill) t.resize(32, 'X');
    std::memcpy(&out[at], t.data(), t.size());
}

}  // namespace

std::vector<uint8_t> CameraPropertyFileWriter::Write(const std::vector<PropertySpec>& properties,
                                                     PropertyFileFault fault) {
    if (fault == PropertyFileFault::kEmpty) return {};
    const uint32_t count = uint32_t(properties.size());
    const uint32_t recordsBytes = (count + 1) * kRecordSize;  // with the terminator
    uint32_t entries = 0;
    for (const auto& p : properties) entries += uint32_t(!p.tip.empty()) + uint32_t(p.items.size());
    const uint32_t textsStart = recordsBytes + entries * 8;

    std::vector<uint8_t> out(kHeaderSize + recordsBytes + entries * 8, 0);
    Platform::StoreBig32(&out[0], count);
    Platform::StoreBig32(&out[4], 1);
    std::vector<uint8_t> texts;
    uint32_t entry = recordsBytes;  // offset of the next extra entry, from the first record
    uint32_t firstTipEntry = 0;
    bool pastEndDone = false;
    for (uint32_t i = 0; i < count; ++i) {
        const PropertySpec& p = properties[i];
        const size_t r = kHeaderSize + size_t(i) * kRecordSize;
        const bool fill = fault == PropertyFileFault::kUnterminatedText;
        PutText(out, r, p.key, fill);
        PutText(out, r + 32, p.label, fill);
        Platform::StoreBig32(&out[r + 64], p.id);
        Platform::StoreBig32(&out[r + 68], p.kind);
        Platform::StoreBig16(&out[r + 74], uint16_t(p.access & 0xFF));
        Platform::StoreBig32(&out[r + 76], p.first);
        // A list's texts follow its tip text, one after the other.
        const uint32_t firstItemText =
            textsStart + uint32_t(texts.size()) + (p.tip.empty() ? 0 : uint32_t(p.tip.size()) + 1);
        Platform::StoreBig32(&out[r + 80], p.items.empty() ? p.second : firstItemText);
        if (p.tip.empty() && p.items.empty()) continue;
        uint32_t offset = entry;
        if (fault == PropertyFileFault::kExtraOffsetPastEnd && !pastEndDone) {
            offset = 0xFFF0;
            pastEndDone = true;
        }
        if (fault == PropertyFileFault::kSharedTipEntry && !p.tip.empty()) {
            if (firstTipEntry == 0)
                firstTipEntry = entry;
            else
                offset = firstTipEntry;
        }
        Platform::StoreBig16(&out[r + 72], uint16_t(std::min<uint32_t>(offset, 0xFFFF)));
        auto addEntry = [&](uint32_t number, const std::string& text) {
            const size_t e = kHeaderSize + entry;
            Platform::StoreBig32(&out[e], number);
            Platform::StoreBig32(&out[e + 4], textsStart + uint32_t(texts.size()));
            texts.insert(texts.end(), text.begin(), text.end());
            texts.push_back(0);
            entry += 8;
        };
        if (!p.tip.empty()) addEntry(0, p.tip);
        for (size_t k = 0; k < p.items.size(); ++k) addEntry(uint32_t(k + 1), p.items[k]);
    }
    out.insert(out.end(), texts.begin(), texts.end());
    if (fault == PropertyFileFault::kTrailingPartialRecord) out.insert(out.end(), 40, 0x5A);
    return out;
}

}  // namespace firegen
