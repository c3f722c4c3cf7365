// The exported source functions that call one source operation, each run through the
// same scenarios: bad descriptors, a closed SDK, a missing manager, a source that is not
// open, a failing and a succeeding operation.

#include <functional>
#include <string>

#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

enum Checks : unsigned { kPattern = 0, kOpenCheck = 1, kManagerCheck = 2 };

struct SourceRow {
    const char* name;
    std::function<int32_t(SdkSourceDescriptor*)> call;
    const char* operation;  // as the fake records it; null for the rows without an operation
    unsigned checks;
    const char* arguments;  // what the operation received, as the fake logs it
};

SdkCameraStatus statusRecord;
SdkScsiConfig configRecord;
SdkPropertyRecord propertyRecord;
SdkFolderRecord folderRecord;
uint32_t byteCount;
void* address;
char value[4];
const DCProgressRecord progress{nullptr, nullptr};

const SourceRow kSourceRows[] = {
    {"FormatCameraDisk", [](SdkSourceDescriptor* d) { return DCFormatCameraDisk(d); }, "FormatDisk", kPattern,
     "FormatDisk(none)"},
    {"FormatCameraDiskWithProgressCB",
     [](SdkSourceDescriptor* d) { return DCFormatCameraDiskWithProgressCB(d, &progress); }, "FormatDisk", kPattern,
     "FormatDisk(progress)"},
    {"RecoverCameraDisk", [](SdkSourceDescriptor* d) { return DCRecoverCameraDisk(d); }, "RecoverDisk", kPattern,
     "RecoverDisk()"},
    {"CaptureImage", [](SdkSourceDescriptor* d) { return DCCaptureImage(d); }, "CaptureImage", kPattern,
     "CaptureImage()"},
    {"DeleteImage", [](SdkSourceDescriptor* d) { return DCDeleteImage(d, 2, "A.TIF"); }, "DeleteImage", kPattern,
     "DeleteImage(2,A.TIF)"},
    {"CopyImageToFolderWithSound", [](SdkSourceDescriptor* d) { return DCCopyImageToFolder(d, 1, "/dst", "A", 1); },
     "CopyImageToFolder", kPattern, "CopyImageToFolder(1,/dst,A,sound,none)"},
    {"CopyImageToFolderFlagTwoIsNoSound",
     [](SdkSourceDescriptor* d) { return DCCopyImageToFolder(d, 1, "/dst", "A", 2); }, "CopyImageToFolder", kPattern,
     "CopyImageToFolder(1,/dst,A,nosound,none)"},
    {"CopyImageToFolderWithProgressCB",
     [](SdkSourceDescriptor* d) { return DCCopyImageToFolderWithProgressCB(d, -1, "/dst", "B", 0, &progress); },
     "CopyImageToFolder", kPattern, "CopyImageToFolder(-1,/dst,B,nosound,progress)"},
    {"LoadFirmware", [](SdkSourceDescriptor* d) { return DCLoadFirmware(d, "/fw.bin", nullptr); }, "LoadFirmware",
     kOpenCheck, "LoadFirmware(/fw.bin,none)"},
    {"LoadImageFile", [](SdkSourceDescriptor* d) { return DCLoadImageFile(d, "/imager.bin", &progress); },
     "LoadImageFile", kOpenCheck, "LoadImageFile(/imager.bin,progress)"},
    {"GetPropertyList", [](SdkSourceDescriptor* d) { return DCGetPropertyList(d, &byteCount, &address); },
     "GetPropertyList", kOpenCheck | kManagerCheck, "GetPropertyList()"},
    {"GetProperty", [](SdkSourceDescriptor* d) { return DCGetProperty(d, 7, 4, value); }, "GetProperty",
     kOpenCheck | kManagerCheck, "GetProperty(7,4)"},
    {"SetProperty", [](SdkSourceDescriptor* d) { return DCSetProperty(d, 8, 2, value); }, "SetProperty",
     kOpenCheck | kManagerCheck, "SetProperty(8,2)"},
    {"FindFirstProperty", [](SdkSourceDescriptor* d) { return DCFindFirstProperty(d, &propertyRecord); },
     "FindFirstProperty", kOpenCheck | kManagerCheck, "FindFirstProperty()"},
    {"FindNextProperty", [](SdkSourceDescriptor* d) { return DCFindNextProperty(d, &propertyRecord); },
     "FindNextProperty", kOpenCheck | kManagerCheck, "FindNextProperty()"},
    {"GetPropertyStructByName", [](SdkSourceDescriptor* d) { return DCGetPropertyStructByName(d, &propertyRecord); },
     "GetPropertyStructByName", kOpenCheck | kManagerCheck, "GetPropertyStructByName()"},
    {"GetFolderList", [](SdkSourceDescriptor* d) { return DCGetFolderList(d, "\\CARD0", &byteCount, &address); },
     "GetFolderList", kOpenCheck, "GetFolderList(\\CARD0)"},
    {"FindFirstFolder", [](SdkSourceDescriptor* d) { return DCFindFirstFolder(d, "\\", &folderRecord); },
     "FindFirstFolder", kOpenCheck | kManagerCheck, "FindFirstFolder(\\)"},
    {"FindNextFolder", [](SdkSourceDescriptor* d) { return DCFindNextFolder(d, &folderRecord); }, "FindNextFolder",
     kOpenCheck | kManagerCheck, "FindNextFolder()"},
    {"ModifyFolder", [](SdkSourceDescriptor* d) { return DCModifyFolder(d, "\\MEMORY\\A", "B", 1, 0, 0, 0); },
     "ModifyFolder", kOpenCheck | kManagerCheck, "ModifyFolder(\\MEMORY\\A,B,1,0,0,0)"},
    {"BackUpFileToFolder", [](SdkSourceDescriptor* d) { return DCBackUpFileToFolder(d, 1, "/backup"); },
     "BackUpFileToFolder", kPattern, "BackUpFileToFolder(1,/backup)"},
    {"GetStatus", [](SdkSourceDescriptor* d) { return DCGetStatus(d, &statusRecord); }, "GetStatus", kPattern,
     "GetStatus()"},
    {"GetConfig", [](SdkSourceDescriptor* d) { return DCGetConfig(d, &configRecord); }, "GetConfig", kPattern,
     "GetConfig()"},
    {"SetConfig", [](SdkSourceDescriptor* d) { return DCSetConfig(d, &configRecord); }, "SetConfig", kPattern,
     "SetConfig()"},
    {"ResetCamera", [](SdkSourceDescriptor* d) { return DCResetCamera(d); }, "ResetCamera", kPattern, "ResetCamera()"},
    {"TestCameraPassesZero", [](SdkSourceDescriptor* d) { return DCTestCamera(d); }, "TestCamera", kPattern,
     "TestCamera(0)"},
    {"PollImages",
     [](SdkSourceDescriptor* d) {
         SdkPollRecord record;
         return DCPollImages(d, &record);
     },
     "PollImages", kOpenCheck, "PollImages()"},
    {"GetImageName",
     [](SdkSourceDescriptor* d) {
         char buffer[DC_IMAGE_NAME_BUFFER_SIZE];
         return DCGetImageName(d, 4, buffer);
     },
     "GetImageName", kOpenCheck, "GetImageName(4)"},
    {"GetDirEntries", [](SdkSourceDescriptor* d) { return DCGetDirEntries(d, nullptr); }, nullptr, kOpenCheck, ""},
    {"GetWorkingDir", [](SdkSourceDescriptor* d) { return DCGetWorkingDir(d, nullptr); }, nullptr, kOpenCheck, ""},
    {"SetWorkingDir", [](SdkSourceDescriptor* d) { return DCSetWorkingDir(d, nullptr); }, nullptr, kOpenCheck, ""},
};

void PrintTo(const SourceRow& row, std::ostream* out) { *out << row.name; }

class SourceRowsTest : public SdkFrameFixture, public ::testing::WithParamInterface<SourceRow> {};

TEST_P(SourceRowsTest, AnswersEachScenarioWithTheStatusOfItsRow) {
    const SourceRow& row = GetParam();
    const bool managerCheck = (row.checks & kManagerCheck) != 0;
    const bool openCheck = (row.checks & kOpenCheck) != 0;
    SdkSourceDescriptor descriptor{};

    {
        SCOPED_TRACE("SDK closed");
        descriptor.handle = 0x00010001;
        EXPECT_EQ(row.call(&descriptor), managerCheck ? DC_STATUS_SDK_NOT_OPEN : DC_STATUS_INVALID);
    }
    {
        SCOPED_TRACE("open without a manager");
        OpenSdk(DC_OPEN_WITHOUT_FIRE_MANAGER);
        FakeSdkSource& source = AddSource(descriptor);
        const int32_t status = row.call(&descriptor);
        if (managerCheck) {
            EXPECT_EQ(status, DC_STATUS_NO_FIRE_MANAGER);
            EXPECT_TRUE(source.Calls().empty());
        } else {
            EXPECT_EQ(status, 0);
        }
        CloseSdk();
    }

    OpenSdk();
    FakeSdkSource& source = AddSource(descriptor, DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    {
        SCOPED_TRACE("null descriptor");
        EXPECT_EQ(row.call(nullptr), DC_STATUS_INVALID);
    }
    {
        SCOPED_TRACE("descriptor without a handle");
        SdkSourceDescriptor zeroed{};
        EXPECT_EQ(row.call(&zeroed), DC_STATUS_NO_HANDLE);
    }
    {
        SCOPED_TRACE("unknown handle");
        SdkSourceDescriptor foreign = descriptor;
        foreign.handle += 0x10000;
        EXPECT_EQ(row.call(&foreign), DC_STATUS_INVALID);
    }
    {
        SCOPED_TRACE("source not open");
        source.SetOpen(false);
        const int32_t status = row.call(&descriptor);
        if (openCheck) {
            EXPECT_EQ(status, DC_STATUS_SOURCE_NOT_OPEN);
        } else {
            EXPECT_EQ(status, 0);
        }
        source.SetOpen(true);
        if (row.operation != nullptr) {
            EXPECT_EQ(source.CallCount(row.operation), openCheck ? 0 : 1);
        }
    }
    if (row.operation != nullptr) {
        SCOPED_TRACE("operation fails");
        source.Script(row.operation, 0x7777);
        EXPECT_EQ(row.call(&descriptor), 0x7777);
        source.Script(row.operation, 0);
    }
    {
        SCOPED_TRACE("operation succeeds");
        EXPECT_EQ(row.call(&descriptor), 0);
        if (row.operation != nullptr) {
            ASSERT_FALSE(source.ArgumentLog().empty());
            EXPECT_EQ(source.ArgumentLog().back(), row.arguments);
        }
    }
}

class SourceRecordTest : public SdkFrameFixture {};

TEST_F(SourceRecordTest, StatusAndConfigurationRefuseANullRecordAfterThePattern) {
    OpenSdk();
    SdkSourceDescriptor descriptor{};
    FakeSdkSource& source = AddSource(descriptor, DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_SCSI);
    SdkSourceDescriptor zeroed{};
    const std::function<int32_t(SdkSourceDescriptor*)> calls[] = {
        [](SdkSourceDescriptor* d) { return DCGetStatus(d, nullptr); },
        [](SdkSourceDescriptor* d) { return DCGetConfig(d, nullptr); },
        [](SdkSourceDescriptor* d) { return DCSetConfig(d, nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i](nullptr), DC_STATUS_INVALID);
        EXPECT_EQ(calls[i](&zeroed), DC_STATUS_NO_HANDLE);
        EXPECT_EQ(calls[i](&descriptor), DC_STATUS_NULL_OUTPUT);
    }
    EXPECT_TRUE(source.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceRowsTest, ::testing::ValuesIn(kSourceRows),
                         [](const ::testing::TestParamInfo<SourceRow>& info) { return std::string(info.param.name); });

}  // namespace
