#pragma once
// The thumbnail of an open image of a studio chart (rawgen::StudioChart), developed through
// libtethrixsdk.so at the image's output type, as far as it shows a rectangle of the chart.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/StudioChart.h"

// The values (as many a pixel as the image has channels) of the developed thumbnail pixels whose
// part of a chart of `size` has its middle in `rect`; none, and a failure, when the thumbnail
// cannot be had.
inline std::vector<uint8_t> ThumbnailPixelsIn(SdkImageDescriptor& image, rawgen::ChartSize size,
                                              const rawgen::ChartRect& rect) {
    const size_t channels = image.colorFlag != 0 ? 3 : 1;
    const uint32_t width = image.geometry.thumbnailWidth, height = image.geometry.thumbnailHeight;
    std::vector<uint8_t> thumbnail(image.geometry.thumbnailBytes);
    EXPECT_EQ(DCGetThumbnail(&image, thumbnail.data()), 0);
    std::vector<uint8_t> pixels;
    if (thumbnail.size() != size_t{width} * height * channels) {
        ADD_FAILURE() << "a thumbnail of " << thumbnail.size() << " bytes";
        return pixels;
    }
    for (uint32_t ty = 0; ty < height; ++ty) {
        for (uint32_t tx = 0; tx < width; ++tx) {
            const uint32_t x = (2 * tx + 1) * size.width / (2 * width);
            const uint32_t y = (2 * ty + 1) * size.height / (2 * height);
            if (x < rect.left || x >= rect.left + rect.width || y < rect.top || y >= rect.top + rect.height) continue;
            const auto at = thumbnail.begin() + ptrdiff_t((size_t(ty) * width + tx) * channels);
            pixels.insert(pixels.end(), at, at + ptrdiff_t(channels));
        }
    }
    return pixels;
}
