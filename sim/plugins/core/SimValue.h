#pragma once
// The value of one attribute of a session, camera, property or item reference, and the
// rules by which it is reported: texts count their characters without the NUL, a NUL is
// written only when room remains, and nothing is written beyond the room.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/core/SimNode.h"

namespace qlnxsim {

struct SimValue {
    int32_t type = QLNX_TYPE_INTEGER;
    bool isText = false;
    std::string text;
    std::vector<int32_t> ints;
    const SimAttributeOverride* raw = nullptr;  // a test's bytes, reported as given

    static SimValue Text(std::string text);
    static SimValue Int(int32_t type, int32_t value);
    static SimValue Raw(const SimAttributeOverride& override);

    QLNXStatus Info(int32_t* type, int32_t* count) const;
    QLNXStatus Deliver(int32_t* count, void* buffer) const;
};

}  // namespace qlnxsim
