#pragma once
#include <cstdint>
#include <string>

namespace qlnxsim {

// What a scripted shutter makes: kind "DCR", "DCR+JPG", "RCF" or "TIF" (empty: the camera's
// settings); store 0 memory, 1 card, -1 the camera's "saveEnable"; size pads (or, when smaller
// than the picture, replaces it with opaque bytes of exactly that size); seed 0: picture number.
struct SimShot {
    std::string kind;
    int32_t store = -1;
    uint64_t size = 0;
    uint32_t seed = 0;
    static bool Parse(const std::string& text, SimShot& shot);
};

}  // namespace qlnxsim
