#pragma once
// The quantisation tables the JPEG conversion chooses from: three sets of nine rows (a
// luminance table, a chrominance table and a quality each), picked by the camera model, and the
// row by 3 x size option + quality option. Tables are 8 x 8 in natural (row by row) order.
#include <array>
#include <cstdint>

namespace TethrixSdk {

using QuantTable = std::array<uint8_t, 64>;

struct QuantRow {
    const QuantTable* luminance = nullptr;
    const QuantTable* chrominance = nullptr;
    int32_t quality = 50;
};

enum class QuantSet { A, B, C };

// Set B for model ids 1 to 3, A for 13 and 18, C for every other id.
QuantSet QuantSetOfModel(int32_t modelId);

// row: 0 to 8.
QuantRow BuiltInQuantRow(QuantSet set, int32_t row);

// The camera's own table tag of a row (3133 to 3141).
uint16_t CameraQuantTag(int32_t row);

}  // namespace TethrixSdk
