#pragma once
// How pictures are named, as the profile keeps it for everything that names them or shows how
// (the destination set-up and Copy..., the capture sessions and copy engines, the Capture
// Session page): the base name, the least number of digits and the running number. A profile
// that never saw the set-up holds none of them; the set-up's first values stand for them then:
// no base name, one digit, from 1.
#include <cstdint>
#include <string>

namespace TethrixUi {

struct ProfileFileNaming {
    std::string baseName;
    int32_t digits = 1;
    int32_t start = 1;

    static ProfileFileNaming Read();
    // The stored value, or the set-up's first value when none is stored (0 or less).
    static int32_t DigitsOrFirst(int32_t stored) { return stored > 0 ? stored : 1; }
    static int32_t StartOrFirst(int32_t stored) { return stored > 0 ? stored : 1; }
};

}  // namespace TethrixUi
