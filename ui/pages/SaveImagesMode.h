#pragma once
// Where the main dialog sends a captured picture (its Save Images choice, in the order of the combo).
#include <cstdint>

namespace TethrixUi {

inline constexpr int32_t kSaveModeCard = 0;       // the picture stays on the camera's card
inline constexpr int32_t kSaveModeAutomatic = 1;  // every picture is saved to the destination at once
inline constexpr int32_t kSaveModeManual = 2;     // each picture is previewed and saved when asked

}  // namespace TethrixUi
