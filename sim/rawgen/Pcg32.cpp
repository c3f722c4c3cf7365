#include "sim/rawgen/Pcg32.h"

namespace rawgen {

Pcg32::Pcg32(uint64_t seed, uint64_t stream) : increment_((stream << 1) | 1u)
{
    Next();
    state_ += seed;
    Next();
}

uint32_t Pcg32::Next()
{
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ull + increment_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<uint32_t>(old >> 59);
    return (xorshifted >> rotation) | (xorshifted << ((32 - rotation) & 31));
}

uint32_t Pcg32::Below(uint32_t bound)
{
    if (bound == 0) return 0;
    // Rejection keeps the distribution exactly uniform.
    const uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const uint32_t value = Next();
        if (value >= threshold) return value % bound;
    }
}

int32_t Pcg32::Between(int32_t low, int32_t high)
{
    if (high <= low) return low;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(high) - low + 1);
    return static_cast<int32_t>(static_cast<int64_t>(low) + Below(span));
}

}  // namespace rawgen
