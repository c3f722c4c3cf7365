#pragma once
// An image whose file is a byte vector in memory, for a pipeline's raster reads; it counts them.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class MemoryFileImage : public SdkImageBase {
public:
    explicit MemoryFileImage(std::vector<uint8_t> bytes) : SdkImageBase(nullptr, nullptr), bytes_(std::move(bytes)) {
        fileSize_ = bytes_.size();
    }
    SdkStatus ReadFileBytes(void* buffer, uint64_t offset, uint64_t length) override {
        ++reads;
        if (offset > bytes_.size() || length > bytes_.size() - offset) return sdk_status::kFileCorrupt;
        std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(length));
        return sdk_status::kOk;
    }
    int reads = 0;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace TethrixSdk
