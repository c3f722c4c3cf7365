#include "imaging/SplitIntoStrips.h"

namespace PictavelCore {

// Strips of nearly equal height: when `limit` rows do not divide the total, one more strip
// is made and the rows are shared out evenly, rounded up to an even number.
StripSplit SplitIntoStrips(uint32_t total, uint32_t limit) {
    StripSplit split;
    if (total <= limit) {
        split.full = split.count = 1;
        split.rows = total;
        return split;
    }
    uint32_t even = limit & ~1u;
    if (even == 0) even = 2;
    const uint32_t quotient = total / even;
    split.full = quotient;
    if (quotient * even == total) {
        split.count = quotient;
        split.rows = even;
        return split;
    }
    const uint32_t strips = quotient + 1;
    split.count = strips;
    split.rows = total / strips + (total % strips != 0 ? 1 : 0);
    split.rows += split.rows & 1u;
    if (uint64_t(strips) * split.rows == total) {
        split.full = strips;
    } else {
        split.lastRows = total - quotient * split.rows;
    }
    return split;
}

}  // namespace PictavelCore
