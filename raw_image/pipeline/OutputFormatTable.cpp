#include "raw_image/pipeline/OutputFormatTable.h"

#include <array>
#include <cstddef>

#include "raw_image/common/OutputType.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// Indexed by type; type 0 is filled by the caller, type 1 has no format.
constexpr std::array<OutputFormat, 21> kFormats = {{
    {0, 1}, {0, 0}, {1, 1}, {2, 1}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {1, 3}, {1, 4}, {2, 3},
    {2, 4}, {1, 3}, {2, 3}, {2, 3}, {1, 1}, {2, 1}, {1, 4}, {2, 4}, {1, 3}, {2, 3},
}};

}  // namespace

SdkStatus FindOutputFormat(int32_t type, int32_t typeZeroBytes, OutputTypeRange range, OutputFormat& format)
{
    format = {};
    const int32_t last = range == OutputTypeRange::UpTo20 ? output_type::kLab16 : output_type::kCameraRgb12;
    if (type < output_type::kMosaic || type > last || type == output_type::kNone) return sdk_status::kBadOutputType;
    format = kFormats[static_cast<size_t>(type)];
    if (type == output_type::kMosaic) format.bytesPerSample = typeZeroBytes;
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
