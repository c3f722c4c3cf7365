#pragma once
// A test that uses libtethrixsdk.so as a client does: the driver opened without the fire
// manager, a folder source in a scratch folder, and one image of it opened from bytes written
// there. Everything still open is closed when the test ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "tests/support/common/ScratchFolder.h"

// Every output byte of the image, rendered in one call.
inline std::vector<uint8_t> RenderWholeImage(SdkImageDescriptor& image) {
    const SdkOutputGeometry& g = image.geometry;
    std::vector<uint8_t> pixels(size_t{g.outputWidth} * g.outputHeight * g.channels * g.bytesPerSample);
    SdkImageBuffer buffer{pixels.data(), static_cast<uint32_t>(pixels.size()), 0, nullptr, nullptr};
    EXPECT_EQ(DCGetImage(&image, &buffer, nullptr), 0);
    return pixels;
}

class FolderImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
        std::memset(&source_, 0, sizeof source_);
        source_.type = DC_DESCRIPTOR_FOLDER;
        std::snprintf(source_.location.path, sizeof source_.location.path, "%s", folder_.Path().c_str());
    }

    void TearDown() override {
        if (image_.handle != 0) DCCloseImage(&image_);
        if (source_.handle != 0) DCCloseSource(&source_);
        while (DCCloseDriver() == 0) {
        }
    }

    static std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    // Writes the file into the folder, opens the source (or polls it for the new file) and opens
    // the file as the image; an image opened before is left as it is.
    void OpenBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        folder_.Write(name, AsText(bytes));
        if (source_.handle == 0)
            ASSERT_EQ(DCOpenSource(&source_), 0);
        else
            ASSERT_EQ(DCPollImages(&source_, &poll_), 0);
        std::memset(&image_, 0, sizeof image_);
        ASSERT_EQ(DCOpenImage(&source_, -1, name.c_str(), &image_), 0);
    }

    void Choose(int32_t type, int32_t rotation, uint16_t subSample, uint8_t pad) {
        ASSERT_EQ(DCSetImageType(&image_, type), 0);
        ASSERT_EQ(DCSetRotateType(&image_, static_cast<float>(rotation)), 0);
        ASSERT_EQ(DCSetSubSample(&image_, subSample), 0);
        ASSERT_EQ(DCSetImagePadBytes(&image_, pad), 0);
    }

    // White balance through extension 20: the illuminant of a preset with its own values, or with
    // explicit values when they are not all 0.
    int32_t SetBalance(int32_t preset, const std::array<uint16_t, 3>& values = {}) {
        const bool explicitValues = values != std::array<uint16_t, 3>{};
        return DCSetExtension(&image_, 20, 1, static_cast<uintptr_t>(preset), explicitValues ? 1 : 0,
                              (uint32_t{values[1]} << 16) | values[0], values[2]);
    }

    // The exposure adjustment of extension 25, handed over as the bits of a float.
    int32_t SetExposure(float ev) {
        uint32_t bits = 0;
        std::memcpy(&bits, &ev, sizeof bits);
        return DCSetExtension(&image_, 25, bits, 0, 0, 0, 0);
    }

    uint32_t RowBytes() const {
        return image_.geometry.outputBytes / std::max<uint32_t>(image_.geometry.outputHeight, 1);
    }

    ScratchFolder folder_;
    SdkSourceDescriptor source_{};
    SdkImageDescriptor image_{};
    SdkPollRecord poll_{};
};
