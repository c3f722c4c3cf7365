#pragma once
// Tag sets that camera raw files and camera JPEG files share.

#include <cstdint>
#include <string>

#include "sim/rawgen/TiffBuilder.h"

namespace rawgen {

// IFD1: an interleaved RGB thumbnail of width x height held in the given blob.
void AddRgbThumbnailIfd(TiffIfd& ifd, int thumbnailBlob, uint32_t width, uint32_t height);

// The maker tags every camera file carries: caption, settings block and the 2120-2125 rationals.
void AddCommonMakerTags(TiffIfd& maker, const std::string& caption);

}  // namespace rawgen
