#include "raw_image/raw_classes/NoiseTableReader.h"

#include <vector>

#include "platform/ByteOrder.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkNoiseProfile.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr size_t kHeadBytes = 6;
constexpr size_t kValuesPerEntry = 16;  // its ISO code and its block of 15

}  // namespace

SdkStatus NoiseTablesFromProfile(const uint16_t* values, size_t count, uint32_t iso, NoiseThresholdTables& tables)
{
    if (values == nullptr || count == 0 || count < 1 + kValuesPerEntry * values[0]) return sdk_status::kFileCorrupt;
    const SdkNoiseProfile profile{values, count};
    return BuildNoiseTables(iso, tables.colour2, tables.green, tables.colour3, tables.length, &profile);
}

SdkStatus NoiseTablesFromKnots(const uint8_t* bytes, size_t length, bool bigEndian, NoiseThresholdTables& tables)
{
    if (bytes == nullptr || length < kHeadBytes) return sdk_status::kFileCorrupt;
    const std::endian order = Platform::OrderOf(bigEndian);
    const size_t counts[3] = {Platform::Load16(bytes, order), Platform::Load16(bytes + 2, order),
                              Platform::Load16(bytes + 4, order)};
    if (length < kHeadBytes + 4 * (counts[0] + counts[1] + counts[2])) return sdk_status::kFileCorrupt;
    std::unique_ptr<uint16_t[]>* outputs[3] = {&tables.colour2, &tables.green, &tables.colour3};
    int32_t lengths[3] = {};
    size_t at = kHeadBytes;
    for (int k = 0; k < 3; ++k) {
        std::vector<int16_t> points(2 * counts[k]);
        for (size_t i = 0; i < points.size(); ++i, at += 2)
            points[i] = static_cast<int16_t>(Platform::Load16(bytes + at, order));
        if (const SdkStatus status =
                BuildPiecewiseLinearLut(static_cast<int32_t>(counts[k]), points.data(), *outputs[k], lengths[k]))
            return status;
    }
    if (lengths[0] != lengths[1] || lengths[1] != lengths[2]) return sdk_status::kFileCorrupt;
    tables.length = lengths[0];
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
