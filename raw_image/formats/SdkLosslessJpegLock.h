#pragma once
// Runs one lossless decode and turns every outcome into a status: 0, 0x6F0A for a
// missing buffer, 0x6F0C for a corrupt or unsupported stream (also one that does not
// fit the output), 0x6F01 for memory, 0x6002 when the input ran out.
// One process-wide critical section serialises decodes; the decoder itself keeps no
// shared state.
#include <cstddef>
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkLosslessJpegLock {
public:
    SdkLosslessJpegLock() = default;
    virtual ~SdkLosslessJpegLock() = default;
    SdkLosslessJpegLock(const SdkLosslessJpegLock&) = delete;
    SdkLosslessJpegLock& operator=(const SdkLosslessJpegLock&) = delete;

    SdkStatus Decode(const uint8_t* input, uint16_t* output, size_t capacitySamples);

    void SetInputLength(uint32_t bytes) { inputLength_ = bytes; }
    void SetPassThrough(uint32_t passThrough) { passThrough_ = passThrough; }
    uint32_t InputLength() const { return inputLength_; }
    uint32_t PassThrough() const { return passThrough_; }
    uint32_t OutputLength() const { return outputLength_; }  // bytes of samples written
    uint32_t Precision() const { return precision_; }

private:
    uint32_t inputLength_ = 0;
    uint32_t outputLength_ = 0;
    uint32_t passThrough_ = 0;
    uint32_t precision_ = 0;
};

}  // namespace TethrixSdk
