#include "raw_image/image/SdkImageClassTable.h"

#include <array>
#include <new>

#include "raw_image/image/SdkImageBase.h"
#include "raw_image/raw_classes/SdkImageMode3.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "raw_image/raw_classes/SdkImageV23.h"
#include "raw_image/raw_classes/SdkImageV30.h"
#include "raw_image/raw_classes/SdkJpegImage.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kVersion21 = 0x02010000;
constexpr int32_t kVersion23 = 0x02030000;
constexpr int32_t kVersion30 = 0x03000000;

std::unique_ptr<SdkImageBase> CreateBase(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
{
    return std::unique_ptr<SdkImageBase>(new (std::nothrow) SdkImageBase(source, settings));
}

std::unique_ptr<SdkImageBase> CreateJpeg(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
{
    return std::unique_ptr<SdkImageBase>(new (std::nothrow) SdkJpegImage(source, settings));
}

std::unique_ptr<SdkImageBase> CreateMode3(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
{
    return std::unique_ptr<SdkImageBase>(new (std::nothrow) SdkImageMode3(source, settings));
}

std::unique_ptr<SdkImageBase> CreateV21(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
{
    return std::unique_ptr<SdkImageBase>(new (std::nothrow) SdkImageV21(source, settings));
}

std::unique_ptr<SdkImageBase> CreateV23(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
{
    return std::unique_ptr<SdkImageBase>(new (std::nothrow) SdkImageV23(source, settings));
}

std::unique_ptr<SdkImageBase> CreateV30(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
{
    return std::unique_ptr<SdkImageBase>(new (std::nothrow) SdkImageV30(source, settings));
}

// One row per SdkImageClass, in its order.
constexpr std::array<SdkImageCreator, 6> kCreators = {
    &CreateBase,   // Base
    &CreateV21,    // V21
    &CreateV23,    // V23
    &CreateV30,    // V30
    &CreateJpeg,   // Jpeg
    &CreateMode3,  // Mode3
};

}  // namespace

SdkImageClassChoice ChooseImageClass(int32_t family, int32_t kind, uint32_t fileVersion)
{
    const auto version = static_cast<int32_t>(fileVersion);
    if (family < 0 || family > 3) return {sdk_status::kFileCorrupt, SdkImageClass::Base};
    if (kind == kKindJpeg) return {sdk_status::kOk, SdkImageClass::Jpeg};
    if (family == 0) return {sdk_status::kOk, SdkImageClass::Base};
    if (kind == kKindWideTiff) return {sdk_status::kOk, SdkImageClass::Mode3};
    if (version >= kVersion30) return {sdk_status::kOk, SdkImageClass::V30};
    const int32_t olderClassEnd = family == 2 ? kVersion23 : kVersion21;
    if (version >= olderClassEnd) return {sdk_status::kUnsupportedFileVersion, SdkImageClass::Base};
    return {sdk_status::kOk, family == 2 ? SdkImageClass::V23 : SdkImageClass::V21};
}

SdkImageCreator FindImageCreator(SdkImageClass imageClass) { return kCreators[static_cast<size_t>(imageClass)]; }

}  // namespace TethrixSdk
