#include "raw_image/raw_classes/SavedSettingsRecord.h"

#include <algorithm>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"

namespace TethrixSdk {

namespace {

constexpr size_t kUserChecksum = 34;
constexpr size_t kUserVersionAt = 35;
constexpr size_t kUserLengthAt = 36;
constexpr size_t kUserValueAt = 38;
constexpr size_t kUserTripleAt = 42;
constexpr uint8_t kUserVersion = 2;
constexpr uint8_t kUserLength = 24;
// A length byte above this holds the triple as well as the value.
constexpr uint8_t kValueOnlyLength = 8;

}  // namespace

uint8_t SavedSettingsSum(const uint8_t* record, size_t first, size_t end)
{
    uint32_t sum = 0;
    for (size_t i = first; i < end; ++i) sum += record[i];
    return static_cast<uint8_t>(sum);
}

bool SavedSettingsBlockValid(const uint8_t* record)
{
    const bool empty = std::all_of(record + 1, record + kSavedSettingsBlockBytes, [](uint8_t b) { return b == 0; });
    return !empty && record[0] == SavedSettingsSum(record, 1, kSavedSettingsBlockBytes);
}

SavedSettings DecodeSavedSettings(const uint8_t* r)
{
    SavedSettings s;
    s.version = r[1];
    s.outputType = r[2];
    s.preset = r[3];
    for (int k = 0; k < 3; ++k) s.values[k] = Platform::LoadBig16(r + 4 + 2 * k);
    s.rotation = Platform::LoadBig16(r + 10);
    s.window = {Platform::LoadBig16(r + 12), Platform::LoadBig16(r + 14), Platform::LoadBig16(r + 16),
                Platform::LoadBig16(r + 18)};
    s.activeWidth = Platform::LoadBig16(r + 20);
    s.activeHeight = Platform::LoadBig16(r + 22);
    s.topMargin = r[24];
    s.leftMargin = r[25];
    s.toneChoice = r[26];
    s.sharpenMode = r[27];
    s.sharpenLevel = r[28];
    s.exposure = static_cast<int16_t>(Platform::LoadBig16(r + 30));
    s.noiseLevel = r[32];
    return s;
}

void EncodeSavedSettings(const SavedSettings& s, uint8_t* r)
{
    std::fill(r, r + kSavedSettingsBlockBytes, 0);
    r[1] = s.version;
    r[2] = s.outputType;
    r[3] = s.preset;
    for (int k = 0; k < 3; ++k) Platform::StoreBig16(r + 4 + 2 * k, s.values[k]);
    Platform::StoreBig16(r + 10, s.rotation);
    Platform::StoreBig16(r + 12, s.window.x);
    Platform::StoreBig16(r + 14, s.window.y);
    Platform::StoreBig16(r + 16, s.window.width);
    Platform::StoreBig16(r + 18, s.window.height);
    Platform::StoreBig16(r + 20, s.activeWidth);
    Platform::StoreBig16(r + 22, s.activeHeight);
    r[24] = s.topMargin;
    r[25] = s.leftMargin;
    r[26] = s.toneChoice;
    r[27] = s.sharpenMode;
    r[28] = s.sharpenLevel;
    Platform::StoreBig16(r + 30, static_cast<uint16_t>(s.exposure));
    r[32] = s.noiseLevel;
    r[0] = SavedSettingsSum(r, 1, kSavedSettingsBlockBytes);
}

bool SavedUserBlockHasTriple(const uint8_t* record) { return record[kUserLengthAt] > kValueOnlyLength; }

SavedUserBlock DecodeSavedUserBlock(const uint8_t* r)
{
    SavedUserBlock block;
    block.value = static_cast<int32_t>(Platform::LoadBig32(r + kUserValueAt));
    for (size_t k = 0; k < 3; ++k)
        block.triple[k] = static_cast<int32_t>(Platform::LoadBig32(r + kUserTripleAt + 4 * k));
    return block;
}

void EncodeSavedUserBlock(const SavedUserBlock& block, uint8_t* r)
{
    std::fill(r + kUserChecksum, r + kSavedSettingsBytes, 0);
    r[kUserVersionAt] = kUserVersion;
    r[kUserLengthAt] = kUserLength;
    Platform::StoreBig32(r + kUserValueAt, static_cast<uint32_t>(block.value));
    for (size_t k = 0; k < 3; ++k)
        Platform::StoreBig32(r + kUserTripleAt + 4 * k, static_cast<uint32_t>(block.triple[k]));
    r[kUserChecksum] = SavedSettingsSum(r, kUserVersionAt, kSavedSettingsBytes);
}

}  // namespace TethrixSdk
