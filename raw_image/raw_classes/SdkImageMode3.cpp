#include "raw_image/raw_classes/SdkImageMode3.h"

#include <new>

#include "raw_image/image/SdkImageClassTable.h"
#include "raw_image/pipeline/SdkPipelineMode3.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

}  // namespace

SdkImageMode3::SdkImageMode3(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
    : SdkJpegImage(source, settings)
{
    SetWideDefaults();
}

void SdkImageMode3::SetWideDefaults()
{
    info_.entryKind = kKindWideTiff;
    jpegOffset_ = 0;
    exposureSupported_ = 0;
    info_.capabilities = 0;
    info_.whiteBalanceFileStatus = ToCode(sdk_status::kWideWhiteBalanceFile);
}

SdkStatus SdkImageMode3::ResetJpegState()
{
    SetWideDefaults();
    return sdk_status::kOk;
}

SdkStatus SdkImageMode3::SaveProcessParameters() { return sdk_status::kNotForThisImage; }

SdkStatus SdkImageMode3::WriteWhiteBalanceFile(const char*, const char*)
{
    info_.whiteBalanceFileStatus = ToCode(sdk_status::kWideWhiteBalanceFile);
    return FromCode(info_.whiteBalanceFileStatus);
}

SdkStatus SdkImageMode3::StoreIptcBlock(uint32_t newLength) { return SdkImageBase::StoreIptcBlock(newLength); }
SdkStatus SdkImageMode3::LoadIptcBlock(const SdkTiffHeader& header) { return SdkImageBase::LoadIptcBlock(header); }
SdkStatus SdkImageMode3::WriteResolution() { return SdkImageBase::WriteResolution(); }

SdkStatus SdkImageMode3::SetCapabilities(int32_t)
{
    info_.capabilities = 0;
    return sdk_status::kOk;
}

SdkStatus SdkImageMode3::CreatePipeline()
{
    if (pipeline_) return sdk_status::kOk;
    pipeline_.reset(new (std::nothrow) SdkPipelineMode3);
    return pipeline_ ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
}

SdkStatus SdkImageMode3::ReportUnknownModel() { return sdk_status::kFileCorrupt; }
SdkStatus SdkImageMode3::MapStatus(SdkStatus status) { return status; }
SdkStatus SdkImageMode3::NotSupported() { return sdk_status::kNotForThisImage; }

}  // namespace TethrixSdk
