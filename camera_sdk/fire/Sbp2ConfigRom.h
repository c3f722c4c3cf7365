#pragma once
// Where a camera's configuration ROM puts its SBP-2 management agent.
#include <cstdint>
#include <optional>

namespace TethrixSdk {

constexpr uint32_t kConfigRomAddressLow = 0xF0000400;
constexpr uint16_t kConfigRomAddressHigh = 0xFFFF;
constexpr uint32_t kConfigRomQuadlets = 27;
constexpr uint32_t kConfigRomBytes = kConfigRomQuadlets * 4;

// The low 32 bits of the management agent's address (its high 16 bits are 0xFFFF),
// or nothing when the ROM (108 bytes, wire order) names no agent.
std::optional<uint32_t> FindManagementAgent(const uint8_t* rom);

}  // namespace TethrixSdk
