#pragma once
// Every test starts with the SDK open without an IEEE-1394 manager, the built-in source
// creators, a fake image factory and an empty generated folder; whatever a test opened
// through the fixture is closed at the end, images before sources.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <tethrix_sdk.h>
#include "FolderFixture.h"
#include "tests/support/camera_sdk/FakeImageFactory.h"
#include "tests/support/camera_sdk/SdkDriverFixture.h"

namespace TethrixSdk {

class FolderSourceFixture : public SdkDriverFixture<> {
protected:
    // 1 March 2001 at the given local time.
    static int64_t At(int hour, int minute, int second = 0) {
        return hostfix::FolderFixture::LocalTime(2001, 3, 1, hour, minute, second);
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
        SdkSourceDescriptor& source = KeepSource(FolderDescriptor(path));
        *status = DCOpenSource(&source);
        return source;
    }

    SdkSourceDescriptor& OpenFolder() {
        int32_t status = -1;
        SdkSourceDescriptor& source = OpenFolder(folder_.Path(), &status);
        EXPECT_EQ(status, 0);
        return source;
    }

    SdkImageDescriptor& OpenImage(SdkSourceDescriptor& source, int32_t number, const char* name, int32_t* status) {
        SdkImageDescriptor& image = NewImage();
        *status = DCOpenImage(&source, number, name, &image);
        return image;
    }

    SdkImageDescriptor& OpenImage(SdkSourceDescriptor& source, int32_t number) {
        int32_t status = -1;
        SdkImageDescriptor& image = OpenImage(source, number, nullptr, &status);
        EXPECT_EQ(status, 0);
        return image;
    }

    SdkImageDescriptor& OpenImageFile(const std::string& path, int32_t* status) {
        SdkImageDescriptor& image = NewImage();
        *status = DCOpenImageFile(path.c_str(), &image);
        return image;
    }

    hostfix::FolderFixture folder_;
    FakeImageFactory factory_;
};

}  // namespace TethrixSdk
