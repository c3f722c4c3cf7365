#pragma once
// A picture's spoken notes on the computer: each sound lies beside its picture, named after
// it, the first under the picture's own name, the n-th with "_n" added, each keeping its own
// extension. Both camera families' folder copies place sounds by this one rule.
#include <cstdint>
#include <string>

#include "foundation/FilePathSpec.h"

namespace TethrixCore {

// The name without its last extension.
std::string FileStem(const std::string& name);

// The place of `name` among the sounds of the picture named `stem` (1, 2, ...), or 0 when it
// is none of them.
int32_t SoundPlace(const std::string& name, const std::string& stem);

// The name the sound at `place` of the picture named `stem` gets, with `extension`.
std::string SoundName(const std::string& stem, int32_t place, const std::string& extension);

// Moves `sound` into `folder` under its own name, or when a file has that name already, under
// the next free place among the sounds of the picture named `stem`: no file there is ever
// replaced. False, with the sound deleted, when it could not be moved.
bool MoveSoundBeside(const PictavelCore::FilePathSpec& sound, const PictavelCore::FilePathSpec& folder,
                     const std::string& stem);

}  // namespace TethrixCore
