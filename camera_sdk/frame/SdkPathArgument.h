#pragma once
// A path that the C interface takes "by value": copied into a buffer of DC_PATH_SIZE
// bytes. A null path or one of DC_PATH_SIZE bytes or more is refused, never cut.

#include <array>
#include <cstdint>
#include <cstring>

#include <tethrix_sdk.h>

namespace TethrixSdk {

class SdkPathArgument {
public:
    explicit SdkPathArgument(const char* path) {
        if (path == nullptr) {
            return;
        }
        const size_t length = strnlen(path, DC_PATH_SIZE);
        if (length >= DC_PATH_SIZE) {
            return;
        }
        std::memcpy(buffer_.data(), path, length);
        valid_ = true;
    }

    // Also true for a path field of a descriptor that holds a terminator.
    static bool FitsField(const char (&field)[DC_PATH_SIZE]) { return strnlen(field, DC_PATH_SIZE) < DC_PATH_SIZE; }

    bool IsValid() const { return valid_; }
    const char* Get() const { return buffer_.data(); }

private:
    std::array<char, DC_PATH_SIZE> buffer_{};
    bool valid_ = false;
};

}  // namespace TethrixSdk
