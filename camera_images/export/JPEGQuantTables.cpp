#include "camera_images/export/JPEGQuantTables.h"

#include <cstddef>

namespace PictavelCore {
namespace {

using Bytes = std::array<uint8_t, 64>;

// Natural (row-major) order, one row of the block per line.
// clang-format off
constexpr Bytes kTableA = {
     3,  3,  3,  3,  3,  4,  4,  5,
     3,  3,  3,  3,  4,  4,  5,  5,
     3,  3,  4,  4,  4,  5,  5,  6,
     3,  4,  4,  5,  5,  6,  7,  8,
     4,  4,  5,  5,  6,  8,  9, 10,
     5,  5,  6,  6,  8,  9, 10, 12,
     6,  6,  7,  8,  9, 10, 12, 14,
     8,  8,  8,  9, 10, 12, 13, 16
};
constexpr Bytes kTableB = {
     3,  3,  3,  4,  5,  6,  8,  9,
     3,  3,  4,  5,  6,  7,  8, 10,
     3,  4,  5,  7,  8, 10, 12, 14,
     5,  6,  7,  9, 12, 14, 17, 20,
     8,  8,  9, 12, 15, 19, 24, 29,
    10, 11, 12, 15, 19, 24, 31, 40,
    14, 15, 17, 19, 24, 31, 41, 53,
    20, 20, 22, 26, 32, 40, 53, 70
};
constexpr Bytes kTableC = {
      3,   3,   4,   5,   7,   9,  13,  17,
      3,   4,   5,   7,   9,  11,  15,  20,
      5,   6,   8,  12,  15,  18,  23,  30,
      8,   9,  12,  17,  23,  31,  40,  52,
     13,  14,  17,  23,  33,  48,  68,  92,
     20,  21,  25,  34,  48,  71, 105, 152,
     32,  34,  39,  50,  70, 104, 157, 237,
     52,  54,  62,  78, 106, 154, 232, 255
};
// clang-format on

struct Row {
    const Bytes* table;
    int32_t quality;
};

constexpr Row kRows[9] = {
    {&kTableA, 75}, {&kTableA, 50}, {&kTableC, 50},  // selector 0
    {&kTableA, 50}, {&kTableB, 50}, {&kTableC, 50},  // selector 1
    {&kTableA, 50}, {&kTableB, 50}, {&kTableC, 50},  // selector 2
};

int32_t IndexOf(int32_t value) { return value == 1 || value == 2 ? value : 0; }

}  // namespace

bool JPEGQuantTables::Choose(int32_t /*chrominance*/, int32_t selector, int32_t qualityKind, Table& values,
                             int32_t& quality) {
    const Row& row = kRows[3 * IndexOf(selector) + IndexOf(qualityKind)];
    quality = row.quality;
    for (size_t i = 0; i < values.size(); ++i) values[i] = (*row.table)[i];
    return true;
}

}  // namespace PictavelCore
