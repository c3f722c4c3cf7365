#pragma once
// Adding one-value LONG and SHORT entries to a TIFF being built, for the validator tests.
#include <cstdint>

#include "camera_images/export/TiffBuilder.h"
#include "imaging/metadata/TiffTypeSize.h"

namespace exportvalidators {

inline void Long(PictavelCore::TiffBuilder& b, uint16_t tag, int32_t v) {
    PictavelCore::TiffEntry e{tag, PictavelCore::kTiffLong, 1, &v};
    b.AddEntry(&e);
}
inline void Short(PictavelCore::TiffBuilder& b, uint16_t tag, int32_t v) {
    PictavelCore::TiffEntry e{tag, PictavelCore::kTiffShort, 1, &v};
    b.AddEntry(&e);
}

}  // namespace exportvalidators
