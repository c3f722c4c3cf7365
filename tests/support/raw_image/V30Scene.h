#pragma once
// A 12-bit V30 test scene and the reference model's parameters with every part of the chain on.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/rawgen/Pcg32.h"
#include "sim/rawgen/SynthMosaic.h"
#include "tests/support/raw_image/RefModels.h"

namespace v30 {

// A 12-bit scene with two stuck columns (one of them a pair).
inline refmodels::V21Raster Scene(uint32_t width, uint32_t height, uint64_t seed) {
    rawgen::SceneSpec recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.noise = 40;
    recipe.defects = {{rawgen::ColumnDefect::Kind::kStuck, 30, 3000}, {rawgen::ColumnDefect::Kind::kPaired, 51, 200}};
    const rawgen::Mosaic mosaic = rawgen::SynthMosaic::Make(recipe, seed);
    refmodels::V21Raster raster;
    raster.lead.assign(64, 0x11);
    raster.width = width;
    raster.height = height;
    for (int16_t v : mosaic.samples) raster.samples.push_back(static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 4095)));
    return raster;
}

inline std::array<int16_t, 28> Preset() {
    std::array<int16_t, 28> preset{8, 8, 8};
    preset[3 + 12] = 8;
    for (int at : {2, 10, 14, 22, 0, 4, 20, 24}) preset[static_cast<size_t>(3 + at)] = -1;
    return preset;
}

// Every part of the chain on: linear table, offsets, gains, noise, defects, chroma, sharpening.
inline refmodels::V30Params Everything(const refmodels::V21Raster& raster, int32_t type) {
    refmodels::V30Params p;
    for (int32_t i = 0; i < 4096; ++i) p.linear.push_back(i * 8 + i / 64);
    p.linearLimit = 32760;
    rawgen::Pcg32 random(7);
    for (uint32_t r = 0; r < raster.height; ++r) p.rowOffsets.push_back(-320 + random.Between(-20, 20));
    for (uint32_t c = 0; c < raster.width; ++c) p.columnOffsets.push_back(random.Between(-40, 40));
    p.gainBlockWidth = 16;
    p.gainBlockHeight = 16;
    const uint32_t blocks = ((raster.width + 15) / 16) * ((raster.height + 15) / 16);
    for (uint32_t i = 0; i < 4 * blocks; ++i) p.gains.push_back(static_cast<uint16_t>(120 + random.Below(20)));
    for (auto& table : p.noise)
        for (int32_t i = 0; i < 4096; ++i) table.push_back(static_cast<uint16_t>(12 + i / 128));
    p.whiteBalance = {1400, 2400, 1800};
    p.sharpenAmount = 8;
    p.sharpenPreset = Preset();
    p.coring = {1, 5, 10, 2047, 2047};
    p.chroma = true;
    p.defectsEnabled = true;
    p.defectLevelLimit = 3;
    p.defectLimits = {250, 350, 550, 200, 50};
    p.defects = {{1, 2, 30}, {1, 0, 51}, {1, 1, 52}, {2, 0, 70}, {1, 5, 71}, {1, 0, 1}};
    const int32_t set[9] = {5200, -800, -304, -600, 5000, -304, -200, -1100, 5396};
    const int32_t output[9] = {4600, -400, -104, -300, 4500, -104, -100, -500, 4696};
    for (int i = 0; i < 9; ++i) {
        p.colourA[static_cast<size_t>(2 * i)] = set[i];
        p.colourA[static_cast<size_t>(2 * i + 1)] = 4096;
        p.colourB[static_cast<size_t>(2 * i)] = output[i];
        p.colourB[static_cast<size_t>(2 * i + 1)] = 4096;
    }
    for (uint32_t i = 0; i < 4096; ++i) p.toneTable.push_back(static_cast<uint16_t>(i * (2 * 4095 - i) / 4095));
    for (uint32_t i = 0; i < 4096; ++i)
        p.outputTable.push_back(static_cast<uint16_t>(std::floor(65535.0 * std::pow(i / 4095.0, 1.0 / 1.8) + 0.5)));
    p.outputType = type;
    p.outputScale = type >= 12 && type <= 14 ? 1.0f : 0.0f;
    const int32_t margin = type == 0 ? 0 : 4;
    p.windowX = p.windowY = margin;
    p.windowWidth = static_cast<int32_t>(raster.width) - 2 * margin;
    p.windowHeight = static_cast<int32_t>(raster.height) - 2 * margin;
    return p;
}

}  // namespace v30
