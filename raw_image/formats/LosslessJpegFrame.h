#pragma once
// Records of one lossless decode: the frame and scan description, its components and
// its DC Huffman tables.
#include <cstdint>
#include <memory>
#include <vector>

namespace TethrixSdk {

struct LosslessJpegComponent {
    int16_t identifier = 0;
    int16_t index = 0;
    int16_t horizontalSampling = 0;
    int16_t verticalSampling = 0;
    int16_t dcTable = 0;
};

struct LosslessHuffmanTable {
    uint8_t counts[17] = {};
    uint8_t symbols[256] = {};
    uint16_t codeCount = 0;
    uint16_t smallestCode[17] = {};
    int32_t largestCode[18] = {};
    int16_t firstIndex[17] = {};
    uint8_t lookaheadLength[256] = {};
    uint8_t lookaheadSymbol[256] = {};
};

struct LosslessJpegFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t precision = 0;
    std::vector<LosslessJpegComponent> components;
    int16_t scanComponents[4] = {};  // indices into components, in scan order
    int16_t scanComponentCount = 0;
    std::unique_ptr<LosslessHuffmanTable> dcTables[4];
    uint32_t predictor = 0;
    uint32_t pointTransform = 0;
    uint32_t restartInterval = 0;
    uint32_t rowsPerInterval = 0;
    uint32_t rowsToGo = 0;
    uint16_t nextRestart = 0;
};

}  // namespace TethrixSdk
