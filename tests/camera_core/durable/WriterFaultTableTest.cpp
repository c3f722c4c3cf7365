// Every writer of the SDK and of the core meets a close that fails, a flush of the file it wrote
// that fails and a flush of the folder that names it that fails. Each must report the failure,
// leave the picture where it came from (on the camera, for the roads that delete a picture once
// it is saved) and leave every earlier file of the destination byte for byte, with nothing added:
// no file, no part of one and no temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_core/CameraFactories.h"
#include "camera_core/CameraWerks.h"
#include "camera_core/TLXFolder.h"
#include "camera_sdk/files/SdkFileSource.h"
#include "platform/Modules.h"
#include "platform/NamedMutex.h"
#include "platform/testing/ScopedFsFault.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "platform/testing/WaitDrivenClock.h"
#include "raw_image/formats/SdkWbFileWriter.h"
#include "sim/fatgen/FatCardChecker.h"
#include "sim/fatgen/FatCardImageBuilder.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "sim/firegen/CameraFsBuilder.h"
#include "sim/hostfix/FolderFixture.h"
#include "sim/hostfix/PatternFile.h"
#include "sim/hostfix/WavWriter.h"
#include "sim/scsi/ScsiCameraSim.h"
#include "sim/scsi/SimScsiBus.h"
#include "sim/studio/FireScene.h"
#include "tests/camera_core/capture/CaptureFixture.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace TethrixCore;
using PictavelCore::FilePathSpec;
using testsupport::FolderSnapshot;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kTakenAt = 983440800;  // 1 March 2001, 10:00 UTC
constexpr char kEarlierFile[] = "EARLIER.TIF";
constexpr char kEarlierBytes[] = "a picture of another day";

enum class Fault { kClose, kFlushOfTheFile, kFlushOfTheFolder };

const char* FaultName(Fault fault) {
    static const char* const kNames[] = {"Close", "FlushOfTheFile", "FlushOfTheFolder"};
    return kNames[static_cast<int>(fault)];
}

// Where a writer writes: the folder of the photographer's files it writes into, and the files it
// makes there (a pattern; in a temporary folder of the destination for the core's roads). A copy
// is written under a scratch name (".<its name>.~tx" and six letters) before it takes its own.
struct Target {
    std::string folder;
    std::string files;
};

// One writer on its road, set up and ready to write.
class Road {
public:
    virtual ~Road() = default;
    virtual Target Where() const = 0;
    // Runs the writer: whether it reported success.
    virtual bool Write() = 0;
    // The picture it copies is where it came from, with its bytes.
    virtual bool PictureKept() = 0;
    // The file of the destination a writer writes in place, which only may change; none for a copy.
    virtual std::string WrittenInPlace() const { return {}; }
    // A road that names its pictures names the one it failed at.
    virtual bool NamedThePicture() const { return true; }
};

// The SDK opened for a road and closed with it.
class OpenedSdk {
public:
    explicit OpenedSdk(int32_t flags) {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        const int32_t opened = DCOpenDriver(&version, flags);
        if (opened != DC_STATUS_OPENED_WITH_DEFAULTS && opened != DC_STATUS_OPENED_WITH_PROFILE)
            ADD_FAILURE() << "DCOpenDriver answered " << opened;
    }
    ~OpenedSdk() { DCCloseDriver(); }
    OpenedSdk(const OpenedSdk&) = delete;
    OpenedSdk& operator=(const OpenedSdk&) = delete;
};

SdkSourceDescriptor Descriptor(int32_t type, int32_t kind, const std::string& path = {}) {
    SdkSourceDescriptor descriptor;
    std::memset(&descriptor, 0, sizeof descriptor);
    descriptor.type = type;
    descriptor.kind = kind;
    std::strncpy(descriptor.location.path, path.c_str(), sizeof descriptor.location.path - 1);
    return descriptor;
}

// A destination that holds one earlier file of the photographer.
class Destination {
public:
    Destination() { scratch_.Write(kEarlierFile, kEarlierBytes); }
    const std::string& Path() const { return scratch_.Path(); }

private:
    ScratchFolder scratch_;
};

int32_t GoOn(int32_t, int32_t, int32_t, void*) { return 1; }

// ---- the SDK's writers ------------------------------------------------------------------------

// A picture with its sound in a folder of this computer, copied by the SDK: without progress (a
// copy of the whole file), with progress (in chunks), or only its sound faulted.
class FolderCopyRoad : public Road {
public:
    enum class Kind { kPlain, kProgress, kSound };

    explicit FolderCopyRoad(Kind kind) : kind_(kind) {
        source_.AddPattern("A001.TIF", 300000, kTakenAt, 1);
        source_.AddWav("A001.WAV", 4000, kTakenAt + 2);
        descriptor_ = Descriptor(DC_DESCRIPTOR_FOLDER, 0, source_.Path());
        EXPECT_EQ(DCOpenSource(&descriptor_), 0);
    }
    ~FolderCopyRoad() override { DCCloseSource(&descriptor_); }

    Target Where() const override {
        return {destination_.Path(), destination_.Path() + (kind_ == Kind::kSound ? "/*A001.WAV*" : "/*A001.*")};
    }
    bool Write() override {
        const char* to = destination_.Path().c_str();
        if (kind_ != Kind::kProgress) return DCCopyImageToFolder(&descriptor_, 0, to, nullptr, 1) == 0;
        DCProgressRecord progress{&GoOn, nullptr};
        return DCCopyImageToFolderWithProgressCB(&descriptor_, 0, to, nullptr, 1, &progress) == 0;
    }
    bool PictureKept() override {
        return source_.Read("A001.TIF") == hostfix::PatternFile::Bytes(300000, 1) &&
               source_.Read("A001.WAV") == hostfix::WavWriter::Build(4000);
    }

private:
    Kind kind_;
    OpenedSdk sdk_{DC_OPEN_WITHOUT_FIRE_MANAGER};
    hostfix::FolderFixture source_;
    Destination destination_;
    SdkSourceDescriptor descriptor_{};
};

// The SDK's own writes into a folder of this computer: image data into a picture's file in place,
// and a new file by name.
class FolderWriteRoad : public Road {
public:
    enum class Kind { kImageData, kFileByName };

    explicit FolderWriteRoad(Kind kind) : kind_(kind) {
        folder_.AddPattern("A001.TIF", 5000, kTakenAt, 1);
        folder_.AddPattern(kEarlierFile, 3000, kTakenAt + 60, 2);
        SdkSourceDescriptor descriptor = Descriptor(DC_DESCRIPTOR_FOLDER, 0, folder_.Path());
        EXPECT_EQ(source_.Open(&descriptor), 0);
    }

    Target Where() const override { return {folder_.Path(), folder_.PathOf(Written())}; }
    bool Write() override {
        const char bytes[] = "new bytes";
        if (kind_ == Kind::kImageData) return source_.WriteImageData(0, sizeof bytes, bytes, 8, 0) == 0;
        return source_.WriteFileByName(Written().c_str(), sizeof bytes, bytes, 0, 0) == 0;
    }
    bool PictureKept() override {
        return kind_ == Kind::kImageData || folder_.Read("A001.TIF") == hostfix::PatternFile::Bytes(5000, 1);
    }
    std::string WrittenInPlace() const override { return kind_ == Kind::kImageData ? Written() : std::string(); }

private:
    std::string Written() const { return kind_ == Kind::kImageData ? "A001.TIF" : "NOTE.TXT"; }

    Kind kind_;
    hostfix::FolderFixture folder_;
    TethrixSdk::SdkFileSource source_;
};

// The white-balance file the SDK writes for a raw picture.
class WhiteBalanceRoad : public Road {
public:
    WhiteBalanceRoad() {
        EXPECT_EQ(writer_.Begin(TethrixSdk::SdkWbFileWriter::kBufferBytes, TethrixSdk::SdkWbFileWriter::kValueStart),
                  0);
    }
    Target Where() const override { return {destination_.Path(), destination_.Path() + "/DESK.WB"}; }
    bool Write() override { return writer_.WriteFile(Where().files) == 0; }
    bool PictureKept() override { return true; }

private:
    Destination destination_;
    TethrixSdk::SdkWbFileWriter writer_;
};

// The SDK opened over a simulated IEEE-1394 bus with one camera, whose card holds a picture with
// its sound in CARD0\DCIM\100, and the camera opened.
class FireCamera {
public:
    static constexpr char kFolder[] = "TLX00042\\CARD0\\DCIM\\100\\";
    static constexpr char kFirmware[] = "TLX00042\\FIRMWARE\\FW0302.BIN";

    FireCamera() {
        firegen::CameraFsBuilder tree = firegen::CameraFsBuilder::Typical();
        tree.Folder("CARD0\\DCIM\\100");
        tree.File("CARD0\\DCIM\\100\\A001.TIF", firegen::PatternBytes(250000, 10), 1000000000);
        tree.File("CARD0\\DCIM\\100\\A001.WAV", firegen::PatternBytes(5000, 11), 1000000005);
        simfire::CameraConfig config;
        config.tree = tree.Build();
        id_ = bus_.Bus().Plug(std::move(config));
        sdk_ = std::make_unique<OpenedSdk>(DC_OPEN_WITH_FIRE_MANAGER);
        camera_ = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
        camera_.location.fire.index = 1;
        EXPECT_EQ(DCOpenSource(&camera_), 0);
        picture_ = File(std::string(kFolder) + "A001.TIF");
        sound_ = File(std::string(kFolder) + "A001.WAV");
        firmware_ = File(kFirmware);
    }
    ~FireCamera() {
        DCCloseSource(&camera_);
        sdk_.reset();
        Platform::NamedMutex::RemoveForTesting("CindraMutex");
    }
    FireCamera(const FireCamera&) = delete;
    FireCamera& operator=(const FireCamera&) = delete;

    SdkSourceDescriptor& Camera() { return camera_; }
    Bytes File(const std::string& path) {
        Bytes bytes;
        bus_.Bus().WithCamera(id_, [&](simfire::SimFireCamera& c) { c.Fs().Contents(path, &bytes); });
        return bytes;
    }
    bool PictureKept() {
        return !picture_.empty() && File(std::string(kFolder) + "A001.TIF") == picture_ &&
               File(std::string(kFolder) + "A001.WAV") == sound_ && File(kFirmware) == firmware_;
    }

private:
    Platform::FakeClock clock_;
    Platform::ScopedClock scopedClock_{clock_};
    simfire::ScopedSimFireBus bus_;
    uint32_t id_ = 0;
    std::unique_ptr<OpenedSdk> sdk_;
    SdkSourceDescriptor camera_{};
    Bytes picture_, sound_, firmware_;
};

// A card folder of the IEEE-1394 camera copied by the SDK in chunks, with its sound; or only the
// sound faulted.
class FireCopyRoad : public Road {
public:
    explicit FireCopyRoad(bool soundOnly) : soundOnly_(soundOnly) {
        folder_ = Descriptor(DC_DESCRIPTOR_CAMERA_FOLDER, 0, "\\CARD0\\DCIM\\100");
        EXPECT_EQ(DCOpenCameraFolder(&camera_.Camera(), &folder_), 0);
    }
    ~FireCopyRoad() override { DCCloseSource(&folder_); }

    Target Where() const override {
        return {destination_.Path(), destination_.Path() + (soundOnly_ ? "/*A001.WAV*" : "/*A001.*")};
    }
    bool Write() override {
        return DCCopyImageToFolderWithProgressCB(&folder_, 0, destination_.Path().c_str(), nullptr, 1, nullptr) == 0;
    }
    bool PictureKept() override { return camera_.PictureKept(); }

private:
    bool soundOnly_;
    FireCamera camera_;
    Destination destination_;
    SdkSourceDescriptor folder_{};
};

// The IEEE-1394 camera's firmware backed up into a folder of this computer.
class BackUpRoad : public Road {
public:
    Target Where() const override { return {destination_.Path(), destination_.Path() + "/FW0302.BIN"}; }
    bool Write() override { return DCBackUpFileToFolder(&camera_.Camera(), 0, destination_.Path().c_str()) == 0; }
    bool PictureKept() override { return camera_.PictureKept(); }

private:
    FireCamera camera_;
    Destination destination_;
};

// A picture with its sound on the card of a SCSI camera, copied by the SDK in chunks.
class ScsiCopyRoad : public Road {
public:
    ScsiCopyRoad() {
        bus_.Bus().AddAdapter("BT958 SIM");
        camera_ = std::make_shared<simscsi::ScsiCameraSim>();
        bus_.Bus().Attach(0, 2, camera_);
        fatgen::FatCardImageBuilder builder(camera_->Config().geometry);
        builder.AddFile(CardFile("IMG00001.TIF", hostfix::PatternFile::Bytes(200000, 1)));
        builder.AddFile(CardFile("IMG00001.WAV", hostfix::WavWriter::Build(4000)));
        builder.Build(camera_->Card());
        source_ = Descriptor(DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_SCSI);
        EXPECT_EQ(DCFindFirstCamera(&source_), 0);
        EXPECT_EQ(DCOpenSource(&source_), 0);
    }
    ~ScsiCopyRoad() override { DCCloseSource(&source_); }

    Target Where() const override { return {destination_.Path(), destination_.Path() + "/*IMG00001.*"}; }
    bool Write() override {
        return DCCopyImageToFolderWithProgressCB(&source_, 0, destination_.Path().c_str(), nullptr, 1, nullptr) == 0;
    }
    bool PictureKept() override {
        return fatgen::FatCardChecker::ReadFile(camera_->Card(), "IMG00001.TIF") ==
                   hostfix::PatternFile::Bytes(200000, 1) &&
               fatgen::FatCardChecker::ReadFile(camera_->Card(), "IMG00001.WAV") == hostfix::WavWriter::Build(4000);
    }

private:
    static fatgen::FatFileSpec CardFile(const std::string& name, Bytes content) {
        fatgen::FatFileSpec file;
        file.name = name;
        file.content = std::move(content);
        return file;
    }

    Platform::WaitDrivenClock clock_;
    Platform::ScopedClock scopedClock_{clock_};
    simscsi::ScopedSimScsiBus bus_;
    std::shared_ptr<simscsi::ScsiCameraSim> camera_;
    OpenedSdk sdk_{DC_OPEN_WITHOUT_FIRE_MANAGER};
    Destination destination_;
    SdkSourceDescriptor source_{};
};

// ---- the core's roads, which delete the camera's picture once it is saved ----------------------

// The Camera Folders page's copy of an IEEE-1394 card folder with Delete From Card After Copying.
class CardCopyRoad : public Road {
public:
    CardCopyRoad() {
        SetSdkCameraMaker(nullptr);
        simstudio::FireSceneCamera scene;
        scene.folder = "100TLX";
        scene.charts = 1;
        scene.sounds = 1;
        id_ = bus_.Bus().Plug(scene.Config());
        CameraWerks& root = *CameraWerks::GetInstance();
        try {
            root.OpenDriver();
        } catch (const OrxErrp& error) {
            EXPECT_EQ(error->GetCode(), 10401) << "only the plug-in families are missing";
        }
        root.UpdateCameraList();
        camera_ = root.GetCameraList().GetCamera("TLX00042");
        EXPECT_TRUE(camera_);
        picture_ = File(simstudio::FireSceneCamera::ChartName(1));
        sound_ = File(simstudio::FireSceneCamera::SoundName(1));
    }
    ~CardCopyRoad() override {
        camera_.Release();
        CameraWerks::DestroyInstance();
        Platform::NamedMutex::RemoveForTesting("CindraMutex");
    }

    Target Where() const override {
        return {destination_.Path(), coretest::InTemporaryFolder(destination_.Path(), "*")};
    }
    bool Write() override {
        const OrxRef<AbstractFolder> folder(new TLXFolder(camera_, "\\CARD0\\100TLX"));
        int32_t standing = 0, examined = 0, number = 7;
        try {
            return folder->CopyContents(FilePathSpec(destination_.Path()), nullptr, &standing, &examined, 0, "IMG_*",
                                        &number, 4, nullptr) == 0;
        } catch (const OrxErrp& error) {
            named_ = error->GetSubject();
            return false;
        }
    }
    bool NamedThePicture() const override { return named_ == simstudio::FireSceneCamera::ChartName(1); }
    bool PictureKept() override {
        return !picture_.empty() && File(simstudio::FireSceneCamera::ChartName(1)) == picture_ &&
               File(simstudio::FireSceneCamera::SoundName(1)) == sound_;
    }

private:
    Bytes File(const std::string& name) {
        Bytes bytes;
        bus_.Bus().WithCamera(
            id_, [&](simfire::SimFireCamera& c) { c.Fs().Contents("TLX00042\\CARD0\\100TLX\\" + name, &bytes); });
        return bytes;
    }

    simfire::ScopedSimFireBus bus_;
    ScratchFolder noModules_;
    Platform::ScopedModuleSearchPath search_{{noModules_.Path()}};
    uint32_t id_ = 0;
    OrxRef<Camera> camera_;
    Destination destination_;
    Bytes picture_, sound_;
    std::string named_;
};

// ---- the table -----------------------------------------------------------------------------------

class WriterFaults;

struct Writer {
    const char* name;
    std::function<std::unique_ptr<Road>(WriterFaults&)> make;
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }
void PrintTo(Fault fault, std::ostream* out) { *out << FaultName(fault); }

class WriterFaults : public capturetest::CaptureFixture,
                     public ::testing::WithParamInterface<std::tuple<Writer, Fault>> {
public:
    WriterFaults() {
        const std::string prefix = "tethrix-writer-faults-" + std::to_string(getpid());
        setenv("TETHRIX_IPC_PREFIX", prefix.c_str(), 1);
    }

    // New pictures of the plug-in camera copied to the computer and deleted from the camera, as
    // automatic save of a card folder does.
    class PlugInFolderRoad : public Road {
    public:
        explicit PlugInFolderRoad(WriterFaults& test) : test_(test) {
            camera_ = test.Open("name=Cam");
            camera_->EnableNewImageList(true);
            EXPECT_EQ(test.sim.AddFile("Cam", kPicture, hostfix::PatternFile::Bytes(3000, 1), true), 0);
            EXPECT_EQ(test.sim.AddFile("Cam", kSound, hostfix::WavWriter::Build(100), true), 0);
            test.sim.Pump();
            folder_ = FolderAt(*camera_, {"CARD0", "DCIM", "100TLX"});
        }
        Target Where() const override {
            return {destination_.Path(), coretest::InTemporaryFolder(destination_.Path(), "*")};
        }
        bool Write() override {
            int32_t standing = 0, count = 0, number = 1;
            try {
                return folder_->CopyContents(FilePathSpec(destination_.Path()), nullptr, &standing, &count, 0, "New",
                                             &number, 4, camera_.Get()) == 0;
            } catch (const OrxErrp&) {
                return false;
            }
        }
        bool PictureKept() override {
            return test_.sim.FileBytes("Cam", kPicture) == hostfix::PatternFile::Bytes(3000, 1) &&
                   test_.sim.FileBytes("Cam", kSound) == hostfix::WavWriter::Build(100);
        }

    private:
        static constexpr char kPicture[] = "/CARD0/DCIM/100TLX/A.DCR";
        static constexpr char kSound[] = "/CARD0/DCIM/100TLX/A.WAV";
        WriterFaults& test_;
        OrxRef<LumoDCCamera> camera_;
        OrxRef<AbstractFolder> folder_;
        Destination destination_;
    };

    // A picture the plug-in camera took, saved from its capture and then deleted from the camera.
    class PlugInCaptureRoad : public Road {
    public:
        explicit PlugInCaptureRoad(WriterFaults& test) : test_(test) {
            test.destination.Write(kEarlierFile, kEarlierBytes);
            test.StartSession("memory=DCR", kSaveManual);
            test.Shoot();
            test.Tick();
            capture_ = test.Current();
            EXPECT_TRUE(capture_);
            picture_ = test.CameraBytes("SIM00001.DCR");
        }
        Target Where() const override {
            return {test_.destination.Path(), coretest::InTemporaryFolder(test_.destination.Path(), "*")};
        }
        bool Write() override {
            test_.page.errors.clear();
            if (capture_) capture_->CopyToDestination();
            return capture_ && test_.page.errors.empty();
        }
        bool PictureKept() override {
            const std::vector<std::string> files = test_.MemoryFiles();
            return std::find(files.begin(), files.end(), "SIM00001.DCR") != files.end() && !picture_.empty() &&
                   test_.CameraBytes("SIM00001.DCR") == picture_;
        }

    private:
        WriterFaults& test_;
        OrxRef<LumoCapture> capture_;
        std::string picture_;
    };
};

Platform::FsOp OpOf(Fault fault) { return fault == Fault::kClose ? Platform::FsOp::kClose : Platform::FsOp::kSync; }

TEST_P(WriterFaults, FailsAndLosesNothing) {
    const auto& [writer, fault] = GetParam();
    std::unique_ptr<Road> road = writer.make(*this);
    ASSERT_FALSE(HasFailure()) << "the road is set up";
    const Target target = road->Where();
    FolderSnapshot before = testsupport::TreeSnapshotOf(target.folder);
    {
        Platform::ScopedFsFault failing(OpOf(fault), EIO,
                                        fault == Fault::kFlushOfTheFolder ? target.folder : target.files, 1000);
        EXPECT_FALSE(road->Write()) << "the writer reports the failure";
        EXPECT_GT(failing.Hits(), 0) << "the fault met the writer";
    }
    EXPECT_TRUE(road->PictureKept()) << "the picture is where it came from";
    EXPECT_TRUE(road->NamedThePicture()) << "the photographer is told which picture";
    FolderSnapshot after = testsupport::TreeSnapshotOf(target.folder);
    if (const std::string inPlace = road->WrittenInPlace(); !inPlace.empty()) {
        EXPECT_EQ(after.count(inPlace), 1u) << "the file written in place stays";
        before.erase(inPlace);
        after.erase(inPlace);
    }
    EXPECT_EQ(after, before) << "every earlier file as it was, nothing added";
}

template <class R, class... Args>
std::function<std::unique_ptr<Road>(WriterFaults&)> Make(Args... args) {
    return [=](WriterFaults&) { return std::unique_ptr<Road>(new R(args...)); };
}

template <class R>
std::function<std::unique_ptr<Road>(WriterFaults&)> MakeWithTest() {
    return [](WriterFaults& test) { return std::unique_ptr<Road>(new R(test)); };
}

const Writer kWriters[] = {
    {"FolderPlainCopy", Make<FolderCopyRoad>(FolderCopyRoad::Kind::kPlain)},
    {"FolderProgressCopy", Make<FolderCopyRoad>(FolderCopyRoad::Kind::kProgress)},
    {"FolderSoundCopy", Make<FolderCopyRoad>(FolderCopyRoad::Kind::kSound)},
    {"FolderWriteImageData", Make<FolderWriteRoad>(FolderWriteRoad::Kind::kImageData)},
    {"FolderWriteFileByName", Make<FolderWriteRoad>(FolderWriteRoad::Kind::kFileByName)},
    {"WhiteBalanceFile", Make<WhiteBalanceRoad>()},
    {"FireChunkCopy", Make<FireCopyRoad>(false)},
    {"FireChunkCopySound", Make<FireCopyRoad>(true)},
    {"FireBackUp", Make<BackUpRoad>()},
    {"ScsiChunkCopy", Make<ScsiCopyRoad>()},
    {"FireCardCopyDeleteFromCard", Make<CardCopyRoad>()},
    {"PlugInFolderCopyDeleteFromCamera", MakeWithTest<WriterFaults::PlugInFolderRoad>()},
    {"PlugInCaptureSave", MakeWithTest<WriterFaults::PlugInCaptureRoad>()},
};

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriterFaults,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::Values(Fault::kClose, Fault::kFlushOfTheFile,
                                                              Fault::kFlushOfTheFolder)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    FaultName(std::get<1>(info.param));
                         });

}  // namespace
