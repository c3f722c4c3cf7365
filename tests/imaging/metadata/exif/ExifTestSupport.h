#pragma once
// Opens generated Exif sources from a scratch folder and reads entries back as numbers.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FilePathSpec.h"
#include "imaging/metadata/Exif.h"
#include "imaging/metadata/TiffTypeSize.h"
#include "tests/support/common/ScratchFolder.h"

namespace exiftest {

inline std::string Write(const ScratchFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

// The numbers of an entry as doubles: integers as they are, rationals divided out.
inline std::vector<double> Numbers(const PictavelCore::ExifEntry& e) {
    using namespace PictavelCore;
    const uint8_t* bytes = TiffValueBytes(e.type, e.count) <= 4 ? reinterpret_cast<const uint8_t*>(&e.value) : e.data;
    std::vector<double> out;
    for (uint32_t i = 0; i < e.count; ++i) {
        switch (e.type) {
            case kTiffByte:
            case kTiffUndefined:
                out.push_back(bytes[i]);
                break;
            case kTiffSByte:
                out.push_back(int8_t(bytes[i]));
                break;
            case kTiffShort: {
                uint16_t v;
                std::memcpy(&v, bytes + 2 * i, 2);
                out.push_back(v);
                break;
            }
            case kTiffSShort: {
                int16_t v;
                std::memcpy(&v, bytes + 2 * i, 2);
                out.push_back(v);
                break;
            }
            case kTiffLong: {
                uint32_t v;
                std::memcpy(&v, bytes + 4 * i, 4);
                out.push_back(v);
                break;
            }
            case kTiffSLong: {
                int32_t v;
                std::memcpy(&v, bytes + 4 * i, 4);
                out.push_back(v);
                break;
            }
            case kTiffRational: {
                uint32_t v[2];
                std::memcpy(v, bytes + 8 * i, 8);
                out.push_back(double(v[0]) / double(v[1]));
                break;
            }
            case kTiffSRational: {
                int32_t v[2];
                std::memcpy(v, bytes + 8 * i, 8);
                out.push_back(double(v[0]) / double(v[1]));
                break;
            }
            default:
                break;
        }
    }
    return out;
}

// The numerator and denominator of a one-item rational entry.
inline std::pair<int64_t, int64_t> RationalOf(const PictavelCore::ExifEntry& e) {
    uint32_t v[2] = {0, 0};
    if (e.data) std::memcpy(v, e.data, 8);
    if (e.type == PictavelCore::kTiffSRational) return {int32_t(v[0]), int32_t(v[1])};
    return {v[0], v[1]};
}

}  // namespace exiftest
