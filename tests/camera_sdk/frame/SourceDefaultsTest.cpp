// What a source class does not provide: every operation of the base answers
// DC_STATUS_NOT_SUPPORTED and does nothing, and the exported functions pass that on.

#include <functional>
#include <memory>
#include <string>

#include "sdk_base/source/SdkCompanionList.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

// A source that provides nothing but what every class must: its size and being open.
class BareSource : public SdkSource {
public:
    bool IsOpen() override { return true; }
    int32_t MemorySize() override { return 64; }
};

class SourceDefaultsTest : public SdkFrameFixture {
protected:
    void SetUp() override {
        SdkFrameFixture::SetUp();
        OpenSdk();
        descriptor_.type = DC_DESCRIPTOR_CAMERA_FOLDER;
        descriptor_.kind = DC_CAMERA_KIND_FIRE;
        descriptor_.handle = static_cast<uint32_t>(SdkFrameTesting::RegisterSource(&source_));
    }

    void TearDown() override {
        SdkFrameTesting::UnregisterSource(static_cast<int32_t>(descriptor_.handle));
        SdkFrameFixture::TearDown();
    }

    BareSource source_;
    SdkSourceDescriptor descriptor_{};
};

TEST_F(SourceDefaultsTest, ExportedFunctionsPassOnNotSupported) {
    SdkSourceDescriptor* d = &descriptor_;
    SdkCameraStatus status{};
    SdkScsiConfig config{};
    SdkPropertyRecord property{};
    SdkFolderRecord folder{};
    SdkPollRecord poll{};
    uint32_t count = 0;
    void* address = nullptr;
    char value[4] = {};
    const DCProgressRecord progress{nullptr, nullptr};
    const std::function<int32_t()> calls[] = {
        [&] { return DCFormatCameraDisk(d); },
        [&] { return DCFormatCameraDiskWithProgressCB(d, &progress); },
        [&] { return DCRecoverCameraDisk(d); },
        [&] { return DCCaptureImage(d); },
        [&] { return DCDeleteImage(d, 0, nullptr); },
        [&] { return DCCopyImageToFolder(d, 0, "/dst", nullptr, 1); },
        [&] { return DCCopyImageToFolderWithProgressCB(d, 0, "/dst", nullptr, 0, &progress); },
        [&] { return DCLoadFirmware(d, "/fw.bin", nullptr); },
        [&] { return DCLoadImageFile(d, "/imager.bin", nullptr); },
        [&] { return DCGetPropertyList(d, &count, &address); },
        [&] { return DCGetProperty(d, 1, 4, value); },
        [&] { return DCSetProperty(d, 1, 4, value); },
        [&] { return DCFindFirstProperty(d, &property); },
        [&] { return DCFindNextProperty(d, &property); },
        [&] { return DCGetPropertyStructByName(d, &property); },
        [&] { return DCGetFolderList(d, "\\", &count, &address); },
        [&] { return DCFindFirstFolder(d, "\\", &folder); },
        [&] { return DCFindNextFolder(d, &folder); },
        [&] { return DCModifyFolder(d, "\\A", "B", 1, 0, 0, 0); },
        [&] { return DCBackUpFileToFolder(d, 0, "/backup"); },
        [&] { return DCGetStatus(d, &status); },
        [&] { return DCGetConfig(d, &config); },
        [&] { return DCSetConfig(d, &config); },
        [&] { return DCResetCamera(d); },
        [&] { return DCTestCamera(d); },
        [&] { return DCPollImages(d, &poll); },
        [&] { return DCRenameImage(d, nullptr, 0, nullptr, "NEW.TIF", nullptr); },
        [&] { return DCCloseSource(d); },
    };
    const int32_t counter = SdkFrameTesting::MemoryCounter();
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i](), DC_STATUS_NOT_SUPPORTED);
    }
    EXPECT_EQ(SdkFrame::Sources()->Find(static_cast<int32_t>(descriptor_.handle)), &source_)
        << "a close that the class does not provide leaves the source registered";
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), counter);

    char name[DC_IMAGE_NAME_BUFFER_SIZE];
    name[0] = 'x';
    EXPECT_EQ(DCGetImageName(d, 0, name), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(name[0], '\0');
    SdkImageDescriptor image{};
    image.handle = 77;
    EXPECT_EQ(DCOpenImage(d, 0, nullptr, &image), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(image.handle, 0) << "no image: nothing registered";
    EXPECT_EQ(SdkFrame::Images()->Count(), 0u);
}

TEST_F(SourceDefaultsTest, OperationsWithoutAnExportedFunctionDoNothing) {
    SdkSource& s = source_;
    const SdkSourceDescriptor zero{};
    EXPECT_EQ(std::memcmp(BareSource().Descriptor(), &zero, sizeof zero), 0) << "the copy starts zeroed";
    uint32_t size = 1;
    uint16_t date = 1;
    uint16_t time = 1;
    char buffer[8] = {};
    SdkImageEntry entry{};
    int32_t number = 0;
    const std::function<SdkStatus()> calls[] = {
        [&] { return s.FindCamera(&descriptor_); },
        [&] { return s.Open(&descriptor_); },
        [&] { return s.Close(); },
        [&] { return s.CloseImage(nullptr); },
        [&] { return s.CopyImageFile(0, "/dst/A.TIF", nullptr, false); },
        [&] { return s.ListImages("tif", 0, nullptr); },
        [&] { return s.GetImageInfoByName("A.TIF", &size, &date, &time); },
        [&] { return s.GetImageInfo(0, &size, &date, &time); },
        [&] { return s.ReadFileByName("A.TIF", 4, buffer, 0, 0, 0); },
        [&] { return s.ReadImageData(0, 4, buffer, 0, 0, 0); },
        [&] { return s.WriteImageData(0, 4, buffer, 0, 0); },
        [&] { return s.WriteFileByName("A.TIF", 4, buffer, 0, 0); },
        [&] { return s.SetImageSize(0, 10); },
        [&] { return s.SetImageKind(0, 1); },
        [&] { return s.FindImage(&descriptor_, &number, nullptr, &entry); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i](), sdk_status::kNotSupported);
    }
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(s.OpenCompanions("wav", 0), nullptr);
    EXPECT_EQ(s.OpenCompanionsByName("wav", "A.TIF"), nullptr);
    s.InvalidateImageList();
    s.OnStatus(257);

    uint32_t device = 0xFFFFFFFF;
    EXPECT_EQ(s.GetDeviceHandle(&device), sdk_status::kNotSupported);
    EXPECT_EQ(device, 0u) << "written, so the status dispatch can compare without the status";
}

}  // namespace
