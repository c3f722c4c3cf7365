#include "sim/firegen/ConfigRomBuilder.h"

#include <cstddef>

namespace firegen {

ConfigRomBuilder::ConfigRomBuilder() = default;

ConfigRomBuilder& ConfigRomBuilder::UnitDirectoryAt(uint32_t index) {
    unitIndex_ = int(index % kConfigRomQuadlets);
    return *this;
}
ConfigRomBuilder& ConfigRomBuilder::UnitDirectoryValue(uint32_t value) {
    unitValue_ = value & 0xFFFFFF;
    return *this;
}
ConfigRomBuilder& ConfigRomBuilder::WithoutUnitDirectory() {
    unitIndex_ = -1;
    return *this;
}
ConfigRomBuilder& ConfigRomBuilder::AgentAt(uint32_t index) {
    agentIndex_ = int(index % kConfigRomQuadlets);
    return *this;
}
ConfigRomBuilder& ConfigRomBuilder::AgentOffset(uint32_t value) {
    agentValue_ = value & 0xFFFFFF;
    return *this;
}
ConfigRomBuilder& ConfigRomBuilder::WithoutAgent() {
    agentIndex_ = -1;
    return *this;
}

std::array<uint32_t, kConfigRomQuadlets> ConfigRomBuilder::Quadlets() const {
    std::array<uint32_t, kConfigRomQuadlets> q{};
    // Filler entries whose key bytes are neither 0xD1 nor 0x54: a bus-info block ("1394")
    // and immediate entries of vendor and model.
    q[0] = 0x04000000u | 4;
    q[1] = 0x31333934u;  // "1394"
    for (uint32_t i = 2; i < kConfigRomQuadlets; ++i) q[i] = (0x03u << 24) | (0x1000u + i);
    if (unitIndex_ >= 0) q[std::size_t(unitIndex_)] = (0xD1u << 24) | unitValue_;
    if (agentIndex_ >= 0) q[std::size_t(agentIndex_)] = (0x54u << 24) | agentValue_;
    return q;
}

}  // namespace firegen
