#pragma once
// Every test starts with the SDK open without an IEEE-1394 manager, the built-in source
// creators, a fake image factory and an empty generated folder; whatever a test opened
// through the fixture is closed at the end, images before sources.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "FolderFixture.h"
#include "camera_sdk/frame/SdkSourceFactory.h"
#include "camera_sdk/include/tethrix_sdk.h"
#include "tests/support/FakeImageFactory.h"

class FolderSourceFixture : public ::testing::Test {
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

    // 1 March 2001 at the given local time.
    static int64_t At(int hour, int minute, int second = 0) {
        return FolderFixture::LocalTime(2001, 3, 1, hour, minute, second);
    }

    static SdkSourceDescriptor FolderDescriptor(const std::string& path) {
        SdkSourceDescriptor descriptor;
        std::memset(&descriptor, 0, sizeof descriptor);
        descriptor.type = DC_DESCRIPTOR_FOLDER;
        std::strncpy(descriptor.location.path, path.c_str(), sizeof descriptor.location.path - 1);
        return descriptor;
    }

    // A descriptor kept by the fixture (closed at the end); `status` gets DCOpenSource's answer.
    SdkSourceDescriptor& OpenFolder(const std::string& path, int32_t* status) {
        sources_.push_back(FolderDescriptor(path));
        *status = DCOpenSource(&sources_.back());
        return sources_.back();
    }

    SdkSourceDescriptor& OpenFolder() {
        int32_t status = -1;
        SdkSourceDescriptor& source = OpenFolder(folder_.Path(), &status);
        EXPECT_EQ(status, 0);
        return source;
    }

    SdkImageDescriptor& OpenImage(SdkSourceDescriptor& source, int32_t number, const char* name, int32_t* status) {
        images_.emplace_back();
        std::memset(&images_.back(), 0, sizeof(SdkImageDescriptor));
        *status = DCOpenImage(&source, number, name, &images_.back());
        return images_.back();
    }

    SdkImageDescriptor& OpenImage(SdkSourceDescriptor& source, int32_t number) {
        int32_t status = -1;
        SdkImageDescriptor& image = OpenImage(source, number, nullptr, &status);
        EXPECT_EQ(status, 0);
        return image;
    }

    SdkImageDescriptor& OpenImageFile(const std::string& path, int32_t* status) {
        images_.emplace_back();
        std::memset(&images_.back(), 0, sizeof(SdkImageDescriptor));
        *status = DCOpenImageFile(path.c_str(), &images_.back());
        return images_.back();
    }

    // The names that DCGetImageName gives, in image order.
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

    FolderFixture folder_;
    FakeImageFactory factory_;

private:
    SdkSourceFactory::Creators savedCreators_{};
    std::deque<SdkSourceDescriptor> sources_;
    std::deque<SdkImageDescriptor> images_;
};
