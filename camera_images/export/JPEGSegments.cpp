#include "camera_images/export/JPEGSegments.h"

#include <cstdio>
#include <cstring>

#include "platform/ByteOrder.h"

namespace PictavelCore {

namespace {

void Append(JPEGSegments::Bytes& out, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + count);
}

void AppendResourceHeader(JPEGSegments::Bytes& out, uint16_t id, uint32_t size) {
    Append(out, "8BIM", 4);
    Platform::AppendBig16(out, id);
    Platform::AppendBig16(out, 0);  // the empty name, padded to even
    Platform::AppendBig32(out, size);
}

}  // namespace

JPEGSegments::Bytes JPEGSegments::Exif(const uint8_t* tiff, uint64_t tiffSize, const uint8_t* thumbnail,
                                       uint64_t thumbnailSize) {
    if (!tiff || tiffSize == 0 || (thumbnailSize != 0 && !thumbnail)) return {};
    if (tiffSize + thumbnailSize > kMostExifBytes) return {};
    const uint64_t length = tiffSize + thumbnailSize + 8;
    Bytes out{0xFF, 0xE1};
    Platform::AppendBig16(out, uint16_t(length));
    Append(out, "Exif\0\0", 6);
    Append(out, tiff, size_t(tiffSize));
    if (thumbnailSize) Append(out, thumbnail, size_t(thumbnailSize));
    return out;
}

int32_t JPEGSegments::QualityValue(int32_t qualityKind) {
    if (qualityKind == 0) return 10;
    if (qualityKind == 2) return 6;
    return 8;
}

JPEGSegments::Bytes JPEGSegments::ResolutionInfo(int32_t resolution, int32_t resolutionUnit) {
    const bool perCentimetre = resolutionUnit == 1;
    const auto fixed = uint32_t(int64_t(double(resolution) * (perCentimetre ? 166461.44 : 65536.0)));
    const uint16_t unit = perCentimetre ? 2 : 1;
    Bytes out;
    for (int direction = 0; direction < 2; ++direction) {
        Platform::AppendBig32(out, fixed);
        Platform::AppendBig16(out, unit);
        Platform::AppendBig16(out, unit);
    }
    return out;
}

JPEGSegments::Bytes JPEGSegments::Photoshop(const uint8_t* iptc, uint32_t iptcLength, int32_t resolution,
                                            int32_t resolutionUnit, int32_t qualityKind) {
    const bool withIptc = iptc && iptcLength != 0;
    if (withIptc && iptcLength > kMostIptcBytes) return {};
    const uint64_t iptcBytes = withIptc ? uint64_t(iptcLength) + 12 + (iptcLength & 1) : 0;
    const uint64_t total = 66 + iptcBytes;
    Bytes out{0xFF, 0xED};
    Platform::AppendBig16(out, uint16_t(total - 2));
    Append(out, "Photoshop 3.0", 14);  // with its NUL
    if (withIptc) {
        AppendResourceHeader(out, 0x0404, iptcLength);
        Append(out, iptc, iptcLength);
        if (iptcLength & 1) out.push_back(0);
    }
    AppendResourceHeader(out, 0x03ED, 16);
    const Bytes info = ResolutionInfo(resolution, resolutionUnit);
    Append(out, info.data(), info.size());
    AppendResourceHeader(out, 0x0406, 7);
    Platform::AppendBig16(out, uint16_t(QualityValue(qualityKind)));
    const uint8_t rest[6] = {0, 0, 0, 1, 1, 0};  // format, scans, and the resource's pad byte
    Append(out, rest, sizeof rest);
    return out;
}

JPEGSegments::Bytes JPEGSegments::CameraSettings(const std::string& text) {
    if (text.empty() || text.size() > kMostSettingsBytes) return {};
    const uint64_t odd = text.size() & 1;
    const uint64_t length = text.size() + 36 + odd;
    Bytes out{0xFF, 0xE5};
    Platform::AppendBig16(out, uint16_t(length));
    Append(out, "LUMO1", 6);
    Append(out, "MM\0*", 4);
    Platform::AppendBig32(out, 8);
    Platform::AppendBig16(out, 1);
    Platform::AppendBig16(out, 1009);
    Platform::AppendBig16(out, 2);
    Platform::AppendBig32(out, uint32_t(text.size()));
    Platform::AppendBig32(out, 26);
    Platform::AppendBig32(out, 0);
    Append(out, text.data(), text.size());
    out.insert(out.end(), size_t(2 + odd), uint8_t(0));
    return out;
}

JPEGSegments::Bytes JPEGSegments::IccProfile(const uint8_t* profile, uint64_t size) {
    if (!profile || size == 0 || size > kMostProfileBytes) return {};
    const uint64_t chunks = (size + kIccChunk - 1) / kIccChunk;
    Bytes out;
    out.reserve(size_t(size + chunks * 18));
    for (uint64_t i = 0; i < chunks; ++i) {
        const uint64_t offset = i * kIccChunk;
        const uint64_t chunk = size - offset < kIccChunk ? size - offset : kIccChunk;
        out.push_back(0xFF);
        out.push_back(0xE2);
        Platform::AppendBig16(out, uint16_t(chunk + 16));
        Append(out, "ICC_PROFILE", 12);
        out.push_back(uint8_t(i + 1));
        out.push_back(uint8_t(chunks));
        Append(out, profile + offset, size_t(chunk));
    }
    return out;
}

JPEGSegments::Bytes JPEGSegments::Preview(const uint8_t* jpeg, uint64_t size, int32_t width, int32_t height) {
    if (!jpeg || size == 0 || size > kMostPreviewBytes) return {};
    Bytes out{0xFF, 0xE4};
    Platform::AppendBig16(out, uint16_t(size + 20));
    Append(out, "ZXBigTN", 7);
    out.insert(out.end(), 5, uint8_t(0));
    Platform::AppendBig16(out, uint16_t(width));
    Platform::AppendBig16(out, uint16_t(height));
    out.push_back(0);
    out.push_back(1);
    Append(out, jpeg, size_t(size));
    return out;
}

namespace {

struct NumberSpan {
    size_t start = std::string::npos;
    size_t length = 0;
    long long value = 0;
};

NumberSpan FindNumberAfter(const std::string& text, const char* label) {
    NumberSpan span;
    const size_t at = text.find(label);
    if (at == std::string::npos) return span;
    const size_t first = text.find_first_of("0123456789", at);
    if (first == std::string::npos) return span;
    size_t end = text.find_first_not_of("0123456789", first);
    if (end == std::string::npos) end = text.size();
    // Longer digit runs than any size are not a size.
    if (end - first > 9) return span;
    span.start = first;
    span.length = end - first;
    span.value = std::stoll(text.substr(first, span.length));
    return span;
}

}  // namespace

std::string JPEGSegments::ReplaceImageSizeInText(const std::string& text, int32_t width, int32_t height) {
    const NumberSpan w = FindNumberAfter(text, "Width:");
    const NumberSpan h = FindNumberAfter(text, "Height:");
    if (w.start == std::string::npos || h.start == std::string::npos || w.start == h.start) return text;
    // Replace the later number first, so the earlier one's position still holds.
    struct Change {
        NumberSpan span;
        long long value;
    };
    Change first{w, width}, second{h, height};
    if (first.span.start > second.span.start) std::swap(first, second);
    std::string out = text;
    for (const Change* c : {&second, &first}) {
        if (c->span.value != c->value) out.replace(c->span.start, c->span.length, std::to_string(c->value));
    }
    return out;
}

}  // namespace PictavelCore
