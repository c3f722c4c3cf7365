// The SimRaw reader on arbitrary bytes: it refuses or reads, and never reads outside the data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/simraw/SimRawParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    simraw::SimRawInfo info;
    std::string error;
    if (simraw::SimRawParser::Parse(data, size, info, error)) (void)simraw::SimRawParser::Dump(info);
    return 0;
}
