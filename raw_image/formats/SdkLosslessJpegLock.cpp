#include "raw_image/formats/SdkLosslessJpegLock.h"

#include <new>
#include <string>

#include "platform/CriticalSection.h"
#include "platform/DebugOutput.h"
#include "raw_image/formats/JpegErrorData.h"
#include "raw_image/formats/LosslessJpegDecoder.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

Platform::CriticalSection& DecodeSection()
{
    static Platform::CriticalSection section;
    return section;
}

}  // namespace

SdkStatus SdkLosslessJpegLock::Decode(const uint8_t* input, uint16_t* output, size_t capacitySamples)
{
    if (!input || !output) return sdk_status::kMissingBuffer;
    if (passThrough_ != 0) return sdk_status::kOk;
    uint32_t sampleCount = 0;
    uint32_t precision = 0;
    SdkStatus status = sdk_status::kOk;
    {
        Platform::ScopedLock lock(DecodeSection());
        try {
            if (!DecodeLosslessJpeg(input, inputLength_, sampleCount, precision, output, capacitySamples)) {
                status = sdk_status::kFileCorrupt;
                Platform::OutputDebugString("lossless JPEG: the stream ends before its data does");
            }
        } catch (const JpegErrorData& error) {
            status = error.code;
            Platform::OutputDebugString(std::string("lossless JPEG: ") + error.what);
        } catch (const std::bad_alloc&) {
            status = sdk_status::kProcessingNoMemory;
            Platform::OutputDebugString("lossless JPEG: no memory");
        }
    }
    outputLength_ = 2 * sampleCount;
    precision_ = precision;
    return status;
}

}  // namespace TethrixSdk
