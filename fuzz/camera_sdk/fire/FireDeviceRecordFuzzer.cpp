// Feeds arbitrary bytes to the parsers of what a camera sends: the first 108 bytes as a
// configuration ROM, then 32-byte status blocks. Neither may read outside its record, and an
// agent found must lie in the camera's register space.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "camera_sdk/fire/Sbp2ConfigRom.h"
#include "camera_sdk/fire/Sbp2Status.h"
#include "camera_sdk/fire/Sbp2UnsolicitedRing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::array<uint8_t, kConfigRomBytes> rom{};
    std::memcpy(rom.data(), data, std::min<size_t>(size, rom.size()));
    if (const std::optional<uint32_t> agent = FindManagementAgent(rom.data())) {
        if (*agent < 0xF0000000u) std::abort();
    }
    Sbp2UnsolicitedRing ring;
    for (size_t at = 0; at + 32 <= size; at += 32) {
        const Sbp2Status status = Sbp2Status::FromWire(data + at);
        const uint32_t result = status.Map();
        if (status.Resp() != 0 && result == 0) std::abort();
        if (status.IsUnsolicited()) ring.Put(status.Payload());
    }
    while (ring.Take()) {
    }
    return 0;
}
