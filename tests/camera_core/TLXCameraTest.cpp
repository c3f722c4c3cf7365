// The SDK family's camera over the scripted SDK: events noted inside SDK calls and reported
// by the poll in their order, the folder new pictures are reported for, the model table,
// pictures, the current folder, saving to the card, the property list, opening and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "camera_core/TLXCamera.h"
#include "tests/camera_core/SdkFamilyFixture.h"
#include "tests/camera_core/support/FakeFolder.h"

namespace {

using namespace TethrixCore;
using namespace sdkfamily;
using coretest::CameraRecorder;
using coretest::FolderRecorder;

class TLXCameraTest : public SdkFamilyFixture {};

SdkSourceDescriptor RecordOf(int32_t modelId, const std::string& firmware) {
    SdkSourceDescriptor record;
    std::memset(&record, 0, sizeof record);
    record.kind = DC_CAMERA_KIND_FIRE;
    record.modelId = modelId;
    std::memcpy(record.identification, "Cam", 3);
    std::memcpy(record.firmware, firmware.data(), std::min(firmware.size(), sizeof record.firmware));
    return record;
}

TEST_F(TLXCameraTest, ThePollReportsWhatTheSdkDeliveredInItsOrderWithTheRemovalLast) {
    struct Case {
        const char* name;
        std::vector<int32_t> events;
        std::vector<std::string> heard;
        bool removed;
    };
    const Case cases[] = {
        {"three new-image events give one report", {4, 4, 4}, {"OnFolderChanged Cam \\MEMORY"}, false},
        {"two changes give one", {1, 1}, {"OnCameraChanged Cam"}, false},
        {"event 2", {2}, {"OnCameraEvent3 Cam"}, false},
        {"event 3 counts the current folder", {3}, {"OnCameraEvent1 Cam"}, false},
        {"unknown events are ignored", {0, 6, 99, 258}, {}, false},
        {"a change before the removal", {256, 1}, {"OnCameraChanged Cam", "OnCameraRemoved Cam"}, true},
        {"every kind, in the poll's order",
         {256, 257, 5, 4, 3, 2, 1},
         {"OnCameraChanged Cam", "OnCameraEvent3 Cam", "OnCameraEvent1 Cam", "OnFolderChanged Cam \\MEMORY",
          "OnShutter Cam", "OnCameraAdded Cam", "OnCameraRemoved Cam"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrxRef<TLXCamera> camera = StandardCamera();
        CameraRecorder listener("", log);
        camera->AddCameraEventCB(&listener);
        for (const int32_t event : c.events) sdk.QueueEvent(kCamera, event);
        Root().PollCameraList();
        EXPECT_EQ(log.Lines(), c.heard);
        EXPECT_EQ(Root().GetCameraList().Contains(kCamera), !c.removed) << "the root's list heard the removal first";
        if (c.removed) {
            EXPECT_FALSE(camera->IsOpen());
            EXPECT_EQ(sdk.OpenSources(), 0);
            EXPECT_EQ(sdk.OpenFolders(), 0) << "the root folder went with the camera's close";
        }
        camera->RemoveCameraEventCB(&listener);
        log.Clear();
        TethrixCore::CameraWerks::DestroyInstance();
        sdk.RemoveAllCameras();
    }
}

TEST_F(TLXCameraTest, TheCallbackOnlyNotesAndThePollSearchesOnABareDescriptor) {
    const OrxRef<TLXCamera> camera = StandardCamera();
    CameraRecorder listener("", log);
    camera->AddCameraEventCB(&listener);
    EXPECT_EQ(camera->GetCameraRecord()->eventUser, camera.Get());
    // As the SDK would call it inside any of its calls.
    for (const int32_t event : {1, 2, 3, 4, 5, 256, 257}) {
        EXPECT_EQ(camera->GetCameraRecord()->eventCallback(event, camera->GetCameraRecord()->eventUser), 0);
    }
    EXPECT_TRUE(log.Lines().empty()) << "no listener is called inside an SDK call";
    EXPECT_EQ(TLXCamera::OnSdkEvent(4, nullptr), 0);

    const size_t searches = sdk.SearchDescriptors().size();
    camera->Poll();
    ASSERT_EQ(sdk.SearchDescriptors().size(), searches + 1);
    SdkSourceDescriptor bare;
    std::memset(&bare, 0, sizeof bare);
    bare.kind = DC_CAMERA_KIND_FIRE;
    bare.type = DC_DESCRIPTOR_CAMERA;
    EXPECT_EQ(std::memcmp(&sdk.SearchDescriptors().back(), &bare, sizeof bare), 0) << "kind 4 and type 1, nothing else";
    EXPECT_EQ(log.Lines().size(), 7u);
    EXPECT_EQ(log.Lines().back(), "OnCameraRemoved Cam");
    camera->RemoveCameraEventCB(&listener);
}

TEST_F(TLXCameraTest, NewPicturesAreReportedForTheFolderTheyWentTo) {
    struct Case {
        const char* name;
        bool saveToCard;
        bool withSaveEnable;
        int32_t imagesOnCard;
        std::vector<std::string> heard;  // after a first and a second new-image event
    };
    const Case cases[] = {
        {"saving to the card off: the camera's memory", false, true, 2, {"\\MEMORY", "\\MEMORY"}},
        {"no saveEnable: the camera's memory", true, false, 2, {"\\MEMORY", "\\MEMORY"}},
        {"to the card: the current folder, then its card when nothing new arrived",
         true,
         true,
         2,
         {"\\CARD0\\DCIM", "\\CARD0"}},
        {"to an empty card folder: the count never changed", true, true, 0, {"\\CARD0", "\\CARD0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::SdkPropertyBlockBuilder properties =
            c.withSaveEnable ? StandardProperties()
                             : coretest::SdkPropertyBlockBuilder().Text("storageFolderName", kStorageFolderNameId, 32);
        AddStandardCamera(kCamera, properties);
        sdk.SetBool(kCamera, kSaveEnableId, c.saveToCard);
        for (int32_t i = 0; i < c.imagesOnCard; ++i) {
            sdk.AddImage(kCamera, "\\CARD0\\DCIM", {"IMG_000" + std::to_string(i) + ".DCR", "x"});
        }
        ListCameras();
        CameraRecorder listener("", log);
        Listed()->AddCameraEventCB(&listener);
        std::vector<std::string> heard;
        for (int round = 0; round < 2; ++round) {
            sdk.QueueEvent(kCamera, 4);
            Root().PollCameraList();
            for (const std::string& line : log.Lines()) heard.push_back(line.substr(line.rfind(' ') + 1));
            log.Clear();
        }
        EXPECT_EQ(heard, c.heard);
        Listed()->RemoveCameraEventCB(&listener);
        TethrixCore::CameraWerks::DestroyInstance();
        sdk.RemoveAllCameras();
    }
}

TEST_F(TLXCameraTest, ANewPictureReachesTheListenersOfItsFolder) {
    const OrxRef<TLXCamera> camera = StandardCamera();
    OrxRef<AbstractFolder> memory;
    camera->GetFirstFolder(memory);
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->GetPath(), "\\MEMORY");
    FolderRecorder listener("", log);
    memory->AddFolderEventCB(&listener);
    sdk.QueueEvent(kCamera, 4);
    Root().PollCameraList();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"OnFolderChanged \\MEMORY"}));
    memory->RemoveFolderEventCB(&listener);

    // A folder that is dropped stops listening: the next report reaches nothing freed.
    memory.Release();
    sdk.QueueEvent(kCamera, 4);
    Root().PollCameraList();
    EXPECT_EQ(sdk.OpenFolders(), 1) << "only the camera's root is open";
}

TEST_F(TLXCameraTest, ModelNamesComeFromTheCoresOwnTable) {
    const std::pair<int32_t, const char*> cases[] = {
        {-1, ""},       {0, "MODEL_UNKNOWN"},  {1, "TLXE1"},   {12, "ALTDXC"},        {14, "TLXB2C"}, {15, "ALTDYC"},
        {19, "TLXC2M"}, {20, "MODEL_UNKNOWN"}, {21, "TLXC1X"}, {22, "MODEL_UNKNOWN"}, {23, ""},       {INT32_MIN, ""},
    };
    for (const auto& [id, name] : cases) {
        const OrxRef<TLXCamera> camera(new TLXCamera(RecordOf(id, "2.0.1")));
        EXPECT_EQ(camera->GetModelName(), name) << id;
    }
    const OrxRef<TLXCamera> camera(new TLXCamera(RecordOf(14, std::string(16, '9'))));
    EXPECT_EQ(camera->GetFirmwareVersion(), std::string(16, '9')) << "a version that fills its field";
    EXPECT_EQ(camera->GetName(), "Cam");
    EXPECT_FALSE(camera->IsOpen());
}

TEST_F(TLXCameraTest, TakePictureGivesTheCoresCodes) {
    const OrxRef<TLXCamera> camera = StandardCamera();
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},           {0x5E03, 10003},   {0x5E04, 10000},   {0x5E05, 10001}, {0x5E06, 10002},
        {0xD0000, 10016}, {0x120000, 10000}, {0x220000, 10017}, {0x5E07, 10004}, {-1, 10004},
    };
    for (const auto& [status, code] : cases) {
        if (status != 0) sdk.Script("DCCaptureImage", status);
        std::string origin;
        EXPECT_EQ(ErrorCode([&] { camera->TakePicture(); }, &origin), code) << std::hex << status;
        if (code != 0) {
            EXPECT_EQ(origin, "TLXCamera::TakePicture");
        }
    }
}

TEST_F(TLXCameraTest, TheCurrentFolderComesFromTheCardAndFolderSettings) {
    const OrxRef<TLXCamera> camera = StandardCamera();
    EXPECT_EQ(camera->GetCurrentFolder(), "\\CARD0\\DCIM");

    camera->SetCurrentFolder("\\CARD1\\NEWFOLDER");
    EXPECT_EQ(sdk.IntValue(kCamera, kStorageCardId), 1);
    EXPECT_EQ(sdk.Value(kCamera, kStorageFolderNameId).substr(0, 10), std::string("NEWFOLDER\0", 10));
    EXPECT_EQ(camera->GetCurrentFolder(), "\\CARD1\\NEWFOLDER");

    struct Case {
        const char* name;
        std::string path;
        const char* script;
        int32_t code;
    };
    const Case cases[] = {
        {"a card that is not offered", "\\CARD7\\X", nullptr, 10010},
        {"a path of another shape", "\\CARD1", nullptr, 10010},
        {"a path with an empty folder name", "\\CARD1\\", nullptr, 10010},
        {"a folder name beyond the setting's room", "\\CARD0\\" + std::string(40, 'f'), nullptr, 10012},
        {"the camera refuses the change", "\\CARD0\\OTHER", "DCSetProperty", 10013},
    };
    for (const Case& c : cases) {
        if (c.script != nullptr) sdk.Script(c.script, 0x5E01);
        std::string origin;
        EXPECT_EQ(ErrorCode([&] { camera->SetCurrentFolder(c.path); }, &origin), c.code) << c.name;
        EXPECT_EQ(origin, "TLXCamera::SetCurrentFolder") << c.name;
    }

    // A card index outside the card list.
    sdk.SetInt(kCamera, kStorageCardId, 5);
    const OrxRef<Property> card = camera->GetProperty("storageCard");
    ASSERT_TRUE(card->Refresh(1));
    EXPECT_EQ(ErrorCode([&] { camera->GetCurrentFolder(); }), 10008);
}

TEST_F(TLXCameraTest, WithoutACardSettingTheFirstCardIsCurrentButCannotBeChanged) {
    coretest::SdkPropertyBlockBuilder properties;
    properties.OnOff("saveEnable", kSaveEnableId).Text("storageFolderName", kStorageFolderNameId, 32);
    AddStandardCamera(kCamera, properties);
    ListCameras();
    EXPECT_EQ(Listed()->GetCurrentFolder(), "\\CARD0\\DCIM");
    std::string origin;
    EXPECT_EQ(ErrorCode([&] { Listed()->SetCurrentFolder("\\CARD0\\X"); }, &origin), 10008);
    EXPECT_EQ(origin, "TLXCamera::SetCurrentFolder");

    sdk.Script("DCGetProperty", 0x5E01);
    EXPECT_EQ(ErrorCode([&] { Listed()->GetProperty("storageFolderName")->Refresh(1); }), 0);
    sdk.Script("DCGetProperty", 0x5E01);
    EXPECT_EQ(ErrorCode([&] { Listed()->GetCurrentFolder(); }, &origin), 10008) << "an unreadable folder name";
    EXPECT_EQ(origin, "TLXCamera::GetCurrentFolder");
}

TEST_F(TLXCameraTest, SavingToTheCardOffAlsoFillsTheCamerasMemory) {
    const OrxRef<TLXCamera> camera = StandardCamera();
    const auto writesOf = [&](int32_t id) {
        int32_t writes = 0;
        for (const auto& write : sdk.Writes()) writes += write.id == id ? 1 : 0;
        return writes;
    };

    camera->EnableSaveToCard(false);
    EXPECT_EQ(writesOf(kSaveEnableId), 0) << "saving was off already";
    EXPECT_EQ(sdk.IntValue(kCamera, kMaxMemoryImagesId), 16) << "the maximum is set all the same";

    sdk.SetInt(kCamera, kMaxMemoryImagesId, 3);
    camera->GetProperty("maxMemoryImages")->Refresh(1);
    camera->EnableSaveToCard(true);
    EXPECT_EQ(sdk.Value(kCamera, kSaveEnableId), std::string(1, '\1'));
    EXPECT_EQ(sdk.IntValue(kCamera, kMaxMemoryImagesId), 3) << "switching saving on leaves the memory alone";

    camera->EnableSaveToCard(false);
    EXPECT_EQ(sdk.Value(kCamera, kSaveEnableId), std::string(1, '\0'));
    EXPECT_EQ(sdk.IntValue(kCamera, kMaxMemoryImagesId), 16);

    sdk.Script("DCSetProperty", 0x5E01);
    std::string origin;
    EXPECT_EQ(ErrorCode([&] { camera->EnableSaveToCard(true); }, &origin), 10013);
    EXPECT_EQ(origin, "TLXCamera::EnableSaveToCard");
}

TEST_F(TLXCameraTest, SavingToTheCardNeedsItsSettings) {
    struct Case {
        const char* name;
        coretest::SdkPropertyBlockBuilder properties;
        bool enable;
        int32_t code;
    };
    Case cases[] = {
        {"no saveEnable", coretest::SdkPropertyBlockBuilder().Integer("maxMemoryImages", kMaxMemoryImagesId, 1, 16),
         false, 10008},
        {"no maxMemoryImages, switching on", coretest::SdkPropertyBlockBuilder().OnOff("saveEnable", kSaveEnableId),
         true, 0},
        {"no maxMemoryImages, switching off", coretest::SdkPropertyBlockBuilder().OnOff("saveEnable", kSaveEnableId),
         false, 10008},
        {"saveEnable read-only",
         coretest::SdkPropertyBlockBuilder()
             .OnOff("saveEnable", kSaveEnableId, coretest::kVisible)
             .Integer("maxMemoryImages", kMaxMemoryImagesId, 1, 16),
         true, 10012},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddStandardCamera(kCamera, c.properties);
        ListCameras();
        std::string origin;
        EXPECT_EQ(ErrorCode([&] { Listed()->EnableSaveToCard(c.enable); }, &origin), c.code);
        if (c.code != 0) {
            EXPECT_EQ(origin, "TLXCamera::EnableSaveToCard");
        }
        TethrixCore::CameraWerks::DestroyInstance();
        sdk.RemoveAllCameras();
    }
}

TEST_F(TLXCameraTest, OpeningLoadsThePropertiesAndTheCardRoot) {
    const OrxRef<TLXCamera> camera = StandardCamera();
    ASSERT_EQ(camera->GetPropertyList().size(), 5u);
    EXPECT_EQ(camera->GetProperty("storageCard")->GetListCount(), 2);
    EXPECT_EQ(camera->GetTime(), 1000) << "the clock of the base";
    ASSERT_TRUE(camera->GetRootFolder());
    EXPECT_EQ(camera->GetRootFolder()->GetPath(), "\\");
    EXPECT_EQ(camera->GetRootFolder()->GetName(), "");
    EXPECT_EQ(camera->IsStorageCardPresent(), 1) << "the root holds a CARD0";

    const auto closes = [&] {
        int32_t count = 0;
        for (const std::string& line : sdk.CallLog()) count += line == "DCCloseSource Cam" ? 1 : 0;
        return count;
    };
    const int32_t closedBefore = closes();
    camera->CloseCamera();
    camera->CloseCamera();
    EXPECT_EQ(closes(), closedBefore + 1) << "closing twice closes the source once";
    EXPECT_EQ(sdk.OpenSources(), 0);
    EXPECT_EQ(sdk.OpenFolders(), 0);
    EXPECT_FALSE(camera->GetRootFolder());
    EXPECT_EQ(camera->GetName(), "Cam");
    EXPECT_EQ(camera->GetModelName(), "TLXE1") << "a closed camera keeps its identity";
}

TEST_F(TLXCameraTest, ClosingTheCameraClosesTheFoldersLeftOpenFirstAndTheCameraWithThem) {
    // The SDK keeps a camera open while folders of it are: the camera closes its folders,
    // whoever holds them, and then itself. Each way of going is a row: closed by its caller,
    // removed from the camera, or let go of by the root.
    enum class Way { kClose, kRemoval, kRootGoes };
    for (const Way way : {Way::kClose, Way::kRemoval, Way::kRootGoes}) {
        SCOPED_TRACE(static_cast<int>(way));
        AddStandardCamera();
        sdk.AddImage(kCamera, "\\MEMORY", {"A.DCR", "a"});
        ListCameras();
        const OrxRef<TLXCamera> camera = Listed();
        OrxRef<AbstractFolder> walked;
        camera->GetFirstFolder(walked);
        ASSERT_TRUE(walked);
        const OrxRef<TLXFolder> held = FolderAt("\\CARD1");
        OrxRef<TLXFolder> dropped = FolderAt("\\CARD0\\DCIM");
        dropped.Release();
        ASSERT_EQ(sdk.OpenFolders(), 3) << "the root, the walked and the held folder";
        const int32_t closesBefore = sdk.Calls("DCCloseSource");

        if (way == Way::kClose) camera->CloseCamera();
        if (way == Way::kRemoval) {
            sdk.QueueEvent(kCamera, DC_EVENT_CAMERA_REMOVED);
            Root().PollCameraList();
        }
        if (way == Way::kRootGoes) TethrixCore::CameraWerks::DestroyInstance();
        EXPECT_EQ(sdk.OpenSources(), 0) << "the camera's source is closed, not kept by its folders";
        EXPECT_EQ(sdk.OpenFolders(), 0);
        EXPECT_FALSE(held->IsOpen());
        EXPECT_EQ(sdk.Calls("DCCloseSource") - closesBefore, 4) << "three folders and the camera, each once";

        // A closed folder copies and counts nothing, and goes quietly after its camera.
        int32_t examined = -1;
        int32_t standing = 0;
        int32_t number = 1;
        EXPECT_EQ(held->CopyContents(PictavelCore::FilePathSpec(scratch.Path()), nullptr, &standing, &examined, 1, "",
                                     &number, 4, nullptr),
                  0);
        EXPECT_EQ(examined, 0);
        camera->CloseCamera();
        EXPECT_EQ(sdk.Calls("DCCloseSource") - closesBefore, 4);
        TethrixCore::CameraWerks::DestroyInstance();
        sdk.RemoveAllCameras();
    }
}

TEST_F(TLXCameraTest, OpeningFailures) {
    struct Case {
        const char* name;
        const char* function;
        int32_t status;
        int32_t code;
        const char* origin;
    };
    const Case cases[] = {
        {"the source does not open", "DCOpenSource", 0x5401, 10005, "TLXCamera::OpenCamera"},
        {"no property list", "DCGetPropertyList", 0x5E01, 10007, "TLXCamera::LoadPropertyList"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddStandardCamera();
        ASSERT_TRUE(ErrorCode([&] { Root().OpenDriver(); }) == 10401);
        // The search opens each source once before the camera opens its own.
        sdk.Script(c.function, c.status, 1, std::string(c.function) == "DCOpenSource" ? 1 : 0);
        std::string origin;
        EXPECT_EQ(ErrorCode([&] { Root().UpdateCameraList(); }, &origin), c.code);
        EXPECT_EQ(origin, c.origin);
        EXPECT_FALSE(Root().GetCameraList().Contains(kCamera));
        EXPECT_EQ(sdk.OpenSources(), 0) << "the root closed the camera it could not list";
        EXPECT_EQ(sdk.OpenFolders(), 0);
        TethrixCore::CameraWerks::DestroyInstance();
        sdk.RemoveAllCameras();
    }

    // A camera whose card root does not open is listed without one.
    AddStandardCamera();
    sdk.Script("DCOpenCameraFolder", 0x5E0B);
    ListCameras();
    EXPECT_FALSE(Listed()->GetRootFolder());
    OrxRef<AbstractFolder> untouched(new coretest::FakeFolder("x", "\\x"));
    Listed()->GetFirstFolder(untouched);
    EXPECT_EQ(untouched->GetPath(), "\\x") << "without a root the out reference is left as it was";
    EXPECT_EQ(Listed()->IsStorageCardPresent(), 0);
}

TEST_F(TLXCameraTest, AMalformedPropertyEndsTheListAndKeepsThePropertiesBeforeIt) {
    coretest::SdkPropertyBlock block = StandardProperties().Build();
    block.Record("storageFolderName").type = 4;  // a list whose first text lies outside the block
    block.Record("storageFolderName").maximum = int32_t(block.Size());
    AddStandardCamera();
    sdk.SetProperties(kCamera, block);
    ASSERT_TRUE(ErrorCode([&] { Root().OpenDriver(); }) == 10401);
    EXPECT_EQ(ErrorCode([&] { Root().UpdateCameraList(); }), 10500);

    const OrxRef<TLXCamera> camera(new TLXCamera(RecordOf(1, "1")));
    EXPECT_EQ(ErrorCode([&] { camera->OpenCamera(); }), 10500);
    EXPECT_TRUE(camera->IsOpen()) << "a failure after the source opened leaves the camera open";
    EXPECT_EQ(camera->GetPropertyList().size(), 3u);
    EXPECT_EQ(ErrorCode([&] { camera->LoadPropertyList(); }), 10500);
    EXPECT_EQ(camera->GetPropertyList().size(), 6u) << "three from the open, then three again: the list is appended to";
}

}  // namespace
