#pragma once
// A seeded synthetic scene as the 12-bit mosaic samples of a family-0 raw file.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "sim/rawgen/SynthMosaic.h"

// The samples stop at 4000, so that no code reaches the family's reserved top values.
inline std::vector<uint16_t> SceneSamples(uint32_t width, uint32_t height, uint64_t seed, uint32_t noise) {
    rawgen::SceneSpec recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.noise = noise;
    const rawgen::Mosaic scene = rawgen::SynthMosaic::Make(recipe, seed);
    std::vector<uint16_t> samples(scene.samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(std::clamp<int32_t>(scene.samples[i], 0, 4000));
    return samples;
}
