#pragma once
// Generated raw files with the develop data the broken-file tests break: block gains, defect
// lists, a family-0 file whose raw data has a sub-IFD of its own.
#include "sim/rawgen/RawFileBuilder.h"

namespace rawvariants {

// A V21 file whose gains come in blocks of 8 x 8 over its 64 x 48 raw frame: 48 blocks, four
// planes of them.
inline rawgen::RawFileBuilder V21WithGains(bool lossless = false) {
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV21();
    builder.Options().lossless = lossless;
    rawgen::RawDevelopTags& d = builder.Options().develop;
    d.gainBlockWidth = d.gainBlockHeight = 8;
    d.gains.assign(4 * 48, 128);
    return builder;
}

inline rawgen::RawFileBuilder V30WithDefects(bool lossless = false) {
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV30(lossless);
    builder.Options().v30.defects = {{1, 0, 10}, {1, 0, 20}};
    return builder;
}

// Colour: sub-IFD 0 holds three thumbnail planes and sub-IFD 1 the raw data; grey: sub-IFD 0
// describes the raw data.
inline rawgen::RawFileBuilder Family0(bool colour) {
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::Family0Raw();
    builder.Options().colourThumbnail = colour;
    return builder;
}

}  // namespace rawvariants
