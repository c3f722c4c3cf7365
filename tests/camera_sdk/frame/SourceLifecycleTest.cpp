// Sources from creation to close: DCOpenSource, DCOpenCameraFolder, DCCloseSource, camera
// enumeration, polling, naming and renaming.

#include <cstring>
#include <memory>
#include <string>

#include "camera_sdk/frame/SdkDriverState.h"
#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

// What the next source made by a creator looks like, and the last one made.
struct NextSource {
    bool open = true;
    int32_t openStatus = 0;
    int32_t closeStatus = 0;
    int32_t memorySize = 100;
    FakeSdkSource* made = nullptr;
    int made_count = 0;
    SdkSource* boundCamera = nullptr;
};
NextSource next;

std::unique_ptr<SdkSource> Make(int32_t type, uint32_t kind) {
    auto source = std::make_unique<FakeSdkSource>(type, kind);
    source->SetOpen(next.open);
    source->Script("Open", next.openStatus);
    source->Script("Close", next.closeStatus);
    source->SetMemorySize(next.memorySize);
    next.made = source.get();
    ++next.made_count;
    return source;
}

SdkSourceFactory::Creators ScriptedSourceCreators() {
    SdkSourceFactory::Creators creators;
    creators.fileSource = [](const SdkSourceDescriptor&) { return Make(DC_DESCRIPTOR_FOLDER, 0); };
    creators.scsiCamera = [](const SdkSourceDescriptor*) { return Make(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_SCSI); };
    creators.fireCamera = [](SdkFireManager&, const SdkSourceDescriptor*) {
        return Make(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    };
    creators.cameraFolder = [](const SdkSourceDescriptor&) {
        return Make(DC_DESCRIPTOR_CAMERA_FOLDER, DC_CAMERA_KIND_FIRE);
    };
    creators.bindFolderToCamera = [](SdkSource&, SdkSource& camera) { next.boundCamera = &camera; };
    return creators;
}

class SourceLifecycleTest : public SdkFrameFixture {
protected:
    void SetUp() override {
        SdkFrameFixture::SetUp();
        next = NextSource{};
        SdkSourceFactory::Replace(ScriptedSourceCreators());
        OpenSdk();
    }

    static SdkSourceDescriptor Descriptor(int32_t type, uint32_t kind = 0, const char* path = "/photos") {
        SdkSourceDescriptor d{};
        d.type = type;
        d.kind = kind;
        std::strncpy(d.location.path, path, sizeof d.location.path - 1);
        return d;
    }
};

TEST_F(SourceLifecycleTest, OpenSourceChoosesTheClassByTypeAndKind) {
    struct Case {
        int32_t type;
        uint32_t kind;
        int32_t status;
    };
    const Case cases[] = {
        {DC_DESCRIPTOR_FOLDER, 0, 0},
        {DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_SCSI, 0},
        {DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE, 0},
        {DC_DESCRIPTOR_CAMERA, 5, DC_STATUS_WRONG_DESCRIPTOR},
        {DC_DESCRIPTOR_CAMERA_FOLDER, DC_CAMERA_KIND_FIRE, DC_STATUS_WRONG_DESCRIPTOR},
        {DC_DESCRIPTOR_IMAGE_FILE, 0, DC_STATUS_WRONG_DESCRIPTOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + static_cast<int32_t>(c.kind));
        SdkSourceDescriptor d = Descriptor(c.type, c.kind);
        next.made = nullptr;
        EXPECT_EQ(DCOpenSource(&d), c.status);
        if (c.status == 0) {
            ASSERT_NE(next.made, nullptr);
            EXPECT_EQ(next.made->Descriptor()->kind, c.kind);
            EXPECT_NE(d.handle, 0u);
            EXPECT_EQ(DCCloseSource(&d), 0);
        } else {
            EXPECT_EQ(next.made, nullptr);
        }
    }
}

TEST_F(SourceLifecycleTest, FailedOpensRegisterNothingAndLeaveTheHandleField) {
    const int32_t base = SdkFrameTesting::MemoryCounter();
    const int destroyedBefore = FakeSdkSource::Destroyed();
    SdkSourceDescriptor d = Descriptor(DC_DESCRIPTOR_FOLDER);
    d.handle = 0x1234;

    next.open = false;
    EXPECT_EQ(DCOpenSource(&d), DC_STATUS_SOURCE_NOT_OPEN);
    next.open = true;
    next.openStatus = 0x5F03;
    EXPECT_EQ(DCOpenSource(&d), 0x5F03);

    EXPECT_EQ(d.handle, 0x1234u);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u);
    EXPECT_EQ(FakeSdkSource::Destroyed(), destroyedBefore + 2);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
}

TEST_F(SourceLifecycleTest, PathFieldWithoutTerminatorCannotMakeASource) {
    SdkSourceDescriptor d = Descriptor(DC_DESCRIPTOR_FOLDER);
    std::memset(d.location.path, 'a', sizeof d.location.path);
    EXPECT_EQ(DCOpenSource(&d), DC_STATUS_INVALID);
    EXPECT_EQ(next.made_count, 0);
}

TEST_F(SourceLifecycleTest, CardWarningStillOpensTheSource) {
    SdkSourceDescriptor d = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_SCSI);
    next.openStatus = DC_STATUS_CARD_WARNING;
    EXPECT_EQ(DCOpenSource(&d), DC_STATUS_CARD_WARNING);
    EXPECT_NE(d.handle, 0u);
    EXPECT_EQ(DCCloseSource(&d), 0);
}

TEST_F(SourceLifecycleTest, CloseZeroesTheDescriptorAndForgetsTheHandleForGood) {
    const int32_t base = SdkFrameTesting::MemoryCounter();
    SdkSourceDescriptor d = Descriptor(DC_DESCRIPTOR_FOLDER);
    next.memorySize = 640;
    ASSERT_EQ(DCOpenSource(&d), 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base + 640);
    const SdkSourceDescriptor copy = d;

    next.made->Script("Close", 0x7002);
    EXPECT_EQ(DCCloseSource(&d), 0x7002) << "a failed close leaves the source open";
    EXPECT_EQ(d.handle, copy.handle);
    next.made->Script("Close", 0);
    EXPECT_EQ(DCCloseSource(&d), 0);

    const SdkSourceDescriptor zero{};
    EXPECT_EQ(std::memcmp(&d, &zero, sizeof d), 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
    SdkSourceDescriptor stale = copy;
    EXPECT_EQ(DCCaptureImage(&stale), DC_STATUS_INVALID);
    EXPECT_EQ(DCCaptureImage(&d), DC_STATUS_NO_HANDLE);
    EXPECT_EQ(DCCloseSource(&stale), DC_STATUS_NO_HANDLE);
    EXPECT_EQ(DCCloseSource(nullptr), DC_STATUS_NO_HANDLE);
}

TEST_F(SourceLifecycleTest, CloseTakesTheImagesLeftOpenWithTheSource) {
    const int32_t base = SdkFrameTesting::MemoryCounter();
    SdkSourceDescriptor d = Descriptor(DC_DESCRIPTOR_FOLDER);
    ASSERT_EQ(DCOpenSource(&d), 0);
    SdkImageDescriptor first{};
    SdkImageDescriptor second{};
    ASSERT_EQ(DCOpenImage(&d, 0, nullptr, &first), 0);
    ASSERT_EQ(DCOpenImage(&d, 1, nullptr, &second), 0);
    const int imagesDestroyed = FakeSdkImage::Destroyed();

    // The caller closes the source first: its images go with it instead of being left
    // behind with a dangling source.
    EXPECT_EQ(DCCloseSource(&d), 0);
    EXPECT_EQ(FakeSdkImage::Destroyed(), imagesDestroyed + 2);
    EXPECT_EQ(SdkFrame::Images()->Count(), 0u);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
    int32_t type = 0;
    EXPECT_EQ(DCGetImageType(&first, &type), DC_STATUS_INVALID);
    EXPECT_EQ(DCCloseImage(&second), DC_STATUS_INVALID);
}

TEST_F(SourceLifecycleTest, CloseLeavesTheImagesOfOtherSources) {
    SdkSourceDescriptor a = Descriptor(DC_DESCRIPTOR_FOLDER, 0, "/a");
    SdkSourceDescriptor b = Descriptor(DC_DESCRIPTOR_FOLDER, 0, "/b");
    ASSERT_EQ(DCOpenSource(&a), 0);
    ASSERT_EQ(DCOpenSource(&b), 0);
    SdkImageDescriptor ofA{};
    SdkImageDescriptor ofB{};
    ASSERT_EQ(DCOpenImage(&a, 0, nullptr, &ofA), 0);
    ASSERT_EQ(DCOpenImage(&b, 0, nullptr, &ofB), 0);

    EXPECT_EQ(DCCloseSource(&a), 0);
    int32_t type = 0;
    EXPECT_EQ(DCGetImageType(&ofA, &type), DC_STATUS_INVALID);
    EXPECT_EQ(DCGetImageType(&ofB, &type), 0);
    EXPECT_EQ(DCCloseImage(&ofB), 0);
    EXPECT_EQ(DCCloseSource(&b), 0);
}

TEST_F(SourceLifecycleTest, OpenCameraFolderFollowsItsSteps) {
    SdkSourceDescriptor camera = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    ASSERT_EQ(DCOpenSource(&camera), 0);
    FakeSdkSource* cameraSource = next.made;
    camera.family = 2;
    camera.modelId = 11;

    SdkSourceDescriptor folder = Descriptor(DC_DESCRIPTOR_FOLDER, 0, "\\MEMORY");
    EXPECT_EQ(DCOpenCameraFolder(&camera, &folder), DC_STATUS_WRONG_DESCRIPTOR);
    SdkSourceDescriptor scsi = camera;
    scsi.kind = DC_CAMERA_KIND_SCSI;
    folder.type = DC_DESCRIPTOR_CAMERA_FOLDER;
    EXPECT_EQ(DCOpenCameraFolder(&scsi, &folder), DC_STATUS_WRONG_DESCRIPTOR);
    EXPECT_EQ(DCOpenCameraFolder(nullptr, &folder), DC_STATUS_INVALID);
    SdkSourceDescriptor noHandle = camera;
    noHandle.handle = 0;
    EXPECT_EQ(DCOpenCameraFolder(&noHandle, &folder), DC_STATUS_NO_HANDLE);
    EXPECT_EQ(DCOpenCameraFolder(&camera, nullptr), DC_STATUS_INVALID);

    next.open = false;
    EXPECT_EQ(DCOpenCameraFolder(&camera, &folder), DC_STATUS_SOURCE_NOT_OPEN);
    EXPECT_EQ(SdkFrame::Sources()->Find(static_cast<int32_t>(folder.handle)), nullptr);
    next.open = true;

    SdkSourceDescriptor unknownCamera = camera;
    unknownCamera.handle += 0x10000;
    EXPECT_EQ(DCOpenCameraFolder(&unknownCamera, &folder), DC_STATUS_CAMERA_NOT_REGISTERED);
    EXPECT_NE(SdkFrame::Sources()->Find(static_cast<int32_t>(folder.handle)), nullptr)
        << "the folder source stays registered for the caller to close";
    EXPECT_EQ(DCCloseSource(&folder), 0);

    folder.type = DC_DESCRIPTOR_CAMERA_FOLDER;
    std::strcpy(folder.location.path, "\\MEMORY");
    next.openStatus = 0x5F08;
    EXPECT_EQ(DCOpenCameraFolder(&camera, &folder), 0x5F08);
    EXPECT_EQ(DCCloseSource(&folder), 0);

    folder.type = DC_DESCRIPTOR_CAMERA_FOLDER;
    std::strcpy(folder.location.path, "\\MEMORY");
    next.openStatus = 0;
    const int32_t before = SdkFrameTesting::MemoryCounter();
    EXPECT_EQ(DCOpenCameraFolder(&camera, &folder), 0);
    EXPECT_EQ(next.boundCamera, cameraSource);
    EXPECT_EQ(folder.kind, camera.kind);
    EXPECT_EQ(folder.family, 2);
    EXPECT_EQ(folder.modelId, 11);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), before + 100);
    EXPECT_EQ(DCCloseSource(&folder), 0);
    EXPECT_EQ(DCCloseSource(&camera), 0);
}

// A camera folder that asks its camera for the device, as the real one does.
class FolderOnCamera : public FakeSdkSource {
public:
    FolderOnCamera() : FakeSdkSource(DC_DESCRIPTOR_CAMERA_FOLDER, DC_CAMERA_KIND_FIRE) {}
    SdkStatus GetDeviceHandle(uint32_t* device) override { return camera->GetDeviceHandle(device); }
    // Says goodbye to its camera, so a camera destroyed first shows under ASan.
    SdkStatus Close() override {
        if (camera != nullptr) {
            uint32_t device = 0;
            sdk_status::Ignore(camera->GetDeviceHandle(&device), "the call only has to reach a living camera");
        }
        return FakeSdkSource::Close();
    }
    SdkSource* camera = nullptr;
};

SdkSourceFactory::Creators FoldersOnCameras() {
    SdkSourceFactory::Creators creators = ScriptedSourceCreators();
    creators.fireCamera = [](SdkFireManager&, const SdkSourceDescriptor*) -> std::unique_ptr<SdkSource> {
        std::unique_ptr<SdkSource> camera = Make(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
        next.made->SetDevice(7);
        return camera;
    };
    creators.cameraFolder = [](const SdkSourceDescriptor&) -> std::unique_ptr<SdkSource> {
        auto folder = std::make_unique<FolderOnCamera>();
        folder->Script("Open", next.openStatus);
        return folder;
    };
    creators.bindFolderToCamera = [](SdkSource& folder, SdkSource& camera) {
        static_cast<FolderOnCamera&>(folder).camera = &camera;
    };
    return creators;
}

TEST_F(SourceLifecycleTest, ACameraWithFoldersOpenStaysOpenWithThemUntilTheyClose) {
    SdkSourceFactory::Replace(FoldersOnCameras());
    const int32_t base = SdkFrameTesting::MemoryCounter();
    SdkSourceDescriptor camera = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    ASSERT_EQ(DCOpenSource(&camera), 0);
    SdkSourceDescriptor folders[2];
    for (SdkSourceDescriptor& folder : folders) {
        folder = Descriptor(DC_DESCRIPTOR_CAMERA_FOLDER, 0, "\\CARD0");
        ASSERT_EQ(DCOpenCameraFolder(&camera, &folder), 0);
    }
    SdkImageDescriptor image{};
    ASSERT_EQ(DCOpenImage(&folders[0], 0, nullptr, &image), 0);
    const int destroyed = FakeSdkSource::Destroyed();

    // The caller closes the camera first: refused, and nothing of it or its folders changes.
    const SdkSourceDescriptor before = camera;
    EXPECT_EQ(DCCloseSource(&camera), DC_STATUS_FOLDERS_OPEN);
    EXPECT_EQ(std::memcmp(&camera, &before, sizeof camera), 0) << "the descriptor keeps its handle";
    EXPECT_EQ(FakeSdkSource::Destroyed(), destroyed);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 3u);
    EXPECT_EQ(SdkFrame::Images()->Count(), 1u);
    SdkPollRecord poll{};
    EXPECT_EQ(DCPollImages(&folders[1], &poll), 0) << "the folders still work";
    const uint8_t removed[4] = {0, 0, 1, 0};
    OnCindraStatus(7, removed);  // the folders ask their camera, which is still there

    // Folder by folder; the camera closes once the last one has gone.
    EXPECT_EQ(DCCloseSource(&folders[0]), 0);
    EXPECT_EQ(SdkFrame::Images()->Count(), 0u) << "the folder's image went with it";
    EXPECT_EQ(DCCloseSource(&camera), DC_STATUS_FOLDERS_OPEN);
    EXPECT_EQ(DCCloseSource(&folders[1]), 0);
    EXPECT_EQ(DCCloseSource(&camera), 0);
    EXPECT_EQ(FakeSdkSource::Destroyed(), destroyed + 3);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
}

// A caller that ends without closing: the last DCCloseDriver closes and destroys every image,
// folder and source still open, even one whose own close fails.
TEST_F(SourceLifecycleTest, TheLastDriverCloseReleasesEverythingLeftOpen) {
    SdkSourceFactory::Replace(FoldersOnCameras());
    const int sourcesDestroyed = FakeSdkSource::Destroyed();
    const int imagesDestroyed = FakeSdkImage::Destroyed();

    SdkSourceDescriptor camera = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    ASSERT_EQ(DCOpenSource(&camera), 0);
    SdkSourceDescriptor folder = Descriptor(DC_DESCRIPTOR_CAMERA_FOLDER, 0, "\\CARD0");
    ASSERT_EQ(DCOpenCameraFolder(&camera, &folder), 0);
    next.memorySize = 300;
    SdkSourceDescriptor files = Descriptor(DC_DESCRIPTOR_FOLDER);
    ASSERT_EQ(DCOpenSource(&files), 0);
    next.made->Script("Close", 0x7002);
    SdkImageDescriptor images[3]{};
    ASSERT_EQ(DCOpenImage(&files, 0, nullptr, &images[0]), 0);
    ASSERT_EQ(DCOpenImage(&files, 1, nullptr, &images[1]), 0);
    ASSERT_EQ(DCOpenImage(&folder, 0, nullptr, &images[2]), 0);
    ASSERT_EQ(DCOpenDriver(nullptr, DC_OPEN_WITH_FIRE_MANAGER), 0);
    EXPECT_GT(SdkFrameTesting::MemoryCounter(), 0);

    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(FakeSdkSource::Destroyed(), sourcesDestroyed) << "a nested close releases nothing";
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(FakeSdkSource::Destroyed(), sourcesDestroyed + 3);
    EXPECT_EQ(FakeSdkImage::Destroyed(), imagesDestroyed + 3);
    EXPECT_EQ(ScriptedFireManager::Current().closed, 1);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), 0);

    // The next open starts from nothing; the old handles name nothing.
    OpenSdk();
    int32_t memory = -1;
    ASSERT_EQ(DCGetMemoryUsage(&memory), 0);
    EXPECT_EQ(memory, int32_t(SdkDriverState::MemorySize()));
    int32_t type = 0;
    EXPECT_EQ(DCGetImageType(&images[0], &type), DC_STATUS_INVALID);
    EXPECT_EQ(DCCloseSource(&files), DC_STATUS_NO_HANDLE);
}

TEST_F(SourceLifecycleTest, AFolderClosedBeforeItsCameraIsNotClosedTwice) {
    SdkSourceFactory::Replace(FoldersOnCameras());
    SdkSourceDescriptor camera = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    ASSERT_EQ(DCOpenSource(&camera), 0);
    SdkSourceDescriptor folder = Descriptor(DC_DESCRIPTOR_CAMERA_FOLDER, 0, "\\CARD0");
    ASSERT_EQ(DCOpenCameraFolder(&camera, &folder), 0);
    const int destroyed = FakeSdkSource::Destroyed();
    EXPECT_EQ(DCCloseSource(&folder), 0);
    EXPECT_EQ(DCCloseSource(&camera), 0);
    EXPECT_EQ(FakeSdkSource::Destroyed(), destroyed + 2);
}

TEST_F(SourceLifecycleTest, AFolderWhoseOpenFailedIsCountedUntilItsClose) {
    SdkSourceFactory::Replace(FoldersOnCameras());
    const int32_t base = SdkFrameTesting::MemoryCounter();
    SdkSourceDescriptor camera = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    ASSERT_EQ(DCOpenSource(&camera), 0);
    const int32_t withCamera = SdkFrameTesting::MemoryCounter();

    SdkSourceDescriptor folder = Descriptor(DC_DESCRIPTOR_CAMERA_FOLDER, 0, "\\CARD0");
    next.openStatus = 0x5F08;
    EXPECT_EQ(DCOpenCameraFolder(&camera, &folder), 0x5F08);
    EXPECT_EQ(DCCloseSource(&folder), 0) << "the caller closes what stayed registered";
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), withCamera);

    SdkSourceDescriptor unknown = camera;
    unknown.handle += 0x10000;
    folder = Descriptor(DC_DESCRIPTOR_CAMERA_FOLDER, 0, "\\CARD0");
    EXPECT_EQ(DCOpenCameraFolder(&unknown, &folder), DC_STATUS_CAMERA_NOT_REGISTERED);
    EXPECT_EQ(DCCloseSource(&folder), 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), withCamera);
    EXPECT_EQ(DCCloseSource(&camera), 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), base);
}

TEST_F(SourceLifecycleTest, CameraHandleMustNameAnIeee1394Camera) {
    SdkSourceDescriptor files = Descriptor(DC_DESCRIPTOR_FOLDER);
    ASSERT_EQ(DCOpenSource(&files), 0);
    SdkSourceDescriptor scsi = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_SCSI);
    ASSERT_EQ(DCOpenSource(&scsi), 0);
    SdkSourceDescriptor camera = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    ASSERT_EQ(DCOpenSource(&camera), 0);
    SdkSourceDescriptor folder = Descriptor(DC_DESCRIPTOR_CAMERA_FOLDER, 0, "\\CARD0");
    ASSERT_EQ(DCOpenCameraFolder(&camera, &folder), 0);
    next.boundCamera = nullptr;

    // Descriptors that claim an IEEE-1394 camera while their handle names another source.
    struct Case {
        const char* what;
        uint32_t handle;
    };
    const Case cases[] = {
        {"folder on the computer", files.handle},
        {"SCSI camera", scsi.handle},
        {"camera folder", folder.handle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdkSourceDescriptor forged = camera;
        forged.handle = c.handle;
        SdkSourceDescriptor other = Descriptor(DC_DESCRIPTOR_CAMERA_FOLDER, 0, "\\CARD1");
        EXPECT_EQ(DCOpenCameraFolder(&forged, &other), DC_STATUS_CAMERA_NOT_REGISTERED);
        EXPECT_EQ(next.boundCamera, nullptr) << "nothing is bound to a source that is no camera";
        EXPECT_EQ(next.made->CallCount("Open"), 0);
        EXPECT_EQ(DCCloseSource(&other), 0) << "the folder source stays registered for the caller to close";
    }
    EXPECT_EQ(DCCloseSource(&folder), 0);
    EXPECT_EQ(DCCloseSource(&camera), 0);
    EXPECT_EQ(DCCloseSource(&scsi), 0);
    EXPECT_EQ(DCCloseSource(&files), 0);
}

TEST_F(SourceLifecycleTest, EnumerationRefusesWrongDescriptorsAndAlwaysClearsTheHandle) {
    struct Case {
        int32_t type;
        uint32_t kind;
        bool next;
        int32_t status;
    };
    const Case cases[] = {
        {DC_DESCRIPTOR_FOLDER, DC_CAMERA_KIND_SCSI, false, DC_STATUS_WRONG_DESCRIPTOR},
        {DC_DESCRIPTOR_CAMERA, 5, false, DC_STATUS_BAD_CAMERA_KIND},
        {DC_DESCRIPTOR_CAMERA, 5, true, DC_STATUS_BAD_CAMERA_KIND_NEXT},
    };
    for (const Case& c : cases) {
        SdkSourceDescriptor d = Descriptor(c.type, c.kind);
        d.handle = 99;
        EXPECT_EQ(c.next ? DCFindNextCamera(&d) : DCFindFirstCamera(&d), c.status);
        EXPECT_EQ(d.handle, 0u);
    }
    EXPECT_EQ(DCFindFirstCamera(nullptr), DC_STATUS_INVALID);
    EXPECT_EQ(DCFindNextCamera(nullptr), DC_STATUS_INVALID);
}

TEST_F(SourceLifecycleTest, ScsiEnumerationWalksTargetsZeroToSixOnEachAdapter) {
    SdkSourceDescriptor d = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_SCSI);
    d.location.scsi.adapter = 3;
    d.location.scsi.target = 4;
    EXPECT_EQ(DCFindFirstCamera(&d), 0);
    EXPECT_EQ(next.made_count, 1);
    EXPECT_EQ(d.location.scsi.adapter, 0);
    EXPECT_EQ(d.location.scsi.target, 0);

    d.location.scsi.target = 5;
    EXPECT_EQ(DCFindNextCamera(&d), 0);
    EXPECT_EQ(d.location.scsi.adapter, 0);
    EXPECT_EQ(d.location.scsi.target, 6);
    EXPECT_EQ(DCFindNextCamera(&d), 0);
    EXPECT_EQ(d.location.scsi.adapter, 1);
    EXPECT_EQ(d.location.scsi.target, 0);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u) << "enumeration registers no handle";

    next.open = false;
    EXPECT_EQ(DCFindFirstCamera(&d), DC_STATUS_SOURCE_NOT_OPEN);
}

TEST_F(SourceLifecycleTest, FireEnumerationCountsCamerasFromOne) {
    SdkSourceDescriptor d = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    EXPECT_EQ(DCFindFirstCamera(&d), 0);
    EXPECT_EQ(d.location.fire.index, 1);
    EXPECT_EQ(DCFindNextCamera(&d), 0);
    EXPECT_EQ(d.location.fire.index, 2);
    EXPECT_EQ(ScriptedFireManager::Current().lookedForEvents, 2);

    CloseSdk();
    EXPECT_EQ(DCFindNextCamera(&d), DC_STATUS_SDK_NOT_OPEN);
    ScriptedFireManager::Install(0x11B003);
    EXPECT_EQ(DCFindFirstCamera(&d), DC_STATUS_NO_FIRE_MANAGER);
    EXPECT_EQ(ScriptedFireManager::Current().closed, 1);
    EXPECT_EQ(SdkFrame::FireManager(), nullptr);
}

TEST_F(SourceLifecycleTest, EnumerationMakesTheManagerThatTheOpenCouldNotHave) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t initializeCode;
        int32_t openResult;
    };
    const Case cases[] = {
        {"opened without a manager", DC_OPEN_WITHOUT_FIRE_MANAGER, 0, DC_STATUS_OPENED_WITH_DEFAULTS},
        {"the system has no IEEE-1394 support", DC_OPEN_WITH_FIRE_MANAGER, DC_STATUS_FIRE_OS_NOT_SUPPORTED,
         DC_STATUS_FIRE_OS_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseSdk();
        ScriptedFireManager::Install(c.initializeCode);
        ASSERT_EQ(DCOpenDriver(nullptr, c.flags), c.openResult);
        const int madeAtOpen = ScriptedFireManager::Current().created;

        SdkSourceDescriptor camera = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
        EXPECT_EQ(DCOpenSource(&camera), DC_STATUS_NO_FIRE_MANAGER);
        SdkSourceDescriptor scsi = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_SCSI);
        EXPECT_EQ(DCFindFirstCamera(&scsi), 0) << "SCSI cameras need no manager";
        EXPECT_EQ(ScriptedFireManager::Current().created, madeAtOpen);

        // While the manager cannot start, every enumeration tries a new one.
        EXPECT_EQ(DCFindFirstCamera(&camera), c.initializeCode == 0 ? 0 : DC_STATUS_NO_FIRE_MANAGER);
        if (c.initializeCode != 0) {
            EXPECT_EQ(ScriptedFireManager::Current().created, madeAtOpen + 1);
            EXPECT_EQ(ScriptedFireManager::Current().destroyed, madeAtOpen + 1);
            ScriptedFireManager::Current().initializeCode = 0;
            EXPECT_EQ(DCFindFirstCamera(&camera), 0);
        }
        EXPECT_NE(SdkFrame::FireManager(), nullptr);
        EXPECT_EQ(DCOpenSource(&camera), 0) << "later opens find the manager";
        EXPECT_EQ(DCCloseSource(&camera), 0);
        CloseSdk();
        EXPECT_EQ(ScriptedFireManager::Current().destroyed, ScriptedFireManager::Current().created);
    }
}

TEST_F(SourceLifecycleTest, PollZeroesTheRecordAndCountsTheSourcesGrowth) {
    SdkSourceDescriptor d{};
    FakeSdkSource& source = AddSource(d);
    source.SetMemorySize(100);
    source.SetSizeAfterPoll(350);
    SdkPollRecord record;
    std::memset(&record, 0xAB, sizeof record);
    const int32_t before = SdkFrameTesting::MemoryCounter();

    EXPECT_EQ(DCPollImages(&d, nullptr), DC_STATUS_NULL_OUTPUT);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), before);
    EXPECT_EQ(DCPollImages(&d, &record), 0);
    EXPECT_EQ(record.words[0], 3);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(record.words[i], 0) << i;
    }
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), before + 250);
    SdkSourceDescriptor zeroed{};
    EXPECT_EQ(DCPollImages(&zeroed, nullptr), DC_STATUS_NO_HANDLE);
}

TEST_F(SourceLifecycleTest, ImageNameIsCutToTheBuffer) {
    SdkSourceDescriptor d{};
    FakeSdkSource& source = AddSource(d);
    char buffer[DC_IMAGE_NAME_BUFFER_SIZE + 8];
    struct Case {
        size_t length;
        int32_t status;
        size_t expected;
    };
    const Case cases[] = {{300, 0, 255}, {255, 0, 255}, {12, 0, 12}, {0, 0, 0}, {12, 0x5F09, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        source.SetImageName(std::string(c.length, 'n'));
        source.Script("GetImageName", c.status);
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(DCGetImageName(&d, 0, buffer), c.status);
        EXPECT_EQ(strnlen(buffer, sizeof buffer), c.expected);
        EXPECT_EQ(buffer[DC_IMAGE_NAME_BUFFER_SIZE], 'x') << "nothing beyond the 256 bytes is written";
    }
    EXPECT_EQ(DCGetImageName(&d, 0, nullptr), DC_STATUS_NULL_OUTPUT);
}

}  // namespace
