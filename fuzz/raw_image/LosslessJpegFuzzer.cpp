// Feeds arbitrary bytes to the lossless JPEG decoder with a fixed output capacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raw_image/formats/SdkLosslessJpegLock.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    std::vector<uint16_t> output(16 * 1024);
    SdkLosslessJpegLock lock;
    lock.SetInputLength(static_cast<uint32_t>(input.size()));
    sdk_status::Ignore(
        lock.Decode(input.empty() ? reinterpret_cast<const uint8_t*>("") : input.data(), output.data(), output.size()),
        "only the bounds of the decode are under test");
    return 0;
}
