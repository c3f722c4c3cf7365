// The exported image functions, each run through the same scenarios: bad descriptors, a
// closed SDK, an image that is not valid, a failing and a succeeding operation, and
// whether the caller's descriptor was rewritten from the image.

#include <cstring>
#include <functional>
#include <string>

#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

struct ImageRow {
    const char* name;
    std::function<int32_t(SdkImageDescriptor*)> call;
    const char* operation;         // the image operation that decides
    int32_t nullDescriptorStatus;  // answer for a null descriptor
    int32_t unknownStatus;         // answer for handle 0 or an unknown handle
    bool checksValid;              // an invalid image is refused with DC_STATUS_IMAGE_NOT_OPEN
    bool statusIgnored;            // the operation's status is not looked at: the refresh always follows
    bool refreshes;                // success rewrites the caller's descriptor
};

char path[DC_PATH_SIZE];
int32_t number;
float degrees;
uint16_t factor;
uint8_t padBytes;
uint16_t balance[3];
SdkRect16 rect{10, 20, 30, 40};
SdkSoundInfo sound;
SdkImageBuffer buffer;
int32_t hidden;
char extension[32];
char description[] = "text";

constexpr int32_t kNull = DC_STATUS_NULL_IMAGE_DESCRIPTOR;
constexpr int32_t kInvalid = DC_STATUS_INVALID;

const ImageRow kImageRows[] = {
    {"SetProcessingDirectory", [](SdkImageDescriptor* d) { return DCSetProcessingDirectory(d, "/cache"); },
     "SetProcessingDirectory", kNull, kInvalid, true, false, true},
    {"GetProcessingDirectory", [](SdkImageDescriptor* d) { return DCGetProcessingDirectory(d, path); },
     "GetProcessingDirectory", kNull, kInvalid, true, true, true},
    {"GetThumbnail", [](SdkImageDescriptor* d) { return DCGetThumbnail(d, path); }, "GetThumbnail", kNull, kInvalid,
     true, false, true},
    {"GetImage", [](SdkImageDescriptor* d) { return DCGetImage(d, &buffer, nullptr); }, "GetImage", kNull, kInvalid,
     true, false, true},
    {"LoadCache", [](SdkImageDescriptor* d) { return DCLoadCache(d, nullptr, 2, &number); }, "LoadCache", kNull,
     kInvalid, true, false, true},
    {"DecompressCache", [](SdkImageDescriptor* d) { return DCDecompressCache(d, 1); }, "DecompressCache", kNull,
     kInvalid, true, false, true},
    {"CleanupCache", [](SdkImageDescriptor* d) { return DCCleanupCache(d); }, "CleanupCache", kNull, kInvalid, true,
     true, true},
    {"SaveProcessParameters", [](SdkImageDescriptor* d) { return DCSaveProcessParameters(d); }, "SaveProcessParameters",
     kInvalid, kInvalid, true, false, true},
    {"GetSoundInfo", [](SdkImageDescriptor* d) { return DCGetSoundInfo(d, 0, &sound); }, "GetSoundInfo", kNull,
     kInvalid, true, false, true},
    {"GetSound", [](SdkImageDescriptor* d) { return DCGetSound(d, &sound, path); }, "GetSound", kNull, kInvalid, true,
     false, true},
    {"SetImageType", [](SdkImageDescriptor* d) { return DCSetImageType(d, 2); }, "SetImageType", kNull, kInvalid, true,
     false, true},
    {"GetImageType", [](SdkImageDescriptor* d) { return DCGetImageType(d, &number); }, "GetImageType", kNull, kInvalid,
     true, true, true},
    {"SetRotateType", [](SdkImageDescriptor* d) { return DCSetRotateType(d, 90.0f); }, "SetRotateType", kNull, kInvalid,
     true, false, true},
    {"GetRotateType", [](SdkImageDescriptor* d) { return DCGetRotateType(d, &degrees); }, "GetRotateType", kNull,
     kInvalid, true, true, true},
    {"SetWhiteBalance", [](SdkImageDescriptor* d) { return DCSetWhiteBalance(d, 5, balance); }, "SetWhiteBalance",
     kNull, kInvalid, true, false, true},
    {"GetWhiteBalance", [](SdkImageDescriptor* d) { return DCGetWhiteBalance(d, &number, balance); }, "GetWhiteBalance",
     kNull, kInvalid, true, false, true},
    {"CalculateWhiteBalance", [](SdkImageDescriptor* d) { return DCCalculateWhiteBalance(d, &rect, balance); },
     "CalculateWhiteBalance", kNull, kInvalid, true, false, true},
    {"SetOutputWindow", [](SdkImageDescriptor* d) { return DCSetOutputWindow(d, &rect); }, "SetOutputWindow", kNull,
     kInvalid, true, false, true},
    {"GetOutputWindow",
     [](SdkImageDescriptor* d) {
         SdkRect16 out{};
         return DCGetOutputWindow(d, &out);
     },
     "MapWindowFromSensor", kNull, kInvalid, true, false, true},
    {"SetSubSample", [](SdkImageDescriptor* d) { return DCSetSubSample(d, 2); }, "SetSubSample", kNull, kInvalid, true,
     false, true},
    {"GetSubSample", [](SdkImageDescriptor* d) { return DCGetSubSample(d, &factor); }, "GetSubSample", kNull, kInvalid,
     true, true, true},
    {"SetImagePadBytes", [](SdkImageDescriptor* d) { return DCSetImagePadBytes(d, 1); }, "SetImagePadBytes", kNull,
     kInvalid, true, true, true},
    {"GetImagePadBytes", [](SdkImageDescriptor* d) { return DCGetImagePadBytes(d, &padBytes); }, "GetImagePadBytes",
     kNull, kInvalid, true, true, true},
    {"SetImageDescription", [](SdkImageDescriptor* d) { return DCSetImageDescription(d, 4, description); },
     "SetImageDescription", kNull, kInvalid, true, false, false},
    {"GetHidden", [](SdkImageDescriptor* d) { return DCGetHidden(d, 16, &hidden); }, "GetHidden", kNull, kInvalid, true,
     false, true},
    {"SetHidden", [](SdkImageDescriptor* d) { return DCSetHidden(d, 17, &hidden); }, "SetHidden", kNull, kInvalid, true,
     false, true},
    {"GetExtension", [](SdkImageDescriptor* d) { return DCGetExtension(d, 29, extension); }, "GetExtension", kInvalid,
     DC_STATUS_NO_IMAGE_HANDLE, false, false, true},
    {"SetExtension", [](SdkImageDescriptor* d) { return DCSetExtension(d, 19, 1, 0, 0, 0, 0); }, "SetExtension",
     kInvalid, kInvalid, true, false, true},
};

void PrintTo(const ImageRow& row, std::ostream* out) { *out << row.name; }

class ImageRowsTest : public SdkFrameFixture, public ::testing::WithParamInterface<ImageRow> {
protected:
    static bool WasRefreshed(const SdkImageDescriptor& d) {
        return d.number == FakeSdkImage::kMarkerNumber && d.geometry.channels == FakeSdkImage::kMarkerChannels;
    }
};

TEST_P(ImageRowsTest, AnswersEachScenarioWithTheStatusOfItsRow) {
    const ImageRow& row = GetParam();
    SdkImageDescriptor descriptor{};

    {
        SCOPED_TRACE("SDK closed");
        descriptor.handle = 0x00010001;
        EXPECT_EQ(row.call(&descriptor), row.unknownStatus);
    }

    OpenSdk();
    SdkSourceDescriptor sourceDescriptor{};
    AddSource(sourceDescriptor);
    FakeSdkImage& image = AddImage(sourceDescriptor, descriptor);
    {
        SCOPED_TRACE("null descriptor");
        EXPECT_EQ(row.call(nullptr), row.nullDescriptorStatus);
    }
    {
        SCOPED_TRACE("descriptor without a handle");
        SdkImageDescriptor zeroed{};
        EXPECT_EQ(row.call(&zeroed), row.unknownStatus);
    }
    {
        SCOPED_TRACE("unknown handle");
        SdkImageDescriptor foreign = descriptor;
        foreign.handle += 0x10000;
        EXPECT_EQ(row.call(&foreign), row.unknownStatus);
        EXPECT_FALSE(WasRefreshed(foreign));
    }
    {
        SCOPED_TRACE("image not valid");
        image.SetValid(false);
        SdkImageDescriptor copy = descriptor;
        const int32_t status = row.call(&copy);
        if (row.checksValid) {
            EXPECT_EQ(status, DC_STATUS_IMAGE_NOT_OPEN);
            EXPECT_EQ(image.CallCount(row.operation), 0);
            EXPECT_EQ(std::memcmp(&copy, &descriptor, sizeof copy), 0);
        } else {
            EXPECT_EQ(status, 0);
        }
        image.SetValid(true);
    }
    {
        SCOPED_TRACE("operation fails");
        image.Script(row.operation, 0x6F11);
        SdkImageDescriptor copy = descriptor;
        const int32_t status = row.call(&copy);
        if (row.statusIgnored) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(WasRefreshed(copy));
        } else {
            EXPECT_EQ(status, 0x6F11);
            EXPECT_EQ(std::memcmp(&copy, &descriptor, sizeof copy), 0) << "a failing call leaves the descriptor";
        }
        image.Script(row.operation, 0);
    }
    {
        SCOPED_TRACE("operation succeeds; the refresh's status is the answer");
        image.Script("UpdateDescriptorGeometry", 0x4308);
        SdkImageDescriptor copy = descriptor;
        const int32_t status = row.call(&copy);
        if (row.refreshes) {
            EXPECT_EQ(status, 0x4308);
            EXPECT_TRUE(WasRefreshed(copy));
            EXPECT_EQ(copy.handle, descriptor.handle);
            EXPECT_STREQ(copy.name, image.Name().c_str());
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(std::memcmp(&copy, &descriptor, sizeof copy), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ImageRowsTest, ::testing::ValuesIn(kImageRows),
                         [](const ::testing::TestParamInfo<ImageRow>& info) { return std::string(info.param.name); });

}  // namespace
