#pragma once
// The running number of the pictures' names, kept in the profile between everything that names
// pictures (capture sessions, copy engines, folder copies), cameras and restarts. Each writer
// keeps it at once after naming a picture, and it never goes back: a number behind the
// profile's would give a later picture an earlier one's name.
#include <cstdint>

namespace TethrixUi {

// The number the profile keeps; 1, the set-up's first, when it keeps none.
int32_t ProfileRunningNumber();
// Keeps `number` unless the profile is further on already; the larger of the two.
int32_t RaiseProfileRunningNumber(int32_t number);

}  // namespace TethrixUi
