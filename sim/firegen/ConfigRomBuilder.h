#pragma once
// The 27-quadlet configuration ROM of a simulated IEEE-1394 camera, with its variants.
#include <array>
#include <cstdint>

namespace firegen {

constexpr uint32_t kConfigRomQuadlets = 27;

class ConfigRomBuilder {
public:
    // The default ROM: key 0xD1 at index 6 with value 8, key 0x54 at index 12 with value 0x4000.
    ConfigRomBuilder();

    ConfigRomBuilder& UnitDirectoryAt(uint32_t index);     // moves the 0xD1 quadlet
    ConfigRomBuilder& UnitDirectoryValue(uint32_t value);  // its 24-bit value
    ConfigRomBuilder& WithoutUnitDirectory();
    ConfigRomBuilder& AgentAt(uint32_t index);      // moves the 0x54 quadlet
    ConfigRomBuilder& AgentOffset(uint32_t value);  // its 24-bit value (quadlets)
    ConfigRomBuilder& WithoutAgent();

    // Quadlets in host order.
    std::array<uint32_t, kConfigRomQuadlets> Quadlets() const;

private:
    int unitIndex_ = 6;  // -1: missing
    uint32_t unitValue_ = 8;
    int agentIndex_ = 12;  // -1: missing
    uint32_t agentValue_ = 0x4000;
};

}  // namespace firegen
