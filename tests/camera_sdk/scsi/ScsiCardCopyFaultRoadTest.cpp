// The SCSI camera's card copied to the computer with Delete From Card After Copying, as a client
// of the exported interface runs it (each picture copied with its notes under a name of the
// client's, then each picture saved deleted by its name), with a fault at every command of the
// road: the camera leaving the bus (it comes back), a bus reset, an answer that never comes, a
// short answer, busy, an error; or this computer's disk full, or a file or a rename it refuses.
// Each runs in a destination without a file in the way; the rows where the client's answer to a
// file of another day under a picture's name is Skip, Replace or Save As add the host faults and
// the camera leaving, losing its answer or failing at each read of a file and write to the card.
//
// After the step every earlier file keeps its bytes, no folder came or went, each file of the
// card (a picture or a note) is saved once or still lies whole on the card: none left the card
// unsaved, and a note lies beside its own picture. With the fault gone (and the camera back), a
// copy saves what is left and the card is empty.
//
// TETHRIX_FAULT_LOG=1 prints the road's commands; TETHRIX_FAULT_CASE="<the case's trace text>"
// runs that case alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ScsiCameraFixture.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/roads/FaultRoad.h"

using namespace TethrixSdk;

namespace {

namespace fs = std::filesystem;
using simscsi::ScsiFaultKind;
using testsupport::DigestOf;
using testsupport::FolderSnapshot;
// A card file's name and the digest of its bytes.
using Files = std::map<std::string, std::string>;

constexpr char kTaken[] = "Card_002.TIF";
const std::vector<std::string> kCardNames = {"IMG00001.TIF", "IMG00001.WAV", "IMG00002.TIF", "IMG00003.TIF"};

bool IsDataIn(uint8_t opcode) {
    return opcode == 0x28 || opcode == 0xEF || opcode == 0x12 || opcode == 0xED || opcode == 0x03;
}

// One command of the step, and its place among those of its opcode.
struct Command {
    uint8_t opcode = 0;
    uint32_t occurrence = 0;
    uint32_t dataLength = 0;
    bool movesAFile = false;

    std::string Text() const {
        char text[32];
        std::snprintf(text, sizeof text, "%02X #%u", opcode, unsigned(occurrence));
        return text;
    }
};

// The step's commands. A command the SDK repeats unchanged while nothing changed on the card or
// in the destination (the status handshake of each exchange) is one, met where it comes first:
// the contents change at each read of a file's data and at each write to the card.
std::vector<Command> CommandsOf(const std::vector<simscsi::ScsiTranscriptEntry>& transcript) {
    std::vector<Command> found;
    std::map<uint8_t, uint32_t> seen;
    std::set<std::vector<uint8_t>> met;
    uint8_t changes = 0;
    for (const simscsi::ScsiTranscriptEntry& entry : transcript) {
        Command command;
        command.opcode = entry.Opcode();
        command.occurrence = ++seen[command.opcode];
        command.dataLength = entry.dataLength;
        command.movesAFile = command.opcode == 0x2A || (command.opcode == 0x28 && entry.BlockCount() > 0 &&
                                                        entry.Lba() > 0 && entry.dataLength >= 512);
        std::vector<uint8_t> key = entry.cdb;
        key.push_back(changes);
        if (met.insert(key).second) found.push_back(command);
        if (command.opcode == 0x2A) ++changes;
    }
    return found;
}

// One fault of a case: on the bus at a command, or on this computer after `skip` calls.
struct Fault {
    testsupport::RoadFault kind = testsupport::RoadFault::kUnplug;
    Command at;
    int skip = 0;

    std::string Text() const {
        return std::string(testsupport::RoadFaultText(kind)) + " " +
               (testsupport::OnTheBus(kind) ? at.Text() : "#" + std::to_string(skip + 1));
    }
    simscsi::ScsiFaultRule Rule() const {
        using testsupport::RoadFault;
        simscsi::ScsiFaultRule rule;
        rule.match.opcode = at.opcode;
        rule.match.occurrence = at.occurrence;
        switch (kind) {
            case RoadFault::kUnplug:
                rule.action.kind = ScsiFaultKind::kRemoveTarget;
                break;
            case RoadFault::kReset:
                rule.action.kind = ScsiFaultKind::kCheckCondition;
                rule.action.value = 0x06;  // unit attention
                break;
            case RoadFault::kDropped:
                rule.action.kind = ScsiFaultKind::kNeverComplete;
                break;
            case RoadFault::kShort:
                rule.action.kind = ScsiFaultKind::kUnderrun;
                rule.action.residual = std::max<uint32_t>(1, at.dataLength / 2);
                break;
            case RoadFault::kBusy:
                rule.action.kind = ScsiFaultKind::kBusy;
                break;
            default:
                rule.action.kind = ScsiFaultKind::kCheckCondition;
                rule.action.value = 0x04;  // hardware error
                break;
        }
        return rule;
    }
};

// The bus faults of the rows, at every command (`every` false: the rows with an answer).
std::vector<Fault> BusFaultsOf(const std::vector<Command>& commands, bool every) {
    std::vector<Fault> faults;
    for (const Command& at : commands) {
        for (const testsupport::RoadFault kind : testsupport::kBusFaults) {
            if (testsupport::Brings(kind, IsDataIn(at.opcode) && at.dataLength > 0, at.movesAFile, every)) {
                faults.push_back({kind, at, 0});
            }
        }
    }
    return faults;
}

// The client's answer to a file of another day under a picture's name.
enum class Answer { kNone, kSkip, kReplace, kSaveAs };
struct AnswerRow {
    const char* name;
    Answer answer;
};
constexpr AnswerRow kAnswers[] = {{"no file in the way", Answer::kNone},
                                  {"Skip", Answer::kSkip},
                                  {"Replace", Answer::kReplace},
                                  {"Save As", Answer::kSaveAs}};

class ScsiCardCopyFaultRoad : public ScsiCameraFixture {
protected:
    void RunEveryFault() {
        size_t cases = 0;
        const auto started = std::chrono::steady_clock::now();
        const char* only = std::getenv("TETHRIX_FAULT_CASE");
        for (const AnswerRow& row : kAnswers) {
            if (HasFailure()) break;
            answer_ = row;
            Begin();
            Bus().ClearTranscript();
            Step();
            ASSERT_FALSE(told_) << row.name << ": the road without a fault tells of nothing";
            const std::vector<Command> commands = CommandsOf(Bus().Transcript());
            ASSERT_FALSE(commands.empty());
            if (std::getenv("TETHRIX_FAULT_LOG") != nullptr) {
                for (const Command& at : commands) std::printf("%s: %s\n", row.name, at.Text().c_str());
            }
            ExpectAfterStep();
            End();
            std::vector<Fault> faults = BusFaultsOf(commands, row.answer == Answer::kNone);
            for (const testsupport::RoadFault kind : testsupport::kHostFaults) {
                for (int skip = 0; skip < testsupport::kMostHostCalls; ++skip) faults.push_back({kind, {}, skip});
            }
            for (const Fault& fault : faults) {
                const std::string text = std::string(row.name) + ", " + fault.Text();
                if (only != nullptr && text != only) continue;
                SCOPED_TRACE(text);
                cases += RunCase(fault) ? 1 : 0;
                if (HasFailure()) break;
            }
        }
        RecordProperty("cases", std::to_string(cases));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%zu (step, fault) cases in %.1f s\n", cases, seconds);
    }

    bool RunCase(const Fault& fault) {
        Begin();
        std::optional<Platform::ScopedFsFault> hostFault;
        if (testsupport::OnTheBus(fault.kind)) {
            Bus().AddFault(fault.Rule());
        } else {
            testsupport::BringHostFault(hostFault, fault.kind, fault.skip, destination_ + "/*");
        }
        Step();
        const bool met = !hostFault || hostFault->Hits() > 0;
        hostFault.reset();
        if (!met) {
            End();
            return false;
        }
        left_ = fault.kind == testsupport::RoadFault::kUnplug;
        ExpectAfterStep();
        if (!HasFailure()) {
            Recover();
            ExpectAfterRecovery();
        }
        End();
        return true;
    }

    // A camera whose card holds three pictures, the first with a note, of bytes of this case's
    // own, opened; the destination with the photographer's files.
    void Begin() {
        told_ = false;
        left_ = false;
        reached_.clear();
        named_.clear();
        ++caseNumber_;
        Bus().ClearFaults();
        if (camera_) Bus().RemoveTarget(0, 2);
        const uint32_t seed = 10 * caseNumber_;
        camera_ =
            CameraWithCard({File("IMG00001.TIF", 1500, seed + 1, At(1)), Sound("IMG00001.WAV", 150, At(1, 10)),
                            File("IMG00002.TIF", 1600, seed + 2, At(2)), File("IMG00003.TIF", 1700, seed + 3, At(3))});
        source_ = &OpenCamera();
        destination_ = host_.Path() + "/dest";
        fs::remove_all(destination_);
        fs::create_directories(destination_ + "/earlier");
        std::ofstream(destination_ + "/IMG_0006.TIF") << "a picture of another day";
        std::ofstream(destination_ + "/earlier/plan.txt") << "the photographer's notes";
        if (answer_.answer != Answer::kNone) std::ofstream(destination_ + "/" + kTaken) << "a picture of another card";
        onCard_ = CardFiles();
        before_ = testsupport::TreeSnapshotOf(destination_);
        number_ = 1;
    }
    void End() {
        if (source_ != nullptr && source_->handle != 0) DCCloseSource(source_);
        source_ = nullptr;
    }

    // Copy..., then Delete From Card of what the copy saved.
    void Step() { CopyAndDelete(answer_.answer); }
    void CopyAndDelete(Answer answer) {
        std::vector<std::string> saved;
        std::vector<std::string> names;
        char buffer[DC_IMAGE_NAME_BUFFER_SIZE];
        for (int32_t number = 0; DCGetImageName(source_, number, buffer) == 0; ++number) names.push_back(buffer);
        for (const std::string& name : names) {
            char target[32];
            std::snprintf(target, sizeof target, "Card_%03d.TIF", int(number_));
            std::string path = destination_ + "/" + target;
            const bool taken = fs::exists(path);
            if (taken && answer == Answer::kSkip) {
                ++number_;
                continue;
            }
            if (taken && answer == Answer::kSaveAs) path = destination_ + "/Saved_as.TIF";
            // Replace: the picture is copied whole beside the file, which it then takes the place of.
            const std::string copyTo = taken && answer == Answer::kReplace ? destination_ + "/Replacing.TIF" : path;
            reached_.insert(name);
            const int32_t status =
                DCCopyImageToFolderWithProgressCB(source_, -1, copyTo.c_str(), name.c_str(), 1, nullptr);
            if (status != 0) {
                Told(name);
                return;
            }
            if (copyTo != path) {
                std::error_code error;
                fs::rename(copyTo, path, error);
                if (error) {
                    fs::remove(copyTo);
                    Told(name);
                    return;
                }
            }
            saved.push_back(name);
            ++number_;
        }
        for (const std::string& name : saved) {
            if (DCDeleteImage(source_, -1, name.c_str()) != 0) Told(name);
        }
    }
    // The client tells the photographer of the picture whose call failed, by its name.
    void Told(const std::string& picture) {
        told_ = true;
        named_.insert(picture);
    }

    // With the fault gone: the camera back and opened anew, a copy numbered past every name the
    // step could meet saves what is left.
    void Recover() {
        Bus().ClearFaults();
        End();
        if (left_) Bus().Attach(0, 2, camera_);
        source_ = &OpenCamera();
        told_ = false;
        number_ = std::max(number_, 10);
        CopyAndDelete(Answer::kNone);
    }

    Files CardFiles() {
        Files files;
        for (const std::string& name : kCardNames) {
            if (const auto bytes = fatgen::FatCardChecker::ReadFile(camera_->Card(), name))
                files[name] = DigestOf(*bytes);
        }
        return files;
    }

    FolderSnapshot Added() {
        return testsupport::AddedFiles(before_, testsupport::TreeSnapshotOf(destination_),
                                       answer_.answer == Answer::kReplace ? kTaken : "", onCard_);
    }
    bool Skipped(const std::string& name) const {
        return answer_.answer == Answer::kSkip && name.rfind("IMG00002.", 0) == 0;
    }

    void ExpectAfterStep() {
        const FolderSnapshot added = Added();
        const Files now = CardFiles();
        for (const auto& [name, digest] : onCard_) {
            const int copies = testsupport::Copies(added, digest);
            EXPECT_LE(copies, 1) << name << " is saved once";
            const auto still = now.find(name);
            if (still != now.end()) {
                EXPECT_EQ(still->second, digest) << name << " keeps its bytes on the card";
            } else {
                EXPECT_EQ(copies, 1) << name << " left the card only once it was saved";
            }
            if (copies == 0 && !Skipped(name)) {
                EXPECT_TRUE(told_) << name << " was neither saved nor told";
                // Per picture: one the copy was given and did not save is named (a note through
                // its picture); one the copy never reached lies whole on the card (checked above)
                // and the copy once the fault is gone saves it.
                const std::string picture = testsupport::PictureOf(name, onCard_);
                if (reached_.count(picture) != 0) {
                    EXPECT_EQ(named_.count(picture), 1u)
                        << name << " was not saved and " << picture
                        << " was not named; named: " << ::testing::PrintToString(named_);
                }
            }
        }
        ExpectNoteBesideItsPicture(added);
    }
    void ExpectAfterRecovery() {
        const FolderSnapshot added = Added();
        for (const auto& [name, digest] : onCard_) {
            EXPECT_GE(testsupport::Copies(added, digest), 1) << name << " is saved once the fault is gone";
        }
        EXPECT_TRUE(CardFiles().empty()) << ::testing::PrintToString(CardFiles());
        EXPECT_FALSE(told_) << "nothing goes wrong once the fault is gone";
        ExpectNoteBesideItsPicture(added);
    }
    // Each saved copy of the note lies beside a saved copy of its picture, named after it.
    void ExpectNoteBesideItsPicture(const FolderSnapshot& added) {
        for (const auto& [note, noteBytes] : added) {
            if (noteBytes != onCard_.at("IMG00001.WAV")) continue;
            bool beside = false;
            for (const auto& [picture, bytes] : added) {
                beside = beside ||
                         (bytes == onCard_.at("IMG00001.TIF") && testsupport::Stem(picture) == testsupport::Stem(note));
            }
            EXPECT_TRUE(beside) << note << " lies beside its picture";
        }
    }

    AnswerRow answer_ = kAnswers[0];
    std::shared_ptr<simscsi::ScsiCameraSim> camera_;
    SdkSourceDescriptor* source_ = nullptr;
    std::string destination_;
    Files onCard_;
    FolderSnapshot before_;
    int32_t number_ = 1;
    uint32_t caseNumber_ = 0;
    bool told_ = false;
    bool left_ = false;
    // The pictures the copy was given, and those named in what the photographer was told.
    std::set<std::string> reached_;
    std::set<std::string> named_;
};

TEST_F(ScsiCardCopyFaultRoad, EveryCardFileIsSavedOnceOrStaysOnTheCardAndNoEarlierFileChanges) { RunEveryFault(); }

}  // namespace
