#pragma once
// The pixel-buffer description of colour evaluation, shared with the colour-management layer.
#include "platform/colour/tcms_records.h"

namespace PictavelCore {

using ::ColorPixelLayout;

}  // namespace PictavelCore
