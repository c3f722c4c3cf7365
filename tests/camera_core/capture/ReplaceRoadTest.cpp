// A file of the photographer's stands under the name a picture is to take, a spoken note of
// theirs beside it, and the photographer agrees to let the picture take its place: Replace,
// Replace All, or Save As onto another file of theirs. On every road of a picture to this
// computer (a plug-in camera's card folder copied, its new pictures copied and deleted from the
// camera, its pictures saved automatically as they arrive, and an SDK camera's folder copied and
// deleted from the camera) the copy then meets a fault: the camera unplugged in the middle of the
// picture, a read that fails there, a disk that is full as the picture's last bytes reach it, a
// file system that refuses to put the picture in place, or one that cannot flush the folder that
// names it. After every fault each file of the destination keeps its bytes and nothing is added,
// the picture stays on the camera, and the photographer is told. Without a fault the picture
// takes the file's place, and the note that comes with it lies beside it without replacing the
// photographer's note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FolderEventCB.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/camera_core/SdkFamilyFixture.h"
#include "tests/camera_core/capture/CaptureFixture.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/support/common/FolderSnapshot.h"

namespace replaceroad {
namespace {

namespace fs = std::filesystem;
using namespace TethrixCore;
using capturetest::Hook;
using testsupport::FolderSnapshot;

enum class Fault { kNone, kUnplug, kReadFails, kDiskFull, kPlacingRefused, kFolderNotFlushed };

const char* FaultText(Fault fault) {
    static const char* const kTexts[] = {"no fault",
                                         "the camera is unplugged mid-picture",
                                         "a read fails mid-picture",
                                         "the disk is full as the copy closes",
                                         "the picture cannot be put in place",
                                         "the folder cannot be flushed"};
    return kTexts[static_cast<int>(fault)];
}

struct Answer {
    const char* what;
    int32_t choice;
};

const Answer kAnswers[] = {
    {"Replace", kReplaceFile}, {"Replace All", kReplaceAllFiles}, {"Save As onto a file", kSaveAs}};
const Fault kFaults[] = {Fault::kNone,     Fault::kUnplug,         Fault::kReadFails,
                         Fault::kDiskFull, Fault::kPlacingRefused, Fault::kFolderNotFlushed};

// A picture of two reads of the plug-in (512 KiB and the rest), so that a fault can meet its middle.
constexpr uint64_t kPictureSize = 600000;

// One road of a picture, from its camera into a folder of the photographer's.
class Road {
public:
    virtual ~Road() = default;
    // The folder the picture goes to and the name it takes there.
    virtual const ScratchFolder& Destination() const = 0;
    virtual std::string Name() const = 0;
    // Puts a new picture on a fresh camera; the question about the file in its way is answered
    // `choice`, and Save As names `saveAs`.
    virtual void Arrange(int32_t choice, const std::string& saveAs) = 0;
    // The camera's side of a fault: an unplug, a failed read, and a full disk where the camera's
    // SDK writes the file itself.
    virtual void Inject(Fault fault) = 0;
    // Whether the road writes the copy itself, so that a full disk meets its close.
    virtual bool WritesTheCopy() const { return true; }
    // Runs the road: whether the photographer was told of a failure.
    virtual bool Run() = 0;
    // The picture's bytes as a snapshot gives them.
    virtual std::string PictureDigest() = 0;
    // The bytes of the spoken note that comes with the picture, as a snapshot gives them; empty
    // for a road whose pictures bring none.
    virtual std::string SoundDigest() { return std::string(); }
    // Whether the picture (and its note) is still on the camera; true while the camera is away
    // unplugged, when the camera was not asked to delete it.
    virtual bool PictureOnCamera() = 0;
    // Whether the road deletes a picture from the camera once it is saved.
    virtual bool DeletesSaved() const { return true; }
    virtual void Finish() = 0;
};

// The road's table: every answer with every fault.
void RunTable(Road& road) {
    const ScratchFolder& destination = road.Destination();
    const std::string& folder = destination.Path();
    for (const Answer& answer : kAnswers) {
        for (const Fault fault : kFaults) {
            SCOPED_TRACE(std::string(answer.what) + ", " + FaultText(fault));
            fs::remove_all(folder);
            fs::create_directories(folder + "/other");
            // Each file in the way has a spoken note of the photographer's beside it.
            const std::string stem = fs::path(road.Name()).stem().string();
            destination.Write(road.Name(), "the photographer's picture of that name");
            destination.Write(stem + ".WAV", "the photographer's note on that picture");
            destination.Write("other/SAVED-" + road.Name(), "another picture of theirs");
            destination.Write("other/SAVED-" + stem + ".WAV", "the photographer's note on the other picture");
            destination.Write("notes.txt", "the photographer's notes");
            const bool savedAs = answer.choice == kSaveAs;
            const std::string target = folder + (savedAs ? "/other/SAVED-" : "/") + road.Name();
            road.Arrange(answer.choice, target);
            const FolderSnapshot before = testsupport::TreeSnapshotOf(folder);

            const std::string targetFolder = fs::path(target).parent_path().string();
            std::optional<Platform::ScopedFsFault> hostFault;
            switch (fault) {
                case Fault::kDiskFull:
                    if (road.WritesTheCopy()) {
                        hostFault.emplace(
                            Platform::FsOp::kClose, ENOSPC,
                            coretest::InTemporaryFolder(targetFolder, fs::path(target).filename().string()));
                    }
                    break;
                case Fault::kPlacingRefused:
                    hostFault.emplace(Platform::FsOp::kRename, EIO, target);
                    break;
                case Fault::kFolderNotFlushed:
                    hostFault.emplace(Platform::FsOp::kSync, EIO, targetFolder);
                    break;
                default:
                    break;
            }
            road.Inject(fault);
            const bool told = road.Run();
            if (hostFault) {
                EXPECT_GT(hostFault->Hits(), 0) << "the fault met the copy";
            }
            hostFault.reset();

            FolderSnapshot after = testsupport::TreeSnapshotOf(folder);
            if (fault == Fault::kNone) {
                EXPECT_FALSE(told);
                const std::string placed = fs::relative(target, folder).string();
                EXPECT_EQ(after[placed], road.PictureDigest()) << "the picture takes the file's place";
                after[placed] = before.at(placed);
                if (!road.SoundDigest().empty()) {
                    // The note in the way is never replaced: the picture's note takes the next place.
                    const fs::path note =
                        fs::path(placed).parent_path() / (fs::path(placed).stem().string() + "_2.WAV");
                    EXPECT_EQ(after[note.string()], road.SoundDigest()) << "the picture's note lies beside it";
                    after.erase(note.string());
                }
                EXPECT_EQ(after, before) << "every other file as it was, nothing added";
                EXPECT_EQ(road.PictureOnCamera(), !road.DeletesSaved());
            } else {
                EXPECT_TRUE(told) << "the photographer is told";
                EXPECT_EQ(after, before) << "every file keeps its bytes, nothing is added";
                EXPECT_TRUE(road.PictureOnCamera()) << "the picture stays on the camera";
            }
            road.Finish();
        }
    }
}

// ---- the plug-in cameras' folder copies ----------------------------------------------------

class PlugInFolderRoad : public PlugInFixture, public Road {
protected:
    static constexpr char kFolder[] = "/CARD0/DCIM/100TLX/";
    static constexpr char kCameraName[] = "IMG_0001.DCR";

    const ScratchFolder& Destination() const override { return destination; }
    std::string Name() const override { return kCameraName; }

    void Arrange(int32_t choice, const std::string& saveAs) override {
        sim.Reset();
        CloseAll();
        unplugged_ = false;
        camera_ = Open("name=Cam cards=1");
        if (newImages_) camera_->EnableNewImageList(true);
        ASSERT_EQ(sim.AddComputedFile("Cam", Path(), kPictureSize, 7, true), QLNX_OK);
        ASSERT_EQ(sim.AddComputedFile("Cam", SoundPath(), 3000, 9, true), QLNX_OK);
        sim.Pump();
        folder_ = FolderAt(*camera_, {"CARD0", "DCIM", "100TLX"});
        folder_->AddFolderEventCB(&answerer_);
        answerer_.answers = {choice};
        answerer_.saveAs = saveAs;
        digest_ = testsupport::DigestOf(sim.FileBytes("Cam", Path()));
        soundDigest_ = testsupport::DigestOf(sim.FileBytes("Cam", SoundPath()));
        deletesBefore_ = sim.CallCount("QLNXDeleteDirItem");
    }
    void Inject(Fault fault) override {
        switch (fault) {
            case Fault::kUnplug:
                sim.OnCall("QLNXRead", 2, &Hook::Call, &unplug_);
                break;
            case Fault::kReadFails:
                ASSERT_EQ(sim.Fault("QLNXRead=113@1x1"), QLNX_OK);
                break;
            default:
                break;
        }
    }
    bool Run() override {
        int32_t standing = 0;
        int32_t count = 0;
        int32_t number = 1;
        try {
            folder_->CopyContents(PictavelCore::FilePathSpec(destination.Path()), &progress_, &standing, &count,
                                  newImages_ ? 0 : 1, "", &number, 4, camera_.Get());
        } catch (const OrxErrp&) {
            return true;
        }
        return false;
    }
    std::string PictureDigest() override { return digest_; }
    std::string SoundDigest() override { return soundDigest_; }
    bool PictureOnCamera() override {
        if (unplugged_) return sim.CallCount("QLNXDeleteDirItem") == deletesBefore_;
        return sim.FileExists("Cam", Path()) && sim.FileExists("Cam", SoundPath());
    }
    bool DeletesSaved() const override { return newImages_; }
    void Finish() override {
        folder_->RemoveFolderEventCB(&answerer_);
        folder_.Release();
        camera_.Release();
        CloseAll();
        EXPECT_EQ(sim.Misuse(), 0);
    }

    static std::string Path() { return std::string(kFolder) + kCameraName; }
    static std::string SoundPath() { return std::string(kFolder) + "IMG_0001.WAV"; }

    bool newImages_ = false;
    ScratchFolder destination;
    coretest::CallLog log_;
    coretest::FolderRecorder answerer_{"", log_};
    coretest::ProgressRecorder progress_;
    OrxRef<LumoDCCamera> camera_;
    OrxRef<AbstractFolder> folder_;
    std::string digest_;
    std::string soundDigest_;
    int32_t deletesBefore_ = 0;
    bool unplugged_ = false;
    Hook unplug_{[this] {
        unplugged_ = true;
        sim.RemoveCamera("Cam");
    }};
};

// The copy engine's road: the camera's new pictures, each deleted from the camera once saved.
class PlugInNewImagesRoad : public PlugInFolderRoad {
protected:
    PlugInNewImagesRoad() { newImages_ = true; }
};

TEST_F(PlugInFolderRoad, ThePhotographersFileKeepsItsBytesUntilThePictureIsWholeAndInItsPlace) { RunTable(*this); }

TEST_F(PlugInNewImagesRoad, ThePhotographersFileKeepsItsBytesUntilThePictureIsWholeAndInItsPlace) { RunTable(*this); }

// ---- a plug-in camera's capture ------------------------------------------------------------

// Automatic save, with a plug-in that reads the camera's file as the picture is saved: the
// picture is saved as soon as it arrives, and deleted from the camera once saved.
class AutomaticSaveRoad : public capturetest::CaptureFixture, public Road {
protected:
    AutomaticSaveRoad()
        : CaptureFixture((Platform::ProgramFolder() + "/variants/libqlnx_no_AllocIORefFromPtr.so").c_str(), 2) {
        factory.script.headerBytes = 0;
        page.name = kSaved;
    }

    static constexpr char kSaved[] = "SHOT.DCR";
    static constexpr char kCameraPath[] = "/MEMORY/SIM00001.DCR";

    const ScratchFolder& Destination() const override { return destination; }
    std::string Name() const override { return kSaved; }

    void Arrange(int32_t choice, const std::string& saveAs) override {
        sim.Reset();
        CloseAll();
        unplugged_ = false;
        page.errors.clear();
        session.errorPaths.clear();
        page.answers = {choice};
        page.saveAs = saveAs;
        StartSession("memory=DCR", kSaveAutomatic);
    }
    void Inject(Fault fault) override {
        switch (fault) {
            case Fault::kUnplug:
                sim.OnCall("QLNXRead", 2, &Hook::Call, &unplug_);
                break;
            case Fault::kReadFails:
                ASSERT_EQ(sim.Fault("QLNXRead=113@1x1"), QLNX_OK);
                break;
            default:
                break;
        }
    }
    bool Run() override {
        Shoot("kind=DCR size=" + std::to_string(kPictureSize));
        digest_ = testsupport::DigestOf(sim.FileBytes("Cam", kCameraPath));
        deletesBefore_ = sim.CallCount("QLNXDeleteDirItem");
        try {
            Tick();
        } catch (const OrxErrp& error) {
            ADD_FAILURE() << "the tick threw " << error->GetCode();
        }
        // The capture deletes its camera file when it goes: a saved one only.
        Drop();
        return !page.errors.empty() || !session.errorPaths.empty();
    }
    std::string PictureDigest() override { return digest_; }
    bool PictureOnCamera() override {
        if (unplugged_) return sim.CallCount("QLNXDeleteDirItem") == deletesBefore_;
        return sim.FileExists("Cam", kCameraPath);
    }
    void Finish() override {
        CloseAll();
        EXPECT_EQ(sim.Misuse(), 0);
    }

    std::string digest_;
    int32_t deletesBefore_ = 0;
    bool unplugged_ = false;
    Hook unplug_{[this] {
        unplugged_ = true;
        sim.RemoveCamera("Cam");
    }};
};

TEST_F(AutomaticSaveRoad, ThePhotographersFileKeepsItsBytesUntilThePictureIsWholeAndInItsPlace) { RunTable(*this); }

// ---- an SDK camera's folder copy -----------------------------------------------------------

// The copy engine's road of an SDK camera: the copy deletes each picture it saved. The SDK writes
// the file into the copy's temporary folder itself, and tells a camera gone, a picture it could
// not read and a full disk by its status.
class SdkFolderRoad : public sdkfamily::SdkFamilyFixture, public Road {
protected:
    static constexpr char kPicture[] = "A.DCR";

    const ScratchFolder& Destination() const override { return destination; }
    std::string Name() const override { return kPicture; }
    bool WritesTheCopy() const override { return false; }

    void Arrange(int32_t choice, const std::string& saveAs) override {
        CameraWerks::DestroyInstance();
        sdk.RemoveAllCameras();
        AddStandardCamera();
        const std::string bytes(kPictureSize, 'p');
        const std::string note = "the picture's spoken note";
        sdk.AddImage(sdkfamily::kCamera, "\\MEMORY", {kPicture, bytes, {{"A.WAV", note}}});
        digest_ = testsupport::DigestOf(bytes);
        soundDigest_ = testsupport::DigestOf(note);
        ListCameras();
        folder_ = FolderAt("\\MEMORY");
        folder_->AddFolderEventCB(&answerer_);
        answerer_.answers = {choice};
        answerer_.saveAs = saveAs;
    }
    void Inject(Fault fault) override {
        constexpr int32_t kDiskFull = 112;
        constexpr int32_t kUnreadable = 0x4404;
        switch (fault) {
            case Fault::kUnplug:
                sdk.Script("DCCopyImageToFolderWithProgressCB", DC_STATUS_NO_MORE);
                break;
            case Fault::kReadFails:
                sdk.Script("DCCopyImageToFolderWithProgressCB", kUnreadable);
                break;
            case Fault::kDiskFull:
                sdk.Script("DCCopyImageToFolderWithProgressCB", kDiskFull);
                break;
            default:
                break;
        }
    }
    bool Run() override {
        int32_t standing = 0;
        int32_t examined = 0;
        int32_t number = 1;
        try {
            folder_->CopyContents(PictavelCore::FilePathSpec(destination.Path()), nullptr, &standing, &examined, 0, "",
                                  &number, 4, nullptr);
        } catch (const OrxErrp&) {
            return true;
        }
        return false;
    }
    std::string PictureDigest() override { return digest_; }
    std::string SoundDigest() override { return soundDigest_; }
    bool PictureOnCamera() override {
        const std::vector<std::string> names = sdk.ImageNames(sdkfamily::kCamera, "\\MEMORY");
        return std::find(names.begin(), names.end(), kPicture) != names.end();
    }
    void Finish() override {
        folder_->RemoveFolderEventCB(&answerer_);
        folder_.Release();
    }

    ScratchFolder destination;
    coretest::FolderRecorder answerer_{"", log};
    OrxRef<TLXFolder> folder_;
    std::string digest_;
    std::string soundDigest_;
};

TEST_F(SdkFolderRoad, ThePhotographersFileKeepsItsBytesUntilThePictureIsWholeAndInItsPlace) { RunTable(*this); }

}  // namespace
}  // namespace replaceroad
