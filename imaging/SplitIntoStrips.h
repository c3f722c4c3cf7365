#pragma once
// How a render of `total` rows is cut into strips of at most `limit` rows (an even number of
// them when it has to be cut): `full` strips of `rows` rows, `count` strips in all, the last
// one of `lastRows` rows when that is not 0.
#include <cstdint>

namespace PictavelCore {

struct StripSplit {
    uint32_t full = 0;
    uint32_t count = 0;
    uint32_t rows = 0;
    uint32_t lastRows = 0;
};

StripSplit SplitIntoStrips(uint32_t total, uint32_t limit);

}  // namespace PictavelCore
