// The IEEE-1394 camera's roads through the program's core and SDK on the simulated bus, with a
// fault at every transaction of the road's step: automatic save of the camera's new pictures,
// each deleted from the camera once saved, and the Camera Folders page's copy of a card folder
// with Delete From Card After Copying. The step runs once without a fault to learn its
// transactions; each case then has the camera leave the bus at one of them (it comes back a
// second later with what it holds), reset the bus, lose its answer, answer short, busy or with an
// error; or this computer's disk is full, or it refuses to make a file or to rename one. Each runs
// in a destination without a file in the way; the rows where the photographer answers Skip,
// Replace or Save As for a file of another day that holds the name of a picture add the host
// faults and the camera leaving, losing its answer or failing at each transfer and deletion. The
// rows of a road whose first picture has a camera's size, read in many commands, bring every bus
// fault at its first, a middle and its last read.
//
// After the step every earlier file keeps its bytes (but the one the photographer replaced, which
// holds its own bytes or the picture's), no folder came or went, and each file of the camera (a
// picture or a note) is saved once or still lies on the camera: none left the camera unsaved, and
// a note lies beside its own picture. Each picture the step began to read and did not save is
// named in what the photographer was told (a note through its picture). A delete whose answer
// was lost tells nothing: the camera deleted the file. With the fault gone (and the camera back),
// the road goes on and every file of the camera is saved and leaves it.
//
// Each table runs in parts (TablePart), each a test of its own, so that CTest runs them side by
// side. The tables need no environment: TETHRIX_FAULT_LOG=1 prints a road's transactions;
// TETHRIX_FAULT_CASE="<the case's trace text>" runs that case alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "camera_core/CameraFactories.h"
#include "camera_core/CameraWerks.h"
#include "camera_core/CopyEngine.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/TLXFolder.h"
#include "platform/Modules.h"
#include "platform/NamedMutex.h"
#include "platform/testing/ScopedFsFault.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "sim/firegen/CameraFsBuilder.h"
#include "sim/studio/FireScene.h"
#include "tests/camera_core/support/CopyRecorders.h"
#include "tests/camera_core/support/CoreTicker.h"
#include "tests/camera_core/support/PageCopy.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/camera_core/support/WithheldStatusClock.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/roads/FaultRoad.h"

namespace {

namespace fs = std::filesystem;
using namespace TethrixCore;
using PictavelCore::FilePathSpec;
using testsupport::DigestOf;
using testsupport::FolderSnapshot;
// A camera file's name and the digest of its bytes.
using Files = std::map<std::string, std::string>;

constexpr char kRoot[] = "TLX00042";
// A camera that leaves the bus comes back this much later.
constexpr uint32_t kReturnMs = 1000;
// The Execute sub-command that deletes a file.
constexpr uint16_t kDeleteFile = 5;

// One command of a step as the camera's transcript shows it, and its place among those of its
// kind (an Execute's kind is its sub-command).
struct Transaction {
    uint8_t opcode = 0;
    uint16_t id = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    bool fromCamera = false;
    uint32_t occurrence = 0;
    // It moves a file of the camera: a transfer or a deletion.
    bool movesAFile = false;

    bool IsExecute() const { return opcode == 0xE6 || opcode == 0xE7; }
    std::string Text() const {
        char text[48];
        if (IsExecute()) {
            std::snprintf(text, sizeof text, "%02X/%u #%u", opcode, unsigned(id), unsigned(occurrence));
        } else {
            std::snprintf(text, sizeof text, "%02X #%u", opcode, unsigned(occurrence));
        }
        return text;
    }
};

// A command line of the camera's transcript.
struct OrbLine {
    unsigned opcode = 0, id = 0, offset = 0, length = 0, size = 0;
    bool fromCamera = false;
};
std::optional<OrbLine> ParseOrb(const std::string& line) {
    const size_t at = line.find(" ORB ");
    if (at == std::string::npos) return std::nullopt;
    OrbLine orb;
    char direction[8] = {};
    if (std::sscanf(line.c_str() + at, " ORB %x id %u offset %u length %u size %u %7s", &orb.opcode, &orb.id,
                    &orb.offset, &orb.length, &orb.size, direction) != 6) {
        return std::nullopt;
    }
    orb.fromCamera = std::string(direction) == "in";
    return orb;
}

// The step's transactions. A request the SDK repeats unchanged while nothing changed on the
// camera or in the destination (it reads the same listing again for each question it asks) is one
// transaction, met where it comes first: the contents change at each transfer of a file of the
// camera (a read of one of `fileSizes` bytes) and at each deletion.
std::vector<Transaction> TransactionsOf(const std::vector<std::string>& transcript,
                                        const std::set<uint32_t>& fileSizes) {
    std::vector<Transaction> found;
    std::map<std::pair<unsigned, int>, uint32_t> seen;
    std::set<std::vector<uint32_t>> met;
    uint32_t changes = 0;
    for (const std::string& line : transcript) {
        const std::optional<OrbLine> orb = ParseOrb(line);
        if (!orb) continue;
        const auto [opcode, id, offset, length, size, fromCamera] = *orb;
        Transaction transaction;
        transaction.opcode = uint8_t(opcode);
        transaction.id = uint16_t(id);
        transaction.offset = offset;
        transaction.size = size;
        transaction.fromCamera = fromCamera;
        transaction.occurrence = ++seen[{opcode, transaction.IsExecute() ? int(id) : -1}];
        const uint32_t kind = transaction.IsExecute() ? id : 0;
        transaction.movesAFile = transaction.IsExecute() || (transaction.fromCamera && fileSizes.count(length) != 0);
        if (met.insert({opcode, kind, offset, length, size, transaction.fromCamera ? 1u : 0u, changes}).second) {
            found.push_back(transaction);
        }
        if (transaction.movesAFile) ++changes;
    }
    return found;
}

// One fault of a case: on the bus at a transaction, or on this computer after `skip` calls.
struct Fault {
    testsupport::RoadFault kind = testsupport::RoadFault::kUnplug;
    Transaction at;
    int skip = 0;

    std::string Text() const {
        return std::string(testsupport::RoadFaultText(kind)) + " " +
               (testsupport::OnTheBus(kind) ? at.Text() : "#" + std::to_string(skip + 1));
    }
    simfire::FaultRule Rule() const {
        using testsupport::RoadFault;
        simfire::FaultRule rule;
        rule.opcode = at.opcode;
        if (at.IsExecute()) rule.subCommand = at.id;
        rule.occurrence = at.occurrence;
        switch (kind) {
            case RoadFault::kUnplug:
                rule.action = at.fromCamera && at.size > 0 ? simfire::FaultAction::kUnplugDuringData
                                                           : simfire::FaultAction::kLeaveBeforeRunning;
                rule.bytes = at.size / 2;
                rule.delayMs = kReturnMs;
                break;
            case RoadFault::kReset:
                rule.action = simfire::FaultAction::kResetBeforeStatus;
                break;
            case RoadFault::kDropped:
                rule.action = simfire::FaultAction::kDropStatus;
                break;
            case RoadFault::kShort:
                rule.action = simfire::FaultAction::kShortData;
                rule.bytes = at.size / 2;
                break;
            case RoadFault::kBusy:
                rule.code = 0x50000;
                break;
            default:
                rule.code = 0x220000;
                break;
        }
        return rule;
    }
};

// The bus faults `kinds` of the rows, at every transaction (`every` false: the rows with an
// answer).
std::vector<Fault> BusFaultsOf(const std::vector<Transaction>& transactions, bool every,
                               const std::vector<testsupport::RoadFault>& kinds) {
    std::vector<Fault> faults;
    for (const Transaction& at : transactions) {
        for (const testsupport::RoadFault kind : kinds) {
            if (testsupport::Brings(kind, at.fromCamera && at.size > 0, at.movesAFile, every)) {
                faults.push_back({kind, at, 0});
            }
        }
    }
    return faults;
}

// A camera's picture at a size of its own, read in many commands: more bytes than one read
// brings, and more than any other file of the roads holds.
constexpr uint32_t kRealSize = 300000;
constexpr uint32_t kLargestSmallFile = 1700;
bool IsPartOfTheRealSizePicture(uint32_t offset, uint32_t length) {
    return length > kLargestSmallFile && offset + length <= kRealSize;
}

// The bus faults `kinds` at the first, a middle and the last read of the real-size picture.
std::vector<Fault> ReadFaultsOf(const std::vector<Transaction>& transactions,
                                const std::vector<testsupport::RoadFault>& kinds) {
    std::vector<Transaction> reads;
    for (const Transaction& at : transactions) {
        if (at.opcode == simfire::kOpRead && at.fromCamera && IsPartOfTheRealSizePicture(at.offset, at.size)) {
            reads.push_back(at);
        }
    }
    std::vector<Fault> faults;
    if (reads.size() < 3) return faults;
    for (const Transaction& at : {reads.front(), reads[reads.size() / 2], reads.back()}) {
        for (const testsupport::RoadFault kind : kinds) faults.push_back({kind, at, 0});
    }
    return faults;
}

// The photographer's answer to a file of another day under the name of a picture.
struct Answer {
    const char* name;
    int32_t choice;  // 0: no file in the way
};
constexpr Answer kAnswers[] = {
    {"no file in the way", 0}, {"Skip", kSkipFile}, {"Replace", kReplaceFile}, {"Save As", kSaveAs}};

// The rows of a table one test runs, so that the tests of a table run side by side: the
// photographer's answer, the bus faults and whether the host faults come too; or the rows of the
// road whose first picture has a camera's real size, with the bus faults at its first, a middle
// and its last read.
struct TablePart {
    const char* name;
    size_t answer;
    std::vector<testsupport::RoadFault> busFaults;
    bool hostFaults;
    bool realSize;
};
void PrintTo(const TablePart& part, std::ostream* out) { *out << part.name; }

using testsupport::RoadFault;
const TablePart kNoFileCameraLeaves{"no file in the way, the camera leaves or the bus resets",
                                    0,
                                    {RoadFault::kUnplug, RoadFault::kReset},
                                    false,
                                    false};
const TablePart kNoFileCameraAnswers{"no file in the way, the camera's answer is lost, short, busy or an error",
                                     0,
                                     {RoadFault::kDropped, RoadFault::kShort, RoadFault::kBusy, RoadFault::kError},
                                     false,
                                     false};
const TablePart kNoFileHost{"no file in the way, this computer fails", 0, {}, true, false};
const TablePart kSkip{"Skip", 1, {std::begin(testsupport::kBusFaults), std::end(testsupport::kBusFaults)}, true, false};
const TablePart kReplace{
    "Replace", 2, {std::begin(testsupport::kBusFaults), std::end(testsupport::kBusFaults)}, true, false};
const TablePart kSaveAs{
    "Save As", 3, {std::begin(testsupport::kBusFaults), std::end(testsupport::kBusFaults)}, true, false};
const TablePart kRealSizePicture{"a picture of a camera's size",
                                 0,
                                 {std::begin(testsupport::kBusFaults), std::end(testsupport::kBusFaults)},
                                 false,
                                 true};

// A road: what the camera and the destination hold before the step, the step, and what follows
// once the fault is gone. One studio serves every case of a table: each case puts the road's
// files, of bytes of their own, on the camera and a new engine or folder on them. The road runs
// once without a fault to learn the step's transactions, then once per fault.
class FireFaultRoad : public ::testing::Test {
protected:
    FireFaultRoad() : search_({noModules_.Path()}) {
        const std::string prefix = "tethrix-fire-fault-road-" + std::to_string(getpid());
        setenv("TETHRIX_IPC_PREFIX", prefix.c_str(), 1);
        SetSdkCameraMaker(nullptr);
        destination_ = scratch_.Path() + "/dest";
    }
    ~FireFaultRoad() override {
        ticker_.reset();
        camera_.Release();
        CameraWerks::DestroyInstance();
        Platform::NamedMutex::RemoveForTesting("CindraMutex");
    }

    // The folder of the camera whose files the road saves, as the camera names it.
    virtual std::string CameraFolder() const = 0;
    // The road's files on the camera for case `number`: each name with its bytes and time.
    virtual void PutFiles(uint32_t number) = 0;
    // A new engine or folder, with the page listening; the camera is listed.
    virtual void Attach() = 0;
    // Lets go of what the road holds of the camera.
    virtual void Release() = 0;
    // The step; the road notes what it tells the photographer.
    virtual void Step() = 0;
    // The road goes on with the fault gone and the camera there.
    virtual void Recover() = 0;
    // The destination name of the picture a file of another day stands in the way of.
    virtual std::string TakenName() const = 0;
    // The camera file that a Skip leaves on the camera (with its note).
    virtual std::string SkippedPicture() const = 0;
    // Whether the recovery may save a file a second time (a whole-folder copy saves what is left).
    virtual bool RecoverySavesAgain() const { return false; }

    void RunFaults(const TablePart& part) {
        size_t cases = 0;
        const auto started = std::chrono::steady_clock::now();
        const char* only = std::getenv("TETHRIX_FAULT_CASE");
        realSize_ = part.realSize;
        answer_ = kAnswers[part.answer];
        OpenStudio();
        Begin();
        world_->fire.Bus().ClearTranscript();
        Step();
        ASSERT_FALSE(told_) << part.name << ": the road without a fault tells of nothing";
        std::set<uint32_t> fileSizes;
        for (const auto& [name, digest] : onCamera_) fileSizes.insert(uint32_t(std::stoul(digest)));
        const std::vector<Transaction> transactions = TransactionsOf(world_->fire.Bus().Transcript(), fileSizes);
        ASSERT_FALSE(transactions.empty());
        if (std::getenv("TETHRIX_FAULT_LOG") != nullptr) {
            for (const Transaction& at : transactions) std::printf("%s: %s\n", part.name, at.Text().c_str());
        }
        ExpectAfterStep();
        Release();
        std::vector<Fault> faults = part.realSize ? ReadFaultsOf(transactions, part.busFaults)
                                                  : BusFaultsOf(transactions, part.answer == 0, part.busFaults);
        if (part.realSize) {
            ASSERT_EQ(faults.size(), 3 * part.busFaults.size()) << "the picture is read in many commands";
        }
        for (const testsupport::RoadFault kind : testsupport::kHostFaults) {
            for (int skip = 0; part.hostFaults && skip < testsupport::kMostHostCalls; ++skip) {
                faults.push_back({kind, {}, skip});
            }
        }
        for (const Fault& fault : faults) {
            const std::string text = std::string(answer_.name) + ", " + fault.Text();
            if (only != nullptr && text != only) continue;
            SCOPED_TRACE(text);
            const bool met = RunCase(fault);
            cases += met ? 1 : 0;
            if (HasFailure()) break;
        }
        RecordProperty("cases", std::to_string(cases));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s: %zu (step, fault) cases in %.1f s\n", part.name, cases, seconds);
    }

    // The studio with the camera listed, for every case of the table.
    void OpenStudio() {
        world_ = std::make_unique<World>();
        // The default studio's camera; each case puts its own files on it.
        simstudio::FireSceneCamera scene;
        scene.charts = 0;
        scene.sounds = 0;
        // The bus moves data without a delay whatever TETHRIX_SIMULATE_RATE says: the clock of the
        // table moves only when the SDK waits, and no data may wait for it.
        scene.bytesPerSecond = 0;
        cameraId_ = world_->fire.Bus().Plug(scene.Config({}));
        CameraWerks& root = *CameraWerks::GetInstance();
        try {
            root.OpenDriver();
        } catch (const OrxErrp& error) {
            ASSERT_EQ(error->GetCode(), 10401) << "only the plug-in families are missing";
        }
        root.UpdateCameraList();
        camera_ = root.GetCameraList().GetCamera(kRoot);
        ASSERT_TRUE(camera_);
        ticker_ = std::make_unique<coretest::CoreTicker>(root);
        ticker_->SetCurrentCamera(camera_);
    }

    // False when a host fault never met the step: the case was none.
    bool RunCase(const Fault& fault) {
        Begin();
        std::optional<Platform::ScopedFsFault> hostFault;
        if (testsupport::OnTheBus(fault.kind)) {
            EXPECT_TRUE(world_->fire.Bus().AddFault(cameraId_, fault.Rule()));
        } else {
            testsupport::BringHostFault(hostFault, fault.kind, fault.skip,
                                        coretest::InTemporaryFolder(destination_, "*"));
        }
        Step();
        const bool met = !hostFault || hostFault->Hits() > 0;
        hostFault.reset();
        if (!met) {
            Release();
            return false;
        }
        left_ = !OnTheBus();
        ExpectAfterStep();
        // A delete whose answer was lost is looked at again: the camera deleted the file.
        if (fault.kind == testsupport::RoadFault::kDropped && fault.at.IsExecute() && fault.at.id == kDeleteFile) {
            EXPECT_FALSE(told_) << "the file the camera deleted went; its lost answer is no failure";
        }
        if (left_) {
            ComeBack();
            ExpectNothingLeftUnsaved();
        } else {
            world_->fire.Bus().WithCamera(cameraId_, [](simfire::SimFireCamera& c) { c.Target().ClearFaults(); });
        }
        // A step that saved everything leaves nothing to recover.
        if (!HasFailure() && !CameraFiles().empty()) {
            told_ = false;
            Recover();
            ExpectAfterRecovery();
        }
        Release();
        return true;
    }

    // The road's files on the camera and a new engine or folder on them, and the destination
    // with the photographer's files.
    void Begin() {
        told_ = false;
        left_ = false;
        named_.clear();
        later_.clear();
        log_.Clear();
        fs::remove_all(destination_);
        fs::create_directories(destination_ + "/earlier");
        std::ofstream(destination_ + "/IMG_0006.TIF") << "a picture of another day";
        std::ofstream(destination_ + "/earlier/plan.txt") << "the photographer's notes";
        if (answer_.choice != 0) std::ofstream(destination_ + "/" + TakenName()) << "a picture of another card";
        page_.answer = answer_.choice != 0 ? answer_.choice : coretest::FolderRecorder::kLeaveChoice;
        page_.saveAs = destination_ + "/Saved_as.TIF";
        world_->fire.Bus().WithCamera(cameraId_, [](simfire::SimFireCamera& c) { c.Target().ClearFaults(); });
        // Time passes between cases, so that each case's files are the newest on the camera.
        world_->clock.Advance(60000);
        PutFiles(++caseNumber_);
        Attach();
        onCamera_ = CameraFiles();
        before_ = testsupport::TreeSnapshotOf(destination_);
        world_->fire.Bus().ClearTranscript();
    }

    bool OnTheBus() { return !world_->fire.Bus().Cameras().empty(); }

    // The camera's removal reaches the core, the camera comes back and is listed anew.
    void ComeBack() {
        CameraWerks& root = *CameraWerks::GetInstance();
        for (int tick = 0; tick < 3 && root.GetCameraList().Contains(kRoot); ++tick) ticker_->TickCode();
        ASSERT_FALSE(root.GetCameraList().Contains(kRoot)) << "the camera that left is no longer listed";
        Release();
        world_->clock.Advance(kReturnMs);
        world_->fire.Bus().Pump();
        ASSERT_TRUE(OnTheBus()) << "the camera is back";
        cameraId_ = world_->fire.Bus().Cameras().front();
        root.UpdateCameraList();
        camera_ = root.GetCameraList().GetCamera(kRoot);
        ASSERT_TRUE(camera_);
        ticker_->SetCurrentCamera(camera_);
        Attach();
    }

    // Puts a file on the camera, in the road's folder.
    void Put(const std::string& name, std::vector<uint8_t> bytes, uint32_t secondsAgo) {
        const auto when = uint32_t(Platform::WallSeconds()) - secondsAgo;
        world_->fire.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) {
            c.Fs().PutFile(CameraFolder() + "\\" + name, std::move(bytes), when);
        });
    }
    // Takes every file out of the road's folder on the camera.
    void EmptyCameraFolder() {
        const Files files = CameraFiles();
        world_->fire.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) {
            for (const auto& [name, digest] : files) c.Fs().DeleteFile(CameraFolder() + "\\" + name);
        });
    }
    // The camera tells that its contents changed.
    void ReportChange() { world_->fire.Bus().Event(cameraId_, simfire::kEventContents); }

    // The files of the road's folder on the camera, by name.
    Files CameraFiles() {
        Files files;
        world_->fire.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) {
            const firegen::CameraFsNode* folder = &c.Fs().Root();
            std::string rest = CameraFolder();
            for (size_t at = rest.find('\\'); folder != nullptr && at != std::string::npos; at = rest.find('\\')) {
                rest = rest.substr(at + 1);
                const std::string part = rest.substr(0, rest.find('\\'));
                const firegen::CameraFsNode* child = nullptr;
                for (const firegen::CameraFsNode& node : folder->children) {
                    if (node.name == part) child = &node;
                }
                folder = child;
            }
            if (folder == nullptr) return;
            for (const firegen::CameraFsNode& node : folder->children) {
                if (node.folder) continue;
                std::vector<uint8_t> bytes;
                c.Fs().Contents(CameraFolder() + "\\" + node.name, &bytes);
                files[node.name] = DigestOf(bytes);
            }
        });
        return files;
    }

    // Every earlier file keeps its bytes (the replaced one its own or the picture's), no folder
    // came or went, and only whole files of the camera were added.
    FolderSnapshot Added() {
        Files every = onCamera_;
        every.insert(later_.begin(), later_.end());
        return testsupport::AddedFiles(before_, testsupport::TreeSnapshotOf(destination_),
                                       answer_.choice == kReplaceFile ? TakenName() : std::string(), every);
    }
    bool SkippedByTheAnswer(const std::string& name) const {
        const std::string stem = SkippedPicture().substr(0, SkippedPicture().rfind('.'));
        return answer_.choice == kSkipFile && name.substr(0, name.rfind('.')) == stem;
    }

    // Whether the step read, or began to read, the bytes of `picture` or of a note of it from the
    // camera: the camera's transcript holds a read of one of their whole lengths, or a read of a
    // part of the real-size picture.
    bool Reached(const std::string& picture) {
        std::set<uint32_t> lengths;
        bool realSize = false;
        for (const auto& [name, digest] : onCamera_) {
            if (testsupport::PictureOf(name, onCamera_) != picture) continue;
            const auto size = uint32_t(std::stoul(digest));
            lengths.insert(size);
            realSize = realSize || size == kRealSize;
        }
        for (const std::string& line : world_->fire.Bus().Transcript()) {
            const std::optional<OrbLine> orb = ParseOrb(line);
            if (!orb || !orb->fromCamera) continue;
            if (lengths.count(orb->length) != 0) return true;
            if (realSize && orb->opcode == simfire::kOpRead && IsPartOfTheRealSizePicture(orb->offset, orb->length)) {
                return true;
            }
        }
        return false;
    }

    void ExpectAfterStep() {
        const FolderSnapshot added = Added();
        for (const auto& [name, digest] : onCamera_) {
            const int copies = testsupport::Copies(added, digest);
            EXPECT_LE(copies, 1) << name << " is saved once";
            if (copies != 0 || SkippedByTheAnswer(name)) continue;
            // A camera that left the bus is seen to go.
            if (!left_) {
                EXPECT_TRUE(told_) << name << " was neither saved nor told";
            }
            // Per picture: the one the step was reading when the fault came (also when the camera
            // left the bus in the middle of it) is named. A picture the step never reached needs no
            // name: the copy ended before it, it lies whole on the camera (checked below, and once
            // the camera is back), and the road saves it once the fault is gone (the recovery
            // checks that), so it is neither lost nor silently given up.
            const std::string picture = testsupport::PictureOf(name, onCamera_);
            if (Reached(picture)) {
                EXPECT_EQ(named_.count(picture), 1u)
                    << name << " was read and not saved, and the photographer was not told " << picture
                    << " by name; named: " << ::testing::PrintToString(named_);
            }
        }
        if (!left_) ExpectNothingLeftUnsaved();
        ExpectNotesBesideTheirPictures(added);
    }
    // Each file of the camera that is no longer on it was saved.
    void ExpectNothingLeftUnsaved() {
        const FolderSnapshot added = Added();
        const Files now = CameraFiles();
        for (const auto& [name, digest] : onCamera_) {
            const auto still = now.find(name);
            if (still != now.end()) {
                EXPECT_EQ(still->second, digest) << name << " keeps its bytes on the camera";
            } else {
                EXPECT_EQ(testsupport::Copies(added, digest), 1) << name << " left the camera only once it was saved";
            }
        }
    }
    void ExpectAfterRecovery() {
        const FolderSnapshot added = Added();
        Files every = onCamera_;
        every.insert(later_.begin(), later_.end());
        for (const auto& [name, digest] : every) {
            const int copies = testsupport::Copies(added, digest);
            if (RecoverySavesAgain()) {
                EXPECT_GE(copies, 1) << name << " is saved once the fault is gone";
            } else {
                EXPECT_EQ(copies, 1) << name << " is saved once the fault is gone";
            }
        }
        EXPECT_TRUE(CameraFiles().empty()) << ::testing::PrintToString(CameraFiles());
        EXPECT_FALSE(told_) << "nothing goes wrong once the fault is gone";
        ExpectNotesBesideTheirPictures(added);
    }
    // A saved note lies beside its saved picture, named after it.
    void ExpectNotesBesideTheirPictures(const FolderSnapshot& added) {
        Files every = onCamera_;
        every.insert(later_.begin(), later_.end());
        for (const auto& [note, noteBytes] : every) {
            if (note.size() < 4 || note.substr(note.size() - 4) != ".WAV") continue;
            const auto picture = every.find(note.substr(0, note.size() - 4) + ".TIF");
            if (picture == every.end()) continue;
            for (const auto& [savedNote, bytes] : added) {
                if (bytes != noteBytes) continue;
                bool beside = false;
                for (const auto& [savedPicture, pictureBytes] : added) {
                    beside = beside || (pictureBytes == picture->second &&
                                        testsupport::Stem(savedPicture) == testsupport::Stem(savedNote));
                }
                EXPECT_TRUE(beside) << savedNote << ", the note of " << picture->first << ", lies beside it";
            }
        }
    }

    struct World {
        simfire::ScopedSimFireBus fire;
        coretest::WithheldStatusClock clock{fire.Bus()};
        Platform::ScopedClock installed{clock};
    };

    std::unique_ptr<World> world_;
    uint32_t cameraId_ = 0;
    OrxRef<TethrixCore::Camera> camera_;
    std::unique_ptr<coretest::CoreTicker> ticker_;
    std::string destination_;
    Answer answer_ = kAnswers[0];
    uint32_t caseNumber_ = 0;
    coretest::CallLog log_;
    coretest::FolderRecorder page_{"page", log_};
    coretest::ProgressRecorder progress_;
    // The camera's files when the step begins, and those it made later.
    Files onCamera_;
    Files later_;
    FolderSnapshot before_;
    bool told_ = false;
    // The camera's names of the pictures what the photographer was told names.
    std::set<std::string> named_;
    // The camera left the bus in the step.
    bool left_ = false;
    // The road's first picture has a camera's real size.
    bool realSize_ = false;

private:
    ScratchFolder scratch_;
    ScratchFolder noModules_;
    Platform::ScopedModuleSearchPath search_;
};

// ---- automatic save -----------------------------------------------------------------------

// Automatic save as IMG_nnnn from 7 of a new picture in the camera's memory with its note; the
// step is the tick that takes it up.
class AutomaticSaveFireFaultRoad : public FireFaultRoad, public CopyEngineEventCB {
protected:
    ~AutomaticSaveFireFaultRoad() override { Release(); }

    std::string CameraFolder() const override { return std::string(kRoot) + "\\MEMORY"; }
    std::string TakenName() const override { return "IMG_0007.TIF"; }
    std::string SkippedPicture() const override { return "IMG_0001.TIF"; }

    void PutFiles(uint32_t number) override {
        EmptyCameraFolder();
        Put("IMG_0001.TIF", firegen::PatternBytes(realSize_ ? kRealSize : 1500, 100 * number), 10);
        Put("IMG_0001.WAV", firegen::PatternBytes(300, 100 * number + 1), 5);
        ReportChange();
        number_ = 7;
    }
    // The engine of a camera found anew goes on from the last one's number.
    void Attach() override { StartEngine(number_); }
    void Step() override { Tick(); }
    // The next picture; the engine copies at each change the camera reports, and the camera
    // reports one at each of its pictures.
    void Recover() override {
        Put("IMG_0002.TIF", firegen::PatternBytes(1600, 100 * caseNumber_ + 2), 0);
        later_["IMG_0002.TIF"] = CameraFiles().at("IMG_0002.TIF");
        for (int tick = 0; tick < 3 && !CameraFiles().empty(); ++tick) {
            ReportChange();
            Tick();
        }
    }
    void Release() override {
        if (!engine_) return;
        number_ = engine_->GetNextNumber();
        engine_->RemoveCopyEngineEventCB(this);
        if (engine_->GetFolder()) engine_->GetFolder()->RemoveFolderEventCB(&page_);
        engine_->Stop(true);
        if (ticker_) ticker_->SetAutomaticSave(nullptr);
        engine_.Release();
    }

    void StartEngine(int32_t number) {
        Release();
        engine_ = new CopyEngine(camera_);
        engine_->AddCopyEngineEventCB(this);
        ASSERT_TRUE(engine_->GetFolder());
        engine_->GetFolder()->AddFolderEventCB(&page_);
        engine_->StartCopy(FilePathSpec(destination_), "IMG_*", number, 4, &progress_);
        ticker_->SetAutomaticSave(engine_);
        // The engine copies at the change the camera reports.
        engine_->OnFolderChanged(engine_->GetFolder()->GetPath());
    }
    void Tick() {
        const int32_t code = ticker_->TickCode();
        EXPECT_EQ(code, 0) << "the tick never fails";
    }

    // The capture page hears what the engine tells.
    void OnDriveFull(const std::string& picture) override { Told(picture); }
    void OnDeleteFailed(const std::string& picture) override { Told(picture); }
    void OnCopyError(OrxErrp& error) override { Told(error->GetSubject()); }
    void Told(const std::string& picture) {
        told_ = true;
        if (!picture.empty()) named_.insert(picture);
    }
    void OnNumberChanged(int32_t&) override {}
    void OnCopyDone(const FilePathSpec&) override {}
    void OnStopped() override {}

    OrxRef<CopyEngine> engine_;
    int32_t number_ = 7;
};

class AutomaticSaveFireFaultTable : public AutomaticSaveFireFaultRoad,
                                    public ::testing::WithParamInterface<TablePart> {};

TEST_P(AutomaticSaveFireFaultTable, EveryPictureAndNoteIsSavedOnceOrStaysOnTheCameraAndNoEarlierFileChanges) {
    RunFaults(GetParam());
}
INSTANTIATE_TEST_SUITE_P(NoFileInTheWay, AutomaticSaveFireFaultTable,
                         ::testing::Values(kNoFileCameraLeaves, kNoFileCameraAnswers, kNoFileHost));
INSTANTIATE_TEST_SUITE_P(AFileInTheWay, AutomaticSaveFireFaultTable, ::testing::Values(kSkip, kReplace, kSaveAs));
INSTANTIATE_TEST_SUITE_P(RealSize, AutomaticSaveFireFaultTable, ::testing::Values(kRealSizePicture));

// One picture's identity, row by row: the step saves IMG_0001 (IMG_0007, with its note) and asks
// the camera to delete it, which it does, or does with its answer lost while it takes a new picture
// that gets the freed name (of the same size in the same second, or of another size), or refuses
// (the picture stays, kept, and the photographer is told). Then the camera gives the freed name to
// its next picture, or puts another picture of the same size and second under the kept one's
// name, or gives the kept picture a new name or only a new time (a card formatted again that gets
// it back). Once the camera lets go, every picture is saved once, none twice, and every one
// leaves the camera; nothing else is told.
enum class AtTheDelete { kDeletes, kLosesTheAnswer, kRefuses };
enum class Afterwards { kNothing, kNextPictureGetsTheName, kKeptReplaced, kKeptRenamed, kKeptNewTime };
struct IdentityRow {
    const char* name;
    AtTheDelete atTheDelete;
    // The camera's new picture while the delete runs, or the one the row puts afterwards: its
    // size (0: none) and its time after the saved picture's.
    uint32_t newSize;
    uint32_t newSeconds;
    Afterwards afterwards;
};
void PrintTo(const IdentityRow& row, std::ostream* out) { *out << row.name; }

class AutomaticSaveFireIdentityTable : public AutomaticSaveFireFaultRoad,
                                       public ::testing::WithParamInterface<IdentityRow> {
protected:
    // The time the camera lists `name` with, in its folder of the road.
    uint32_t TimeOf(const std::string& name) {
        uint32_t time = 0;
        world_->fire.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) {
            for (const firegen::CameraFsNode& card : c.Fs().Root().children) {
                if (card.name != "MEMORY") continue;
                for (const firegen::CameraFsNode& file : card.children) {
                    if (file.name == name) time = file.time;
                }
            }
        });
        return time;
    }
    void PutAt(const std::string& name, std::vector<uint8_t> bytes, uint32_t time) {
        world_->fire.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) {
            c.Fs().DeleteFile(CameraFolder() + "\\" + name);
            c.Fs().PutFile(CameraFolder() + "\\" + name, std::move(bytes), time);
        });
    }
    void CameraDelete(const std::string& name) {
        world_->fire.Bus().WithCamera(
            cameraId_, [&](simfire::SimFireCamera& c) { c.Fs().DeleteFile(CameraFolder() + "\\" + name); });
    }
};

TEST_P(AutomaticSaveFireIdentityTable, EveryPictureIsSavedOnceAndLeavesTheCameraOnlyOnceSaved) {
    const IdentityRow& row = GetParam();
    OpenStudio();
    Begin();
    const std::vector<uint8_t> picture = firegen::PatternBytes(1500, 100 * caseNumber_);
    const auto taken = uint32_t(Platform::WallSeconds());
    PutAt("IMG_0001.TIF", picture, taken);
    world_->fire.Bus().WithCamera(cameraId_, [&](simfire::SimFireCamera& c) {
        c.Config().capture = [size = row.newSize](uint32_t n) { return firegen::PatternBytes(size, 900 + n); };
    });
    simfire::FaultRule rule;
    rule.opcode = simfire::kOpExecute;
    rule.subCommand = kDeleteFile;
    if (row.atTheDelete == AtTheDelete::kLosesTheAnswer) {
        rule.occurrence = 3;  // the note and its companion go first, then the picture
        rule.action = simfire::FaultAction::kDropStatus;
        rule.pictureAfter = row.newSize != 0;
        rule.pictureTime = taken + row.newSeconds;
    } else if (row.atTheDelete == AtTheDelete::kRefuses) {
        rule.code = 0x220000;
        rule.times = 100;
    }
    if (row.atTheDelete != AtTheDelete::kDeletes) {
        ASSERT_TRUE(world_->fire.Bus().AddFault(cameraId_, rule));
    }
    Step();
    EXPECT_EQ(told_, row.atTheDelete == AtTheDelete::kRefuses) << "only a refused delete is told";
    if (row.atTheDelete == AtTheDelete::kLosesTheAnswer) {
        // The saved picture and its note went; the new picture stays, neither saved nor deleted.
        const Files camera = CameraFiles();
        EXPECT_EQ(camera.size(), row.newSize != 0 ? 1u : 0u) << ::testing::PrintToString(camera);
        if (row.newSize != 0) {
            ASSERT_EQ(camera.count("IMG_0001.TIF"), 1u) << "the new picture is on the camera";
            EXPECT_NE(camera.at("IMG_0001.TIF"), onCamera_.at("IMG_0001.TIF"));
            EXPECT_EQ(TimeOf("IMG_0001.TIF"), taken + row.newSeconds) << "the new picture's time";
        }
    }
    switch (row.afterwards) {
        case Afterwards::kNothing:
            break;
        case Afterwards::kNextPictureGetsTheName:
        case Afterwards::kKeptReplaced:
            PutAt("IMG_0001.TIF", firegen::PatternBytes(row.newSize, 800 + caseNumber_), taken + row.newSeconds);
            break;
        case Afterwards::kKeptRenamed:
            CameraDelete("IMG_0001.TIF");
            PutAt("IMG_0100.TIF", picture, taken + row.newSeconds);
            break;
        case Afterwards::kKeptNewTime:
            PutAt("IMG_0001.TIF", picture, taken + row.newSeconds);
            break;
    }
    // The camera's pictures since the step, each under a name of its own here.
    for (const auto& [name, digest] : CameraFiles()) {
        if (onCamera_.count(name) == 0 || onCamera_.at(name) != digest) later_["later " + name] = digest;
    }

    world_->fire.Bus().WithCamera(cameraId_, [](simfire::SimFireCamera& c) { c.Target().ClearFaults(); });
    told_ = false;
    for (int tick = 0; tick < 3 && !CameraFiles().empty(); ++tick) {
        ReportChange();
        Tick();
    }
    EXPECT_FALSE(told_);
    EXPECT_TRUE(CameraFiles().empty()) << ::testing::PrintToString(CameraFiles());
    const FolderSnapshot added = Added();
    Files every = onCamera_;
    every.insert(later_.begin(), later_.end());
    std::set<std::string> pictures;
    for (const auto& [name, digest] : every) {
        EXPECT_EQ(testsupport::Copies(added, digest), 1) << name << " is saved once";
        pictures.insert(digest);
    }
    EXPECT_EQ(added.size(), pictures.size()) << ::testing::PrintToString(added);
}
INSTANTIATE_TEST_SUITE_P(Rows, AutomaticSaveFireIdentityTable,
                         ::testing::Values(IdentityRow{"a freed name after a plain delete", AtTheDelete::kDeletes, 1500,
                                                       30, Afterwards::kNextPictureGetsTheName},
                                           IdentityRow{"the answer lost, a new picture of the same size and second",
                                                       AtTheDelete::kLosesTheAnswer, 1500, 0, Afterwards::kNothing},
                                           IdentityRow{"the answer lost, a new picture of another size",
                                                       AtTheDelete::kLosesTheAnswer, 1000, 0, Afterwards::kNothing},
                                           IdentityRow{"the answer lost, no new picture", AtTheDelete::kLosesTheAnswer,
                                                       0, 0, Afterwards::kNothing},
                                           IdentityRow{"a kept picture replaced under its name", AtTheDelete::kRefuses,
                                                       1500, 0, Afterwards::kKeptReplaced},
                                           IdentityRow{"a kept picture renamed with a new time", AtTheDelete::kRefuses,
                                                       0, 60, Afterwards::kKeptRenamed},
                                           IdentityRow{"a kept picture back under its name with a new time",
                                                       AtTheDelete::kRefuses, 0, 60, Afterwards::kKeptNewTime}),
                         [](const ::testing::TestParamInfo<IdentityRow>& info) {
                             return "Row" + std::to_string(info.index);
                         });

// ---- the card copy -----------------------------------------------------------------------

// The Camera Folders page's copy of the card folder, three pictures and the first one's note,
// renamed Card_nnn from 1, with Delete From Card After Copying.
class CardCopyFireFaultRoad : public FireFaultRoad {
protected:
    ~CardCopyFireFaultRoad() override { Release(); }

    std::string CameraFolder() const override { return std::string(kRoot) + "\\CARD0\\100TLX"; }
    std::string TakenName() const override { return "Card_002.TIF"; }
    std::string SkippedPicture() const override { return "TLX_0002.TIF"; }
    bool RecoverySavesAgain() const override { return true; }

    void PutFiles(uint32_t number) override {
        EmptyCameraFolder();
        Put("TLX_0001.TIF", firegen::PatternBytes(realSize_ ? kRealSize : 1500, 100 * number), 30);
        Put("TLX_0001.WAV", firegen::PatternBytes(300, 100 * number + 1), 25);
        Put("TLX_0002.TIF", firegen::PatternBytes(1600, 100 * number + 2), 20);
        Put("TLX_0003.TIF", firegen::PatternBytes(1700, 100 * number + 3), 10);
        number_ = 1;
    }
    void Attach() override {
        Release();
        folder_ = new TLXFolder(camera_, "\\CARD0\\100TLX");
        camera_->AddCameraEventCB(folder_.Get());
        folder_->AddFolderEventCB(&page_);
    }
    void Step() override { CopyAndDelete(); }
    // Copy... once more, numbered past every name the step could meet: no question comes, and
    // the files left (a skipped one among them) are saved under names of their own.
    void Recover() override {
        page_.answer = coretest::FolderRecorder::kLeaveChoice;
        number_ = std::max(number_, 10);
        CopyAndDelete();
    }
    void Release() override {
        if (!folder_) return;
        folder_->RemoveFolderEventCB(&page_);
        if (camera_) camera_->RemoveCameraEventCB(folder_.Get());
        folder_.Release();
    }

    void CopyAndDelete() {
        if (!coretest::CopyAndDeleteAsThePage(*folder_, destination_, &progress_, "Card_*", &number_, 3, &named_)) {
            told_ = true;
        }
    }

    OrxRef<TLXFolder> folder_;
    int32_t number_ = 1;
};

class CardCopyFireFaultTable : public CardCopyFireFaultRoad, public ::testing::WithParamInterface<TablePart> {};

TEST_P(CardCopyFireFaultTable, EveryCardFileIsSavedOnceOrStaysOnTheCardAndNoEarlierFileChanges) {
    RunFaults(GetParam());
}
// Each of these is a test of its own for CTest, so that the parts of the table run side by side.
INSTANTIATE_TEST_SUITE_P(NoFileCameraLeaves, CardCopyFireFaultTable, ::testing::Values(kNoFileCameraLeaves));
INSTANTIATE_TEST_SUITE_P(NoFileCameraAnswers, CardCopyFireFaultTable, ::testing::Values(kNoFileCameraAnswers));
INSTANTIATE_TEST_SUITE_P(NoFileHost, CardCopyFireFaultTable, ::testing::Values(kNoFileHost));
INSTANTIATE_TEST_SUITE_P(Skip, CardCopyFireFaultTable, ::testing::Values(kSkip));
INSTANTIATE_TEST_SUITE_P(Replace, CardCopyFireFaultTable, ::testing::Values(kReplace));
INSTANTIATE_TEST_SUITE_P(SaveAs, CardCopyFireFaultTable, ::testing::Values(kSaveAs));
INSTANTIATE_TEST_SUITE_P(RealSize, CardCopyFireFaultTable, ::testing::Values(kRealSizePicture));

}  // namespace
