#pragma once
// The attributes of one image reference: those its file's table holds, and the values set
// through the reference since, which a commit writes into the file. Reads see the set values.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/simraw/SimRawParser.h"

namespace qlnxsim {

struct SimImageValue {
    int32_t type = 0;
    int32_t count = 0;
    std::vector<uint8_t> bytes;

    // Elements the bytes hold, at most the count.
    int32_t Elements() const;
    std::vector<int32_t> Ints() const;    // types 1, 2, 8, 15 (and any four-byte type)
    std::vector<int16_t> Shorts() const;  // types 9, 17
    std::vector<float> Floats() const;    // types 10, 19
};

class SimImageAttributes {
public:
    static int32_t ElementSize(int32_t type);
    static bool KnownType(int32_t type);
    // Attributes that only steer renders: accepted on every body, never committed.
    static bool RenderOnly(int32_t id);

    explicit SimImageAttributes(const std::vector<simraw::SimRawRecord>& records);

    // The value a read sees; nullopt when the body lacks the attribute.
    std::optional<SimImageValue> Value(int32_t id) const;
    bool Stored(int32_t id) const { return stored_.count(id) != 0; }
    // `later` was set through this reference, and `earlier` has not been set since.
    bool SetSince(int32_t later, int32_t earlier) const;
    QLNXStatus Info(int32_t id, int32_t* type, int32_t* count) const;
    // min(room, elements) elements into the buffer; *count becomes the number delivered.
    QLNXStatus Deliver(int32_t id, int32_t* count, void* buffer) const;
    QLNXStatus Set(int32_t id, int32_t type, int32_t count, const void* value);

    // The table a commit writes: the stored records in their order with the set values in
    // their place, then new attributes; render-only values stay out.
    std::vector<uint8_t> CommittedTable() const;
    // After a commit: what was written is what the file holds.
    void MarkCommitted();

    // The value of 1965, the exposure table of the current levels, when the body has levels.
    std::optional<SimImageValue> ExposureTable() const;

private:
    std::vector<int32_t> order_;
    std::map<int32_t, SimImageValue> stored_;
    std::map<int32_t, SimImageValue> set_;
    // The order of every set, kept across commits.
    std::map<int32_t, uint64_t> setSerial_;
    uint64_t lastSerial_ = 0;
};

}  // namespace qlnxsim
