// Builds the noise filter's threshold tables from arbitrary noise profiles (tag 3601) and knot
// lists (tag 3602), in both byte orders, for the ISO speed the first two bytes give.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"
#include "raw_image/raw_classes/NoiseTableReader.h"
#include "sdk_base/status/SdkStatus.h"

namespace {

// The tables only have to stay inside the profile they read; whether arbitrary bytes make them does not matter.
constexpr const char* kAnyTableFails = "a fuzzed profile may be refused";

}  // namespace

using namespace TethrixSdk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint32_t iso = Platform::LoadBig16(data);
    const uint8_t* bytes = data + 2;
    const size_t length = size - 2;
    for (bool bigEndian : {true, false}) {
        std::vector<uint16_t> values(length / 2);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = Platform::Load16(bytes + 2 * i, Platform::OrderOf(bigEndian));
        NoiseThresholdTables profileTables;
        sdk_status::Ignore(NoiseTablesFromProfile(values.data(), values.size(), iso, profileTables), kAnyTableFails);
        NoiseThresholdTables knotTables;
        sdk_status::Ignore(NoiseTablesFromKnots(bytes, length, bigEndian, knotTables), kAnyTableFails);
    }
    return 0;
}
