#pragma once
// The counts a profile's tags carry, checked against the bytes each tag holds before lcms2
// reads the tag: lcms2 sizes its allocations by those counts (a text's records, a curve's
// entries, a colour table's grid) and only then finds the bytes missing, so a few hundred
// damaged bytes could cost it hundreds of megabytes and many seconds.
#include <cstdint>
#include <string>

namespace Platform::cms {

class TagBounds {
public:
    // Whether every count of the tag at `bytes` (its type signature first, `size` bytes in all)
    // fits in the tag; when not, `why` says which count claims what. A tag too short for a
    // count claims nothing, and a type without counts always fits.
    static bool CountsFit(const uint8_t* bytes, uint64_t size, std::string* why);

    // The signature of the first tag in the profile's directory whose counts do not fit (only
    // the tag `signature` when it is not 0), or 0 when all fit. Entries that lie outside the
    // profile are passed over, as lcms2 passes over them. `why` names the tag and its count.
    static uint32_t FirstOverrun(const uint8_t* profile, uint64_t length, uint32_t signature, std::string* why);
};

}  // namespace Platform::cms
