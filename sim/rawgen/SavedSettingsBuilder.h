#pragma once
// The 58-byte settings record of tag 1021 as a camera or an earlier save wrote it: big-endian, a
// block of develop settings with its checksum and a user block with its own. Faults on purpose:
// wrong checksums, preset bytes out of range, odd exposures and windows.
#include <array>
#include <cstdint>
#include <vector>

namespace rawgen {

struct SavedSettingsBuilder {
    uint8_t version = 3;
    uint8_t outputType = 4;
    uint8_t preset = 4;
    std::array<uint16_t, 3> values{0x7FFF, 0x7FFF, 0x7FFF};
    uint16_t rotation = 0;
    std::array<uint16_t, 4> window{4, 4, 56, 40};  // left, top, width, height
    uint16_t activeWidth = 56;
    uint16_t activeHeight = 40;
    uint8_t topMargin = 4;
    uint8_t leftMargin = 4;
    uint8_t toneChoice = 0;
    uint8_t sharpenMode = 0;
    uint8_t sharpenLevel = 0;
    int16_t exposure = 0;  // EV x 10000
    uint8_t noiseLevel = 0;
    int32_t userValue = 0;
    std::array<int32_t, 3> userTriple{};
    uint8_t userLength = 24;
    bool badChecksum = false;
    bool badUserChecksum = false;

    std::vector<uint8_t> Build() const;
};

}  // namespace rawgen
