#pragma once
// What the parts of ProImage share: the codes of its errors, the model families it tells
// apart, and a look-up in the value lists the plug-in gives.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace PictavelCore {

inline constexpr int32_t kProImageNoMemory = 1502;
// A value the plug-in must give is missing, or the file did not open.
inline constexpr int32_t kProImageMissing = 1701;

inline constexpr int32_t kModelMonochromeTLXD2 = 1889;

inline bool Contains(const std::vector<int32_t>& values, int32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace PictavelCore
