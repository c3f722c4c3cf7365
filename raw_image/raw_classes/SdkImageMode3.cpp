#include "raw_image/raw_classes/SdkImageMode3.h"

#include <new>

#include "raw_image/formats/JpegStatus.h"
#include "raw_image/image/ImageStatus.h"
#include "raw_image/image/SdkImageClassTable.h"
#include "raw_image/pipeline/SdkPipelineMode3.h"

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
    info_.whiteBalanceFileStatus = static_cast<int32_t>(jpeg_status::kWideWhiteBalanceFile);
}

uint32_t SdkImageMode3::ResetJpegState()
{
    SetWideDefaults();
    return image_status::kOk;
}

int32_t SdkImageMode3::SaveProcessParameters() { return static_cast<int32_t>(jpeg_status::kWideNotSupported); }

int32_t SdkImageMode3::WriteWhiteBalanceFile(const char*, const char*)
{
    info_.whiteBalanceFileStatus = static_cast<int32_t>(jpeg_status::kWideWhiteBalanceFile);
    return info_.whiteBalanceFileStatus;
}

uint32_t SdkImageMode3::StoreIptcBlock(uint32_t newLength) { return SdkImageBase::StoreIptcBlock(newLength); }
uint32_t SdkImageMode3::LoadIptcBlock(const SdkTiffHeader& header) { return SdkImageBase::LoadIptcBlock(header); }
uint32_t SdkImageMode3::WriteResolution() { return SdkImageBase::WriteResolution(); }

uint32_t SdkImageMode3::SetCapabilities(int32_t)
{
    info_.capabilities = 0;
    return image_status::kOk;
}

uint32_t SdkImageMode3::CreatePipeline()
{
    if (pipeline_)
        return image_status::kOk;
    pipeline_.reset(new (std::nothrow) SdkPipelineMode3);
    return pipeline_ ? image_status::kOk : image_status::kOutOfMemory;
}

uint32_t SdkImageMode3::ReportUnknownModel() { return image_status::kFileCorrupt; }
uint32_t SdkImageMode3::MapStatus(uint32_t status) { return status; }
uint32_t SdkImageMode3::NotSupported() { return jpeg_status::kWideNotSupported; }
