#include "camera_sdk/fire/Sbp2ConfigRom.h"

#include "camera_sdk/fire/FireBytes.h"

namespace TethrixSdk {

namespace {

constexpr uint8_t kUnitDirectoryKey = 0xD1;
constexpr uint8_t kManagementAgentKey = 0x54;

uint8_t KeyOf(uint32_t quadlet) { return uint8_t(quadlet >> 24); }
uint32_t ValueOf(uint32_t quadlet) { return quadlet & 0xFFFFFFu; }

}  // namespace

std::optional<uint32_t> FindManagementAgent(const uint8_t* rom) {
    uint32_t q[kConfigRomQuadlets];
    fire::QuadletsFromWire(rom, kConfigRomQuadlets, q);
    uint32_t unit = kConfigRomQuadlets;
    for (uint32_t i = 0; i < kConfigRomQuadlets; ++i) {
        if (KeyOf(q[i]) == kUnitDirectoryKey) {
            unit = i;
            break;
        }
    }
    if (unit >= kConfigRomQuadlets - 1) return std::nullopt;
    const uint32_t start = ValueOf(q[unit]);
    for (uint32_t i = start; i < kConfigRomQuadlets; ++i) {
        if (KeyOf(q[i]) == kManagementAgentKey) return 0xF0000000u + 4u * ValueOf(q[i]);
    }
    return std::nullopt;
}

}  // namespace TethrixSdk
