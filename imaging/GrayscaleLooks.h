#pragma once
// Whether a look renders grayscale: its name is, byte for byte, one of the colour engine's
// grayscale look names.
#include <string>

namespace PictavelCore {

bool IsGrayscaleLookName(const std::string& name);

}  // namespace PictavelCore
