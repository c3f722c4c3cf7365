#pragma once
// The settings record a raw file carries for its next opening (tag 1021): 58 big-endian bytes,
// a 34-byte block of develop settings with its checksum, then a 24-byte user block with its own.
// Assembled and taken apart byte by byte, never laid over a struct.
#include <array>
#include <cstddef>
#include <cstdint>

#include <tethrix_sdk.h>

namespace TethrixSdk {

constexpr size_t kSavedSettingsBytes = 58;
constexpr size_t kSavedSettingsBlockBytes = 34;
using SavedSettingsBytes = std::array<uint8_t, kSavedSettingsBytes>;

struct SavedSettings {
    uint8_t version = 3;
    uint8_t outputType = 0;
    uint8_t preset = 0;       // 9: no illuminant (versions 2 and 3)
    uint16_t values[3] = {};  // 0x7FFF in all three: no explicit values
    uint16_t rotation = 0;
    SdkRect16 window{};
    uint16_t activeWidth = 0;
    uint16_t activeHeight = 0;
    uint8_t topMargin = 0;
    uint8_t leftMargin = 0;
    uint8_t toneChoice = 0;
    uint8_t sharpenMode = 0;
    uint8_t sharpenLevel = 0;
    int16_t exposure = 0;  // EV x 10000
    uint8_t noiseLevel = 0;
};

struct SavedUserBlock {
    int32_t value = 0;
    std::array<int32_t, 3> triple{};
};

// The sum of bytes [first, end) modulo 256.
uint8_t SavedSettingsSum(const uint8_t* record, size_t first, size_t end);
// Byte 0 is the sum of bytes 1 to 33, and those are not all 0.
bool SavedSettingsBlockValid(const uint8_t* record);
SavedSettings DecodeSavedSettings(const uint8_t* record);
// The 34-byte block, checksum last.
void EncodeSavedSettings(const SavedSettings& settings, uint8_t* record);

// Whether the user block's length byte says it holds the triple.
bool SavedUserBlockHasTriple(const uint8_t* record);
SavedUserBlock DecodeSavedUserBlock(const uint8_t* record);
// Bytes 34 to 57: checksum, version 2, length 24, the user value and triple, then zero.
void EncodeSavedUserBlock(const SavedUserBlock& block, uint8_t* record);

}  // namespace TethrixSdk
