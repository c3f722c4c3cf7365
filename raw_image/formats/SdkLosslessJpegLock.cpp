#include "raw_image/formats/SdkLosslessJpegLock.h"

#include <new>

#include "platform/CriticalSection.h"
#include "raw_image/formats/JpegErrorData.h"
#include "raw_image/formats/LosslessJpegDecoder.h"
#include "raw_image/image/ImageStatus.h"

namespace {

platform::CriticalSection& DecodeSection()
{
    static platform::CriticalSection section;
    return section;
}

}  // namespace

uint32_t SdkLosslessJpegLock::Decode(const uint8_t* input, uint16_t* output, size_t capacitySamples)
{
    if (!input || !output)
        return image_status::kMissingBuffer;
    if (passThrough_ != 0)
        return image_status::kOk;
    uint32_t sampleCount = 0;
    uint32_t precision = 0;
    uint32_t status = image_status::kOk;
    {
        platform::ScopedLock lock(DecodeSection());
        try {
            if (!DecodeLosslessJpeg(input, inputLength_, sampleCount, precision, output, capacitySamples))
                status = image_status::kFileCorrupt;
        } catch (const JpegErrorData& error) {
            status = error.code;
        } catch (const std::bad_alloc&) {
            status = image_status::kOutOfMemory;
        }
    }
    outputLength_ = 2 * sampleCount;
    precision_ = precision;
    return status;
}
