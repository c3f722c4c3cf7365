// Saving a plug-in camera's picture: the file-exists answers, reads of 512 KiB and progress paced
// on the clock, a full disk, a camera unplugged mid-copy, a file that appears at the destination
// meanwhile, unsafe camera names, parameters written back into a raw file, and a capture that is
// saved after its session gave it up. No failed save costs the picture on the camera.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "camera_core/TransferStatistics.h"
#include "platform/ScopedFreeSpaceProbe.h"
#include "platform/folders/SystemFolders.h"
#include "tests/camera_core/capture/CaptureFixture.h"
#include "tests/support/common/FolderSnapshot.h"

namespace {

using namespace TethrixCore;
using capturetest::CaptureFixture;
using capturetest::Hook;
using Lines = std::vector<std::string>;
using FakeImage = TethrixCore::testing::FakeImage;

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class CaptureTransfer : public CaptureFixture {
protected:
    std::vector<std::string> TempFolders() const { return coretest::TemporaryFoldersIn(destination.Path()); }
    // A picture of 3 MiB, read into memory on its arrival 40 ms a read, in a session of
    // `mode`; its bytes.
    std::string ShootSlowly(SaveMode mode) {
        factory.script.headerBytes = 0;
        StartSession("memory=DCR", mode);
        sim.OnCall("QLNXRead", 0, &Hook::Call, &slow_);
        Shoot("kind=DCR size=3145728");
        return CameraBytes("SIM00001.DCR");
    }

private:
    Hook slow_{[this] { clock.Advance(40); }};
};

// The same with a plug-in that cannot read memory in place: every copy reads the camera file.
class ChunkedTransfer : public CaptureFixture {
protected:
    ChunkedTransfer() : CaptureFixture(Module().c_str(), 2) { factory.script.headerBytes = 0; }
    static std::string Module() { return Platform::ProgramFolder() + "/variants/libqlnx_no_AllocIORefFromPtr.so"; }
    std::vector<std::string> TempFolders() const { return coretest::TemporaryFoldersIn(destination.Path()); }
};

TEST_F(CaptureTransfer, ASecondPictureToTheSameDestinationAsksWhatToDoAboutTheFirst) {
    struct Case {
        const char* what;
        std::deque<int32_t> answers;
        const char* saveAs;  // the answer-4 path below the destination, "" none
        bool saveAsExists;   // a file is there already
        int32_t code;        // what the listener hears (the tick throws nothing)
        int32_t kept;        // the picture at SHOT.DCR afterwards: 1 or 2
        bool secondKept;     // the second picture stays on the camera after the session
    };
    const std::vector<Case> cases = {
        {"replace", {kReplaceFile}, "", false, 0, 2, false},
        {"replace all", {kReplaceAllFiles}, "", false, 0, 2, false},
        {"don't save", {kSkipFile}, "", false, 0, 1, true},
        {"stop", {kStopCopy}, "", false, 0, 1, true},
        {"save as", {kSaveAs}, "OTHER.DCR", false, 0, 1, false},
        {"save as over a file", {kSaveAs}, "OTHER.DCR", true, 0, 1, false},
        {"save as into another folder", {kSaveAs}, "sub/OTHER.DCR", false, 0, 1, false},
        {"no answer", {}, "", false, 10309, 1, true},
        {"answer 0", {0}, "", false, 10309, 1, true},
        {"answer 6", {kNotAsked}, "", false, 10309, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.Reset();
        CloseAll();
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path() + "/sub");
        page.name = "SHOT.DCR";
        page.answers.clear();
        page.errors.clear();
        StartSession("memory=DCR", kSaveAutomatic);
        Shoot();
        const std::string first = CameraBytes("SIM00001.DCR");
        Tick();
        ASSERT_EQ(SavedBytes("SHOT.DCR"), first);

        if (c.saveAsExists) destination.Write(c.saveAs, "old");
        page.answers = c.answers;
        page.saveAs = destination / c.saveAs;
        Shoot("kind=DCR seed=77");
        const std::string second = CameraBytes("SIM00002.DCR");
        ASSERT_NE(second, first);
        log.Clear();
        EXPECT_EQ(Code([&] { Tick(); }), 0) << "a failure told to the listeners never ends the poll";
        EXPECT_EQ(Heard("page: OnFileExists SHOT.DCR"), 1);
        EXPECT_EQ(page.errors, c.code ? std::vector<int32_t>{c.code} : std::vector<int32_t>{});
        EXPECT_EQ(SavedBytes("SHOT.DCR"), c.kept == 1 ? first : second);
        if (c.saveAs[0]) {
            EXPECT_EQ(SavedBytes(c.saveAs), second);
        }
        if (c.answers == std::deque<int32_t>{kReplaceAllFiles}) {
            // The answer holds for later saves of the same capture: no second question.
            Current()->CopyToDestination();
            EXPECT_EQ(Heard("page: OnFileExists"), 1);
            EXPECT_EQ(Heard("page: OnImageSaved"), 2);
        }
        EXPECT_EQ(TempFolders(), Lines{});
        EXPECT_FALSE(coretest::TemporaryFolderLeft(destination / "sub"));
        EndAndDrop();
        EXPECT_EQ(sim.FileExists("Cam", "/MEMORY/SIM00002.DCR"), c.secondKept);
    }
}

TEST_F(ChunkedTransfer, ACameraFileIsReadIn512KiBPiecesWithProgressAtMostEvery100Ms) {
    const struct {
        uint64_t size;
        int32_t reads;
    } sizes[] = {{524288, 1}, {524289, 2}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.size);
        sim.Reset();
        CloseAll();
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path());
        StartSession("memory=DCR", kSaveAutomatic);
        Shoot("kind=DCR size=" + std::to_string(c.size));
        const std::string bytes = CameraBytes("SIM00001.DCR");
        Tick();
        EXPECT_EQ(sim.CallCount("QLNXRead"), c.reads);
        EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
        Drop();
    }

    // Six pieces at 40 ms a read: a report after the third and after the sixth read.
    sim.Reset();
    CloseAll();
    std::filesystem::remove_all(destination.Path());
    std::filesystem::create_directories(destination.Path());
    page.progress.clear();
    page.progressTimes.clear();
    Hook slow{[&] { clock.Advance(40); }};
    StartSession("memory=DCR", kSaveAutomatic);
    sim.OnCall("QLNXRead", 0, &Hook::Call, &slow);
    Shoot("kind=DCR size=3145728");
    const std::string bytes = CameraBytes("SIM00001.DCR");
    const TransferCounters before = GetTransferCounters();
    Tick();
    EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
    EXPECT_EQ(page.progress, (std::vector<int32_t>{0, 50, 100, 100, 100}));
    ASSERT_EQ(page.progressTimes.size(), 5u);
    for (size_t i = 1; i < 3; ++i) EXPECT_GE(page.progressTimes[i] - page.progressTimes[i - 1], 100u);
    EXPECT_EQ(GetTransferCounters().milliseconds - before.milliseconds, 240.0f) << "six reads of 40 ms";
}

TEST_F(CaptureTransfer, AFileReadIntoMemoryIsWrittenInOnePieceAndTimedFromItsRead) {
    const std::string bytes = ShootSlowly(kSaveAutomatic);
    const TransferCounters before = GetTransferCounters();
    Tick();
    EXPECT_TRUE(Current()->IsPrefilled());
    EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
    EXPECT_EQ(page.progress, (std::vector<int32_t>{0, 100, 100}));
    EXPECT_EQ(GetTransferCounters().milliseconds - before.milliseconds, 240.0f);
}

TEST_F(CaptureTransfer, ThePhotographersWaitBeforeSaveIsNoPartOfTheTransferTime) {
    const std::string bytes = ShootSlowly(kSaveManual);
    const TransferCounters before = GetTransferCounters();
    Tick();
    const OrxRef<LumoCapture> capture = Current();
    ASSERT_TRUE(capture && capture->IsPrefilled());
    clock.Advance(60000);  // a minute looking at the preview
    capture->CopyToDestination();
    EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
    EXPECT_EQ(GetTransferCounters().milliseconds - before.milliseconds, 240.0f) << "six reads of 40 ms, nothing more";
    EXPECT_EQ(FilesIn(destination.Path()), Lines{"SIM00001.DCR"}) << "no temporary folder between pictures";
}

TEST_F(CaptureTransfer, AFullDiskIsReportedAndThePictureStaysOnTheCameraUntilALaterSaveSucceeds) {
    StartSession("memory=DCR", kSaveManual);
    Shoot();
    const std::string bytes = CameraBytes("SIM00001.DCR");
    Tick();
    const OrxRef<LumoCapture> capture = Current();
    ASSERT_TRUE(capture);
    {
        Platform::ScopedFreeSpaceProbe full([](const std::string&) { return std::optional<uint64_t>(1000); });
        capture->CopyToDestination();
    }
    EXPECT_EQ(page.errors, std::vector<int32_t>{10308});
    EXPECT_EQ(capture->GetImageFileState(), kFileCopyEnded);
    EXPECT_TRUE(capture->LastCopyFailed());
    EXPECT_FALSE(Saved("SIM00001.DCR"));
    EXPECT_EQ(TempFolders(), Lines{});

    EXPECT_TRUE(manager->EndSession());
    EXPECT_EQ(capture->GetImageFileState(), kFileGone);
    EXPECT_TRUE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR")) << "its only copy stays on the camera";
    EXPECT_FALSE(capture->IsPrefilled()) << "the memory is let go; a later save reads the camera";

    capture->CopyToDestination();
    EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
    EXPECT_FALSE(capture->LastCopyFailed());
    EXPECT_EQ(sim.Misuse(), 0);
}

// Folders of the photographer's named as temporary folders once were, and one a copy that
// never ended left, each holding files under the picture's name, are none of the copy's
// business: a saved picture lies beside them, a failed save adds nothing, and every one of
// their files and folders stays as it was.
TEST_F(CaptureTransfer, ThePhotographersFoldersNamedLikeTemporaryOnesStayAsTheyWere) {
    struct Case {
        const char* what;
        uint64_t freeBytes;
        std::vector<int32_t> errors;
        Lines added;
    };
    const std::vector<Case> cases = {
        {"a saved picture", uint64_t{1} << 40, {}, {"Trip001.DCR"}},
        {"a full disk", 1000, {10308}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.Reset();
        CloseAll();
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path());
        coretest::PlaceLookalikeFolders(destination.Path(), "Trip001.DCR");
        const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(destination.Path());
        page.name = "Trip001.DCR";
        page.errors.clear();
        StartSession("memory=DCR", kSaveManual);
        Shoot();
        Tick();
        const OrxRef<LumoCapture> capture = Current();
        ASSERT_TRUE(capture);
        {
            const uint64_t free = c.freeBytes;
            Platform::ScopedFreeSpaceProbe probe([free](const std::string&) { return std::optional<uint64_t>(free); });
            capture->CopyToDestination();
        }
        EXPECT_EQ(page.errors, c.errors);
        EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination.Path())), c.added);
        Drop();
    }
}

// Automatic save on a full drive: each picture is told once and stays on the camera. Once a later
// picture was saved, those are saved too, under the names they were given, and leave the camera.
TEST_F(CaptureTransfer, AnAutomaticSaveThatFailedIsSavedOnceALaterPictureWasSaved) {
    struct Case {
        const char* setup;
        const char* extension;  // of the file saved
    };
    for (const Case& c : {Case{"memory=DCR", ".DCR"}, Case{"memory=JPG preview=1", ".JPG"}}) {
        SCOPED_TRACE(c.setup);
        sim.Reset();
        CloseAll();
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path());
        page.errors.clear();
        int32_t named = 0;
        page.nameFor = [&](const std::string& fileName) {
            return "Shot" + std::to_string(++named) + fileName.substr(fileName.rfind('.'));
        };
        StartSession(c.setup, kSaveAutomatic);
        std::vector<std::string> bytes;
        {
            Platform::ScopedFreeSpaceProbe full([](const std::string&) { return std::optional<uint64_t>(1000); });
            for (int shot = 1; shot <= 2; ++shot) {
                Shoot();
                bytes.push_back(CameraBytes(SimName(shot) + c.extension));
                Tick();
            }
        }
        EXPECT_EQ(page.errors, (std::vector<int32_t>{10308, 10308})) << "each picture told once";
        EXPECT_EQ(FilesIn(destination.Path()), Lines{});
        EXPECT_EQ(Pending().size(), 2u);

        log.Clear();
        Shoot();
        bytes.push_back(CameraBytes(SimName(3) + c.extension));
        Tick();
        EXPECT_EQ(page.errors, (std::vector<int32_t>{10308, 10308})) << "nothing more to tell";
        const std::string x = c.extension;
        EXPECT_EQ(FilesIn(destination.Path()), (Lines{"Shot1" + x, "Shot2" + x, "Shot3" + x}));
        for (int shot = 1; shot <= 3; ++shot) {
            EXPECT_EQ(SavedBytes("Shot" + std::to_string(shot) + x), bytes[size_t(shot - 1)]) << shot;
        }
        for (int shot = 1; shot <= 3; ++shot) EXPECT_EQ(Heard("page: OnImageSaved " + SimName(shot) + x), 1) << shot;
        EXPECT_EQ(Pending(), Lines{});
        for (int shot = 1; shot <= 2; ++shot) {
            EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/" + SimName(shot) + x)) << "saved, so it left the camera";
        }
        EndAndDrop();
        EXPECT_EQ(MemoryFiles(), Lines{});
        EXPECT_EQ(sim.Misuse(), 0);
    }
    page.nameFor = nullptr;
}

TEST_F(ChunkedTransfer, ThePhotographersFolderShowsOnlyPicturesDuringACopyAndAfterIt) {
    std::vector<Lines> seen;
    Hook look{[&] {
        Lines visible;
        for (const std::string& name : FilesIn(destination.Path())) {
            if (name.front() != '.') visible.push_back(name);
        }
        seen.push_back(visible);
    }};
    StartSession("memory=DCR", kSaveAutomatic);
    sim.OnCall("QLNXRead", 0, &Hook::Call, &look);
    Shoot("kind=DCR size=1048576");
    Tick();
    ASSERT_EQ(seen.size(), 2u) << "two reads";
    for (const Lines& visible : seen) EXPECT_EQ(visible, Lines{}) << "the temporary folder is hidden";
    EXPECT_EQ(FilesIn(destination.Path()), Lines{"SIM00001.DCR"}) << "and gone once the picture is saved";
}

TEST_F(ChunkedTransfer, ACameraUnpluggedMidCopyLeavesNothingAtTheDestination) {
    StartSession("memory=DCR", kSaveAutomatic);
    Hook unplug{[&] { sim.RemoveCamera("Cam"); }};
    sim.OnCall("QLNXRead", 2, &Hook::Call, &unplug);
    Shoot("kind=DCR size=3145728");
    Tick();
    EXPECT_EQ(page.errors, std::vector<int32_t>{10202}) << "the failed read's cause: the camera left";
    EXPECT_FALSE(Saved("SIM00001.DCR"));
    EXPECT_EQ(TempFolders(), Lines{});
    OrxRef<LumoCapture> capture = Current();
    sim.Pump();
    Tick();
    EXPECT_EQ(capture->GetState(), kCaptureFinished);
    EXPECT_EQ(capture->GetImageFileState(), kFileGone);
    capture->CopyToDestination();
    EXPECT_EQ(page.errors, std::vector<int32_t>{10202}) << "a capture of a gone camera copies nothing";
    capture.Release();
    Drop();
    CloseAll();
    EXPECT_EQ(sim.LiveRefs(), 0);
    EXPECT_EQ(sim.Misuse(), 0);
}

// A read of the save that fails while the camera stays is told as such, not as a camera that
// left; the picture stays on the camera for a later save.
TEST_F(ChunkedTransfer, AReadThatFailsWhileTheCameraStaysIsToldAsAFailedRead) {
    StartSession("memory=DCR", kSaveAutomatic);
    Shoot("kind=DCR size=3145728");
    // The read on the picture's arrival fails, and so does the save's.
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(sim.FailReadAt("Cam", "/MEMORY/SIM00001.DCR", 600 * 1024, QLNX_TRANSFER_ERROR), 0);
    }
    Tick();
    EXPECT_EQ(page.errors, std::vector<int32_t>{10801});
    EXPECT_FALSE(Saved("SIM00001.DCR"));
    EXPECT_EQ(TempFolders(), Lines{});
    EXPECT_EQ(MemoryFiles(), Lines{"SIM00001.DCR"}) << "the picture stays on the camera";
}

TEST_F(CaptureTransfer, APictureInMemoryIsSavedWhenItsCameraWasUnpluggedMeanwhile) {
    StartSession("memory=DCR", kSaveManual);
    Shoot("kind=DCR size=3145728");
    const std::string bytes = CameraBytes("SIM00001.DCR");
    Tick();
    OrxRef<LumoCapture> capture = Current();
    ASSERT_TRUE(capture->IsPrefilled());
    ASSERT_EQ(sim.RemoveCamera("Cam"), 0);
    capture->CopyToDestination();
    EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
    EXPECT_EQ(page.errors, std::vector<int32_t>{});
    sim.Pump();
    Tick();
    EXPECT_EQ(capture->GetState(), kCaptureFinished);
    capture.Release();
    Drop();
    CloseAll();
    EXPECT_EQ(sim.LiveRefs(), 0);
    EXPECT_EQ(sim.Misuse(), 0);
}

TEST_F(ChunkedTransfer, AFileThatAppearsAtTheDestinationMeanwhileIsNeverReplaced) {
    StartSession("memory=DCR", kSaveAutomatic);
    Hook intruder{[&] { destination.Write("SIM00001.DCR", "intruder"); }};
    sim.OnCall("QLNXRead", 1, &Hook::Call, &intruder);
    Shoot("kind=DCR size=1048577");
    Tick();
    EXPECT_EQ(page.errors, std::vector<int32_t>{1815});
    EXPECT_EQ(SavedBytes("SIM00001.DCR"), "intruder");
    EXPECT_FALSE(TempFolderLeft());
    EndAndDrop();
    EXPECT_TRUE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR")) << "the picture was not saved";
}

TEST_F(CaptureTransfer, WithoutADestinationNothingIsCopied) {
    page.folder.reset();
    StartSession("memory=DCR", kSaveAutomatic);
    Shoot();
    Tick();
    const OrxRef<LumoCapture> capture = Current();
    EXPECT_EQ(capture->GetImageFileState(), kFileCopyEnded);
    EXPECT_EQ(Heard("page: GetDestination"), 1) << "the page hears of the capture after it began";
    EXPECT_FALSE(TempFolderLeft());
    EXPECT_TRUE(page.progress.empty());
    EXPECT_TRUE(capture->LastCopyFailed()) << "nothing was saved";
    EndAndDrop();
    EXPECT_TRUE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR")) << "a picture saved nowhere stays on the camera";
}

TEST_F(CaptureTransfer, CameraFileNamesMustBePlainNames) {
    StartSession("memory=DCR", kSaveAutomatic);
    const Lines paths = {"/MEMORY/A\\B.DCR", std::string("/MEMORY/C\tD.DCR")};
    for (const std::string& path : paths) {
        ASSERT_EQ(sim.Emit("Cam", 9, path.data(), static_cast<int32_t>(path.size())), 0);
    }
    sim.Pump();
    Tick();
    EXPECT_EQ(session.errors, (std::vector<int32_t>{10302, 10302}));
    EXPECT_EQ(FilesIn(destination.Path()), Lines{});

    // A name the plug-in reports that would leave the destination is not taken.
    Shoot();
    const std::string escaped = "tethrix-escaped-" + std::to_string(getpid()) + ".DCR";
    const std::string hostile = "../" + escaped;
    ASSERT_EQ(
        sim.SetAttribute("Cam", "/MEMORY/SIM00001.DCR", QLNX_ATTR_ITEM_NAME, QLNX_TYPE_TEXT,
                         static_cast<int32_t>(hostile.size()), hostile.data(), static_cast<uint32_t>(hostile.size())),
        0);
    const std::string bytes = CameraBytes("SIM00001.DCR");
    Tick();
    EXPECT_FALSE(Current()->IsPrefilled());
    EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
    EXPECT_FALSE(ScratchFolder::Exists(destination.Path() + "/../" + escaped));
}

TEST_F(CaptureTransfer, AChangedLookIsWrittenIntoTheCopiedRawFileWithTheExposureOfTheCapture) {
    PictavelCore::ImageProcessParam own;
    own.sharpenMode = 2;
    own.sharpenA = 67;
    own.settingValue = 5;
    own.percentA = 40;
    own.levels = {0.04f, 1.26f, -0.35f};
    own.referenceLevels = {9.0f, 1.31f, 9.0f};
    factory.script.ownParam = own;
    StartSession("memory=DCR", kSaveManual);
    Shoot();
    Tick();
    const OrxRef<LumoCapture> capture = Current();

    capture->CopyToDestination();
    EXPECT_TRUE(factory.writeBackImages.empty()) << "unchanged parameters are not written";
    std::remove((destination / "SIM00001.DCR").c_str());

    PictavelCore::ImageProcessParam changed = capture->GetProcessParam();
    changed.SetLookName("Portrait");
    changed.levels = {2.0f, 2.0f, 2.0f};
    capture->SetProcessParam(changed);
    capture->CopyToDestination();
    ASSERT_EQ(factory.writeBackImages.size(), 1u);
    const OrxRef<FakeImage> written = factory.writeBackImages[0];
    EXPECT_EQ(factory.writeBackKinds, std::vector<int32_t>{2});
    EXPECT_EQ(written->GetPath().GetName(), "SIM00001.DCR");
    EXPECT_EQ(written->calls, (Lines{"Open", "SetProcessParam", "WriteAllMetaDataToFile", "Close"}));
    const PictavelCore::ImageProcessParam& set = written->setParams.at(0);
    EXPECT_EQ(set.GetLookName(), "Portrait");
    EXPECT_EQ(set.sharpenMode, 2);
    EXPECT_EQ(set.sharpenA, 67);
    EXPECT_EQ(set.settingValue, 5);
    EXPECT_EQ(set.percentA, 40);
    EXPECT_FLOAT_EQ(set.levels[0], 0.0f);
    EXPECT_FLOAT_EQ(set.levels[1], 1.31f);
    EXPECT_FLOAT_EQ(set.levels[2], -0.3f);
    EXPECT_TRUE(Saved("SIM00001.DCR"));
}

TEST_F(CaptureTransfer, APictureSavedAfterItsSessionGaveItUpIsSavedWhole) {
    StartSession("memory=JPG preview=1", kSaveAutomatic);
    // The first picture's JPEG comes late, after the second raw file.
    Shoot("kind=DCR");
    Tick();
    Shoot("kind=DCR");
    Tick();
    EXPECT_EQ(Pending(), (Lines{"SIM00001.JPG", "SIM00002.JPG"}));
    session.captures.clear();  // the session alone holds the first capture now
    const std::vector<uint8_t> jpeg(5000, 0x5A);
    ASSERT_EQ(sim.AddFile("Cam", "/MEMORY/SIM00001.JPG", jpeg, true), 0);
    sim.Pump();
    Tick();
    EXPECT_EQ(SavedBytes("SIM00001.JPG"), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(Pending(), (Lines{"SIM00002.JPG"}));
    EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/SIM00001.JPG"));
    EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR"));
}

}  // namespace
