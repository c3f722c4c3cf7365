#pragma once
// Where the rows of a JPEG decode go. Begin learns the size of a row and how many rows the frame
// has (false: there is no room for them); Row gives the place of row `index`, or null when there
// is none for it. Neither throws: a decode calls them between the library's calls.
#include <cstdint>

namespace TethrixSdk {

class JpegRowTarget {
public:
    virtual ~JpegRowTarget() = default;
    virtual bool Begin(uint64_t rowBytes, uint64_t rows) = 0;
    virtual uint8_t* Row(uint64_t index) = 0;
};

}  // namespace TethrixSdk
