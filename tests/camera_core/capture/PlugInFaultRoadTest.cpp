// The roads of a plug-in camera's pictures through the real core with a fault at every step:
// automatic save of a picture read into memory on its arrival, of one read in pieces, and of a
// picture with its camera JPEG; manual save; and the copy of a card folder with the copied
// files deleted from the card. The calls a road's step makes to the plug-in come from a run
// without faults; each case then fails one of them, or unplugs the camera at it, or leaves no
// room on this computer's disk, or refuses a file operation there. After every case each file
// that was in the destination keeps its bytes, nothing but whole pictures appears beside them,
// no folder stays behind, and every picture the camera took was saved once or reported, and
// still lies on the camera while the camera is there. With the fault gone, the next picture is
// saved, and so is every picture whose automatic save failed.
//
// TETHRIX_FAULT_LOG=1 prints a road's calls; TETHRIX_FAULT_CASE="<the case's trace text>" runs
// that case alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "camera_core/CoreErrorCodes.h"
#include "platform/ScopedFreeSpaceProbe.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/camera_core/capture/CameraRawImages.h"
#include "tests/camera_core/capture/CaptureFixture.h"
#include "tests/camera_core/support/PageCopy.h"
#include "tests/camera_core/support/Recorders.h"

namespace {

namespace fs = std::filesystem;
using namespace TethrixCore;
using capturetest::CaptureFixture;
using capturetest::Hook;
using Lines = std::vector<std::string>;
// A file's contents, by its size and FNV-1a hash.
using Hash = std::pair<uint64_t, uint64_t>;
// Everything below a folder by its relative path; a folder's path ends in '/'.
using Tree = std::map<std::string, Hash>;

template <class Bytes>
Hash HashOf(const Bytes& bytes) {
    uint64_t hash = 14695981039346656037ull;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < bytes.size(); ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    return {bytes.size(), hash};
}

Tree TreeOf(const std::string& folder) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            tree[path + "/"] = {};
        } else {
            std::string bytes(size_t(entry.file_size()), '\0');
            std::ifstream(entry.path(), std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
            tree[path] = HashOf(bytes);
        }
    }
    return tree;
}

std::string Stem(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// One fault of a case: a plug-in call that fails or during which the camera is unplugged, or
// a failure of this computer's file system.
struct Fault {
    enum Kind { kStatus, kUnplug, kNoRoom, kDiskFullOnCreate, kCreateRefused, kMoveRefused };
    Kind kind = kStatus;
    std::string entry;  // the plug-in entry point
    int32_t call = 0;   // its how-manieth call in the step

    std::string Text() const {
        switch (kind) {
            case kStatus:
                return entry + " #" + std::to_string(call) + " fails";
            case kUnplug:
                return "unplugged at " + entry + " #" + std::to_string(call);
            case kNoRoom:
                return "no room on the disk";
            case kDiskFullOnCreate:
                return "the disk is full when a file is made";
            case kCreateRefused:
                return "a file cannot be made";
            default:
                return "a rename is refused";
        }
    }
};

// The calls of a step's log as (entry point, its how-manieth call), in order.
std::vector<Fault> PlugInFaults(const Lines& log) {
    std::vector<Fault> faults;
    std::map<std::string, int32_t> seen;
    for (const std::string& line : log) {
        const std::string entry = line.substr(0, line.find(':'));
        const int32_t call = ++seen[entry];
        // A reference the plug-in refuses to free stays with it, whatever its caller does.
        if (entry != "QLNXFreeRef") faults.push_back({Fault::kStatus, entry, call});
        faults.push_back({Fault::kUnplug, entry, call});
    }
    return faults;
}

const Fault kHostFaults[] = {{Fault::kNoRoom, "", 0},
                             {Fault::kDiskFullOnCreate, "", 0},
                             {Fault::kCreateRefused, "", 0},
                             {Fault::kMoveRefused, "", 0}};

// A road: its camera, what happens before the step, the step, and what follows once the fault
// is gone. The fixture runs it once without a fault to learn the step's calls, then once per
// fault, and checks every case.
class FaultRoad : public CaptureFixture {
protected:
    explicit FaultRoad(const char* module = "TLXGen4Body.dll") : CaptureFixture(module, 2) {
        factory.script.headerBytes = 0;
    }

    virtual void Arrange() = 0;
    // The step under test; an error it throws counts as told to the photographer.
    virtual void Step() = 0;
    // With the fault gone and the camera there: the road goes on and must work.
    virtual void Recover() = 0;
    virtual void Finish() = 0;
    // The checks of the road after the step, and after the recovery.
    virtual void ExpectAfterStep() = 0;
    virtual void ExpectAfterRecovery() = 0;
    // Whether the road's table holds a case of this fault.
    virtual bool Injects(const Fault&) const { return true; }

    void RunEveryFault() {
        Begin();
        sim.ClearFaults();
        Step();
        ASSERT_FALSE(told_) << "the road without a fault tells of nothing";
        if (std::getenv("TETHRIX_FAULT_LOG") != nullptr) {
            for (const std::string& line : sim.CallLog()) std::printf("call %s\n", line.c_str());
        }
        std::vector<Fault> faults;
        for (const Fault& fault : PlugInFaults(sim.CallLog())) {
            if (Injects(fault)) faults.push_back(fault);
        }
        ASSERT_FALSE(faults.empty());
        ExpectAfterStep();
        Finish();
        for (const Fault& fault : kHostFaults) {
            if (Injects(fault)) faults.push_back(fault);
        }
        const char* only = std::getenv("TETHRIX_FAULT_CASE");
        for (const Fault& fault : faults) {
            if (only != nullptr && fault.Text() != only) continue;
            SCOPED_TRACE(fault.Text());
            RunCase(fault);
            if (HasFailure()) break;
        }
        RecordProperty("cases", std::to_string(faults.size()));
        std::printf("%zu (step, fault) cases\n", faults.size());
    }

    void Begin() {
        sim.Reset();
        CloseAll();
        unplugged_ = false;
        told_ = false;
        page.errors.clear();
        page.errorPaths.clear();
        session.errors.clear();
        session.errorPaths.clear();
        fs::remove_all(destination.Path());
        fs::create_directories(destination.Path() + "/earlier");
        destination.Write("earlier.DCR", "a picture of another day");
        destination.Write("earlier/plan.txt", "the photographer's notes");
        before_ = TreeOf(destination.Path());
        Arrange();
        before_ = TreeOf(destination.Path());
    }

    void RunCase(const Fault& fault) {
        Begin();
        sim.ClearFaults();
        Hook unplug{[this] {
            unplugged_ = true;
            sim.RemoveCamera("Cam");
        }};
        std::optional<Platform::ScopedFreeSpaceProbe> noRoom;
        std::optional<Platform::ScopedFsFault> hostFault;
        switch (fault.kind) {
            case Fault::kStatus:
                ASSERT_EQ(sim.Fault(fault.entry + "=113@" + std::to_string(fault.call - 1) + "x1"), QLNX_OK);
                break;
            case Fault::kUnplug:
                sim.OnCall(fault.entry, fault.call, &Hook::Call, &unplug);
                break;
            case Fault::kNoRoom:
                noRoom.emplace([](const std::string&) { return std::optional<uint64_t>(100); });
                break;
            case Fault::kDiskFullOnCreate:
                hostFault.emplace(Platform::FsOp::kOpen, ENOSPC);
                break;
            case Fault::kCreateRefused:
                hostFault.emplace(Platform::FsOp::kOpen, EACCES);
                break;
            case Fault::kMoveRefused:
                hostFault.emplace(Platform::FsOp::kRename, EIO);
                break;
        }
        Step();
        if (hostFault) {
            EXPECT_GT(hostFault->Hits(), 0) << "the fault met the step";
        }
        noRoom.reset();
        hostFault.reset();
        sim.ClearFaults();
        // The next tick: what the camera reported meanwhile, its removal among it.
        sim.Pump();
        EXPECT_NO_THROW(Tick());
        ExpectEarlierFilesKept();
        ExpectAfterStep();
        if (!unplugged_) {
            told_ = false;
            Recover();
            ExpectEarlierFilesKept();
            ExpectAfterRecovery();
        }
        Finish();
        ExpectEarlierFilesKept();
        EXPECT_EQ(sim.Misuse(), 0);
    }

    // Every file and folder that was there keeps its bytes; only pictures were added, no folder.
    void ExpectEarlierFilesKept() {
        Look();
        for (const auto& [path, bytes] : before_) {
            const auto found = now_.find(path);
            EXPECT_TRUE(found != now_.end() && found->second == bytes) << path << " is as it was";
        }
    }
    // The files added to the destination since the case began.
    // What the destination holds now; the checks below read it.
    void Look() { now_ = TreeOf(destination.Path()); }
    Tree Added() const {
        Tree added;
        for (const auto& [path, bytes] : now_) {
            if (before_.count(path) == 0) added[path] = bytes;
        }
        return added;
    }
    // How many destination files hold exactly these bytes.
    static int32_t CopiesIn(const Tree& tree, const Hash& bytes) {
        int32_t copies = 0;
        for (const auto& [path, saved] : tree) copies += path.back() != '/' && saved == bytes ? 1 : 0;
        return copies;
    }
    int32_t SavedCopies(const Hash& bytes) const { return CopiesIn(now_, bytes); }

    Tree before_;
    Tree now_;
    bool unplugged_ = false;
    bool told_ = false;
};

// ---- the capture roads --------------------------------------------------------------------

// A session of the camera "Cam" that renames its pictures "Road_nnn", with one picture saved
// before the step. The step takes a picture and runs the tick that takes it up.
class CaptureFaultRoad : public FaultRoad {
protected:
    CaptureFaultRoad(std::string setup, SaveMode mode, std::string saved, const char* module = "TLXGen4Body.dll",
                     std::string shot = "")
        : FaultRoad(module), setup_(std::move(setup)), mode_(mode), saved_(std::move(saved)), shot_(std::move(shot)) {
        page.nameFor = [this](const std::string&) { return NameFor(nextNumber_++); };
    }
    ~CaptureFaultRoad() override { page.nameFor = nullptr; }

    void Arrange() override {
        pictures_.clear();
        nextNumber_ = kFirstNumber;
        StartSession(setup_, mode_);
        TakeAndTick();
        if (mode_ == kSaveManual) Save();
        Look();
        ASSERT_EQ(Added().size(), 1u) << "the first picture is saved";
        session.errors.clear();
        page.errors.clear();
    }
    void Step() override {
        TakeAndTick();
        if (mode_ == kSaveManual) Save();
    }
    void Recover() override {
        const size_t taken = pictures_.size();
        TakeAndTick();
        if (mode_ == kSaveManual) Save();
        ASSERT_EQ(pictures_.size(), taken + 1) << "a picture is taken";
    }
    void Finish() override {
        EndAndDrop();
        CloseAll();
        // The session's end leaves no folder of its own behind.
        Look();
        for (const auto& [path, bytes] : Added()) EXPECT_NE(path.back(), '/') << path << " stays behind";
        EXPECT_EQ(sim.LiveRefs(), 0);
    }

    void ExpectAfterStep() override {
        Look();
        ExpectOnlyPicturesAdded();
        for (const auto& [stem, bytes] : pictures_) ExpectSavedOnceOrTold(stem, bytes);
    }
    void ExpectAfterRecovery() override {
        ExpectAfterStep();
        EXPECT_EQ(SavedCopies(pictures_.rbegin()->second), 1) << "the picture after the fault";
        if (mode_ == kSaveManual) return;
        // The picture of the recovery, and every picture whose set-up or save failed before, are
        // saved, each under the next name in the order the camera took them.
        int32_t number = kFirstNumber;
        for (const auto& [stem, bytes] : pictures_) {
            EXPECT_EQ(SavedCopies(bytes), 1) << stem << " is saved once the fault is gone";
            EXPECT_EQ(SavedName(bytes), NameFor(number++)) << stem << " has the next name";
        }
    }

    void TakeAndTick() {
        try {
            // Take Picture, or the camera's own button with a shot of its own.
            if (shot_.empty()) {
                manager->TakePicture();
            } else {
                ASSERT_EQ(sim.Shutter("Cam", shot_), QLNX_OK);
            }
        } catch (const OrxErrp&) {
            told_ = true;  // "Unable to take a picture."
        }
        NotePictures();
        sim.Pump();
        try {
            Tick();
        } catch (const OrxErrp& error) {
            ADD_FAILURE() << "the tick threw " << error->GetCode();
        }
    }
    // Save on the Capture Preview page: the shown picture, when it is the newest.
    void Save() {
        const OrxRef<LumoCapture> shown = Current();
        if (!shown || Stem(shown->GetPreviewCameraPath()) != pictures_.rbegin()->first) return;
        try {
            shown->CopyToDestination();
        } catch (const OrxErrp&) {
            // The capture told its listeners.
        }
    }
    // The camera's new pictures with the bytes of the file each saves.
    void NotePictures() {
        if (unplugged_) return;
        for (const std::string& name : MemoryFiles()) {
            const std::string stem = name.substr(0, name.rfind('.'));
            if (name.substr(name.rfind('.')) != saved_ || pictures_.count(stem) != 0) continue;
            pictures_[stem] = HashOf(sim.FileBytes("Cam", "/MEMORY/" + name));
        }
    }

    void ExpectOnlyPicturesAdded() {
        for (const auto& [path, bytes] : Added()) {
            if (path.back() == '/') continue;  // the session's folder, checked at its end
            bool picture = false;
            for (const auto& [stem, taken] : pictures_) picture = picture || bytes == taken;
            EXPECT_TRUE(picture) << path << " is a whole picture";
        }
    }
    void ExpectSavedOnceOrTold(const std::string& stem, const Hash& bytes) {
        const int32_t copies = SavedCopies(bytes);
        EXPECT_LE(copies, 1) << stem << " is saved once";
        if (copies == 1) return;
        EXPECT_TRUE(Told(stem)) << stem << " was neither saved nor told";
        if (!unplugged_) {
            EXPECT_EQ(HashOf(sim.FileBytes("Cam", "/MEMORY/" + stem + saved_)), bytes)
                << stem << " stays on the camera";
        }
    }
    bool Told(const std::string& stem) const {
        for (const auto* paths : {&page.errorPaths, &session.errorPaths}) {
            for (const std::string& path : *paths) {
                if (Stem(path) == stem) return true;
            }
        }
        return false;
    }
    // The renamed file a session gives its number.
    std::string NameFor(int32_t number) const { return "Road_" + std::to_string(number) + saved_; }
    // The name of the destination file that holds these bytes; "" when none does.
    std::string SavedName(const Hash& bytes) const {
        for (const auto& [path, saved] : now_) {
            if (path.back() != '/' && saved == bytes) return path;
        }
        return "";
    }

    static constexpr int32_t kFirstNumber = 101;
    // The number the session's next destination gets.
    int32_t nextNumber_ = kFirstNumber;

    std::string setup_;
    SaveMode mode_;
    // The extension of the camera file each picture saves.
    std::string saved_;
    std::map<std::string, Hash> pictures_;
    std::string shot_;
};

class AutomaticSaveFaultRoad : public CaptureFaultRoad {
protected:
    AutomaticSaveFaultRoad() : CaptureFaultRoad("memory=DCR size=96x64", kSaveAutomatic, ".DCR") {}
};

class AutomaticSaveInPiecesFaultRoad : public CaptureFaultRoad {
protected:
    // Pictures of two pieces: 512 KiB, then the rest.
    AutomaticSaveInPiecesFaultRoad()
        : CaptureFaultRoad("memory=DCR size=96x64", kSaveAutomatic, ".DCR", Module().c_str(), "kind=DCR size=600000") {}
    static const std::string& Module() {
        static const std::string module = Platform::ProgramFolder() + "/variants/libqlnx_no_AllocIORefFromPtr.so";
        return module;
    }
};

class AutomaticSaveOfCameraJpegFaultRoad : public CaptureFaultRoad {
protected:
    AutomaticSaveOfCameraJpegFaultRoad()
        : CaptureFaultRoad("memory=JPG preview=1 size=96x64", kSaveAutomatic, ".JPG") {}
};

class ManualSaveFaultRoad : public CaptureFaultRoad {
protected:
    ManualSaveFaultRoad() : CaptureFaultRoad("memory=DCR size=96x64", kSaveManual, ".DCR") {}
};

// Automatic save on the program's camera raw image, whose opening reads the picture's
// attributes through the plug-in when the picture arrives: each of those reads fails once.
class AutomaticSaveOnTheCameraRawImageFaultRoad : public AutomaticSaveFaultRoad {
protected:
    AutomaticSaveOnTheCameraRawImageFaultRoad() {
        images_.emplace();
        // The preview is rendered as the page has it rendered.
        page.sizeBuffer = true;
    }
    ~AutomaticSaveOnTheCameraRawImageFaultRoad() override {
        // The captures go before the images' driver does.
        if (manager) Drop();
        images_.reset();
    }
    bool Injects(const Fault& fault) const override {
        return fault.kind == Fault::kStatus &&
               (fault.entry == "QLNXGetAttributeValue" || fault.entry == "QLNXGetAttributeInfo");
    }

    LumoCaptureManager& Manager() const { return dynamic_cast<LumoCaptureManager&>(*manager); }

    std::optional<capturetest::ScopedCameraRawImages> images_;
};

TEST_F(AutomaticSaveFaultRoad, EveryPictureIsSavedOnceOrToldAndNoEarlierFileChanges) { RunEveryFault(); }

TEST_F(AutomaticSaveOnTheCameraRawImageFaultRoad, EveryPictureIsSavedOnceOrToldAndNoEarlierFileChanges) {
    RunEveryFault();
}

// One read of a picture's attributes fails as it arrives, so that no capture can take it up:
// the photographer is told of it by name, once, and it waits on the camera. At the next arrival
// it is taken up again before the new picture and saved under the next name; when the read
// fails again then, it waits for the arrival after that.
TEST_F(AutomaticSaveOnTheCameraRawImageFaultRoad, APictureWhoseArrivalFailedOnOneAttributeReadIsSavedAtTheNextArrival) {
    struct Row {
        const char* what;
        int32_t failures;
        // The pictures in the order of their names: the one saved before, the one whose
        // arrival failed, and three later ones.
        std::vector<int32_t> named;
    };
    const Row rows[] = {
        {"the read fails once", 1, {1, 2, 3, 4, 5}},
        {"the read fails again when the picture is taken up again", 2, {1, 3, 2, 4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Begin();
        // The camera raw image cannot open a picture without knowing whether it is in colour.
        ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1951=113x" + std::to_string(row.failures)), QLNX_OK);
        TakeAndTick();
        const std::string waiting = "/MEMORY/" + SimName(2) + ".DCR";
        EXPECT_EQ(session.errorPaths, Lines{waiting}) << "told by name";
        EXPECT_EQ(session.errors, std::vector<int32_t>{kErrNoImage});
        EXPECT_EQ(Manager().GetWaitingCameraPaths(), Lines{waiting});
        Look();
        EXPECT_TRUE(Added().empty());
        EXPECT_EQ(HashOf(sim.FileBytes("Cam", waiting)), pictures_.at(SimName(2))) << "it waits on the camera";

        for (int32_t later = 0; later < 3; ++later) TakeAndTick();
        ExpectEarlierFilesKept();
        ExpectOnlyPicturesAdded();
        int32_t number = kFirstNumber;
        for (const int32_t picture : row.named) {
            const Hash& bytes = pictures_.at(SimName(picture));
            EXPECT_EQ(SavedCopies(bytes), 1) << SimName(picture) << " is saved once";
            EXPECT_EQ(SavedName(bytes), NameFor(number++)) << SimName(picture) << " has the next name";
        }
        EXPECT_EQ(session.errorPaths, Lines{waiting}) << "told once";
        EXPECT_TRUE(page.errors.empty());
        EXPECT_TRUE(Manager().GetWaitingCameraPaths().empty());
        Finish();
        EXPECT_TRUE(MemoryFiles().empty()) << "every picture left the camera once saved";
        EXPECT_EQ(sim.Misuse(), 0);
    }
}

// While a picture waits, the camera may remove it or tell of it again, and the photographer may
// take pictures in Manual Save, which deletes a picture taken up there when the next comes
// unsaved: a waiting picture is taken up in automatic save only, once, while it is on the camera.
TEST_F(AutomaticSaveOnTheCameraRawImageFaultRoad, AWaitingPictureIsTakenUpOnceInAutomaticSaveWhileItIsOnTheCamera) {
    const std::string waiting = "/MEMORY/" + SimName(2) + ".DCR";
    struct Row {
        const char* what;
        std::function<void()> meanwhile;
        // Still waiting after it.
        bool waits;
        // Saved after the next picture in automatic save.
        bool saved;
    };
    const Row rows[] = {
        {"the camera removes it",
         [&] {
             ASSERT_EQ(sim.RemoveFile("Cam", waiting), QLNX_OK);
             sim.Pump();
             Tick();
         },
         false, false},
        {"the camera tells of it again",
         [&] {
             ASSERT_EQ(sim.Emit("Cam", 9, waiting.data(), int32_t(waiting.size())), QLNX_OK);
             sim.Pump();
             Tick();
         },
         false, true},
        {"a picture is taken in Manual Save",
         [&] {
             manager->SetSaveMode(kSaveManual);
             TakeAndTick();
             manager->SetSaveMode(kSaveAutomatic);
         },
         true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Begin();
        ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1951=113x1"), QLNX_OK);
        TakeAndTick();
        const Hash bytes = pictures_.at(SimName(2));
        row.meanwhile();
        EXPECT_EQ(Manager().GetWaitingCameraPaths(), row.waits ? Lines{waiting} : Lines{});
        TakeAndTick();
        ExpectEarlierFilesKept();
        ExpectOnlyPicturesAdded();
        EXPECT_EQ(SavedCopies(bytes), row.saved ? 1 : 0);
        EXPECT_EQ(session.errorPaths, Lines{waiting}) << "told once";
        EXPECT_TRUE(Manager().GetWaitingCameraPaths().empty());
        Finish();
        EXPECT_EQ(sim.Misuse(), 0);
    }
}

TEST_F(AutomaticSaveInPiecesFaultRoad, EveryPictureIsSavedOnceOrToldAndNoEarlierFileChanges) { RunEveryFault(); }

TEST_F(AutomaticSaveOfCameraJpegFaultRoad, EveryPictureIsSavedOnceOrToldAndNoEarlierFileChanges) { RunEveryFault(); }

TEST_F(ManualSaveFaultRoad, EveryPictureIsSavedOnceOrToldAndNoEarlierFileChanges) { RunEveryFault(); }

// ---- the card copy ------------------------------------------------------------------------

// The Camera Folders page's copy of the camera's shooting folder, three pictures and the first
// one's sound, renamed "Card_nnn", with "Delete From Card After Copying".
class CardCopyFaultRoad : public FaultRoad {
protected:
    void Arrange() override {
        camera = Open("name=Cam cards=1");
        card_.clear();
        for (const char* name : {"IMG_0001.DCR", "IMG_0001.WAV", "IMG_0002.DCR", "IMG_0003.DCR"}) {
            const std::string path = kFolder + std::string(name);
            std::vector<uint8_t> bytes(1500 + 500 * card_.size());
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + uint8_t(name[7]) + card_.size());
            ASSERT_EQ(sim.AddFile("Cam", path, bytes), QLNX_OK);
            card_[path] = HashOf(bytes);
        }
        folder_ = FolderAt(*camera, {"CARD0", "DCIM", "100TLX"});
        number_ = 1;
    }
    void Step() override { CopyAndDelete(); }
    void Recover() override {
        CopyAndDelete();
        EXPECT_FALSE(told_);
    }
    void Finish() override {
        folder_.Release();
        camera.Release();
        CloseAll();
        EXPECT_EQ(sim.LiveRefs(), 0);
    }

    void ExpectAfterStep() override {
        Look();
        for (const auto& [path, bytes] : Added()) {
            EXPECT_NE(path.back(), '/') << "no folder stays behind";
            bool cardFile = false;
            for (const auto& [onCard, taken] : card_) cardFile = cardFile || bytes == taken;
            EXPECT_TRUE(cardFile) << path << " is a whole card file";
        }
        for (const auto& [path, bytes] : card_) {
            const int32_t copies = SavedCopies(bytes);
            EXPECT_LE(copies, 1) << path << " is copied once";
            if (!unplugged_ && !sim.FileExists("Cam", path)) {
                EXPECT_EQ(copies, 1) << path << " left the card only once it was copied";
            }
            if (copies == 0) {
                EXPECT_TRUE(told_) << path << " was neither copied nor told";
            }
        }
        ExpectSoundBesideItsPicture();
    }
    void ExpectAfterRecovery() override {
        Look();
        for (const auto& [path, bytes] : card_) {
            EXPECT_GE(SavedCopies(bytes), 1) << path << " is copied once the fault is gone";
            EXPECT_FALSE(sim.FileExists("Cam", path)) << path << " left the card";
        }
        ExpectSoundBesideItsPicture();
    }

    // Copy..., then the deletion of what the copy copied, as the page runs them.
    void CopyAndDelete() {
        if (!coretest::CopyAndDeleteAsThePage(*folder_, destination.Path(), &progress_, "Card_*", &number_, 3)) {
            told_ = true;
        }
    }
    // The sound lies beside the copy of its picture, named after it.
    void ExpectSoundBesideItsPicture() {
        const Hash& sound = card_.at(kFolder + std::string("IMG_0001.WAV"));
        const Hash& picture = card_.at(kFolder + std::string("IMG_0001.DCR"));
        std::set<std::string> pictureStems;
        for (const auto& [path, bytes] : Added()) {
            if (bytes == picture) pictureStems.insert(Stem(path));
        }
        for (const auto& [path, bytes] : Added()) {
            if (bytes == sound) {
                EXPECT_EQ(pictureStems.count(Stem(path)), 1u) << path << " lies beside its picture";
            }
        }
    }

    static constexpr char kFolder[] = "/CARD0/DCIM/100TLX/";
    OrxRef<AbstractFolder> folder_;
    std::map<std::string, Hash> card_;
    int32_t number_ = 1;
    coretest::ProgressRecorder progress_;
};

TEST_F(CardCopyFaultRoad, EveryCardFileIsCopiedOnceOrToldAndLeavesTheCardOnlyOnceCopied) { RunEveryFault(); }

}  // namespace
