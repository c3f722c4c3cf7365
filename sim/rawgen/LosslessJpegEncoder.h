#pragma once
// Our own lossless JPEG encoder (the predictive Huffman process), written from the
// format and shaped like the camera streams: predictions on signed 16-bit samples,
// 16-bit modulo differences, category 16 without bits, restart markers after whole
// rows. Mutation hooks break streams on purpose for the negative tests.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/rawgen/HuffmanCodeBuilder.h"

namespace rawgen {

struct LosslessFrame {
    int width = 0;
    int height = 0;
    int components = 1;
    std::vector<uint16_t> samples;  // interleaved: (y * width + x) * components + c

    uint16_t At(int x, int y, int c) const
    {
        return samples[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                           static_cast<size_t>(components) +
                       static_cast<size_t>(c)];
    }
};

struct LosslessMutations {
    bool addDqt = false;              // a DQT segment between the tables
    bool extraSegments = false;       // APP1, COM, DNL and a reserved marker between the tables
    bool wrongRestartNumber = false;  // the first restart marker carries the wrong number
    bool missingRestart = false;      // the first restart marker is left out
    bool noEoi = false;
    bool secondScan = false;    // another SOS header after the image
    int samplingTwoByOne = -1;  // frame component given sampling factors 2 x 1
    int declaredWidth = 0;      // SOF width to write instead of the frame's
    int declaredHeight = 0;
    bool overfullTable = false;  // three codes of length 1
    bool symbolAbove16 = false;
    bool acTable = false;
    bool tableIdAbove3 = false;
    bool shortTableSegment = false;  // DHT length too small for its table
    int scanTableSelector = -1;      // Td to write in SOS instead of the real one
    std::optional<size_t> truncateTo;
};

struct LosslessOptions {
    int precision = 12;
    int predictor = 1;
    int pointTransform = 0;
    uint32_t restartInterval = 0;  // in samples; a DRI segment is written when not 0
    uint8_t frameMarker = 0xC3;    // C0, C1, C2 or C3
    bool tablePerComponent = true;
    std::optional<HuffmanTable> givenTable;  // used for every component when set
    LosslessMutations mutations;
};

std::vector<uint8_t> EncodeLossless(const LosslessFrame& frame, const LosslessOptions& options);

}  // namespace rawgen
