// Copies of plug-in card folders to the computer: numbered names, the file-exists answers,
// progress, stops, failures of the camera and of the disk, unsafe camera names, and the
// new-image mode that deletes each picture from the camera once it is safe at its target.
// Every target is compared with the camera's file by SHA-256.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "camera_core/LumoDCFolder.h"
#include "camera_core/TransferStatistics.h"
#include "platform/Clock.h"
#include "platform/ScopedFreeSpaceProbe.h"
#include "platform/testing/FakeClock.h"
#include "tests/camera_core/PlugInFixture.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/Sha256.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace TethrixCore;
using coretest::CallLog;
using coretest::CameraRecorder;
using coretest::FolderRecorder;
using coretest::ProgressRecorder;
using coretest::Sha256;
using Lines = std::vector<std::string>;

// Test code run by the simulated plug-in at a chosen call.
struct Hook {
    std::function<void()> run;
    static void Call(void* user) { static_cast<Hook*>(user)->run(); }
};

std::vector<uint8_t> Bytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
    return bytes;
}

class PlugInCopy : public PlugInFixture {
protected:
    struct Outcome {
        int32_t result = -1;
        int32_t code = 0;  // of what was thrown
        int32_t count = -1;
        int32_t number = -1;
        int32_t standing = -1;
    };
    struct Request {
        bool wholeFolder = true;
        std::string baseName;
        int32_t number = 0;
        int32_t digits = 4;
        int32_t standing = 0;
        bool withProgress = true;

        Request& Base(std::string name, int32_t first, int32_t count = 4) {
            baseName = std::move(name);
            number = first;
            digits = count;
            return *this;
        }
        Request& Standing(int32_t answer) {
            standing = answer;
            return *this;
        }
        Request& NewImages() {
            wholeFolder = false;
            return *this;
        }
        Request& WithoutProgress() {
            withProgress = false;
            return *this;
        }
    };

    void SetUp() override {
        camera = Open("name=Cam");
        dcim = FolderAt(*camera, {"CARD0", "DCIM", "100TLX"});
        dcim->AddFolderEventCB(&listener);
    }
    void TearDown() override {
        if (dcim) dcim->RemoveFolderEventCB(&listener);
        EXPECT_FALSE(coretest::TemporaryFolderLeft(destination.Path())) << "a temporary folder stayed";
    }

    // Puts a file into 100TLX, as the camera tells of it, and notes its digest.
    void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(sim.AddFile("Cam", kFolder + name, bytes, true), 0);
        sim.Pump();
        digests[name] = Sha256(bytes);
    }
    void AddComputed(const std::string& name, uint64_t size, uint32_t seed = 1) {
        ASSERT_EQ(sim.AddComputedFile("Cam", kFolder + name, size, seed, true), 0);
        sim.Pump();
        digests[name] = Sha256(sim.FileBytes("Cam", kFolder + name));
    }
    void Remove(const std::string& name) {
        ASSERT_EQ(sim.RemoveFile("Cam", kFolder + name, true), 0);
        sim.Pump();
    }

    Outcome Copy(const Request& request, AbstractFolder* folder = nullptr) {
        Outcome outcome;
        int32_t count = -1;
        int32_t number = request.number;
        int32_t standing = request.standing;
        try {
            outcome.result = (folder ? folder : dcim.Get())
                                 ->CopyContents(PictavelCore::FilePathSpec(destination.Path()),
                                                request.withProgress ? &progress : nullptr, &standing, &count,
                                                request.wholeFolder ? 1 : 0, request.baseName, &number, request.digits,
                                                camera.Get());
        } catch (const OrxErrp& error) {
            outcome.code = error->GetCode();
        }
        outcome.count = count;
        outcome.number = number;
        outcome.standing = standing;
        return outcome;
    }

    std::string Digest(const std::string& name) const { return Sha256(ScratchFolder::Read(destination / name)); }
    bool AtTarget(const std::string& name) const { return ScratchFolder::Exists(destination / name); }

    const std::string kFolder = "/CARD0/DCIM/100TLX/";
    // Progress within a file is paced by the clock: it moves only when a test moves it.
    Platform::FakeClock clock;
    Platform::ScopedClock installedClock{clock};
    OrxRef<LumoDCCamera> camera;
    OrxRef<AbstractFolder> dcim;
    ScratchFolder destination;
    CallLog log;
    FolderRecorder listener{"", log};
    ProgressRecorder progress;
    std::map<std::string, std::string> digests;
};

TEST_F(PlugInCopy, AWholeFolderGetsNumberedPicturesWithTheirSoundsBesideThemFolderSkipped) {
    Add("IMG1.JPG", Bytes(1000, 1));
    Add("IMG1.WAV", Bytes(300, 2));
    Add("NOTES.TXT", Bytes(10, 3));
    Add("img1.jpg", Bytes(10, 4));
    log.Clear();
    const Outcome outcome = Copy(Request().Base("Trip", 7, 3));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(outcome.number, 8) << "the sound takes no number";
    EXPECT_EQ(Digest("Trip007.JPG"), digests["IMG1.JPG"]);
    EXPECT_EQ(Digest("Trip007.WAV"), digests["IMG1.WAV"]);
    EXPECT_FALSE(AtTarget("IMG1.WAV"));
    EXPECT_FALSE(AtTarget("NOTES.TXT"));
    EXPECT_FALSE(AtTarget("img1.jpg"));
    EXPECT_TRUE(sim.FileExists("Cam", kFolder + "IMG1.JPG")) << "the camera keeps them";
    Lines heard = log.Lines();
    for (std::string& line : heard) line = coretest::MaskTemporaryFolders(line);
    EXPECT_EQ(heard, (Lines{"OnCopyDone " + destination / "<temp>/Trip007.JPG",
                            "OnCopyDone " + destination / "<temp>/Trip007.WAV"}))
        << "listeners hear of each file before it is moved to its target";
    EXPECT_EQ(progress.reports.back(), 100);
}

// A picture's sounds lie beside it named after it (the n-th with "_n"), whatever order the
// camera lists them in; they take no number and never replace a file nor ask about one. A
// sound of no picture keeps its name; the sound of a picture not copied is not copied either.
TEST_F(PlugInCopy, SoundsFollowTheirPicturesNamedAfterThemWithoutANumber) {
    struct Case {
        const char* what;
        Lines cameraFiles;                          // in the order they are added
        std::map<std::string, std::string> before;  // destination files before the copy
        std::string baseName;
        int32_t standing;
        std::map<std::string, std::string> after;  // destination name -> camera name, or the text kept
        int32_t count;
        int32_t number;
    };
    const Case cases[] = {
        {"numbered pictures",
         {"IMG1.JPG", "IMG1.WAV", "IMG2.TIF"},
         {},
         "Trip",
         0,
         {{"Trip007.JPG", "IMG1.JPG"}, {"Trip007.WAV", "IMG1.WAV"}, {"Trip008.TIF", "IMG2.TIF"}},
         3,
         9},
        {"a sound listed before its picture",
         {"IMG1.WAV", "IMG2.TIF", "IMG1.JPG"},
         {},
         "Trip",
         0,
         {{"Trip007.TIF", "IMG2.TIF"}, {"Trip008.JPG", "IMG1.JPG"}, {"Trip008.WAV", "IMG1.WAV"}},
         3,
         9},
        {"two sounds of one picture",
         {"IMG1.JPG", "IMG1.WAV", "IMG1_2.WAV"},
         {},
         "Trip",
         0,
         {{"Trip007.JPG", "IMG1.JPG"}, {"Trip007.WAV", "IMG1.WAV"}, {"Trip007_2.WAV", "IMG1_2.WAV"}},
         3,
         8},
        {"the sound's names are taken",
         {"IMG1.JPG", "IMG1.WAV"},
         {{"Trip007.WAV", "old"}, {"Trip007_2.WAV", "old 2"}},
         "Trip",
         0,
         {{"Trip007.JPG", "IMG1.JPG"},
          {"Trip007.WAV", "old"},
          {"Trip007_2.WAV", "old 2"},
          {"Trip007_3.WAV", "IMG1.WAV"}},
         2,
         8},
        {"camera names kept",
         {"IMG1.JPG", "IMG1.WAV"},
         {},
         "",
         0,
         {{"IMG1.JPG", "IMG1.JPG"}, {"IMG1.WAV", "IMG1.WAV"}},
         2,
         7},
        {"a sound of no picture",
         {"NOTE.WAV", "IMG2.JPG"},
         {},
         "Trip",
         0,
         {{"NOTE.WAV", "NOTE.WAV"}, {"Trip007.JPG", "IMG2.JPG"}},
         2,
         8},
        {"the picture is not copied",
         {"IMG1.JPG", "IMG1.WAV"},
         {{"Trip007.JPG", "kept"}},
         "Trip",
         3,
         {{"Trip007.JPG", "kept"}},
         0,
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(destination.Path())) {
            std::filesystem::remove_all(entry.path());
        }
        for (const auto& [name, text] : c.before) destination.Write(name, text);
        for (const std::string& name : c.cameraFiles) Add(name, Bytes(100 + name.size() * 10, uint8_t(name[3])));
        log.Clear();
        const Outcome outcome = Copy(Request().Base(c.baseName, 7, 3).Standing(c.standing));
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.count, c.count);
        EXPECT_EQ(outcome.number, c.number);
        Lines expected;
        for (const auto& [name, source] : c.after) {
            expected.push_back(name);
            if (digests.count(source) != 0) {
                EXPECT_EQ(Digest(name), digests[source]) << name;
            } else {
                EXPECT_EQ(ScratchFolder::Read(destination / name), source) << name;
            }
        }
        Lines present;
        for (const auto& entry : std::filesystem::directory_iterator(destination.Path())) {
            present.push_back(entry.path().filename().string());
        }
        std::sort(present.begin(), present.end());
        EXPECT_EQ(present, expected) << "nothing else, no temporary folder";
        for (const std::string& line : log.Lines()) EXPECT_EQ(line.rfind("OnFileExists", 0), std::string::npos);
        for (const std::string& name : c.cameraFiles) Remove(name);
    }
}

TEST_F(PlugInCopy, AFolderWithoutPicturesOrSoundsTouchesNothing) {
    Add("NOTES.TXT", Bytes(10, 3));
    const Outcome outcome = Copy(Request().Base("Trip", 7));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_EQ(outcome.number, 7);
    EXPECT_TRUE(progress.reports.empty());
    EXPECT_EQ(sim.CallCount("QLNXAllocIORef"), 0);
}

TEST_F(PlugInCopy, FilesAreReadInBlocksOf512KiBWithOneShareOfProgressPerRead) {
    struct Case {
        uint64_t size;
        int32_t reads;
        int firstFileReport;  // after the file's last read
    };
    // Five files: the one under test, then four of one byte; each file's share is 20.
    const Case cases[] = {
        {0, 0, 20}, {1, 1, 20}, {524287, 1, 20}, {524288, 1, 20}, {524289, 2, 20}, {1048577, 3, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        AddComputed("A.DCR", c.size, static_cast<uint32_t>(c.size));
        for (const char* name : {"B.JPG", "C.JPG", "D.JPG", "E.JPG"}) Add(name, Bytes(1, 9));
        sim.ClearFaults();
        progress.reports.clear();
        const Outcome outcome = Copy(Request());
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.count, 5);
        EXPECT_EQ(sim.CallCount("QLNXRead"), c.reads + 4);
        EXPECT_EQ(Digest("A.DCR"), digests["A.DCR"]);
        EXPECT_EQ(ScratchFolder::Read(destination / "A.DCR").size(), c.size);
        EXPECT_EQ(progress.reports, (std::vector<int>{c.firstFileReport, 20, 40, 40, 60, 60, 80, 80, 100, 100}));
        for (const char* name : {"A.DCR", "B.JPG", "C.JPG", "D.JPG", "E.JPG"}) {
            Remove(name);
            std::remove((destination / name).c_str());
        }
    }
}

TEST_F(PlugInCopy, ProgressRoundsPerFileAndComesAtMostEvery100MsWithinAFile) {
    for (const char* name : {"A.JPG", "B.JPG", "C.JPG"}) Add(name, Bytes(1, 5));
    Copy(Request());
    EXPECT_EQ(progress.reports, (std::vector<int>{33, 33, 66, 67, 100, 100}));

    // A file of six blocks read at 40 ms a block: reports after the third and the sixth read.
    Hook slow{[&] { clock.Advance(40); }};
    sim.OnCall("QLNXRead", 0, &Hook::Call, &slow);
    AddComputed("BIG.DCR", 3 * 1024 * 1024);
    for (const char* name : {"A.JPG", "B.JPG", "C.JPG"}) Remove(name);
    progress.reports.clear();
    const TransferCounters before = GetTransferCounters();
    float rate = 0;
    int32_t copies = 0;
    GetTransferRate(rate, copies);
    Copy(Request());
    EXPECT_EQ(progress.reports, (std::vector<int>{48, 96, 96, 100})) << "per read 16; the last share within the file";
    EXPECT_EQ(Digest("BIG.DCR"), digests["BIG.DCR"]);
    int32_t copiesAfter = 0;
    GetTransferRate(rate, copiesAfter);
    EXPECT_EQ(copiesAfter, copies + 1);
    EXPECT_EQ(GetTransferCounters().milliseconds - before.milliseconds, 240.0f) << "six reads of 40 ms";
}

TEST_F(PlugInCopy, TheFileExistsAnswers) {
    struct Case {
        const char* what;
        std::vector<int32_t> answers;  // one per question; kLeaveChoice: the listener answers nothing
        int32_t standing;
        int32_t result;
        int32_t code;
        int32_t count;
        int32_t questions;
        std::vector<bool> replaced;  // IMG1, IMG2, IMG3 hold the camera's bytes afterwards
        int32_t standingAfter;
    };
    const int32_t leave = FolderRecorder::kLeaveChoice;
    const Case cases[] = {
        {"replace each", {1, 1, 1}, 0, 0, 0, 3, 3, {true, true, true}, 0},
        {"replace all", {2}, 0, 0, 0, 3, 1, {true, true, true}, 2},
        {"skip each", {3, 3, 3}, 0, 0, 0, 0, 3, {false, false, false}, 0},
        {"stop at the third", {1, 1, 5}, 0, 0, 0, 2, 3, {true, true, false}, 0},
        {"stop at once", {5}, 0, 0, 0, 0, 1, {false, false, false}, 0},
        {"no answer", {leave}, 0, -1, 10309, 0, 1, {false, false, false}, 0},
        {"answer 0", {0}, 0, -1, 10309, 0, 1, {false, false, false}, 0},
        {"answer 7", {1, 7}, 0, -1, 10309, 0, 2, {true, false, false}, 0},
        {"standing skip all", {}, 3, 0, 0, 0, 0, {false, false, false}, 3},
        {"standing replace all", {}, 2, 0, 0, 3, 0, {true, true, true}, 2},
        {"standing 1", {}, 1, -1, 10309, 0, 0, {false, false, false}, 1},
    };
    Add("IMG1.JPG", Bytes(700000, 1));
    Add("IMG2.JPG", Bytes(10, 2));
    Add("IMG3.JPG", Bytes(20, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"IMG1.JPG", "IMG2.JPG", "IMG3.JPG"}) destination.Write(name, "old");
        listener.answers = c.answers;
        log.Clear();
        const Outcome outcome = Copy(Request().Standing(c.standing));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(outcome.count, c.count);
        }
        EXPECT_EQ(outcome.standing, c.standingAfter);
        int32_t questions = 0;
        for (const std::string& line : log.Lines()) questions += line.rfind("OnFileExists ", 0) == 0;
        EXPECT_EQ(questions, c.questions);
        const char* names[] = {"IMG1.JPG", "IMG2.JPG", "IMG3.JPG"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Digest(names[i]) == digests[names[i]], c.replaced[i]) << names[i];
            EXPECT_TRUE(c.replaced[i] || ScratchFolder::Read(destination / names[i]) == "old") << names[i];
        }
        EXPECT_FALSE(coretest::TemporaryFolderLeft(destination.Path()));
    }
}

TEST_F(PlugInCopy, AStopAnswerEndsLikeANormalEndAndTheNumberAdvances) {
    for (const char* name : {"IMG1.JPG", "IMG2.JPG", "IMG3.JPG"}) Add(name, Bytes(10, 1));
    for (const char* name : {"Trip0007.JPG", "Trip0008.JPG", "Trip0009.JPG"}) destination.Write(name, "old");
    listener.answers = {1, 1, 5};
    const Outcome outcome = Copy(Request().Base("Trip", 7));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 2) << "two files stayed copied";
    EXPECT_EQ(outcome.number, 9) << "the next copy does not reuse their numbers";
    EXPECT_EQ(Digest("Trip0008.JPG"), digests["IMG2.JPG"]);
    EXPECT_EQ(ScratchFolder::Read(destination / "Trip0009.JPG"), "old");
    EXPECT_EQ(progress.reports.back(), 100);
}

// The photographer sets Start From while a copy runs: the pictures after the one in flight take
// the chosen number on, and the copy leaves the number past them.
TEST_F(PlugInCopy, AStartFromChosenDuringTheCopyIsKept) {
    Add("A.DCR", Bytes(1000, 1));
    Add("B.DCR", Bytes(1100, 2));
    Add("C.DCR", Bytes(1200, 3));
    int32_t number = 7;
    int32_t count = 0;
    int32_t standing = 0;
    progress.inside = [&] {
        if (progress.reports.size() == 1) number = 500;  // the end of A's read
    };
    ASSERT_EQ(dcim->CopyContents(PictavelCore::FilePathSpec(destination.Path()), &progress, &standing, &count, 1,
                                 "IMG_*", &number, 4, camera.Get()),
              0);
    EXPECT_EQ(Digest("IMG_0007.DCR"), digests["A.DCR"]);
    EXPECT_EQ(Digest("IMG_0500.DCR"), digests["B.DCR"]);
    EXPECT_EQ(Digest("IMG_0501.DCR"), digests["C.DCR"]);
    EXPECT_EQ(number, 502);
}

TEST_F(PlugInCopy, SaveAsCopiesThroughATemporaryFolderBesideTheNewTarget) {
    Add("IMG1.JPG", Bytes(5000, 1));
    Add("IMG2.JPG", Bytes(5000, 2));
    destination.Write("IMG1.JPG", "old");
    const std::string other = destination.MakeFolder("other");
    listener.answers = {4};
    listener.saveAs = other + "/NEW.JPG";
    bool sawTemp = false;
    Hook look{[&] { sawTemp = sawTemp || coretest::TemporaryFolderLeft(other); }};
    sim.OnCall("QLNXRead", 1, &Hook::Call, &look);
    const Outcome outcome = Copy(Request());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 2);
    EXPECT_TRUE(sawTemp);
    EXPECT_EQ(Sha256(ScratchFolder::Read(other + "/NEW.JPG")), digests["IMG1.JPG"]);
    EXPECT_EQ(ScratchFolder::Read(destination / "IMG1.JPG"), "old");
    EXPECT_EQ(Digest("IMG2.JPG"), digests["IMG2.JPG"]);
    EXPECT_FALSE(coretest::TemporaryFolderLeft(other));
}

TEST_F(PlugInCopy, AStopDuringTheFirstFileLeavesNoFile) {
    AddComputed("BIG.DCR", 1048577);
    Add("IMG2.JPG", Bytes(10, 2));
    progress.stopAt = 1;
    const Outcome outcome = Copy(Request().Base("Trip", 3));
    EXPECT_EQ(outcome.result, 10803);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_EQ(outcome.number, 3);
    EXPECT_FALSE(AtTarget("Trip0003.DCR"));
    EXPECT_FALSE(AtTarget("Trip0004.JPG"));
    EXPECT_EQ(progress.reports.back(), 100) << "the listener finally hears 100";
}

TEST_F(PlugInCopy, AStopAfterAFileKeepsWhatWasCopied) {
    Add("IMG1.JPG", Bytes(10, 1));
    Add("IMG2.JPG", Bytes(10, 2));
    progress.stopAt = 2;  // the report after the first file was moved
    const Outcome outcome = Copy(Request().Base("Trip", 3));
    EXPECT_EQ(outcome.result, 10803);
    EXPECT_EQ(outcome.count, 1);
    EXPECT_EQ(outcome.number, 4);
    EXPECT_EQ(Digest("Trip0003.JPG"), digests["IMG1.JPG"]);
    EXPECT_FALSE(AtTarget("Trip0004.JPG"));
}

TEST_F(PlugInCopy, AFailedReadLeavesNoPartialFileAndEarlierFilesAtTheirTargets) {
    Add("IMG1.JPG", Bytes(100, 1));
    AddComputed("IMG2.DCR", 1048577);
    ASSERT_EQ(sim.FailReadAt("Cam", kFolder + "IMG2.DCR", 600 * 1024, QLNX_TRANSFER_ERROR), 0);
    const Outcome outcome = Copy(Request());
    EXPECT_EQ(outcome.code, 10801);
    EXPECT_EQ(Digest("IMG1.JPG"), digests["IMG1.JPG"]);
    EXPECT_FALSE(AtTarget("IMG2.DCR"));
    EXPECT_TRUE(sim.FileExists("Cam", kFolder + "IMG2.DCR"));
}

// Folders of the photographer's named as temporary folders once were, and one a copy that
// never ended left, each holding files under the next names, are none of the copy's business: a
// whole copy adds its picture and sound beside them, a failed one adds nothing, and every one
// of their files and folders stays as it was.
TEST_F(PlugInCopy, ThePhotographersFoldersNamedLikeTemporaryOnesStayAsTheyWere) {
    struct Case {
        const char* name;
        bool readFails;
        int32_t code;
        Lines added;
    };
    const Case cases[] = {
        {"a whole copy", false, 0, {"Trip001.TIF", "Trip001.WAV"}},
        {"a copy whose picture cannot be read", true, 10801, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path());
        coretest::PlaceLookalikeFolders(destination.Path(), "Trip001.TIF");
        const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(destination.Path());
        AddComputed("IMG1.TIF", 1048577);
        Add("IMG1.WAV", Bytes(300, 2));
        if (c.readFails) {
            ASSERT_EQ(sim.FailReadAt("Cam", kFolder + "IMG1.TIF", 600 * 1024, QLNX_TRANSFER_ERROR), 0);
        }
        EXPECT_EQ(Copy(Request().Base("Trip", 1, 3)).code, c.code);
        EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination.Path())), c.added);
        Remove("IMG1.TIF");
        Remove("IMG1.WAV");
    }
    std::filesystem::remove_all(destination / ".tethrix-Left01");
}

TEST_F(PlugInCopy, APictureWithoutANumberLeftIsNotCopied) {
    Add("IMG1.JPG", Bytes(1000, 1));
    Add("IMG2.JPG", Bytes(1000, 2));
    std::ofstream(destination / "Trip2147483645.JPG") << "an earlier picture";
    const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(destination.Path());
    const Outcome outcome = Copy(Request().Base("Trip", std::numeric_limits<int32_t>::max() - 1, 3));
    EXPECT_EQ(outcome.code, kErrNumbersUsedUp);
    EXPECT_EQ(outcome.number, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(outcome.count, 1);
    EXPECT_EQ(Digest("Trip2147483646.JPG"), digests["IMG1.JPG"]);
    EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination.Path())),
              std::vector<std::string>{"Trip2147483646.JPG"});
    EXPECT_TRUE(sim.FileExists("Cam", kFolder + "IMG2.JPG"));
}

TEST_F(PlugInCopy, TooLittleFreeSpaceStopsBeforeAnyRead) {
    AddComputed("IMG1.DCR", 5000);
    Platform::ScopedFreeSpaceProbe probe([](const std::string&) { return std::optional<uint64_t>(4999); });
    const int32_t refs = sim.LiveRefs();
    const Outcome outcome = Copy(Request());
    EXPECT_EQ(outcome.code, 10308);
    EXPECT_EQ(sim.CallCount("QLNXRead"), 0);
    EXPECT_FALSE(AtTarget("IMG1.DCR"));
    EXPECT_EQ(sim.LiveRefs(), refs);
    dcim->RemoveFolderEventCB(&listener);
    dcim.Release();
    CloseAll();
    EXPECT_EQ(sim.LiveRefs(), 0);
    EXPECT_EQ(sim.Misuse(), 0);
}

TEST_F(PlugInCopy, AWriteThatFindsTheDiskFullAfterTheSpaceCheckIsADriveFull) {
    // The free-space check passes, then the disk fills while the file is written: in one large
    // write, or only when its last bytes reach the disk as it is closed.
    if (!ScratchFolder::Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* name;
        size_t size;
    };
    const Case cases[] = {{"BIG.DCR", 600 * 1024}, {"SMALL.JPG", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add(c.name, Bytes(c.size, 5));
        // Once the space is checked, the temporary file becomes a way to a full disk.
        Hook fill{[&] {
            const Lines temporary = coretest::TemporaryFoldersIn(destination.Path());
            ASSERT_EQ(temporary.size(), 1u);
            std::filesystem::create_symlink("/dev/full", destination / (temporary.front() + "/" + c.name));
        }};
        sim.OnCall("QLNXAllocIORef", 1, &Hook::Call, &fill);
        const Outcome outcome = Copy(Request());
        EXPECT_EQ(outcome.code, 10308) << "not the file layer's write or close failure";
        EXPECT_FALSE(AtTarget(c.name));
        EXPECT_TRUE(sim.FileExists("Cam", kFolder + c.name));
        Remove(c.name);
    }
}

TEST_F(PlugInCopy, AFileOfNoBytesGivesAnEmptyTargetWithoutARead) {
    Add("EMPTY.JPG", {});
    const Outcome outcome = Copy(Request());
    EXPECT_EQ(outcome.count, 1);
    EXPECT_TRUE(AtTarget("EMPTY.JPG"));
    EXPECT_EQ(ScratchFolder::Read(destination / "EMPTY.JPG"), "");
    EXPECT_EQ(sim.CallCount("QLNXRead"), 0);
    EXPECT_EQ(progress.reports, (std::vector<int>{100, 100}));
}

TEST_F(PlugInCopy, CameraNamesThatWouldLeaveTheDestinationAreRefused) {
    const std::string bad[] = {"../x.JPG",
                               "a/b.JPG",
                               "a\\b.JPG",
                               ".",
                               "..",
                               "",
                               std::string("a\x01.JPG"),
                               std::string("a\x7F.JPG"),
                               std::string(256, 'N') + ".JPG"};
    Add("IMG1.JPG", Bytes(10, 1));
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        ASSERT_EQ(sim.SetAttribute("Cam", kFolder + "IMG1.JPG", QLNX_ATTR_ITEM_NAME, QLNX_TYPE_TEXT,
                                   static_cast<int32_t>(name.size()), name.data(), static_cast<uint32_t>(name.size())),
                  0);
        // Classified by the raw extension or ".JPG": names without one are no pictures at all.
        const Outcome outcome = Copy(Request());
        const bool picture = name.size() >= 4 && name.compare(name.size() - 4, 4, ".JPG") == 0;
        EXPECT_EQ(outcome.code, picture ? 10302 : 0);
        EXPECT_FALSE(ScratchFolder::Exists(destination.Path() + "/../x.JPG"));
        EXPECT_FALSE(ScratchFolder::Exists(destination / "a"));
    }
}

TEST_F(PlugInCopy, AProgressListenerIsNotNeeded) {
    Add("IMG1.JPG", Bytes(10, 1));
    AddComputed("IMG2.DCR", 600000);
    const Outcome outcome = Copy(Request().WithoutProgress());
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(Digest("IMG2.DCR"), digests["IMG2.DCR"]);
}

TEST_F(PlugInCopy, ATargetThatAppearsDuringTheCopyIsNeverReplaced) {
    Add("IMG1.JPG", Bytes(100, 1));
    Hook intruder{[&] { destination.Write("IMG1.JPG", "someone else's"); }};
    sim.OnCall("QLNXRead", 1, &Hook::Call, &intruder);
    const Outcome outcome = Copy(Request());
    EXPECT_EQ(outcome.code, 10306);
    EXPECT_EQ(ScratchFolder::Read(destination / "IMG1.JPG"), "someone else's");
}

TEST_F(PlugInCopy, DeletingAfterAWholeFolderCopyTakesOnlyTheFilesItCopied) {
    Add("IMG1.JPG", Bytes(10, 1));
    Add("IMG1.WAV", Bytes(10, 2));
    Add("IMG2.JPG", Bytes(10, 3));
    Add("NOTES.TXT", Bytes(10, 4));
    destination.Write("IMG2.JPG", "kept");
    listener.answers = {3};  // IMG2.JPG is not copied
    const Outcome outcome = Copy(Request());
    ASSERT_EQ(outcome.count, 2);
    Add("IMG3.JPG", Bytes(10, 5));  // taken meanwhile
    dcim->DeleteContents(-1);
    dcim->DeleteContents(2);
    for (int32_t i = 0; i < outcome.count; ++i) dcim->DeleteContents(i);
    EXPECT_FALSE(sim.FileExists("Cam", kFolder + "IMG1.JPG"));
    EXPECT_FALSE(sim.FileExists("Cam", kFolder + "IMG1.WAV"));
    EXPECT_TRUE(sim.FileExists("Cam", kFolder + "IMG2.JPG")) << "not copied: it stays";
    EXPECT_TRUE(sim.FileExists("Cam", kFolder + "IMG3.JPG")) << "taken after the copy: it stays";
    EXPECT_TRUE(sim.FileExists("Cam", kFolder + "NOTES.TXT"));
    dcim->DeleteContents(0);  // gone already: nothing to do

    Copy(Request());
    sim.Fault("QLNXDeleteDirItem=111");
    EXPECT_EQ(Code([&] { dcim->DeleteContents(0); }), 10301);
}

TEST_F(PlugInCopy, NewFilesAreCopiedFromAnyFolderAndThenDeletedFromTheCamera) {
    camera->EnableNewImageList(true);
    ASSERT_EQ(sim.AddFile("Cam", "/MEMORY/A.DCR", Bytes(3000, 1), true), 0);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "B.JPG", Bytes(2000, 2), true), 0);
    ASSERT_EQ(sim.AddFile("Cam", "/MEMORY/A.WAV", Bytes(100, 3), true), 0);
    const std::string a = Sha256(sim.FileBytes("Cam", "/MEMORY/A.DCR"));
    const std::string b = Sha256(sim.FileBytes("Cam", kFolder + "B.JPG"));
    sim.Pump();
    const Outcome outcome = Copy(Request().NewImages().Base("New", 1));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 3);
    EXPECT_EQ(outcome.number, 3) << "past every picture copied; the sound takes no number";
    EXPECT_EQ(Digest("New0001.DCR"), a);
    EXPECT_EQ(Digest("New0002.JPG"), b);
    EXPECT_TRUE(AtTarget("New0001.WAV")) << "the sound lies beside its picture";
    EXPECT_FALSE(AtTarget("A.WAV"));
    EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/A.DCR"));
    EXPECT_FALSE(sim.FileExists("Cam", kFolder + "B.JPG"));
    EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/A.WAV"));
    std::deque<std::string> rest;
    camera->TakeNewImageList(rest);
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(sim.Misuse(), 0) << "no file was deleted while it was being read";
}

TEST_F(PlugInCopy, ASoundThatFailsStaysOnTheCameraAndItsPictureKeepsItsNumber) {
    camera->EnableNewImageList(true);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "A.WAV", Bytes(100, 3), true), 0);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "A.DCR", Bytes(3000, 1), true), 0);
    const std::string a = Sha256(sim.FileBytes("Cam", kFolder + "A.DCR"));
    sim.Pump();
    ASSERT_EQ(sim.Fault("QLNXRead=111@1"), 0);  // the picture's read passes, the sound's fails
    const Outcome outcome = Copy(Request().NewImages().Base("New", 1));
    EXPECT_EQ(outcome.code, 10801);
    EXPECT_EQ(outcome.number, 2) << "past the picture saved";
    EXPECT_EQ(Digest("New0001.DCR"), a);
    EXPECT_FALSE(AtTarget("New0001.WAV"));
    EXPECT_FALSE(sim.FileExists("Cam", kFolder + "A.DCR"));
    EXPECT_TRUE(sim.FileExists("Cam", kFolder + "A.WAV")) << "a sound not copied stays on the camera";
    std::deque<std::string> rest;
    camera->TakeNewImageList(rest);
    EXPECT_EQ(rest, std::deque<std::string>{kFolder + "A.WAV"}) << "and the next copy takes it";
}

// The automatic save's copies: a sound that reaches a later copy than its picture (it came
// after the picture was saved, or its own copy failed) still lies beside the picture, named
// after it, and takes no number.
TEST_F(PlugInCopy, ASoundInALaterNewImageCopyStillFollowsItsPicture) {
    struct Case {
        const char* what;
        bool soundFailsFirst;
    };
    for (const Case& c : {Case{"the sound came late", false}, Case{"the sound's copy failed", true}}) {
        SCOPED_TRACE(c.what);
        destination.Write("EARLIER.DCR", "a picture saved before");
        camera->EnableNewImageList(true);
        if (c.soundFailsFirst) {
            ASSERT_EQ(sim.AddFile("Cam", kFolder + "A.WAV", Bytes(100, 3), true), 0);
            ASSERT_EQ(sim.Fault("QLNXRead=111@1x1"), 0);  // the picture's read passes, the sound's fails once
        }
        ASSERT_EQ(sim.AddFile("Cam", kFolder + "A.DCR", Bytes(3000, 1), true), 0);
        const std::string sound = Sha256(Bytes(100, 3));
        sim.Pump();
        testsupport::FolderSnapshot before = testsupport::SnapshotOf(destination.Path());
        const Outcome first = Copy(Request().NewImages().Base("New", 1));
        EXPECT_EQ(first.number, 2);
        ASSERT_TRUE(AtTarget("New0001.DCR"));
        EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::SnapshotOf(destination.Path())),
                  std::vector<std::string>{"New0001.DCR"});
        if (!c.soundFailsFirst) {
            ASSERT_EQ(sim.AddFile("Cam", kFolder + "A.WAV", Bytes(100, 3), true), 0);
            sim.Pump();
        }
        before = testsupport::SnapshotOf(destination.Path());
        const Outcome next = Copy(Request().NewImages().Base("New", 2));
        EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::SnapshotOf(destination.Path())),
                  std::vector<std::string>{"New0001.WAV"});
        EXPECT_EQ(next.code, 0);
        EXPECT_EQ(next.count, 1);
        EXPECT_EQ(next.number, 2) << "the sound takes no number";
        ASSERT_TRUE(AtTarget("New0001.WAV")) << "beside its picture, named after it";
        EXPECT_EQ(Digest("New0001.WAV"), sound);
        EXPECT_FALSE(AtTarget("A.WAV"));
        EXPECT_FALSE(sim.FileExists("Cam", kFolder + "A.WAV"));
        for (const char* name : {"EARLIER.DCR", "New0001.DCR", "New0001.WAV"})
            std::filesystem::remove(destination / name);
    }
}

TEST_F(PlugInCopy, ANewImageCopyThatFailsKeepsTheNumbersUsedAndTheFilesNotCopied) {
    // The automatic save's copy: A is saved and leaves the camera, the disk is full for B.
    // The number moves past A's, B and C stay listed for the next copy, which names them next.
    camera->EnableNewImageList(true);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "A.JPG", Bytes(100, 1), true), 0);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "B.JPG", Bytes(200, 2), true), 0);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "C.JPG", Bytes(300, 3), true), 0);
    const std::string a = Sha256(sim.FileBytes("Cam", kFolder + "A.JPG"));
    const std::string b = Sha256(sim.FileBytes("Cam", kFolder + "B.JPG"));
    sim.Pump();
    int probes = 0;
    {
        Platform::ScopedFreeSpaceProbe full(
            [&](const std::string&) { return std::optional<uint64_t>(++probes == 1 ? 1u << 20 : 10u); });
        const Outcome outcome = Copy(Request().NewImages().Base("New", 7));
        EXPECT_EQ(outcome.code, 10308);
        EXPECT_EQ(outcome.count, 1);
        EXPECT_EQ(outcome.number, 8) << "New0007 is taken";
    }
    EXPECT_EQ(Digest("New0007.JPG"), a);
    EXPECT_FALSE(sim.FileExists("Cam", kFolder + "A.JPG"));
    EXPECT_TRUE(sim.FileExists("Cam", kFolder + "B.JPG"));

    // With room again the next copy takes B and C, numbered on; A's file is untouched.
    const Outcome next = Copy(Request().NewImages().Base("New", 8));
    EXPECT_EQ(next.code, 0);
    EXPECT_EQ(next.count, 2);
    EXPECT_EQ(next.number, 10);
    EXPECT_EQ(Digest("New0007.JPG"), a);
    EXPECT_EQ(Digest("New0008.JPG"), b);
    EXPECT_TRUE(AtTarget("New0009.JPG"));
    EXPECT_FALSE(sim.FileExists("Cam", kFolder + "B.JPG"));

    // A file copied whose deletion from the camera fails still used its number.
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "D.JPG", Bytes(10, 4), true), 0);
    sim.Pump();
    sim.Fault("QLNXDeleteDirItem=111");
    const Outcome undeleted = Copy(Request().NewImages().Base("New", 10));
    EXPECT_EQ(undeleted.code, 10301);
    EXPECT_EQ(undeleted.count, 1);
    EXPECT_EQ(undeleted.number, 11);
    EXPECT_TRUE(AtTarget("New0010.JPG"));
    std::deque<std::string> rest;
    camera->TakeNewImageList(rest);
    EXPECT_TRUE(rest.empty()) << "a copied file is not copied again";
}

TEST_F(PlugInCopy, ACameraUnpluggedMidCopyLosesNothing) {
    camera->EnableNewImageList(true);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "A.JPG", Bytes(100, 1), true), 0);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "B.DCR", Bytes(600 * 1024, 2), true), 0);
    ASSERT_EQ(sim.AddFile("Cam", kFolder + "C.JPG", Bytes(100, 3), true), 0);
    const std::string a = Sha256(sim.FileBytes("Cam", kFolder + "A.JPG"));
    sim.Pump();
    Hook unplug{[&] { sim.RemoveCamera("Cam"); }};
    sim.OnCall("QLNXRead", 2, &Hook::Call, &unplug);  // B's first read
    const Outcome outcome = Copy(Request().NewImages());
    EXPECT_EQ(outcome.code, 10801);
    EXPECT_EQ(Digest("A.JPG"), a) << "A is whole at its target";
    EXPECT_FALSE(AtTarget("B.DCR"));
    EXPECT_FALSE(AtTarget("C.JPG"));
    EXPECT_EQ(sim.CallCount("QLNXDeleteDirItem"), 1) << "only A left the camera";

    sim.Pump();
    CameraRecorder gone("", log);
    camera->AddCameraEventCB(&gone);
    camera->Poll();
    dcim->RemoveFolderEventCB(&listener);
    dcim.Release();
    CloseAll();
    EXPECT_EQ(sim.LiveRefs(), 0);
    EXPECT_EQ(sim.Misuse(), 0);
}

}  // namespace
