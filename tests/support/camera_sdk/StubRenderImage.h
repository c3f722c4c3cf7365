#pragma once
// An image that renders a test scene without any file behind it: 8-bit RGB (type 4) or grey
// (type 2) pixels served strip by strip from memory, with pad bytes, so the JPEG conversion can
// be driven through the SDK's calls on an image of any size. It registers itself in the open
// SDK's image table for its lifetime and fills a caller's descriptor as DCOpenImage would.
#include <cstdint>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/sdk_base/ScriptedStatus.h"

namespace TethrixSdk {

class StubRenderImage : public SdkImageBase {
public:
    // A scene of width x height; modelId and family choose the JPEG conversion's tables.
    StubRenderImage(uint32_t width, uint32_t height, int32_t modelId = 11, int32_t family = 1);
    ~StubRenderImage() override;

    // The descriptor of the registered image.
    SdkImageDescriptor Descriptor();
    // The pixels a render of the given type delivers, row after row without pad bytes.
    const std::vector<uint8_t>& Pixels(int32_t type) const { return type == 2 ? grey_ : rgb_; }
    // Renders fail with `status`, a status or a raw code, from the given strip on (counting from
    // 0); a strip below 0 renders.
    template <class Answer>
    void FailRenderAt(int32_t strip, Answer status) {
        failStrip_ = strip;
        failStatus_ = ScriptedStatus(status);
    }
    // The IPTC record the image reports (extension 26); kept in memory only.
    SdkStatus GiveIptc(const std::vector<uint8_t>& record);
    // Extension 26 fails, as for an image without an IPTC record.
    void WithoutIptcExtension() { iptcExtension_ = false; }
    int32_t Renders() const { return renders_; }
    // The entry kind and capability word the image reports.
    void Describe(int32_t entryKind, uint32_t capabilities) {
        info_.entryKind = entryKind;
        info_.capabilities = capabilities;
    }

    bool IsValid() override { return true; }
    SdkStatus GetExtension(int32_t id, void* record) override;
    SdkStatus SetImageType(int32_t type, int32_t flag) override;
    SdkStatus SetSubSample(uint16_t factor) override;
    SdkStatus GetSubSample(uint16_t* factor) override;
    SdkStatus SetImagePadBytes(uint8_t bytes) override;
    SdkStatus GetImagePadBytes(uint8_t* bytes) override;
    SdkStatus UpdateDescriptorGeometry(SdkOutputGeometry* geometry) override;
    SdkStatus GetImage(SdkImageBuffer* buffer, void* progress) override;

private:
    uint32_t width_;
    uint32_t height_;
    std::vector<uint8_t> rgb_;
    std::vector<uint8_t> grey_;
    uint16_t subSample_ = 1;
    uint8_t pad_ = 0;
    int32_t failStrip_ = -1;
    SdkStatus failStatus_ = sdk_status::kOk;
    bool iptcExtension_ = true;
    int32_t renders_ = 0;
    int32_t handle_ = 0;
};

}  // namespace TethrixSdk
