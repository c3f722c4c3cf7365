// Family-2 raw files as a client of libtethrixsdk.so sees them: files of both versions and both
// models opened from a folder and developed through the C interface. A file's bytes may be plain
// or lossless and in either byte order; the develop must not see the difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kVersion1 = 0x01000000;
constexpr uint32_t kVersion2 = 0x02020000;

Bytes FamilyTwoFile(uint32_t version, const char* model, bool lossless, rawgen::ByteOrder order)
{
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV23(version);
    rawgen::RawFileOptions& o = builder.Options();
    o.model = model;
    o.lossless = lossless;
    o.order = order;
    o.width = 64;
    o.height = 40;
    o.thumbnailWidth = 16;
    o.thumbnailHeight = 10;
    o.scene = rawgen::SceneSpec{};
    o.scene->noise = 16;
    o.sceneSeed = 5;
    return builder.Build();
}

class FamilyTwoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    }

    void TearDown() override
    {
        if (source_.handle != 0) DCCloseSource(&source_);
        while (DCCloseDriver() == 0) {
        }
    }

    void OpenFolder()
    {
        std::memset(&source_, 0, sizeof source_);
        source_.type = DC_DESCRIPTOR_FOLDER;
        std::snprintf(source_.location.path, sizeof source_.location.path, "%s", folder_.Path().c_str());
        ASSERT_EQ(DCOpenSource(&source_), 0);
    }

    // The whole output of one file at an output type, in strips of a few rows.
    Bytes Develop(const char* name, int32_t type)
    {
        SdkImageDescriptor image{};
        EXPECT_EQ(DCOpenImage(&source_, -1, name, &image), 0) << name;
        EXPECT_EQ(DCSetImageType(&image, type), 0);
        const SdkOutputGeometry& g = image.geometry;
        Bytes pixels(g.outputBytes);
        SdkImageBuffer buffer{pixels.data(), static_cast<uint32_t>(pixels.size()), 0, nullptr, nullptr};
        EXPECT_EQ(DCGetImage(&image, &buffer, nullptr), 0) << name;
        EXPECT_EQ(DCCloseImage(&image), 0);
        return pixels;
    }

    ScratchFolder folder_;
    SdkSourceDescriptor source_{};
};

TEST_F(FamilyTwoFiles, PlainLosslessAndBothByteOrdersDevelopAlike)
{
    struct Case {
        uint32_t version;
        const char* model;
    };
    const Case cases[] = {{kVersion1, "TLXA1C"}, {kVersion1, "TLXA2C"}, {kVersion2, "TLXA1C"}, {kVersion2, "TLXA2C"}};
    int index = 0;
    for (const Case& c : cases) {
        const std::string stem = "F" + std::to_string(index++);
        const Bytes plain = FamilyTwoFile(c.version, c.model, false, rawgen::ByteOrder::MM);
        const Bytes lossless = FamilyTwoFile(c.version, c.model, true, rawgen::ByteOrder::II);
        const Bytes plainII = FamilyTwoFile(c.version, c.model, false, rawgen::ByteOrder::II);
        folder_.Write(stem + "P.TIF", std::string(plain.begin(), plain.end()));
        folder_.Write(stem + "L.TIF", std::string(lossless.begin(), lossless.end()));
        folder_.Write(stem + "I.TIF", std::string(plainII.begin(), plainII.end()));
    }
    OpenFolder();
    index = 0;
    std::vector<Bytes> colourOfEachCase;
    for (const Case& c : cases) {
        const std::string stem = "F" + std::to_string(index++);
        for (int32_t type : {4, 2}) {
            SCOPED_TRACE(std::string(c.model) + (c.version == kVersion1 ? " v1" : " v2") + " type " +
                         std::to_string(type));
            const Bytes plain = Develop((stem + "P.TIF").c_str(), type);
            ASSERT_FALSE(plain.empty());
            // A picture, not a flat field.
            EXPECT_GT(*std::max_element(plain.begin(), plain.end()),
                      *std::min_element(plain.begin(), plain.end()) + 32);
            EXPECT_TRUE(Develop((stem + "L.TIF").c_str(), type) == plain) << "lossless";
            EXPECT_TRUE(Develop((stem + "I.TIF").c_str(), type) == plain) << "II order";
            if (type == 4) colourOfEachCase.push_back(plain);
        }
    }
    // The two models develop through different variants; the two versions through different tables.
    ASSERT_EQ(colourOfEachCase.size(), 4u);
    EXPECT_FALSE(colourOfEachCase[0] == colourOfEachCase[1]);
    EXPECT_FALSE(colourOfEachCase[0] == colourOfEachCase[2]);
    EXPECT_FALSE(colourOfEachCase[1] == colourOfEachCase[3]);
}

}  // namespace
