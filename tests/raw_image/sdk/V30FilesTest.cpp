// Version-3 raw files in a folder, as a client of libtethrixsdk.so opens them, sets their white
// balance and writes it as a white-balance file, which an independent parser reads back; renders
// of the whole image through the C interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/WbFileParser.h"

namespace {

class V30Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    }
    void TearDown() override
    {
        for (SdkImageDescriptor& image : images_) DCCloseImage(&image);
        if (sourceOpen_) DCCloseSource(&source_);
        while (DCCloseDriver() == 0) {
        }
    }

    // A generated file in the folder; files are all written before the first image opens.
    void Add(const std::string& name, const std::string& model)
    {
        rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV30(false);
        rawgen::RawFileOptions& o = builder.Options();
        o.model = model;
        if (model == "TLXC2M") {
            o.develop.samplesPerPixel = 1;
            rawgen::NoiseProfileBuilder profile;
            profile.Add({0x8C, {10, 40, 10, 40, 12, 44}, 4095});
            o.develop.noiseProfile = profile.ProfileBytes(o.order);
        }
        const std::vector<uint8_t> file = builder.Build();
        folder_.Write(name, std::string(file.begin(), file.end()));
    }

    SdkImageDescriptor& Open(const std::string& name)
    {
        if (!sourceOpen_) {
            source_.type = DC_DESCRIPTOR_FOLDER;
            std::snprintf(source_.location.path, sizeof source_.location.path, "%s", folder_.Path().c_str());
            EXPECT_EQ(DCOpenSource(&source_), 0);
            sourceOpen_ = true;
        }
        images_.emplace_back();
        EXPECT_EQ(DCOpenImage(&source_, -1, name.c_str(), &images_.back()), 0);
        return images_.back();
    }

    ScratchFolder folder_;
    SdkSourceDescriptor source_{};
    bool sourceOpen_ = false;
    std::deque<SdkImageDescriptor> images_;
};

std::vector<uint8_t> ReadAll(const std::string& path)
{
    const std::string text = ScratchFolder::Read(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(V30Files, WhiteBalanceFilesThroughTheInterface)
{
    Add("T0001.TIF", "TLXC1C");
    Add("T0002.TIF", "TLXC2M");
    SdkImageDescriptor& image = Open("T0001.TIF");
    EXPECT_EQ(image.whiteBalanceFileStatus, 0x660B) << "the capture's preset";
    const std::string path = folder_.Path() + "/DESK.WB";
    EXPECT_EQ(DCWriteWhiteBalanceFile(&image, path.c_str(), nullptr), 0x660B);

    ASSERT_EQ(DCSetExtension(&image, 20, 1, 0, 1, 1000u | (1200u << 16), 900), 0);
    EXPECT_EQ(image.whiteBalanceFileStatus, 0) << "explicit values can be written";
    EXPECT_EQ(DCWriteWhiteBalanceFile(&image, (folder_.Path() + "/TOOLONGNAME.WB").c_str(), nullptr), 0x5E26);
    EXPECT_EQ(DCWriteWhiteBalanceFile(&image, (folder_.Path() + "/DESK.TXT").c_str(), nullptr), 0x6F16);
    ASSERT_EQ(DCWriteWhiteBalanceFile(&image, path.c_str(), "Desk lamp"), 0);
    const wbfile::Parsed parsed = wbfile::Parse(ReadAll(path));
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.second.at(1036).value, (std::vector<uint8_t>{0x03, 0xE8, 0x04, 0xB0, 0x03, 0x84}));
    const std::vector<uint8_t>& text = parsed.first.at(270).value;
    EXPECT_EQ(std::string(text.begin(), text.end()), "Desk lamp");
    EXPECT_EQ(DCWriteWhiteBalanceFile(&image, path.c_str(), "Again"), 80) << "the file exists";

    SdkImageDescriptor& grey = Open("T0002.TIF");
    EXPECT_EQ(grey.whiteBalanceFileStatus, 0x660A);
    EXPECT_EQ(DCWriteWhiteBalanceFile(&grey, (folder_.Path() + "/GREY.WB").c_str(), nullptr),
              DC_STATUS_NO_WHITE_BALANCE)
        << "the interface answers for a monochrome image";
}

TEST_F(V30Files, WholeRendersRepeatByteForByte)
{
    Add("T0003.TIF", "TLXB1C");
    SdkImageDescriptor& image = Open("T0003.TIF");
    ASSERT_EQ(DCSetExtension(&image, 23, 100, 0, 0, 0, 0), 0);
    std::vector<std::vector<uint8_t>> renders;
    for (int k = 0; k < 2; ++k) {
        std::vector<uint8_t> out(image.geometry.outputBytes, 0xAA);
        SdkImageBuffer record{out.data(), static_cast<uint32_t>(out.size()), 0, nullptr, nullptr};
        ASSERT_EQ(DCGetImage(&image, &record, nullptr), 0);
        renders.push_back(out);
    }
    EXPECT_TRUE(renders[0] == renders[1]);
    EXPECT_NE(renders[0], std::vector<uint8_t>(renders[0].size(), 0xAA)) << "the image was written";
}

}  // namespace
