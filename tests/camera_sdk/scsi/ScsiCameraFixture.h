#pragma once
// The SDK opened without an IEEE-1394 manager over a simulated SCSI bus, with the built-in
// source creators, a fake image factory and a host folder to copy into; sources and images
// opened through the fixture are closed at the end.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "FolderFixture.h"
#include "ScsiSimFixture.h"
#include "camera_sdk/frame/SdkSourceFactory.h"
#include "camera_sdk/include/tethrix_sdk.h"
#include "tests/support/FakeImageFactory.h"

class ScsiCameraFixture : public ScsiSimFixture {
protected:
    void SetUp() override {
        CloseDriverCompletely();
        savedCreators_ = SdkSourceFactory::Replace(SdkSourceFactory::BuiltIn());
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    }

    void TearDown() override {
        for (SdkImageDescriptor& image : images_) {
            if (image.handle != 0) DCCloseImage(&image);
        }
        for (SdkSourceDescriptor& source : sources_) {
            if (source.handle != 0) DCCloseSource(&source);
        }
        CloseDriverCompletely();
        SdkSourceFactory::Replace(savedCreators_);
    }

    static void CloseDriverCompletely() {
        for (int i = 0; i < 100 && DCCloseDriver() == 0; ++i) {
        }
    }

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
        sources_.push_back(SearchDescriptor());
        *status = DCFindFirstCamera(&sources_.back());
        if (*status == 0) *status = DCOpenSource(&sources_.back());
        return sources_.back();
    }

    SdkSourceDescriptor& OpenCamera() {
        int32_t status = -1;
        SdkSourceDescriptor& source = OpenCamera(&status);
        EXPECT_EQ(status, 0);
        return source;
    }

    SdkImageDescriptor& OpenImage(SdkSourceDescriptor& source, int32_t number, int32_t* status) {
        images_.emplace_back();
        std::memset(&images_.back(), 0, sizeof(SdkImageDescriptor));
        *status = DCOpenImage(&source, number, nullptr, &images_.back());
        return images_.back();
    }

    static std::vector<std::string> ListedNames(SdkSourceDescriptor& source) {
        std::vector<std::string> names;
        char buffer[256];
        for (int32_t number = 0; DCGetImageName(&source, number, buffer) == 0; ++number) names.push_back(buffer);
        return names;
    }

    static SdkPollRecord Poll(SdkSourceDescriptor& source, int32_t expectedStatus = 0) {
        SdkPollRecord record{};
        EXPECT_EQ(DCPollImages(&source, &record), expectedStatus);
        return record;
    }

    // Every selector byte 2 the camera was queried with.
    static std::vector<uint8_t> OptionBytes(const simscsi::ScsiCameraSim& camera) {
        std::vector<uint8_t> bytes;
        for (const auto& selector : camera.Selectors()) bytes.push_back(selector[2]);
        return bytes;
    }

    FolderFixture host_;
    FakeImageFactory factory_;
    fatgen::FatCardLayout layout_;

private:
    SdkSourceFactory::Creators savedCreators_{};
    std::deque<SdkSourceDescriptor> sources_;
    std::deque<SdkImageDescriptor> images_;
};
