#pragma once
// A small version-3 file in which every stage of the V30 develop has work to do: a noisy scene
// with a stuck and a pair of defective columns (listed in tag 2311 with a level-1 entry and one of
// another kind), dark rows and columns, block gains of 16 x 16, the file's own sharpening and a
// noise profile of ISO 100.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"

// A noisy scene of `width` x `height` samples with a thumbnail of an eighth of its size.
inline void NoisySceneOptions(rawgen::RawFileOptions& o, uint32_t width, uint32_t height) {
    o.width = width;
    o.height = height;
    o.thumbnailWidth = width / 8;
    o.thumbnailHeight = height / 8;
    o.scene = rawgen::SceneSpec{};
    o.scene->noise = 30;
}

inline rawgen::RawFileBuilder V30SceneFile(const std::string& model, bool lossless, rawgen::ByteOrder order,
                                           uint32_t version, uint32_t width, uint32_t height, uint16_t pairedColumn) {
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV30(lossless);
    rawgen::RawFileOptions& o = builder.Options();
    o.model = model;
    o.order = order;
    o.fileVersion = version;
    NoisySceneOptions(o, width, height);
    o.scene->defects = {{rawgen::ColumnDefect::Kind::kStuck, 30, 3000},
                        {rawgen::ColumnDefect::Kind::kPaired, pairedColumn, 150}};
    rawgen::RawDevelopTags& d = o.develop;
    if (model == "TLXC2M" || model == "TLXB2M") d.samplesPerPixel = 1;
    d.darkRows = {-40, -36};
    d.darkColumns = std::vector<int16_t>(width, -12);
    d.gainBlockWidth = d.gainBlockHeight = 16;
    d.gains = std::vector<uint8_t>(3 * ((width + 15) / 16) * ((height + 15) / 16), 132);
    d.calibrationRevision = 16;
    d.sharpening = true;
    d.sharpenLevel = 50;
    d.leading = {16, 8, 4};
    d.kernel[12] = 8;
    for (int at : {2, 10, 14, 22}) d.kernel[static_cast<size_t>(at)] = -2;
    d.coring = {1, 5, 10, 2047, 2047};
    rawgen::NoiseProfileBuilder profile;
    profile.Add({0x8C, {10, 40, 10, 40, 12, 44}, 4095});
    d.noiseProfile = profile.ProfileBytes(order);
    const auto paired = pairedColumn;
    o.v30.defects = {{1, 0, 30},
                     {1, 1, paired},
                     {1, 0, static_cast<uint16_t>(paired + 1)},
                     {2, 0, static_cast<uint16_t>(paired + 9)}};
    return builder;
}
