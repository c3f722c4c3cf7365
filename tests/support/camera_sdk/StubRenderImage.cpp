#include "tests/support/camera_sdk/StubRenderImage.h"

#include <algorithm>
#include <cstring>

#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkImageTable.h"
#include "sim/rawgen/MosaicPattern.h"

using namespace TethrixSdk;

namespace {

constexpr uint32_t kConversionCapability = 0x100;
constexpr int32_t kIptcExtension = 26;

}  // namespace

StubRenderImage::StubRenderImage(uint32_t width, uint32_t height, int32_t modelId, int32_t family)
    : SdkImageBase(nullptr, nullptr), width_(width), height_(height), rgb_(rawgen::RgbThumbnail(width, height)) {
    grey_.reserve(static_cast<size_t>(width) * height);
    for (size_t i = 0; i + 2 < rgb_.size(); i += 3)
        grey_.push_back(static_cast<uint8_t>((rgb_[i] + 2 * rgb_[i + 1] + rgb_[i + 2]) / 4));
    info_.outputType = 4;
    info_.colorFlag = 1;
    info_.family = family;
    info_.modelId = modelId;
    info_.entryKind = 0;
    info_.capabilities = kConversionCapability | kColourCapability;
    info_.geometry.width = width;
    info_.geometry.height = height;
    std::memcpy(info_.colorSpace, "sRGB", 4);
    if (SdkFrame::Images() != nullptr) {
        handle_ = SdkFrame::Images()->Add(this);
        SetHandle(handle_);
    }
}

StubRenderImage::~StubRenderImage() {
    if (handle_ != 0 && SdkFrame::Images() != nullptr) SdkFrame::Images()->Remove(handle_);
}

SdkImageDescriptor StubRenderImage::Descriptor() {
    SdkImageDescriptor descriptor{};
    GetImageInfo(&descriptor);
    sdk_status::CantFail(UpdateDescriptorGeometry(&descriptor.geometry),
                         "the stub fails only for a missing geometry record, and one is given");
    return descriptor;
}

SdkStatus StubRenderImage::GiveIptc(const std::vector<uint8_t>& record) {
    return SetIptcBlock(static_cast<uint32_t>(record.size()), record.data(), 1);
}

SdkStatus StubRenderImage::GetExtension(int32_t id, void* record) {
    if (id == kIptcExtension && !iptcExtension_) return sdk_status::kNoSuchExtension;
    return SdkImageBase::GetExtension(id, record);
}

// Types 3 (another grey) and 5 (another colour) are held but not rendered: a caller that wants
// pixels of the stub chooses 2 or 4.
SdkStatus StubRenderImage::SetImageType(int32_t type, int32_t) {
    if (type < 2 || type > 5) return sdk_status::kBadOutputType;
    info_.outputType = type;
    std::memcpy(info_.colorSpace, type == 2 || type == 3 ? "GRAY" : "sRGB", 4);
    return sdk_status::kOk;
}

SdkStatus StubRenderImage::SetSubSample(uint16_t factor) {
    if (factor != 1 && factor != 2) return sdk_status::kSubSampleRange;
    subSample_ = factor;
    return sdk_status::kOk;
}

SdkStatus StubRenderImage::GetSubSample(uint16_t* factor) {
    if (factor != nullptr) *factor = subSample_;
    return sdk_status::kOk;
}

SdkStatus StubRenderImage::SetImagePadBytes(uint8_t bytes) {
    pad_ = bytes;
    return sdk_status::kOk;
}

SdkStatus StubRenderImage::GetImagePadBytes(uint8_t* bytes) {
    if (bytes != nullptr) *bytes = pad_;
    return sdk_status::kOk;
}

SdkStatus StubRenderImage::UpdateDescriptorGeometry(SdkOutputGeometry* geometry) {
    if (geometry == nullptr) return sdk_status::kInvalid;
    const uint32_t channels = info_.outputType == 2 ? 1 : 3;
    geometry->channels = info_.geometry.channels = channels;
    geometry->bytesPerSample = info_.geometry.bytesPerSample = 1;
    geometry->width = width_;
    geometry->height = height_;
    geometry->outputWidth = width_ / subSample_;
    geometry->outputHeight = height_ / subSample_;
    const uint64_t row = uint64_t{geometry->outputWidth} * channels + pad_;
    geometry->outputBytes = static_cast<uint32_t>(row * geometry->outputHeight);
    geometry->stripBytes = static_cast<uint32_t>(row * 6);
    return sdk_status::kOk;
}

// Strips of as many even rows as the buffer holds; each goes to the strip callback.
SdkStatus StubRenderImage::GetImage(SdkImageBuffer* buffer, void*) {
    if (buffer == nullptr || buffer->buffer == nullptr) return sdk_status::kInvalid;
    if (info_.outputType != 2 && info_.outputType != 4) return sdk_status::kBadOutputType;
    ++renders_;
    const size_t channels = info_.outputType == 2 ? 1 : 3;
    const std::vector<uint8_t>& pixels = Pixels(info_.outputType);
    const uint32_t columns = width_ / subSample_;
    const uint32_t rows = height_ / subSample_;
    const size_t row = columns * channels + pad_;
    uint32_t stripRows = static_cast<uint32_t>(buffer->size / row) & ~1u;
    if (stripRows == 0) return sdk_status::kTooFewSamples;
    auto* out = static_cast<uint8_t*>(buffer->buffer);
    int32_t strip = 0;
    for (uint32_t first = 0; first < rows; first += stripRows, ++strip) {
        if (failStrip_ >= 0 && strip >= failStrip_) return failStatus_;
        const uint32_t count = std::min(stripRows, rows - first);
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t y = (first + r) * subSample_;
            uint8_t* to = out + r * row;
            if (subSample_ == 1) {
                std::memcpy(to, pixels.data() + static_cast<size_t>(y) * width_ * channels, columns * channels);
            } else {
                for (uint32_t x = 0; x < columns; ++x)
                    std::memcpy(to + x * channels,
                                pixels.data() + (static_cast<size_t>(y) * width_ + x * subSample_) * channels,
                                channels);
            }
        }
        const auto bytes = static_cast<uint32_t>(count * row);
        if (buffer->strip != nullptr) {
            out = static_cast<uint8_t*>(buffer->strip(out, bytes, buffer->user));
            if (out == nullptr && first + count < rows) return sdk_status::kInvalid;
        }
    }
    return sdk_status::kOk;
}
