#pragma once
// The SDK opened without an IEEE-1394 manager, with the built-in source creators, for tests
// that drive it through its exported functions. The sources and images a test opens through
// the fixture are closed at the end, images before sources, and the driver with them. `Base`
// is the test class below (a simulator's fixture, or plain ::testing::Test).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkSourceFactory.h"

namespace TethrixSdk {

template <typename Base = ::testing::Test>
class SdkDriverFixture : public Base {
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

    // A copy of `descriptor` kept by the fixture (closed at the end when open).
    SdkSourceDescriptor& KeepSource(const SdkSourceDescriptor& descriptor) {
        sources_.push_back(descriptor);
        return sources_.back();
    }

    // A zeroed image descriptor kept by the fixture (closed at the end when open).
    SdkImageDescriptor& NewImage() {
        images_.emplace_back();
        std::memset(&images_.back(), 0, sizeof(SdkImageDescriptor));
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

private:
    SdkSourceFactory::Creators savedCreators_{};
    std::deque<SdkSourceDescriptor> sources_;
    std::deque<SdkImageDescriptor> images_;
};

}  // namespace TethrixSdk
