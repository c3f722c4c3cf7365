#pragma once
// Every frame test starts and ends with the SDK closed, the built-in creators in place and
// no scripted object left registered.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkImageTable.h"
#include "camera_sdk/frame/SdkJpegConversion.h"
#include "camera_sdk/frame/SdkSourceFactory.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "camera_sdk/testing/SdkFrameTesting.h"
#include "tests/support/camera_sdk/ScriptedFireManager.h"
#include "tests/support/raw_image/FakeSdkImage.h"
#include "tests/support/raw_image/FakeSdkSource.h"

namespace TethrixSdk {

class SdkFrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CloseCompletely();
        savedCreators_ = SdkSourceFactory::Replace(SdkSourceFactory::Creators{});
        SdkJpegConversion::Replace(nullptr);
        ScriptedFireManager::Install();
    }

    void TearDown() override {
        CloseSdk();
        ScriptedFireManager::Uninstall();
        SdkSourceFactory::Replace(savedCreators_);
        SdkJpegConversion::Replace(nullptr);
    }

    // Destroys the fakes still registered, then closes the SDK however often it was opened.
    void CloseSdk() {
        ForgetRegisteredFakes();
        CloseCompletely();
    }

    static void CloseCompletely() {
        for (int i = 0; i < 100 && DCCloseDriver() == 0; ++i) {
        }
    }

    // Opens the SDK with a scripted manager (flags 0) or without one (flags 1).
    static void OpenSdk(uint32_t flags = DC_OPEN_WITH_FIRE_MANAGER) {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, flags), DC_STATUS_OPENED_WITH_DEFAULTS);
    }

    // A fake source registered in the open SDK, with a descriptor naming it.
    FakeSdkSource& AddSource(SdkSourceDescriptor& descriptor, int32_t type = DC_DESCRIPTOR_FOLDER, uint32_t kind = 0) {
        auto source = std::make_unique<FakeSdkSource>(type, kind);
        std::memset(&descriptor, 0, sizeof descriptor);
        descriptor.type = type;
        descriptor.kind = kind;
        descriptor.handle = static_cast<uint32_t>(SdkFrameTesting::RegisterSource(source.get()));
        source->Descriptor()->handle = descriptor.handle;
        sources_.push_back({static_cast<int32_t>(descriptor.handle), source.get()});
        return *source.release();
    }

    // A fake image of the source, registered in the open SDK, with a descriptor naming it.
    FakeSdkImage& AddImage(const SdkSourceDescriptor& source, SdkImageDescriptor& descriptor) {
        auto image = std::make_unique<FakeSdkImage>(&source);
        std::memset(&descriptor, 0, sizeof descriptor);
        descriptor.handle = SdkFrameTesting::RegisterImage(image.get());
        image->SetHandle(descriptor.handle);
        descriptor.colorFlag = 1;
        images_.push_back({descriptor.handle, image.get()});
        return *image.release();
    }

private:
    // Destroys the fakes that a test left registered (those closed through the C
    // interface are gone already).
    void ForgetRegisteredFakes() {
        if (SdkImageTable* images = SdkFrame::Images()) {
            for (const auto& [handle, image] : images_) {
                if (images->Find(handle) == image) {
                    images->Remove(handle);
                    std::unique_ptr<FakeSdkImage> owned(image);
                }
            }
        }
        if (SdkSourceTable* sources = SdkFrame::Sources()) {
            for (const auto& [handle, source] : sources_) {
                if (sources->Find(handle) == source) {
                    SdkFrameTesting::UnregisterSource(handle);
                    std::unique_ptr<FakeSdkSource> owned(source);
                }
            }
        }
        images_.clear();
        sources_.clear();
    }

    SdkSourceFactory::Creators savedCreators_;
    std::vector<std::pair<int32_t, FakeSdkSource*>> sources_;
    std::vector<std::pair<int32_t, FakeSdkImage*>> images_;
};

}  // namespace TethrixSdk
