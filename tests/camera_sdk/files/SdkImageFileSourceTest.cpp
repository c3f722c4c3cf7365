// Opening one image file by its path, through its private source.
#include <gtest/gtest.h>

#include "FolderSourceFixture.h"
#include "camera_sdk/files/SdkImageFileSource.h"
#include "camera_sdk/testing/SdkFrameTesting.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

using SdkImageFileSourceTest = FolderSourceFixture;

std::vector<uint8_t> JpegStart() {
    std::vector<uint8_t> bytes(100, 0x11);
    bytes[0] = 0xFF;
    bytes[1] = 0xD8;
    return bytes;
}

TEST_F(SdkImageFileSourceTest, SplitsThePathAndListsTheOneFile) {
    const std::string path = folder_.AddPattern("A001.TIF", 20000, At(10, 0));
    SdkImageFileSource source;
    EXPECT_EQ(source.Descriptor()->type, DC_DESCRIPTOR_IMAGE_FILE);
    EXPECT_FALSE(source.IsOpen());
    SdkImageDescriptor image{};
    ASSERT_EQ(source.OpenFile(source.Descriptor(), path.c_str(), &image), 0);
    EXPECT_TRUE(source.IsOpen());
    EXPECT_EQ(image.number, 1);
    ASSERT_NE(image.name, nullptr);
    EXPECT_STREQ(image.name, "A001.TIF");
    EXPECT_EQ(std::string(source.Descriptor()->location.path), folder_.Path() + "/");
    EXPECT_EQ(source.Folder(), folder_.Path() + "/");
    EXPECT_EQ(source.Descriptor()->type, DC_DESCRIPTOR_IMAGE_FILE);
    SdkImageEntry entry{};
    int32_t number = 0;
    ASSERT_EQ(source.FindImage(nullptr, &number, nullptr, &entry), 0);
    EXPECT_EQ(entry.found, 1);
    EXPECT_EQ(entry.size, 20000u);
    EXPECT_EQ(entry.kind, SdkImageEntry::kKindTif);
    EXPECT_EQ(source.Close(), sdk_status::kOk);
}

struct BadPath {
    const char* what;
    std::string path;
    int32_t status;
};

TEST_F(SdkImageFileSourceTest, BadPathsGiveTheirStatusAndNoName) {
    const std::vector<BadPath> cases = {
        {"empty", "", DC_STATUS_BAD_IMAGE_PATH},
        {"bare name", "A001.TIF", DC_STATUS_BAD_IMAGE_PATH},
        {"missing file", folder_.PathOf("none.tif"), 2},
        {"missing folder", folder_.PathOf("none/A001.TIF"), 3},
        {"a folder", folder_.Path() + "/", 2},
        {"too long", folder_.Path() + "/" + std::string(240, 'n') + ".TIF", 206},
    };
    for (const BadPath& bad : cases) {
        SdkImageFileSource source;
        SdkImageDescriptor image{};
        image.name = "stale";
        EXPECT_EQ(source.OpenFile(source.Descriptor(), bad.path.c_str(), &image), bad.status) << bad.what;
        EXPECT_EQ(image.name, nullptr) << bad.what;
        EXPECT_NE(image.number, 1) << bad.what;
        EXPECT_EQ(source.Close(), sdk_status::kOk);
    }
}

TEST_F(SdkImageFileSourceTest, OpensThroughTheInterfaceAndClosesWithItsSource) {
    const std::string path = folder_.AddBytes("IMG.JPG", JpegStart(), At(10, 0));
    folder_.AddWav("IMG.WAV", 10, At(10, 1));
    const int32_t memoryBefore = SdkFrameTesting::MemoryCounter();
    int32_t status = -1;
    SdkImageDescriptor& image = OpenImageFile(path, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(factory_.Created().size(), 1u);
    FakeFileImage* opened = factory_.Created().back();
    // Opened by its path, an image carries no sound notes.
    EXPECT_FALSE(opened->HasSoundList());
    auto* source = static_cast<SdkImageFileSource*>(opened->GetSource());
    ASSERT_NE(source, nullptr);
    SdkImageEntry entry{};
    int32_t number = 0;
    ASSERT_EQ(source->FindImage(nullptr, &number, nullptr, &entry), 0);
    EXPECT_EQ(entry.kind, SdkImageEntry::kKindJpg);  // the factory found FF D8
    EXPECT_EQ(entry.image, opened);

    EXPECT_GT(SdkFrameTesting::MemoryCounter(), memoryBefore);
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), memoryBefore);
}

TEST_F(SdkImageFileSourceTest, AFailedOpenThroughTheInterfaceLeavesNothingBehind) {
    const std::string path = folder_.AddPattern("A001.TIF", 100, At(10, 0));
    const int32_t memoryBefore = SdkFrameTesting::MemoryCounter();
    int32_t status = -1;
    OpenImageFile(folder_.PathOf("none.tif"), &status);
    EXPECT_EQ(status, DC_STATUS_SOURCE_NOT_OPEN);
    OpenImageFile("A001.TIF", &status);
    EXPECT_EQ(status, DC_STATUS_BAD_IMAGE_PATH);
    factory_.FailWith(0x6001);
    SdkImageDescriptor& image = OpenImageFile(path, &status);
    EXPECT_EQ(status, 0x6001);
    EXPECT_EQ(image.handle, 0);
    // The name went with the private source: no address into freed memory stays behind.
    EXPECT_EQ(image.name, nullptr);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), memoryBefore);
}

TEST_F(SdkImageFileSourceTest, WithoutAnImageFactoryNoImageOpens) {
    const std::string path = folder_.AddPattern("A001.TIF", 100, At(10, 0));
    SdkImageFactory* saved = SdkImageFactory::Install(nullptr);
    int32_t status = -1;
    OpenImageFile(path, &status);
    SdkImageFactory::Install(saved);
    EXPECT_EQ(status, DC_STATUS_NOT_SUPPORTED);
}

}  // namespace
