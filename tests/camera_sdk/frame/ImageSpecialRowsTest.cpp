// The image functions whose checks differ from the image-call pattern, and the caller
// pointers and paths that the frame checks before any operation runs.

#include <functional>
#include <string>

#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

class ImageSpecialRowsTest : public SdkFrameFixture {
protected:
    void SetUp() override {
        SdkFrameFixture::SetUp();
        OpenSdk();
        AddSource(source_);
        image_ = &AddImage(source_, descriptor_);
    }

    SdkSourceDescriptor source_{};
    SdkImageDescriptor descriptor_{};
    FakeSdkImage* image_ = nullptr;
};

TEST_F(ImageSpecialRowsTest, HiddenValuesCheckTheValueFirstAndAnswerTheRetryCountWithoutAnImage) {
    uint32_t value = 0xFFFFFFFF;
    EXPECT_EQ(DCGetHidden(nullptr, 13, &value), 0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(DCGetHidden(nullptr, 13, &value), 0) << "the count was taken";
    EXPECT_EQ(DCGetHidden(&descriptor_, 13, nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(DCGetHidden(nullptr, 16, nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(DCSetHidden(nullptr, 17, nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(image_->CallCount("GetHidden") + image_->CallCount("SetHidden"), 0);
}

TEST_F(ImageSpecialRowsTest, ExtensionsAreServedEvenByAnInvalidImageButNeedARecord) {
    char record[24];
    SdkImageDescriptor zeroed{};
    EXPECT_EQ(DCGetExtension(&zeroed, 26, record), DC_STATUS_NO_IMAGE_HANDLE);
    EXPECT_EQ(DCGetExtension(&descriptor_, 26, nullptr), DC_STATUS_INVALID);
    image_->SetValid(false);
    EXPECT_EQ(DCGetExtension(&descriptor_, 26, record), 0);
    EXPECT_EQ(image_->CallCount("GetExtension"), 1);
}

TEST_F(ImageSpecialRowsTest, DescriptionNeedsItsTextAndLeavesTheDescriptor) {
    EXPECT_EQ(DCSetImageDescription(&descriptor_, 4, nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(image_->CallCount("SetImageDescription"), 0);
}

TEST_F(ImageSpecialRowsTest, WhiteBalanceFileChecksInOrderAndNeverRefreshes) {
    const std::string longPath(DC_PATH_SIZE, 'p');
    SdkImageDescriptor noHandle = descriptor_;
    noHandle.handle = 0;
    SdkImageDescriptor noBalance = descriptor_;
    noBalance.colorFlag = 0;
    SdkImageDescriptor unknown = descriptor_;
    unknown.handle += 0x10000;
    struct Case {
        const char* what;
        SdkImageDescriptor* image;
        const char* path;
        int32_t status;
    };
    const Case cases[] = {
        {"null descriptor", nullptr, "/wb/a.wb", DC_STATUS_INVALID},
        {"null path", &descriptor_, nullptr, DC_STATUS_INVALID},
        {"path of 260 bytes", &descriptor_, longPath.c_str(), DC_STATUS_INVALID},
        {"no handle", &noHandle, "/wb/a.wb", DC_STATUS_NO_IMAGE_HANDLE},
        {"no white balance", &noBalance, "/wb/a.wb", DC_STATUS_NO_WHITE_BALANCE},
        {"unknown handle", &unknown, "/wb/a.wb", DC_STATUS_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DCWriteWhiteBalanceFile(c.image, c.path, "day"), c.status);
    }
    EXPECT_EQ(image_->CallCount("WriteWhiteBalanceFile"), 0);

    image_->Script("WriteWhiteBalanceFile", 0x6607);
    const SdkImageDescriptor before = descriptor_;
    EXPECT_EQ(DCWriteWhiteBalanceFile(&descriptor_, "/wb/a.wb", nullptr), 0x6607);
    image_->Script("WriteWhiteBalanceFile", 0);
    EXPECT_EQ(DCWriteWhiteBalanceFile(&descriptor_, std::string(DC_PATH_SIZE - 1, 'p').c_str(), nullptr), 0);
    EXPECT_EQ(std::memcmp(&before, &descriptor_, sizeof before), 0);

    CloseSdk();
    EXPECT_EQ(DCWriteWhiteBalanceFile(&noBalance, "/wb/a.wb", nullptr), DC_STATUS_INVALID);
}

struct Conversion {
    int calls = 0;
    int32_t answer = 0;
} conversion;

TEST_F(ImageSpecialRowsTest, ConvertToJpegChecksInOrderThenRunsTheConverter) {
    SdkImageBuffer buffer{};
    const uint32_t options[5] = {0, 1, 2, 0, 0};
    SdkImageDescriptor noHandle = descriptor_;
    noHandle.handle = 0;
    EXPECT_EQ(DCConvertToJPEG(nullptr, nullptr, nullptr, nullptr, nullptr), DC_STATUS_NULL_IMAGE_DESCRIPTOR);
    EXPECT_EQ(DCConvertToJPEG(&noHandle, nullptr, &buffer, nullptr, nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(DCConvertToJPEG(&noHandle, "/out.jpg", nullptr, nullptr, nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(DCConvertToJPEG(&noHandle, "/out.jpg", &buffer, nullptr, nullptr), DC_STATUS_NO_IMAGE_HANDLE);
    EXPECT_EQ(DCConvertToJPEG(&descriptor_, "/out.jpg", &buffer, nullptr, nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(DCConvertToJPEG(&descriptor_, "/out.jpg", &buffer, nullptr, options), DC_STATUS_INVALID)
        << "no converter can be created";

    conversion = Conversion{};
    conversion.answer = 0x682D;
    SdkJpegConversion::Replace(
        [](SdkImageDescriptor*, const char* path, SdkImageBuffer*, void* user, const uint32_t* given) -> SdkStatus {
            ++conversion.calls;
            EXPECT_STREQ(path, "/out.jpg");
            EXPECT_EQ(user, &conversion);
            EXPECT_EQ(given[2], 2u);
            return FromCode(conversion.answer);
        });
    EXPECT_EQ(DCConvertToJPEG(&descriptor_, "/out.jpg", &buffer, &conversion, options), 0x682D);
    EXPECT_EQ(conversion.calls, 1);
    const std::string tooLong(DC_PATH_SIZE, 'j');
    EXPECT_EQ(DCConvertToJPEG(&descriptor_, tooLong.c_str(), &buffer, &conversion, options), DC_STATUS_INVALID)
        << "the output path is a path by value";
    EXPECT_EQ(conversion.calls, 1);
}

TEST_F(ImageSpecialRowsTest, RectanglesAreMappedOnACopyAndTheCallerKeepsItsOwn) {
    const SdkRect16 given{10, 20, 30, 40};
    SdkRect16 rect = given;
    uint16_t values[3];
    EXPECT_EQ(DCCalculateWhiteBalance(&descriptor_, &rect, values), 0);
    EXPECT_EQ(std::memcmp(&rect, &given, sizeof rect), 0);
    EXPECT_EQ(image_->LastRect().x, 20) << "the image got the rectangle in sensor orientation";
    EXPECT_EQ(DCSetOutputWindow(&descriptor_, &rect), 0);
    EXPECT_EQ(std::memcmp(&rect, &given, sizeof rect), 0);
    EXPECT_EQ(image_->LastRect().y, 10);
    EXPECT_EQ(DCCalculateWhiteBalance(&descriptor_, nullptr, values), DC_STATUS_INVALID);
    EXPECT_EQ(DCSetOutputWindow(&descriptor_, nullptr), DC_STATUS_INVALID);

    image_->Script("MapWindowToSensor", 0x4308);
    EXPECT_EQ(DCSetOutputWindow(&descriptor_, &rect), 0x4308);
    EXPECT_EQ(image_->CallCount("SetOutputWindow"), 1) << "a rectangle that does not fit goes no further";
    image_->Script("MapWindowToSensor", 0);

    SdkRect16 window{};
    EXPECT_EQ(DCGetOutputWindow(&descriptor_, &window), 0);
    EXPECT_EQ(window.x, 2);
    EXPECT_EQ(window.y, 1);
}

TEST_F(ImageSpecialRowsTest, SetImageTypeWritesTheColourSpaceTag) {
    EXPECT_EQ(DCSetImageType(&descriptor_, 2), 0);
    EXPECT_EQ(std::memcmp(descriptor_.colorSpace, "sRGB", 4), 0);
    image_->Script("SetImageType", DC_STATUS_BAD_OUTPUT_TYPE);
    EXPECT_EQ(DCSetImageType(&descriptor_, 99), DC_STATUS_BAD_OUTPUT_TYPE);
    EXPECT_EQ(image_->CallCount("UpdateColorSpace"), 1);
}

TEST_F(ImageSpecialRowsTest, GettersRefuseANullOutputBeforeTheImageRuns) {
    int32_t number;
    uint16_t values[3];
    const std::function<int32_t()> calls[] = {
        [&] { return DCGetProcessingDirectory(&descriptor_, nullptr); },
        [&] { return DCGetImageType(&descriptor_, nullptr); },
        [&] { return DCGetRotateType(&descriptor_, nullptr); },
        [&] { return DCGetSubSample(&descriptor_, nullptr); },
        [&] { return DCGetImagePadBytes(&descriptor_, nullptr); },
        [&] { return DCGetWhiteBalance(&descriptor_, nullptr, values); },
        [&] { return DCGetWhiteBalance(&descriptor_, &number, nullptr); },
        [&] { return DCGetOutputWindow(&descriptor_, nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        const SdkImageDescriptor before = descriptor_;
        EXPECT_EQ(calls[i](), DC_STATUS_NULL_OUTPUT);
        EXPECT_EQ(std::memcmp(&before, &descriptor_, sizeof before), 0);
    }
    EXPECT_EQ(image_->Calls().size(), 1u) << "only the fixture's SetHandle";
}

TEST_F(ImageSpecialRowsTest, PathsPassedByValueMustFitTheirBuffer) {
    SdkSourceDescriptor camera{};
    FakeSdkSource& source = AddSource(camera, DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    const std::string fits(DC_PATH_SIZE - 1, 'f');
    const std::string tooLong(DC_PATH_SIZE, 'f');
    const std::function<int32_t(const char*)> calls[] = {
        [&](const char* p) { return DCSetProcessingDirectory(&descriptor_, p); },
        [&](const char* p) { return DCLoadFirmware(&camera, p, nullptr); },
        [&](const char* p) { return DCLoadImageFile(&camera, p, nullptr); },
        [&](const char* p) { return DCBackUpFileToFolder(&camera, 0, p); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i](tooLong.c_str()), DC_STATUS_INVALID);
        EXPECT_EQ(calls[i](nullptr), DC_STATUS_INVALID);
        EXPECT_EQ(calls[i](fits.c_str()), 0);
    }
    EXPECT_EQ(source.Calls().size(), 3u);
    EXPECT_EQ(image_->CallCount("SetProcessingDirectory"), 1);
}

}  // namespace
