// The second road on the SDK itself: its simulated IEEE-1394 camera found, listed and polled
// by the root, automatic save over the copy engine, the camera's pictures copied to the
// computer and deleted from the camera, and what a full disk, a file already there and a
// camera unplugged in the middle of a copy do. A SCSI camera sits on the same studio: the
// application never opens one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camera_core/CameraFactories.h"
#include "camera_core/CameraWerks.h"
#include "camera_core/CopyEngine.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/TLXCamera.h"
#include "camera_core/TLXFolder.h"
#include "platform/Clock.h"
#include "platform/Modules.h"
#include "platform/NamedMutex.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedFsFault.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "sim/firegen/CameraFsBuilder.h"
#include "sim/scsi/ScsiCameraSim.h"
#include "sim/scsi/SimScsiBus.h"
#include "sim/studio/FireScene.h"
#include "tests/camera_core/support/CopyRecorders.h"
#include "tests/camera_core/support/CoreTicker.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/camera_core/support/ThrownErrorCode.h"
#include "tests/camera_core/support/WithheldStatusClock.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace TethrixCore;
using PictavelCore::FilePathSpec;
using Lines = std::vector<std::string>;

constexpr char kSimulatedCamera[] = "TLX00042";
constexpr char kMemory[] = "TLX00042\\MEMORY";

class TLXRoadTest : public ::testing::Test {
protected:
    TLXRoadTest() : scopedClock_(clock_), search_({noModules_.Path()}) {
        const std::string prefix = "tethrix-core-road-" + std::to_string(getpid());
        setenv("TETHRIX_IPC_PREFIX", prefix.c_str(), 1);
        SetSdkCameraMaker(nullptr);
        scsi_->AddAdapter("BT958 SIM");
        scsiCamera_ = std::make_shared<simscsi::ScsiCameraSim>();
        scsi_->Attach(0, 2, scsiCamera_);
        destination = scratch_.MakeFolder("dest");
    }
    ~TLXRoadTest() override {
        engine.Release();
        camera.Release();
        CameraWerks::DestroyInstance();
        Platform::NamedMutex::RemoveForTesting("CindraMutex");
    }

    // Plugs the SDK's camera, opens the families (no plug-in module is found) and lists it.
    void PlugAndList(simfire::CameraConfig config = {}) {
        cameraId_ = fire_.Bus().Plug(std::move(config));
        CameraWerks& root = *CameraWerks::GetInstance();
        try {
            root.OpenDriver();
        } catch (const OrxErrp& error) {
            ASSERT_EQ(error->GetCode(), 10401) << "only the plug-in families are missing";
        }
        ASSERT_TRUE(root.IsFamilyOpen(CameraWerks::kSdkFamily));
        root.UpdateCameraList();
        camera = root.GetCameraList().GetCamera(kSimulatedCamera);
        camera->AddCameraEventCB(&cameraListener);
        ticker = std::make_unique<coretest::CoreTicker>(root);
        ticker->SetCurrentCamera(camera);
    }

    // Automatic save of new pictures as IMG_nnnn from 7.
    void StartAutomaticSave() {
        engine = new CopyEngine(camera);
        engine->AddCopyEngineEventCB(&engineListener);
        engine->StartCopy(FilePathSpec(destination), "IMG_*", 7, 4, &progress);
        ticker->SetAutomaticSave(engine);
    }

    // A picture, and the camera's statuses about it with the SDK: every command the SDK sends
    // the camera first waits until the camera's status thread has taken what the camera sent.
    void TakePictures(int count) {
        for (int i = 0; i < count; ++i) camera->TakePicture();
        camera->GetTime();
    }

    uint32_t CameraNumber(const std::string& key) {
        uint32_t value = 0;
        fire_.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) { value = c.Properties().Number(key); });
        return value;
    }
    std::vector<uint8_t> CameraFile(const std::string& path) {
        std::vector<uint8_t> bytes;
        fire_.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) { c.Fs().Contents(path, &bytes); });
        return bytes;
    }
    uint32_t CameraFiles(const std::string& folder) {
        uint32_t count = 0;
        fire_.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) { count = c.Fs().FileCount(folder); });
        return count;
    }
    // Every file below the destination, relative to it.
    Lines Files() const {
        Lines files;
        for (const auto& entry : fs::recursive_directory_iterator(destination)) {
            files.push_back(fs::relative(entry.path(), destination).string() + (entry.is_directory() ? "/" : ""));
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    std::vector<uint8_t> DestinationFile(const std::string& name) const {
        const std::string bytes = ScratchFolder::Read(destination + "/" + name);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    Lines Heard() {
        Lines lines = log.Lines();
        log.Clear();
        return lines;
    }
    void ExpectTheScsiCameraUntouched() {
        EXPECT_EQ(scsi_->Counters().submitted, 0u) << "no SCSI command was sent";
        EXPECT_EQ(scsiCamera_->Card().SectorsWritten(), 0u);
        EXPECT_LE(CameraWerks::GetInstance()->GetCameraList().GetCount(), 1) << "only the IEEE-1394 camera is listed";
    }

    Platform::FakeClock clock_;
    Platform::ScopedClock scopedClock_;
    simfire::ScopedSimFireBus fire_;
    simscsi::ScopedSimScsiBus scsi_;
    std::shared_ptr<simscsi::ScsiCameraSim> scsiCamera_;
    ScratchFolder noModules_;
    Platform::ScopedModuleSearchPath search_;
    ScratchFolder scratch_;
    uint32_t cameraId_ = 0;

    std::string destination;
    coretest::CallLog log;
    coretest::CameraRecorder cameraListener{"camera", log};
    coretest::CopyEngineRecorder engineListener{log};
    coretest::ProgressRecorder progress;
    OrxRef<Camera> camera;
    OrxRef<CopyEngine> engine;
    std::unique_ptr<coretest::CoreTicker> ticker;
};

TEST_F(TLXRoadTest, NewPicturesAreSavedAutomaticallyAndLeaveTheCamera) {
    PlugAndList();
    EXPECT_EQ(camera->GetModelName(), "TLXB2C");
    EXPECT_EQ(camera->GetFirmwareVersion(), "3.02");
    ExpectTheScsiCameraUntouched();

    StartAutomaticSave();
    ASSERT_TRUE(engine->GetFolder());
    EXPECT_EQ(engine->GetFolder()->GetPath(), "\\MEMORY");
    EXPECT_EQ(CameraNumber("saveEnable"), 0u) << "pictures stay in the camera's memory";
    EXPECT_EQ(CameraNumber("maxMemoryImages"), 20u) << "as many as it holds";
    EXPECT_TRUE(Heard().empty());

    TakePictures(2);
    EXPECT_TRUE(Heard().empty()) << "nothing is raised inside the SDK's calls";
    const std::vector<uint8_t> first = CameraFile(std::string(kMemory) + "\\IMG_0001.TIF");
    const std::vector<uint8_t> second = CameraFile(std::string(kMemory) + "\\IMG_0002.TIF");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());

    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Heard(), (Lines{"camera: OnFolderChanged TLX00042 \\MEMORY", "camera: OnShutter TLX00042",
                              "OnNumberChanged 7", "OnCopyDone IMG_0007.TIF", "OnCopyDone IMG_0008.TIF"}))
        << "the change was queued at the poll and copied by the same tick";
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0008.TIF"}));
    EXPECT_EQ(DestinationFile("IMG_0007.TIF"), first);
    EXPECT_EQ(DestinationFile("IMG_0008.TIF"), second);
    EXPECT_EQ(CameraFiles(kMemory), 0u) << "each copied picture left the camera";
    EXPECT_EQ(engine->GetNextNumber(), 9);

    // The camera reports its memory changed by the deletions: the next tick finds it empty.
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Heard(), (Lines{"camera: OnFolderChanged TLX00042 \\MEMORY", "OnNumberChanged 9"}));
    EXPECT_EQ(engine->GetNextNumber(), 9);
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_TRUE(Heard().empty()) << "a quiet tick";

    engine->Stop(false);
    EXPECT_EQ(Heard(), (Lines{"OnStopped"}));
    EXPECT_EQ(CameraNumber("saveEnable"), 1u) << "saving to the card is back on";
    ExpectTheScsiCameraUntouched();
}

TEST_F(TLXRoadTest, AFileAlreadyAtTheDestinationIsLeftToTheListeners) {
    PlugAndList();
    StartAutomaticSave();
    scratch_.Write("dest/IMG_0007.TIF", "an earlier picture");
    TakePictures(1);
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Heard(), (Lines{"camera: OnFolderChanged TLX00042 \\MEMORY", "camera: OnShutter TLX00042",
                              "OnNumberChanged 7", "OnCopyError 10309"}))
        << "the engine never answers, and an unanswered question ends the copy";
    EXPECT_EQ(progress.reports, (std::vector<int>{100}));
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF"}));
    EXPECT_EQ(ScratchFolder::Read(destination + "/IMG_0007.TIF"), "an earlier picture");
    EXPECT_EQ(CameraFiles(kMemory), 1u) << "the picture stays on the camera";

    // The capture page answers: replace every file.
    coretest::FolderRecorder page("page", log);
    page.answer = kReplaceAllFiles;
    engine->GetFolder()->AddFolderEventCB(&page);
    TakePictures(1);
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0008.TIF"}));
    EXPECT_NE(ScratchFolder::Read(destination + "/IMG_0007.TIF"), "an earlier picture");
    EXPECT_EQ(CameraFiles(kMemory), 0u);
    EXPECT_EQ(engine->GetNextNumber(), 9);
    engine->GetFolder()->RemoveFolderEventCB(&page);
}

TEST_F(TLXRoadTest, AFullDiskIsReportedAndNothingIsLost) {
    PlugAndList();
    StartAutomaticSave();
    TakePictures(2);
    {
        // The first picture is written whole; the disk is full for the second.
        Platform::ScopedFsFault full(Platform::FsOp::kWrite, ENOSPC, {}, 1000);
        const std::vector<uint8_t> first = CameraFile(std::string(kMemory) + "\\IMG_0001.TIF");
        ASSERT_EQ(ticker->TickCode(), 0);
        EXPECT_GT(full.Hits(), 0);
    }
    EXPECT_EQ(Heard(), (Lines{"camera: OnFolderChanged TLX00042 \\MEMORY", "camera: OnShutter TLX00042",
                              "OnNumberChanged 7", "OnDriveFull"}));
    EXPECT_EQ(progress.reports.back(), 100);
    EXPECT_TRUE(Files().empty()) << "no partial file, no temporary folder";
    EXPECT_EQ(CameraFiles(kMemory), 2u);
    EXPECT_EQ(engine->GetNextNumber(), 7);

    // With room again, the next change copies both.
    TakePictures(1);
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0008.TIF", "IMG_0009.TIF"}));
    EXPECT_EQ(CameraFiles(kMemory), 0u);
}

TEST_F(TLXRoadTest, APictureThatFailsAfterOneWasSavedNeverTakesTheSavedOnesName) {
    // The page answers "replace all", as a photographer may have: even then the picture that
    // failed is later saved under a name of its own, and the one saved before stays as it was.
    PlugAndList();
    StartAutomaticSave();
    coretest::FolderRecorder page("page", log);
    page.answer = kReplaceAllFiles;
    engine->GetFolder()->AddFolderEventCB(&page);
    TakePictures(2);
    ASSERT_TRUE(Files().empty());
    const std::vector<uint8_t> first = CameraFile(std::string(kMemory) + "\\IMG_0001.TIF");
    const std::vector<uint8_t> second = CameraFile(std::string(kMemory) + "\\IMG_0002.TIF");
    {
        Platform::ScopedFsFault full(Platform::FsOp::kOpen, ENOSPC,
                                     coretest::InTemporaryFolder(destination, "*IMG_0008.TIF*"), 1000);
        ASSERT_EQ(ticker->TickCode(), 0);
        EXPECT_GT(full.Hits(), 0);
    }
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF"}));
    EXPECT_EQ(engine->GetNextNumber(), 8) << "IMG_0007 is taken; the picture that failed used no name";
    EXPECT_EQ(CameraFiles(kMemory), 1u) << "the picture that failed stays on the camera";
    EXPECT_EQ(DestinationFile("IMG_0007.TIF"), first);

    TakePictures(1);
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0008.TIF", "IMG_0009.TIF"}));
    EXPECT_EQ(DestinationFile("IMG_0007.TIF"), first) << "never replaced";
    EXPECT_EQ(DestinationFile("IMG_0008.TIF"), second);
    EXPECT_EQ(engine->GetNextNumber(), 10);
    EXPECT_EQ(CameraFiles(kMemory), 0u);
    engine->GetFolder()->RemoveFolderEventCB(&page);
}

TEST_F(TLXRoadTest, ACameraUnpluggedDuringACopyLosesNothing) {
    PlugAndList();
    StartAutomaticSave();
    TakePictures(2);
    // The second picture's start: its read leaves the bus after 600 of its 1000 bytes.
    progress.inside = [this] {
        if (progress.reports.size() != 3) return;
        simfire::FaultRule unplug = simfire::ActionOn(0xE2, simfire::FaultAction::kUnplugDuringData);
        unplug.bytes = 600;
        fire_.Bus().AddFault(cameraId_, unplug);
    };
    const std::vector<uint8_t> first = CameraFile(std::string(kMemory) + "\\IMG_0001.TIF");
    // The capture page lets go of its engine when its camera goes.
    cameraListener.inside = [this] {
        if (log.Lines().back() == "camera: OnCameraRemoved TLX00042") engine->Stop(true);
    };

    ASSERT_EQ(ticker->TickCode(), 0);
    const Lines heard = Heard();
    ASSERT_EQ(heard.size(), 5u) << ::testing::PrintToString(heard);
    EXPECT_EQ(heard[2], "OnNumberChanged 7");
    EXPECT_EQ(heard[3], "OnCopyDone IMG_0007.TIF");
    EXPECT_EQ(heard[4].rfind("OnCopyError ", 0), 0u) << heard[4];
    EXPECT_EQ(progress.reports.back(), 100);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF"})) << "nothing of the picture in flight reached the destination";
    EXPECT_EQ(DestinationFile("IMG_0007.TIF"), first);
    const auto* memory = dynamic_cast<const TLXFolder*>(engine->GetFolder().Get());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->DeletedNames(), (Lines{"IMG_0001.TIF"})) << "the picture in flight stays on the camera";
    EXPECT_EQ(engine->GetNextNumber(), 8) << "past the picture saved before the camera went";
    EXPECT_TRUE(CameraWerks::GetInstance()->GetCameraList().Contains(kSimulatedCamera))
        << "the removal waits for the poll";

    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Heard(),
              (Lines{"camera: OnFolderChanged TLX00042 \\MEMORY", "camera: OnCameraRemoved TLX00042", "OnStopped"}))
        << "the deletion's report, then the removal, last";
    EXPECT_FALSE(CameraWerks::GetInstance()->GetCameraList().Contains(kSimulatedCamera));
    EXPECT_FALSE(engine->IsRunning());
    camera->RemoveCameraEventCB(&cameraListener);
    ExpectTheScsiCameraUntouched();
}

}  // namespace

namespace {

// The user interface lets go of its copy engine, and with it of the engine's folder, while the
// camera tells its listeners that it has gone: the folder stops listening as it goes, so the
// rest of the removal never calls it.
TEST_F(TLXRoadTest, AFolderLetGoOfDuringTheCamerasRemovalIsNotCalledAfterwards) {
    PlugAndList();
    StartAutomaticSave();
    ASSERT_TRUE(engine->GetFolder());
    // Listeners that come after the folder in the camera's list.
    coretest::CameraRecorder later("later", log);
    camera->AddCameraEventCB(&later);
    cameraListener.inside = [this] {
        if (log.Lines().back() != "camera: OnCameraRemoved TLX00042" || !engine) return;
        engine->Stop(true);
        ticker->SetAutomaticSave(nullptr);
        engine.Release();
    };
    fire_.Bus().Unplug(cameraId_);
    for (int tick = 0; tick < 3 && CameraWerks::GetInstance()->GetCameraList().Contains(kSimulatedCamera); ++tick) {
        ticker->TickCode();
    }
    EXPECT_FALSE(CameraWerks::GetInstance()->GetCameraList().Contains(kSimulatedCamera));
    EXPECT_FALSE(engine);
    const Lines heard = Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "later: OnCameraRemoved TLX00042"), heard.end())
        << ::testing::PrintToString(heard);
    camera->RemoveCameraEventCB(&cameraListener);
    camera->RemoveCameraEventCB(&later);
}

}  // namespace

namespace {

// Every sub-folder comes out of a walk, although each one the walk hands out is opened as a
// folder of its own (which reads its listing from the camera) before the walk goes on.
TEST_F(TLXRoadTest, AWalkOverTheCardRootListsEveryFolderItOpensOnTheWay) {
    PlugAndList();
    Lines paths;
    const OrxRef<AbstractFolder> root = camera->GetRootFolder();
    ASSERT_TRUE(root);
    OrxRef<AbstractFolder> folder;
    for (root->GetFirstFolder(folder); folder; root->GetNextFolder(folder)) {
        folder->GetImageCount();
        paths.push_back(folder->GetPath());
    }
    EXPECT_EQ(paths, (Lines{"\\MEMORY", "\\CARD0"}));
    ExpectTheScsiCameraUntouched();
}

}  // namespace

namespace {

using Hashes = std::map<std::string, std::vector<uint8_t>>;

// The card folder of the studio's camera: three charts, each with its sound.
constexpr char kCardFolder[] = "TLX00042\\CARD0\\100TLX";

simfire::CameraConfig CardWithSoundedCharts() {
    simstudio::FireSceneCamera scene;
    scene.folder = "100TLX";
    scene.charts = 3;
    scene.sounds = 3;
    return scene.Config();
}

class TLXRoadFolderTest : public TLXRoadTest {
protected:
    // Every file of the destination, with its bytes.
    Hashes DestinationFiles() const {
        Hashes files;
        for (const std::string& name : Files()) {
            if (name.back() != '/') files[name] = DestinationFile(name);
        }
        return files;
    }
    // Every file of the card folder, by name, with its bytes.
    Hashes CardFiles() {
        Hashes files;
        for (uint32_t n = 1; n <= 3; ++n) {
            for (const std::string& name :
                 {simstudio::FireSceneCamera::ChartName(n), simstudio::FireSceneCamera::SoundName(n)}) {
                std::vector<uint8_t> bytes = CameraFile(std::string(kCardFolder) + "\\" + name);
                if (!bytes.empty()) files[name] = std::move(bytes);
            }
        }
        return files;
    }
    // The card folder copied whole, numbered from `number`, each picture deleted once saved.
    int32_t CopyCardFolder(int32_t& number) {
        const OrxRef<AbstractFolder> folder(new TLXFolder(camera, "\\CARD0\\100TLX"));
        int32_t standing = 0;
        int32_t examined = 0;
        return coretest::ErrorCode([&] {
            folder->CopyContents(FilePathSpec(destination), nullptr, &standing, &examined, 0, "IMG_*", &number, 4,
                                 nullptr);
        });
    }
};

// A whole-folder copy that fails at its second picture: the first lies in the destination
// with its sound beside it, named after it, and has left the camera with it; nothing else
// changed, no temporary folder stays, and the next copy goes on under the next names.
TEST_F(TLXRoadFolderTest, ACardFolderCopyThatFailsLeavesEachSavedPictureWithItsSoundAndNoTemporaryFolder) {
    PlugAndList(CardWithSoundedCharts());
    scratch_.Write("dest/IMG_0006.TIF", "a picture of another day");
    const Hashes card = CardFiles();
    ASSERT_EQ(card.size(), 6u);
    const Hashes before = DestinationFiles();
    int32_t number = 7;
    {
        Platform::ScopedFsFault full(Platform::FsOp::kOpen, ENOSPC,
                                     coretest::InTemporaryFolder(destination, "*IMG_0008.TIF*"), 1000);
        EXPECT_EQ(CopyCardFolder(number), 10308);
        EXPECT_GT(full.Hits(), 0);
    }
    EXPECT_EQ(Files(), (Lines{"IMG_0006.TIF", "IMG_0007.TIF", "IMG_0007.WAV"})) << "no temporary folder";
    EXPECT_EQ(DestinationFile("IMG_0006.TIF"), before.at("IMG_0006.TIF"));
    EXPECT_EQ(DestinationFile("IMG_0007.TIF"), card.at("TLX_0001.TIF"));
    EXPECT_EQ(DestinationFile("IMG_0007.WAV"), card.at("TLX_0001.WAV"));
    Hashes left = card;
    left.erase("TLX_0001.TIF");
    left.erase("TLX_0001.WAV");
    EXPECT_EQ(CardFiles(), left) << "the saved picture left the camera with its sound, and only it";
    EXPECT_EQ(number, 8);

    ASSERT_EQ(CopyCardFolder(number), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0006.TIF", "IMG_0007.TIF", "IMG_0007.WAV", "IMG_0008.TIF", "IMG_0008.WAV",
                              "IMG_0009.TIF", "IMG_0009.WAV"}));
    EXPECT_EQ(DestinationFile("IMG_0007.WAV"), card.at("TLX_0001.WAV")) << "earlier files are as they were";
    EXPECT_EQ(DestinationFile("IMG_0008.TIF"), card.at("TLX_0002.TIF"));
    EXPECT_EQ(DestinationFile("IMG_0008.WAV"), card.at("TLX_0002.WAV"));
    EXPECT_EQ(DestinationFile("IMG_0009.WAV"), card.at("TLX_0003.WAV"));
    EXPECT_TRUE(CardFiles().empty());
    EXPECT_EQ(number, 10);
}

// Delete From Card trusts a copy only once it is on the disk: a copy whose file cannot be
// closed, or flushed with its name, fails and every picture and note stays on the camera, with
// nothing added to the destination.
TEST_F(TLXRoadFolderTest, ACopyThatCannotBeClosedOrFlushedLeavesEveryFileOnTheCamera) {
    PlugAndList(CardWithSoundedCharts());
    scratch_.Write("dest/IMG_0006.TIF", "a picture of another day");
    const Hashes card = CardFiles();
    ASSERT_EQ(card.size(), 6u);
    const Hashes before = DestinationFiles();
    const std::string copies = coretest::InTemporaryFolder(destination, "*");
    const struct {
        const char* what;
        Platform::FsOp op;
        std::string path;
    } faults[] = {{"close", Platform::FsOp::kClose, copies},
                  {"flush of the file", Platform::FsOp::kSync, copies},
                  {"flush of the folder", Platform::FsOp::kSync, destination}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        int32_t number = 7;
        {
            Platform::ScopedFsFault failed(fault.op, EIO, fault.path, 1000);
            EXPECT_NE(CopyCardFolder(number), 0);
            EXPECT_GT(failed.Hits(), 0);
        }
        EXPECT_EQ(Files(), Lines{"IMG_0006.TIF"}) << "no copy and no temporary folder stays";
        EXPECT_EQ(DestinationFiles(), before);
        EXPECT_EQ(CardFiles(), card) << "every picture and note stays on the camera";
    }
}

// The camera goes while the copy engine and a walk still hold folders of it: the SDK keeps a
// camera with folders open, so the core closes them first, and the SDK holds nothing of the
// camera afterwards.
TEST_F(TLXRoadFolderTest, ACameraThatGoesWithFoldersHeldLeavesNoSourceOpenInTheSdk) {
    PlugAndList(CardWithSoundedCharts());
    StartAutomaticSave();
    OrxRef<AbstractFolder> walked;
    camera->GetFirstFolder(walked);
    ASSERT_TRUE(walked);
    cameraListener.inside = [this] {
        if (log.Lines().back() == "camera: OnCameraRemoved TLX00042") engine->Stop(true);
    };
    SdkSourceDescriptor record = *dynamic_cast<TLXCamera*>(camera.Get())->GetCameraRecord();
    ASSERT_NE(record.handle, 0u);

    fire_.Bus().Unplug(cameraId_);
    for (int tick = 0; tick < 3 && CameraWerks::GetInstance()->GetCameraList().Contains(kSimulatedCamera); ++tick) {
        ticker->TickCode();
    }
    ASSERT_FALSE(CameraWerks::GetInstance()->GetCameraList().Contains(kSimulatedCamera));
    EXPECT_TRUE(engine->GetFolder()) << "the engine still holds its folder";
    EXPECT_EQ(DCCloseSource(&record), DC_STATUS_NO_HANDLE) << "the camera's source was closed";
    camera->RemoveCameraEventCB(&cameraListener);
}

}  // namespace

namespace {

// The road's faults on the bus: a camera that keeps a saved picture, leaves the bus at a delete
// or loses its answer to one. A dropped answer is waited out on the clock at once.
class TLXRoadFaultTest : public TLXRoadTest {
protected:
    // Everything of the SDK goes while this clock is still in place.
    ~TLXRoadFaultTest() override {
        ticker.reset();
        engine.Release();
        camera.Release();
        CameraWerks::DestroyInstance();
    }

    // A new automatic save, as Manual then Automatic makes one, numbering from `number`.
    void StartNewEngine(int32_t number) {
        if (engine) engine->Stop(false);
        engine = new CopyEngine(camera);
        engine->AddCopyEngineEventCB(&engineListener);
        engine->StartCopy(FilePathSpec(destination), "IMG_*", number, 4, &progress);
        ticker->SetAutomaticSave(engine);
    }
    // The camera's answer to the deletion of a file is `action`, `times` times.
    void OnDelete(simfire::FaultRule rule) {
        rule.opcode = 0xE6;
        rule.subCommand = kDeleteFile;
        ASSERT_TRUE(fire_.Bus().AddFault(cameraId_, rule));
    }
    // A note recorded `seconds` after the pictures taken so far.
    void RecordNote(const std::string& name, uint32_t seed, uint32_t seconds) {
        const auto when = uint32_t(Platform::WallSeconds()) + seconds;
        fire_.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) {
            c.Fs().PutFile(std::string(kMemory) + "\\" + name, firegen::PatternBytes(300, seed), when);
        });
    }

    static constexpr uint16_t kDeleteFile = 5;
    coretest::WithheldStatusClock waitingClock_{fire_.Bus()};
    Platform::ScopedClock waitingClockInstalled_{waitingClock_};
};

// The camera keeps two pictures saved automatically: the next automatic save, with an engine of
// its own, neither saves them again nor gives them a number, and deletes them once the camera lets it.
TEST_F(TLXRoadFaultTest, PicturesTheCameraKeptAfterTheirSaveAreNotSavedAgainByTheNextAutomaticSave) {
    PlugAndList();
    StartAutomaticSave();
    TakePictures(2);
    const std::vector<uint8_t> first = CameraFile(std::string(kMemory) + "\\IMG_0001.TIF");
    const std::vector<uint8_t> second = CameraFile(std::string(kMemory) + "\\IMG_0002.TIF");
    // Each deletion is refused, asked twice: the camera's answer does not show that the file
    // it kept is the picture saved, which is told as such.
    OnDelete(simfire::CameraErrorOn(0xE6, 0x220000, 4));
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0008.TIF"}));
    EXPECT_EQ(CameraFiles(kMemory), 2u);
    const Lines heard = Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "OnCopyError " + std::to_string(kErrDeleteUnproven)), heard.end())
        << ::testing::PrintToString(heard);

    StartNewEngine(9);
    TakePictures(1);
    const std::vector<uint8_t> third = CameraFile(std::string(kMemory) + "\\IMG_0003.TIF");
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0008.TIF", "IMG_0009.TIF"}));
    EXPECT_EQ(DestinationFile("IMG_0007.TIF"), first);
    EXPECT_EQ(DestinationFile("IMG_0008.TIF"), second);
    EXPECT_EQ(DestinationFile("IMG_0009.TIF"), third);
    EXPECT_EQ(CameraFiles(kMemory), 0u) << "the camera lets them go now";
    EXPECT_EQ(engine->GetNextNumber(), 10);
}

// The camera leaves the bus at the deletion of a saved picture and comes back: the automatic
// save of the camera found anew does not save that picture again.
TEST_F(TLXRoadFaultTest, APictureWhoseDeleteTheUnplugCutIsNotSavedAgainAfterTheReplug) {
    PlugAndList();
    StartAutomaticSave();
    TakePictures(2);
    const std::vector<uint8_t> second = CameraFile(std::string(kMemory) + "\\IMG_0002.TIF");
    simfire::FaultRule leave = simfire::ActionOn(0xE6, simfire::FaultAction::kLeaveBeforeRunning);
    leave.delayMs = 1000;
    OnDelete(leave);
    cameraListener.inside = [this] {
        if (log.Lines().back() == "camera: OnCameraRemoved TLX00042") engine->Stop(true);
    };
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF"}));
    for (int tick = 0; tick < 3 && CameraWerks::GetInstance()->GetCameraList().Contains(kSimulatedCamera); ++tick) {
        ticker->TickCode();
    }
    ASSERT_FALSE(CameraWerks::GetInstance()->GetCameraList().Contains(kSimulatedCamera));
    camera->RemoveCameraEventCB(&cameraListener);
    cameraListener.inside = nullptr;

    // Back on the bus with what it held.
    waitingClock_.Advance(1000);
    fire_.Bus().Pump();
    const std::vector<uint32_t> cameras = fire_.Bus().Cameras();
    ASSERT_EQ(cameras.size(), 1u);
    cameraId_ = cameras.front();
    ASSERT_EQ(CameraFiles(kMemory), 2u);
    CameraWerks::GetInstance()->UpdateCameraList();
    camera = CameraWerks::GetInstance()->GetCameraList().GetCamera(kSimulatedCamera);
    ticker->SetCurrentCamera(camera);
    engine.Release();
    StartNewEngine(8);
    TakePictures(1);
    const std::vector<uint8_t> third = CameraFile(std::string(kMemory) + "\\IMG_0003.TIF");
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0008.TIF", "IMG_0009.TIF"}));
    EXPECT_EQ(DestinationFile("IMG_0008.TIF"), second);
    EXPECT_EQ(DestinationFile("IMG_0009.TIF"), third);
    EXPECT_EQ(CameraFiles(kMemory), 0u);
}

// The camera deletes a saved picture but its answer is lost on the bus: the picture's note,
// saved beside it, leaves the camera with it and is never saved again beside the next picture.
TEST_F(TLXRoadFaultTest, ANoteOfAPictureWhoseDeleteAnswerWasLostIsSavedOnceBesideItsPicture) {
    PlugAndList();
    StartAutomaticSave();
    TakePictures(1);
    RecordNote("IMG_0001.WAV", 1, 5);
    OnDelete(simfire::ActionOn(0xE6, simfire::FaultAction::kDropStatus));
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0007.WAV"}));
    const std::vector<uint8_t> note = DestinationFile("IMG_0007.WAV");

    TakePictures(1);
    RecordNote("IMG_0002.WAV", 2, 6);
    const std::vector<uint8_t> secondNote = CameraFile(std::string(kMemory) + "\\IMG_0002.WAV");
    for (int tick = 0; tick < 2; ++tick) ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0007.WAV", "IMG_0008.TIF", "IMG_0008.WAV"}));
    EXPECT_EQ(DestinationFile("IMG_0007.WAV"), note);
    EXPECT_EQ(DestinationFile("IMG_0008.WAV"), secondNote);
    EXPECT_EQ(CameraFiles(kMemory), 0u);
}

// The photographer sets Start From at 500 while automatic save copies the first of three
// pictures: the two after it are 500 and 501, and the engine goes on from 502.
TEST_F(TLXRoadTest, AStartFromChosenDuringAutomaticSaveIsKept) {
    PlugAndList();
    StartAutomaticSave();
    TakePictures(3);
    progress.inside = [this] {
        if (progress.reports.size() == 2) engine->SetNextNumber(500);
    };
    ASSERT_EQ(ticker->TickCode(), 0);
    EXPECT_EQ(Files(), (Lines{"IMG_0007.TIF", "IMG_0500.TIF", "IMG_0501.TIF"}));
    EXPECT_EQ(engine->GetNextNumber(), 502);
    EXPECT_EQ(CameraFiles(kMemory), 0u);
}

}  // namespace
