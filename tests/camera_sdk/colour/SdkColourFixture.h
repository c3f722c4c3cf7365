#pragma once
// A scripted SDK state and images for the colour front, and helpers around the DCTCMS calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include <tethrix_sdk.h>
#include "camera_sdk/colour/SdkColorImageAccess.h"
#include "sdk_base/colour/SdkColorManager.h"
#include "tests/platform/colour/ColourFixtures.h"

namespace TethrixSdk::sdkcolourtest {

class FakeColorImage : public SdkColorImage {
public:
    SdkImageColorRecord& ColorRecord() override { return record; }
    bool HasColorData() const override { return hasColor; }
    int32_t ColorOutputType() const override { return outputType; }

    SdkImageColorRecord record;
    bool hasColor = true;
    int32_t outputType = 1;
    int32_t sampleFormat = 0;  // 0 = 16-bit, 1 or 3 = 12-bit
};

class FakeAccess : public SdkColorImageAccess {
public:
    bool DriverOpen() override { return driverOpen; }
    SdkColorImage* FindImage(const SdkImageDescriptor* descriptor) override {
        auto it = images.find(descriptor->handle);
        return descriptor->handle > 0 && it != images.end() ? it->second.get() : nullptr;
    }
    SdkStatus RefreshDescriptor(SdkImageDescriptor* descriptor, SdkColorImage&) override {
        ++refreshes;
        std::memcpy(descriptor->colorSpace, "TEST", 4);
        return refreshStatus;
    }

    bool driverOpen = true;
    int32_t refreshes = 0;
    SdkStatus refreshStatus = sdk_status::kOk;
    std::map<int32_t, std::unique_ptr<FakeColorImage>> images;
};

class SdkColourTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SdkColorImageAccess::Install(&access_); }
    void TearDown() override {
        if (SdkColorManager::IsOpen()) {
            EXPECT_EQ(DCTCMSClose(SdkColorManager::Context(), nullptr), sdk_status::kOk) << "colour management closes";
        }
        SdkColorImageAccess::Install(previous_);
    }

    // An image under `handle` and a descriptor that names it.
    SdkImageDescriptor* AddImage(int32_t handle) {
        auto image = std::make_unique<FakeColorImage>();
        image->record.sampleFormat = &image->sampleFormat;
        access_.images[handle] = std::move(image);
        auto descriptor = std::make_unique<SdkImageDescriptor>();
        std::memset(descriptor.get(), 0, sizeof(SdkImageDescriptor));
        descriptor->handle = handle;
        descriptors_.push_back(std::move(descriptor));
        return descriptors_.back().get();
    }
    FakeColorImage& Image(int32_t handle) { return *access_.images.at(handle); }

    uint32_t Open() {
        uint32_t context = 0;
        int32_t library = -1;
        EXPECT_EQ(DCTCMSOpen(&context, &library), 0);
        EXPECT_EQ(library, 0);
        return context;
    }
    int32_t SetProfile(SdkImageDescriptor* image, int32_t slot, const std::string& path, int32_t variant = 0) {
        SdkProfileRecord record;
        SdkProfileHeader header;
        return DCTCMSSetProfile(image, slot, path.c_str(), variant, &record, &header);
    }

    FakeAccess access_;
    SdkColorImageAccess* previous_ = nullptr;
    std::vector<std::unique_ptr<SdkImageDescriptor>> descriptors_;
};

inline std::string TestingModules(const char* variant) {
    const char* base = std::getenv("TETHRIX_TESTING_MODULES");
    return std::string(base ? base : "") + "/" + variant;
}

}  // namespace TethrixSdk::sdkcolourtest
