#pragma once
// A small seeded generator (PCG-XSH-RR 64/32) with our own integer distributions, so a fixture
// made from a seed is the same on every machine and library.
#include <cstdint>

namespace rawgen {

class Pcg32 {
public:
    explicit Pcg32(uint64_t seed, uint64_t stream = 0x5DEECE66Du);

    uint32_t Next();
    // Uniform in [0, bound); 0 for a bound of 0.
    uint32_t Below(uint32_t bound);
    // Uniform in [low, high].
    int32_t Between(int32_t low, int32_t high);

private:
    uint64_t state_ = 0;
    uint64_t increment_ = 0;
};

}  // namespace rawgen
