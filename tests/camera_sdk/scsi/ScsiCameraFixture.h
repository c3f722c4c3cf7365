#pragma once
// The SDK opened without an IEEE-1394 manager over a simulated SCSI bus, with the built-in
// source creators, a fake image factory and a host folder to copy into; sources and images
// opened through the fixture are closed at the end.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <tethrix_sdk.h>
#include "FolderFixture.h"
#include "ScsiSimFixture.h"
#include "tests/support/camera_sdk/FakeImageFactory.h"
#include "tests/support/camera_sdk/SdkDriverFixture.h"

namespace TethrixSdk {

class ScsiCameraFixture : public SdkDriverFixture<ScsiSimFixture> {
protected:
    // A camera on adapter 0 whose card holds `files`.
    std::shared_ptr<simscsi::ScsiCameraSim> CameraWithCard(const std::vector<fatgen::FatFileSpec>& files,
                                                           simscsi::ScsiTargetConfig config = {}) {
        auto camera = AddCamera(std::move(config));
        fatgen::FatCardImageBuilder builder(camera->Config().geometry);
        for (const auto& file : files) builder.AddFile(file);
        layout_ = builder.Build(camera->Card());
        return camera;
    }

    static SdkSourceDescriptor SearchDescriptor() {
        SdkSourceDescriptor descriptor;
        std::memset(&descriptor, 0, sizeof descriptor);
        descriptor.type = DC_DESCRIPTOR_CAMERA;
        descriptor.kind = DC_CAMERA_KIND_SCSI;
        return descriptor;
    }

    // Finds the first camera and opens it; `status` gets DCOpenSource's answer.
    SdkSourceDescriptor& OpenCamera(int32_t* status) {
        SdkSourceDescriptor& source = KeepSource(SearchDescriptor());
        *status = DCFindFirstCamera(&source);
        if (*status == 0) *status = DCOpenSource(&source);
        return source;
    }

    SdkSourceDescriptor& OpenCamera() {
        int32_t status = -1;
        SdkSourceDescriptor& source = OpenCamera(&status);
        EXPECT_EQ(status, 0);
        return source;
    }

    SdkImageDescriptor& OpenImage(SdkSourceDescriptor& source, int32_t number, int32_t* status) {
        SdkImageDescriptor& image = NewImage();
        *status = DCOpenImage(&source, number, nullptr, &image);
        return image;
    }

    // Every selector byte 2 the camera was queried with.
    static std::vector<uint8_t> OptionBytes(const simscsi::ScsiCameraSim& camera) {
        std::vector<uint8_t> bytes;
        for (const auto& selector : camera.Selectors()) bytes.push_back(selector[2]);
        return bytes;
    }

    hostfix::FolderFixture host_;
    FakeImageFactory factory_;
    fatgen::FatCardLayout layout_;
};

}  // namespace TethrixSdk
