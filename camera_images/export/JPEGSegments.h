#pragma once
// The marker segments the JPEG exporter writes ahead of the compressed image, each built as
// the bytes that go into the file. Numbers are big-endian; a segment's length counts itself
// and the payload, not the marker. Each segment carries at most its kMost... bytes of its
// part; a longer part makes its builder answer empty (the exporter refuses such a part before
// it builds the segment).
#include <cstdint>
#include <string>
#include <vector>

namespace PictavelCore {

class JPEGSegments {
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr uint32_t kMaxAppLength = 0xFFFC;  // what APP1 and APP4 may reach
    static constexpr uint32_t kIccChunk = 32000;
    static constexpr uint32_t kMostIccChunks = 255;

    // The most bytes of its part that each segment carries: the Exif TIFF block with its
    // thumbnail JPEG (APP1), the IPTC datasets beside the two fixed resources (APP13), the
    // settings text (APP5), the profile (APP2, in 255 chunks) and the preview JPEG (APP4).
    static constexpr uint64_t kMostExifBytes = kMaxAppLength - 8;
    static constexpr uint64_t kMostIptcBytes = 0xFFFD - 66 - 12 - 1;
    static constexpr uint64_t kMostSettingsBytes = 0xFFFF - 36 - 1;
    static constexpr uint64_t kMostProfileBytes = uint64_t(kMostIccChunks) * kIccChunk;
    static constexpr uint64_t kMostPreviewBytes = kMaxAppLength - 20;

    // APP1: "Exif" 00 00, the TIFF block, then the thumbnail JPEG that tag 513 points behind it.
    static Bytes Exif(const uint8_t* tiff, uint64_t tiffSize, const uint8_t* thumbnail, uint64_t thumbnailSize);
    // APP13: the IPTC record (when it has one), ResolutionInfo and the JPEG quality resource.
    // An odd IPTC resource is followed by one zero byte, so the next resource starts where
    // every reader looks for it; the resource's size stays its real length.
    static Bytes Photoshop(const uint8_t* iptc, uint32_t iptcLength, int32_t resolution, int32_t resolutionUnit,
                           int32_t qualityKind);
    // The 16 bytes of ResolutionInfo: per centimetre for unit 1, else per inch.
    static Bytes ResolutionInfo(int32_t resolution, int32_t resolutionUnit);
    // 10 for quality kind 0, 6 for kind 2, 8 for any other.
    static int32_t QualityValue(int32_t qualityKind);
    // APP5: "LUMO1" 00 and a small TIFF whose tag 1009 holds the text. Empty for an empty text
    // or one too long for the segment.
    static Bytes CameraSettings(const std::string& text);
    // APP2: the profile in chunks of at most 32000 bytes, numbered from 1. Empty when the
    // profile is empty or needs more than 255 chunks.
    static Bytes IccProfile(const uint8_t* profile, uint64_t size);
    // APP4: "ZXBigTN", the preview's width and height, then the preview JPEG.
    static Bytes Preview(const uint8_t* jpeg, uint64_t size, int32_t width, int32_t height);

    // The numbers after "Width:" and "Height:" become the exported size, each where it
    // differs from the old one. A text without both numbers stays as it is.
    static std::string ReplaceImageSizeInText(const std::string& text, int32_t width, int32_t height);
};

}  // namespace PictavelCore
