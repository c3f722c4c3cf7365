// Images from opening to closing: DCOpenImage, DCOpenImageFile with its private source,
// DCCloseImage, and renaming an image of a camera folder.

#include <memory>
#include <string>

#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

class ImageLifecycleTest : public SdkFrameFixture {
protected:
    void SetUp() override {
        SdkFrameFixture::SetUp();
        OpenSdk();
    }
};

TEST_F(ImageLifecycleTest, OpenImageChecksInOrder) {
    SdkSourceDescriptor source{};
    FakeSdkSource& fake = AddSource(source);
    SdkSourceDescriptor zeroed{};
    SdkSourceDescriptor unknown = source;
    unknown.handle += 0x10000;
    SdkImageDescriptor image{};
    struct Case {
        const char* what;
        SdkSourceDescriptor* source;
        int32_t number;
        const char* name;
        SdkImageDescriptor* image;
        int32_t status;
    };
    const Case cases[] = {
        {"null source", nullptr, 0, nullptr, &image, DC_STATUS_INVALID},
        {"no handle", &zeroed, 0, nullptr, &image, DC_STATUS_NO_HANDLE},
        {"unknown handle", &unknown, 0, nullptr, &image, DC_STATUS_INVALID},
        {"neither number nor name", &source, -1, nullptr, &image, DC_STATUS_NO_IMAGE_SELECTED},
        {"number and name", &source, 3, "A.TIF", &image, DC_STATUS_AMBIGUOUS_IMAGE},
        {"number below -1", &source, -2, nullptr, &image, DC_STATUS_AMBIGUOUS_IMAGE},
        {"null image descriptor", &source, 0, nullptr, nullptr, DC_STATUS_NULL_OPEN_DESCRIPTOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DCOpenImage(c.source, c.number, c.name, c.image), c.status);
    }
    fake.SetOpen(false);
    EXPECT_EQ(DCOpenImage(&source, 0, nullptr, &image), DC_STATUS_SOURCE_NOT_OPEN);
    EXPECT_EQ(fake.CallCount("OpenImage"), 0);
    CloseSdk();
    EXPECT_EQ(DCOpenImage(&unknown, 0, nullptr, &image), DC_STATUS_INVALID);
}

TEST_F(ImageLifecycleTest, OpenAndCloseKeepTheCounterAndZeroTheDescriptor) {
    SdkSourceDescriptor source{};
    FakeSdkSource& fake = AddSource(source);
    const int32_t base = SdkFrameTesting::MemoryCounter();
    SdkImageDescriptor image{};

    EXPECT_EQ(DCOpenImage(&source, -1, "IMG.TIF", &image), 0);
    ASSERT_NE(fake.LastImage(), nullptr);
    EXPECT_EQ(fake.ArgumentLog().back(), "OpenImage(-1,IMG.TIF)");
    EXPECT_NE(image.handle, 0);
    EXPECT_EQ(fake.LastImage()->Handle(), image.handle);
    EXPECT_EQ(image.geometry.channels, FakeSdkImage::kMarkerChannels);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base + 4108);

    const int destroyedBefore = FakeSdkImage::Destroyed();
    const SdkImageDescriptor copy = image;
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(FakeSdkImage::Destroyed(), destroyedBefore + 1);
    const SdkImageDescriptor zero{};
    EXPECT_EQ(std::memcmp(&image, &zero, sizeof image), 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
    SdkImageDescriptor stale = copy;
    EXPECT_EQ(DCCloseImage(&stale), DC_STATUS_INVALID);
    EXPECT_EQ(DCGetThumbnail(&stale, nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(DCCloseImage(nullptr), DC_STATUS_NULL_IMAGE_DESCRIPTOR);
}

TEST_F(ImageLifecycleTest, FailedOpenDestroysTheImageAndRegistersNothing) {
    SdkSourceDescriptor source{};
    FakeSdkSource& fake = AddSource(source);
    const int32_t base = SdkFrameTesting::MemoryCounter();
    const int destroyedBefore = FakeSdkImage::Destroyed();
    SdkImageDescriptor image{};
    SdkFrameTesting::SetHandleCounters(0x100, 0x200, 0);

    fake.Script("OpenImage", 0x6002);
    EXPECT_EQ(DCOpenImage(&source, 0, nullptr, &image), 0x6002);
    EXPECT_EQ(FakeSdkImage::Destroyed(), destroyedBefore + 1);
    EXPECT_EQ(image.handle, 0x201) << "the removed handle stays in the descriptor";
    EXPECT_EQ(SdkFrame::Images()->Count(), 0u);

    fake.SetOpenImageGivesNothing(true);
    EXPECT_EQ(DCOpenImage(&source, 0, nullptr, &image), 0x6002);
    EXPECT_EQ(image.handle, 0) << "no image: handle 0, yet the counter moved on";
    fake.Script("OpenImage", 0);
    EXPECT_EQ(DCOpenImage(&source, 0, nullptr, &image), DC_STATUS_INVALID) << "success without an image";
    SdkImageDescriptor next{};
    fake.SetOpenImageGivesNothing(false);
    EXPECT_EQ(DCOpenImage(&source, 0, nullptr, &next), 0);
    EXPECT_EQ(next.handle, 0x204);
    EXPECT_EQ(DCCloseImage(&next), 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
}

// The private source of DCOpenImageFile.
struct ImageFileScript {
    SdkStatus closeStatus = sdk_status::kOk;
    SdkStatus openStatus = sdk_status::kOk;
    SdkStatus imageGeometryStatus = sdk_status::kOk;
    int made = 0;
} fileScript;

SdkSourceFactory::Creators ImageFileCreators() {
    SdkSourceFactory::Creators creators;
    creators.imageFileSource = []() -> std::unique_ptr<SdkSource> {
        auto source = std::make_unique<FakeSdkSource>(DC_DESCRIPTOR_IMAGE_FILE);
        source->Script("Close", fileScript.closeStatus);
        source->SetMemorySize(500);
        source->ScriptNewImages("UpdateDescriptorGeometry", fileScript.imageGeometryStatus);
        ++fileScript.made;
        return source;
    };
    creators.openImageFile = [](SdkSource&, SdkSourceDescriptor* own, const char* path,
                                SdkImageDescriptor* image) -> SdkStatus {
        if (path == nullptr || *path == '\0' || std::strchr(path, '/') == nullptr) {
            return sdk_status::kBadImagePath;
        }
        if (fileScript.openStatus) {
            return fileScript.openStatus;
        }
        std::strncpy(own->location.path, path, DC_PATH_SIZE - 1);
        image->number = 1;
        return sdk_status::kOk;
    };
    return creators;
}

TEST_F(ImageLifecycleTest, ImageFileLivesWithItsPrivateSource) {
    fileScript = ImageFileScript{};
    SdkSourceFactory::Replace(ImageFileCreators());
    const int32_t base = SdkFrameTesting::MemoryCounter();
    const int sourcesDestroyed = FakeSdkSource::Destroyed();
    SdkImageDescriptor image{};

    EXPECT_EQ(DCOpenImageFile("", &image), DC_STATUS_BAD_IMAGE_PATH);
    EXPECT_EQ(DCOpenImageFile("name-only.tif", &image), DC_STATUS_BAD_IMAGE_PATH);
    fileScript.openStatus = sdk_status::kNoSuchEntry;
    EXPECT_EQ(DCOpenImageFile("/photos/a.tif", &image), DC_STATUS_SOURCE_NOT_OPEN) << "other failures read as 0x4110";
    EXPECT_EQ(DCOpenImageFile("/photos/a.tif", nullptr), DC_STATUS_NULL_OPEN_DESCRIPTOR);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u);
    EXPECT_EQ(FakeSdkSource::Destroyed(), sourcesDestroyed + fileScript.made);

    fileScript.openStatus = sdk_status::kOk;
    fileScript.closeStatus = SdkStatus{0x7001};  // the private source cannot close cleanly (a code of its own)
    ASSERT_EQ(DCOpenImageFile("/photos/a.tif", &image), 0);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 1u);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base + 500 + 4108);

    EXPECT_EQ(DCCloseImage(&image), 0x7001);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u) << "the private source goes with its image";
    EXPECT_EQ(FakeSdkSource::Destroyed(), sourcesDestroyed + fileScript.made);
    EXPECT_EQ(image.handle, 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
}

TEST_F(ImageLifecycleTest, ImageFileWhoseGeometryFailsGoesWithItsPrivateSource) {
    fileScript = ImageFileScript{};
    fileScript.imageGeometryStatus = sdk_status::kBadRotation;
    SdkSourceFactory::Replace(ImageFileCreators());
    const int32_t base = SdkFrameTesting::MemoryCounter();
    const int imagesDestroyed = FakeSdkImage::Destroyed();
    SdkImageDescriptor image{};

    EXPECT_EQ(DCOpenImageFile("/photos/a.tif", &image), DC_STATUS_BAD_ROTATION);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u);
    EXPECT_EQ(SdkFrame::Images()->Count(), 0u) << "no image is left behind on a destroyed source";
    EXPECT_EQ(FakeSdkImage::Destroyed(), imagesDestroyed + 1);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
    EXPECT_EQ(DCCloseImage(&image), DC_STATUS_INVALID);
}

TEST_F(ImageLifecycleTest, PrivateSourceTakesAlongImagesOpenedOnItThroughAForgedHandle) {
    fileScript = ImageFileScript{};
    SdkSourceFactory::Replace(ImageFileCreators());
    const int32_t base = SdkFrameTesting::MemoryCounter();
    SdkImageDescriptor image{};
    ASSERT_EQ(DCOpenImageFile("/photos/a.tif", &image), 0);
    SdkSourceDescriptor forged{};
    forged.handle = SdkFrame::Sources()->FirstId();  // the private source's handle, guessed
    SdkImageDescriptor second{};
    ASSERT_EQ(DCOpenImage(&forged, 0, nullptr, &second), 0);

    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u);
    EXPECT_EQ(SdkFrame::Images()->Count(), 0u) << "no image is left on the destroyed source";
    int32_t type = 0;
    EXPECT_EQ(DCGetImageType(&second, &type), DC_STATUS_INVALID);
    EXPECT_EQ(DCCloseImage(&second), DC_STATUS_INVALID);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
}

TEST_F(ImageLifecycleTest, OpenImageFileTakesItsPathByValue) {
    fileScript = ImageFileScript{};
    SdkSourceFactory::Replace(ImageFileCreators());
    SdkImageDescriptor image{};
    EXPECT_EQ(DCOpenImageFile(nullptr, &image), DC_STATUS_BAD_IMAGE_PATH) << "no path reads as an empty one";
    const std::string tooLong = "/" + std::string(DC_PATH_SIZE - 1, 'p');
    EXPECT_EQ(DCOpenImageFile(tooLong.c_str(), &image), DC_STATUS_INVALID);
    EXPECT_EQ(fileScript.made, 0) << "refused before any source is made";

    const std::string fits = "/" + std::string(DC_PATH_SIZE - 2, 'p');
    ASSERT_EQ(DCOpenImageFile(fits.c_str(), &image), 0);
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u);
}

TEST_F(ImageLifecycleTest, OpenImageFileWithoutTheSourceClassIsNotOpen) {
    SdkImageDescriptor image{};
    EXPECT_EQ(DCOpenImageFile("/photos/a.tif", &image), DC_STATUS_SOURCE_NOT_OPEN);
    CloseSdk();
    EXPECT_EQ(DCOpenImageFile("/photos/a.tif", &image), DC_STATUS_INVALID);
}

class RenameImageTest : public ImageLifecycleTest {
protected:
    void SetUp() override {
        ImageLifecycleTest::SetUp();
        folderSource_ = &AddSource(folder_, DC_DESCRIPTOR_CAMERA_FOLDER, DC_CAMERA_KIND_FIRE);
    }

    SdkSourceDescriptor folder_{};
    FakeSdkSource* folderSource_ = nullptr;
};

TEST_F(RenameImageTest, RefusesBadArgumentsInOrder) {
    SdkSourceDescriptor files{};
    AddSource(files);
    SdkSourceDescriptor unknown = folder_;
    unknown.handle += 0x10000;
    SdkImageDescriptor image{};
    int reserved = 0;
    struct Case {
        const char* what;
        SdkSourceDescriptor* folder;
        SdkImageDescriptor* image;
        int32_t number;
        const char* name;
        const void* reserved;
        int32_t status;
    };
    const Case cases[] = {
        {"null folder", nullptr, nullptr, 0, nullptr, nullptr, DC_STATUS_NO_HANDLE},
        {"unknown folder", &unknown, nullptr, 0, nullptr, nullptr, DC_STATUS_NO_HANDLE},
        {"not a camera folder", &files, nullptr, 0, nullptr, nullptr, DC_STATUS_SOURCE_NOT_OPEN},
        {"reserved before naming", &folder_, nullptr, 3, "A", &reserved, DC_STATUS_BAD_FLAGS},
        {"descriptor and number", &folder_, &image, 0, nullptr, nullptr, DC_STATUS_AMBIGUOUS_IMAGE},
        {"descriptor and name", &folder_, &image, -1, "A", nullptr, DC_STATUS_AMBIGUOUS_IMAGE},
        {"nothing named", &folder_, nullptr, -1, nullptr, nullptr, DC_STATUS_NO_IMAGE_SELECTED},
        {"number and name", &folder_, nullptr, 3, "A", nullptr, DC_STATUS_AMBIGUOUS_IMAGE},
        {"number below -1", &folder_, nullptr, -2, nullptr, nullptr, DC_STATUS_AMBIGUOUS_IMAGE},
        {"descriptor without image", &folder_, &image, -1, nullptr, nullptr, DC_STATUS_NO_IMAGE_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DCRenameImage(c.folder, c.image, c.number, c.name, "NEW.TIF", c.reserved), c.status);
    }
    EXPECT_EQ(folderSource_->CallCount("RenameImage"), 0);
    folderSource_->SetOpen(false);
    EXPECT_EQ(DCRenameImage(&folder_, nullptr, 0, nullptr, "NEW.TIF", nullptr), DC_STATUS_SOURCE_NOT_OPEN);
}

TEST_F(RenameImageTest, ByNumberOrNameRefusesAnOpenImage) {
    EXPECT_EQ(DCRenameImage(&folder_, nullptr, -1, "OLD.TIF", "NEW.TIF", nullptr), 0);
    EXPECT_EQ(folderSource_->ArgumentLog().back(), "RenameImage(-1,OLD.TIF,NEW.TIF,null)");
    EXPECT_EQ(DCRenameImage(&folder_, nullptr, 2, nullptr, "NEW.TIF", nullptr), 0);
    EXPECT_EQ(folderSource_->ArgumentLog().back(), "RenameImage(2,(null),NEW.TIF,null)");
    folderSource_->SetFoundEntryHoldsImage(true);
    EXPECT_EQ(DCRenameImage(&folder_, nullptr, 2, nullptr, "NEW.TIF", nullptr), DC_STATUS_IMAGE_IS_OPEN);
    EXPECT_EQ(folderSource_->CallCount("RenameImage"), 2);
}

TEST_F(RenameImageTest, OpenImageIsRenamedByTheNameItHoldsItself) {
    SdkImageDescriptor image{};
    FakeSdkImage& fake = AddImage(folder_, image);
    static const char forged[] = "FORGED.TIF";
    image.name = forged;  // the caller's copy is never trusted for the old name

    EXPECT_EQ(DCRenameImage(&folder_, &image, -1, nullptr, "NEW.TIF", nullptr), 0);
    EXPECT_EQ(folderSource_->ArgumentLog().back(), "RenameImage(-1,IMG_0001.TIF,NEW.TIF,null)");
    EXPECT_EQ(fake.Name(), "NEW.TIF");
    EXPECT_STREQ(image.name, "NEW.TIF");
    EXPECT_EQ(image.geometry.channels, FakeSdkImage::kMarkerChannels);

    SdkImageDescriptor closed = image;
    closed.handle += 0x10000;
    EXPECT_EQ(DCRenameImage(&folder_, &closed, -1, nullptr, "OTHER.TIF", nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(folderSource_->CallCount("RenameImage"), 1);
}

TEST_F(RenameImageTest, OpenImageOfAnotherSourceIsNotRenamedInThisFolder) {
    SdkSourceDescriptor otherFolder{};
    AddSource(otherFolder, DC_DESCRIPTOR_CAMERA_FOLDER, DC_CAMERA_KIND_FIRE);
    SdkImageDescriptor image{};
    FakeSdkImage& fake = AddImage(otherFolder, image);

    EXPECT_EQ(DCRenameImage(&folder_, &image, -1, nullptr, "NEW.TIF", nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(folderSource_->CallCount("RenameImage"), 0);
    EXPECT_EQ(fake.Name(), "IMG_0001.TIF");
    EXPECT_EQ(DCRenameImage(&otherFolder, &image, -1, nullptr, "NEW.TIF", nullptr), 0);
    EXPECT_EQ(fake.Name(), "NEW.TIF");
}

TEST_F(RenameImageTest, NeedsTheManager) {
    CloseSdk();
    OpenSdk(DC_OPEN_WITHOUT_FIRE_MANAGER);
    SdkSourceDescriptor folder{};
    AddSource(folder, DC_DESCRIPTOR_CAMERA_FOLDER, DC_CAMERA_KIND_FIRE);
    EXPECT_EQ(DCRenameImage(&folder, nullptr, 1, nullptr, "NEW.TIF", nullptr), DC_STATUS_NO_FIRE_MANAGER);
}

}  // namespace
