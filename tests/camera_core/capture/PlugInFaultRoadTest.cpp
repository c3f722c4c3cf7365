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

#include "platform/ScopedFreeSpaceProbe.h"
#include "platform/ScopedFsFault.h"
#include "platform/SystemFolders.h"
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

    void RunEveryFault() {
        Begin();
        sim.ClearFaults();
        Step();
        ASSERT_FALSE(told_) << "the road without a fault tells of nothing";
        if (std::getenv("TETHRIX_FAULT_LOG") != nullptr) {
            for (const std::string& line : sim.CallLog()) std::printf("call %s\n", line.c_str());
        }
        std::vector<Fault> faults = PlugInFaults(sim.CallLog());
        ASSERT_FALSE(faults.empty());
        ExpectAfterStep();
        Finish();
        faults.insert(faults.end(), std::begin(kHostFaults), std::end(kHostFaults));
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
        std::optional<platform::ScopedFreeSpaceProbe> noRoom;
        std::optional<platform::ScopedFsFault> hostFault;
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
                hostFault.emplace(platform::FsOp::kOpen, ENOSPC);
                break;
            case Fault::kCreateRefused:
                hostFault.emplace(platform::FsOp::kOpen, EACCES);
                break;
            case Fault::kMoveRefused:
                hostFault.emplace(platform::FsOp::kRename, EIO);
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
        int32_t number = 0;
        page.nameFor = [this, number](const std::string& fileName) mutable {
            (void)fileName;
            return "Road_" + std::to_string(100 + ++number) + saved_;
        };
    }
    ~CaptureFaultRoad() override { page.nameFor = nullptr; }

    void Arrange() override {
        pictures_.clear();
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
        // The picture of the recovery, and every picture whose save failed before, are saved;
        // a picture no capture took stays on the camera.
        for (const auto& [stem, bytes] : pictures_) {
            if (SavedCopies(bytes) == 1 || mode_ == kSaveManual) continue;
            EXPECT_TRUE(ToldAsNotTaken(stem)) << stem << " is saved once the fault is gone";
        }
        EXPECT_EQ(SavedCopies(pictures_.rbegin()->second), 1) << "the picture after the fault";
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
    bool ToldAsNotTaken(const std::string& stem) const {
        for (const std::string& path : session.errorPaths) {
            if (Stem(path) == stem) return true;
        }
        return false;
    }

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
        static const std::string module = platform::ProgramFolder() + "/variants/libqlnx_no_AllocIORefFromPtr.so";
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

TEST_F(AutomaticSaveFaultRoad, EveryPictureIsSavedOnceOrToldAndNoEarlierFileChanges) { RunEveryFault(); }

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
