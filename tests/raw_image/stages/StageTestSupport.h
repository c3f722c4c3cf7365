#pragma once
// What the develop-stage tests share: every way a stage can run (each kernel table this
// processor has, on 1, 2, 3 and 8 threads) and seeded scenes of the sizes the tests use.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/WorkerPool.h"
#include "raw_image/stages/StageExecution.h"
#include "sim/rawgen/SynthMosaic.h"
#include "tests/support/raw_image/RefModels.h"

namespace TethrixSdk::stagetest {

struct Way {
    StageExecution execution;
    std::string name;
};

inline Platform::WorkerPool& PoolOfSize(uint32_t size)
{
    static std::unique_ptr<Platform::WorkerPool> pools[9];
    if (!pools[size]) pools[size] = std::make_unique<Platform::WorkerPool>(size);
    return *pools[size];
}

inline std::vector<Way> EveryWay()
{
    std::vector<Way> ways;
    for (size_t k = 0; k < RunnableStageKernelCount(); ++k) {
        for (uint32_t threads : {1u, 2u, 3u, 8u}) {
            const StageKernelTable& kernels = RunnableStageKernels(k);
            ways.push_back(
                {{&PoolOfSize(threads), &kernels}, std::string(kernels.name) + " x" + std::to_string(threads)});
        }
    }
    return ways;
}

struct SceneSize {
    uint32_t width;
    uint32_t height;
};

// The band sizes every differential test covers.
inline const std::vector<SceneSize>& BandSizes()
{
    static const std::vector<SceneSize> sizes = {{64, 48}, {66, 50}};
    return sizes;
}

// A 12-bit scene with all six tiles and some noise.
inline rawgen::Mosaic Scene(SceneSize size, uint64_t seed, uint32_t noise = 40)
{
    rawgen::SceneSpec recipe;
    recipe.width = size.width;
    recipe.height = size.height;
    recipe.noise = noise;
    return rawgen::SynthMosaic::Make(recipe, seed);
}

// One kind of structure over the whole band.
inline rawgen::Mosaic StructuredScene(SceneSize size, rawgen::SceneTile tile, uint64_t seed)
{
    rawgen::SceneSpec recipe;
    recipe.width = size.width;
    recipe.height = size.height;
    recipe.tiles = {tile};
    return rawgen::SynthMosaic::Make(recipe, seed);
}

inline const std::vector<rawgen::SceneTile>& EveryTile()
{
    static const std::vector<rawgen::SceneTile> tiles = {
        rawgen::SceneTile::kFlatPatches, rawgen::SceneTile::kEdges,      rawgen::SceneTile::kZonePlate,
        rawgen::SceneTile::kGreyRamp,    rawgen::SceneTile::kHighlights, rawgen::SceneTile::kChromaSpikes};
    return tiles;
}

struct Planes {
    refmodels::Plane p1, p2, p3;
};

// The three colour planes of a scene: its true colours 2 and 3, and green with the mosaic's
// noise, as an interpolator hands them over.
inline Planes ScenePlanes(const rawgen::Mosaic& scene)
{
    Planes planes;
    for (size_t i = 0; i < scene.samples.size(); ++i) {
        planes.p1.push_back(static_cast<int16_t>(scene.truthRgb[3 * i]));
        planes.p2.push_back(scene.samples[i]);
        planes.p3.push_back(static_cast<int16_t>(scene.truthRgb[3 * i + 2]));
    }
    return planes;
}

}  // namespace TethrixSdk::stagetest
