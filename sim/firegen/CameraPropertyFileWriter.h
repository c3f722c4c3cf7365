#pragma once
// Writes the camera's property file: an 8-byte header (big-endian count, version 1), the
// 84-byte records, a record with id 0, then the extra entries (two big-endian words each:
// an item number, 0 for the tip, and the offset of its text) and the NUL-terminated texts.
// Offsets count from the first record.
#include <cstdint>
#include <vector>

#include "sim/firegen/PropertySpec.h"

namespace firegen {

enum class PropertyFileFault {
    kNone,
    kExtraOffsetPastEnd,     // the first record with extras points past the end
    kSharedTipEntry,         // the second record with a tip points at the first one's entry
    kUnterminatedText,       // keys and labels fill all 32 bytes
    kTrailingPartialRecord,  // 40 bytes of a record after the terminator
    kEmpty,                  // size 0
};

class CameraPropertyFileWriter {
public:
    static constexpr uint32_t kRecordSize = 84;
    static constexpr uint32_t kHeaderSize = 8;

    static std::vector<uint8_t> Write(const std::vector<PropertySpec>& properties,
                                      PropertyFileFault fault = PropertyFileFault::kNone);
};

}  // namespace firegen
