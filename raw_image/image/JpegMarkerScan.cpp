#include "raw_image/image/JpegMarkerScan.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint8_t kApp0 = 0xE0, kApp1 = 0xE1, kApp8 = 0xE8, kApp13 = 0xED;
constexpr uint64_t kJfifFieldsEnd = 16;   // unit at p + 11, X density at p + 12
constexpr uint64_t kApp13HeadBytes = 30;  // identifier, first resource header, its size
constexpr uint64_t kResolutionInfoBytes = 16;
constexpr uint16_t kResolutionInfoId = 0x03ED;

// Resources of the APP13 segment at p (length field L), bounded by the segment and the bytes,
// until the resolution resource.
void WalkResources(const uint8_t* b, uint64_t length, uint64_t p, uint64_t segmentLength, JpegMarkers& m)
{
    const uint64_t end = std::min(p + 2 + segmentLength, length);
    uint64_t q = p + 1;
    for (;;) {
        q += 1;
        if (q + 4 > end) return;
        if (std::memcmp(b + q, "8BIM", 4) != 0) continue;
        if (q + 6 > end) return;
        if (Platform::LoadBig16(b + q + 4) == kResolutionInfoId) {
            if (q + 12 + kResolutionInfoBytes <= end) m.resolutionInfoPosition = static_cast<uint32_t>(q + 12);
            return;
        }
        uint64_t r = q + 8;
        while (r < end && b[r] != 0) ++r;
        if (r >= end) return;
        if (r % 2 != 0) ++r;
        if (r + 4 > end) return;
        q = r + Platform::LoadBig32(b + r);
        if (q >= end) return;
    }
}

void TakeJfifFields(const uint8_t* b, uint64_t length, uint64_t p, uint32_t segmentLength, JpegMarkers& m)
{
    if (segmentLength < kJfifFieldsEnd || p + kJfifFieldsEnd > length || std::memcmp(b + p + 4, "JFIF\0", 5) != 0)
        return;
    m.app0Position = static_cast<uint32_t>(p);
    m.app0Length = segmentLength;
    m.densityUnit = b[p + 11];
    m.xDensity = Platform::LoadBig16(b + p + 12);
}

// The APP13 head: identifier and first resource. 0x6012 when it lies beyond the bytes.
SdkStatus TakePhotoshopHead(const uint8_t* b, uint64_t length, uint64_t p, uint32_t segmentLength, JpegMarkers& m)
{
    if (p + kApp13HeadBytes > length) return sdk_status::kBeyondHeader;
    m.app13Position = static_cast<uint32_t>(p);
    m.app13LengthPlus2 = segmentLength + 2;
    m.firstResourceSize = Platform::LoadBig16(b + p + 28);
    if (p + kApp13HeadBytes + m.firstResourceSize <= p + 2 + segmentLength) {
        m.iptcRecordPosition = static_cast<uint32_t>(p);
        m.iptcDataPosition = static_cast<uint32_t>(p + kApp13HeadBytes);
    } else {
        m.firstResourceSize = 0;  // a first resource larger than its segment is no IPTC block
    }
    return sdk_status::kOk;
}

}  // namespace

SdkStatus ScanJpegMarkers(const uint8_t* b, size_t validLength, bool examineApp13, JpegMarkers& m)
{
    const uint16_t unit = m.densityUnit, density = m.xDensity;
    m = JpegMarkers{};
    m.densityUnit = unit;
    m.xDensity = density;
    const uint64_t n = validLength;
    if (b == nullptr || n < 6 || b[0] != 0xFF || b[1] != 0xD8) return sdk_status::kNoJpegMarkers;
    uint32_t segmentLength = Platform::LoadBig16(b + 4);
    if (segmentLength + 6ull > n) return sdk_status::kNoJpegMarkers;
    uint64_t p = 2;
    for (;;) {
        if (p + 4 > n || b[p] != 0xFF) return sdk_status::kNoJpegMarkers;
        switch (b[p + 1]) {
        case kApp0:
            TakeJfifFields(b, n, p, segmentLength, m);
            break;
        case kApp1:
            if (p + 10 + 12 > n) return sdk_status::kBeyondHeader;  // no whole TIFF header: not a JPEG of ours
            m.jpegOffset = static_cast<uint32_t>(p + 10);
            return sdk_status::kOk;
        case kApp8:
            m.app8Position = static_cast<uint32_t>(p);
            m.app8Length = segmentLength;
            break;
        case kApp13:
            if (!examineApp13) break;
            if (const SdkStatus status = TakePhotoshopHead(b, n, p, segmentLength, m); status != 0) return status;
            // The walk goes on behind the segment whatever its resources held: the APP1 segment
            // behind it is what tells where the image's TIFF structure starts.
            WalkResources(b, n, p, segmentLength, m);
            break;
        default:
            break;
        }
        p += uint64_t{segmentLength} + 2;
        if (p + 4 > n) return sdk_status::kBeyondHeader;
        segmentLength = Platform::LoadBig16(b + p + 2);
    }
}

}  // namespace TethrixSdk
