// The capture-session base: file naming, the captures waiting to be saved, the end of a
// session with its temporary folders, the removal of the camera, and the session's listeners.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "camera_core/CaptureManager.h"
#include "camera_core/CoreErrorCodes.h"
#include "tests/camera_core/capture/CaptureRecorders.h"
#include "tests/camera_core/support/FakeCamera.h"
#include "tests/camera_core/support/ThrownErrorCode.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace TethrixCore;
using capturetest::SessionRecorder;
using coretest::CallLog;
using PictavelCore::FilePathSpec;
using Lines = std::vector<std::string>;

class NamedTestCapture : public Capture {
public:
    NamedTestCapture(const OrxRef<Camera>& camera, std::string name, std::string tempFolder)
        : Capture(camera, kSaveAutomatic) {
        fileName_ = std::move(name);
        tempFolder_ = FilePathSpec(tempFolder);
    }
    void DoCopyImageFile() override {}
    void DeletePreviewFile() override { previewDeletions += 1; }
    bool IsCancelled() const { return cancel_; }
    int32_t previewDeletions = 0;
};

class TestManager : public CaptureManager {
public:
    explicit TestManager(const OrxRef<Camera>& camera) : CaptureManager(camera) {}
    void TakePicture() override {}
    void Listen() {
        camera_->AddCameraEventCB(this);
        listeningToCamera_ = true;
    }
    void AddPending(const OrxRef<Capture>& capture) {
        capture->AddCaptureEventCB(this);
        pendingCaptures_.push_back(capture);
    }
    void MakeCurrent(const OrxRef<Capture>& capture) {
        capture->AddCaptureEventCB(this);
        currentCapture_ = capture;
    }
    int32_t saveModeChanges = 0;
    void SetSaveMode(SaveMode mode) override {
        saveModeChanges += 1;
        CaptureManager::SetSaveMode(mode);
    }
};

class CaptureManagerBase : public ::testing::Test {
protected:
    CaptureManagerBase() : camera(new coretest::FakeCamera("Cam")), manager(new TestManager(OrxRef<Camera>(camera))) {}

    OrxRef<NamedTestCapture> Make(const std::string& name, const std::string& tempFolder = std::string()) {
        return OrxRef<NamedTestCapture>(new NamedTestCapture(OrxRef<Camera>(camera), name, tempFolder));
    }
    std::vector<std::string> Pending() {
        std::vector<std::string> names{"stale"};
        manager->GetPendingFileNames(names);
        return names;
    }

    OrxRef<coretest::FakeCamera> camera;
    OrxRef<TestManager> manager;
    CallLog log;
};

TEST_F(CaptureManagerBase, FileNamesTakeTheNumberWithItsDigitsWhereTheStarIsAndTheExtensionFromTheFirstDot) {
    {
        OrxRef<TestManager> fresh(new TestManager(OrxRef<Camera>(camera)));
        EXPECT_EQ(fresh->NextFileName(".DCR"), "0000.DCR") << "before any naming: number 0, four digits";
        EXPECT_EQ(fresh->GetNextNumber(), 1);
    }
    const struct {
        const char* base;
        int32_t number;
        int32_t digits;
        const char* extension;
        const char* name;
    } cases[] = {
        {"IMG_", 7, 4, ".JPG", "IMG_0007.JPG"},
        {"Wedding*A", 8, 4, ".JPG", "Wedding0008A.JPG"},
        {"IMG_", 7, 4, "JPG", "IMG_0007"},
        {"IMG_", 12345, 4, ".JPG", "IMG_12345.JPG"},
        {"Shoot", 12, 3, "X.B.DCR", "Shoot012.B.DCR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->SetFileNaming(c.base, c.number, c.digits, 238);
        EXPECT_EQ(manager->NextFileName(c.extension), c.name);
        EXPECT_EQ(manager->GetNextNumber(), c.number + 1);
    }
}

TEST_F(CaptureManagerBase, TheRunningNumberTakesUpALargerNumberAndNeverGoesBack) {
    // The number another copy of the same camera moved on is taken up; a smaller one (an
    // older value of the profile) never takes a name back.
    manager->SetFileNaming("IMG_", 7, 4, 238);
    const struct {
        int32_t offered;
        int32_t next;
        const char* name;
    } cases[] = {{12, 12, "IMG_0012.DCR"}, {5, 13, "IMG_0013.DCR"}, {14, 14, "IMG_0014.DCR"}, {0, 15, "IMG_0015.DCR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        manager->TakeUpNumber(c.offered);
        EXPECT_EQ(manager->GetNextNumber(), c.next);
        EXPECT_EQ(manager->NextFileName(".DCR"), c.name);
    }
}

TEST_F(CaptureManagerBase, TheLargestNumberIsNeverHandedOutSoTheNumberCannotOverflow) {
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    const struct {
        const char* way;
        int32_t start;
        int32_t takenUp;
    } cases[] = {{"taken up from another copy", 7, kLargest - 1}, {"given as the start", kLargest - 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        manager->SetFileNaming("IMG_", c.start, 4, 238);
        manager->TakeUpNumber(c.takenUp);
        EXPECT_EQ(manager->NextFileName(".DCR"), "IMG_2147483646.DCR");
        EXPECT_EQ(manager->GetNextNumber(), kLargest);
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string origin;
            EXPECT_EQ(coretest::ErrorCode([&] { manager->NextFileName(".DCR"); }, &origin), kErrNumbersUsedUp);
            EXPECT_EQ(origin, "CaptureManager::NextFileName");
            EXPECT_EQ(manager->GetNextNumber(), kLargest) << "the number stays where it is";
        }
    }
}

TEST_F(CaptureManagerBase, ACaptureWhoseCopyFailedStaysWaitingAndOneThatWasSavedLeaves) {
    ScratchFolder scratch;
    const std::string temp = scratch.MakeFolder("tethrix_temp");
    const OrxRef<NamedTestCapture> failed = Make("A.DCR", temp);
    const OrxRef<NamedTestCapture> saved = Make("B.DCR", temp);
    manager->AddPending(failed);
    manager->AddPending(saved);
    EXPECT_EQ(Pending(), (Lines{"A.DCR", "B.DCR"}));

    OrxErrp error(new OrxError("test", 10308, __FILE__, __LINE__));
    failed->NotifyCaptureError(error);
    saved->NotifyImageSaved();
    EXPECT_EQ(Pending(), (Lines{"A.DCR"}));
    EXPECT_EQ(manager->GetTempFolders(), (std::vector<FilePathSpec>{FilePathSpec(temp)}))
        << "two captures with one temporary folder record it once";
}

TEST_F(CaptureManagerBase, EndingASessionRemovesTheEmptyTemporaryFoldersAndCanBeRepeated) {
    ScratchFolder scratch;
    const std::string empty = scratch.MakeFolder("a/tethrix_temp");
    const std::string full = scratch.MakeFolder("b/tethrix_temp");
    scratch.Write("b/tethrix_temp/left.DCR", "data");
    const OrxRef<NamedTestCapture> first = Make("A.DCR", empty);
    const OrxRef<NamedTestCapture> second = Make("B.DCR", full);
    const OrxRef<NamedTestCapture> gone = Make("C.DCR", scratch / "c/tethrix_temp");
    for (const auto& capture : {first, second, gone}) manager->RememberTempFolder(capture);
    const OrxRef<NamedTestCapture> current = Make("D.DCR");
    manager->MakeCurrent(current);
    manager->Listen();

    EXPECT_TRUE(manager->EndSession());
    EXPECT_FALSE(ScratchFolder::Exists(empty));
    EXPECT_TRUE(ScratchFolder::Exists(scratch / "b/tethrix_temp/left.DCR")) << "a folder with files stays";
    EXPECT_EQ(current->GetState(), kCaptureReleased);
    EXPECT_EQ(current->previewDeletions, 1);
    EXPECT_EQ(manager->GetSaveMode(), kSaveToCard);

    EXPECT_TRUE(manager->EndSession()) << "a second end finds nothing to stop listening to";
    EXPECT_EQ(manager->GetTempFolders().size(), 3u) << "the list of folders stays";
    // The manager heard nothing after the end, or this removal would reach a finished session twice.
    camera->RaiseRemovalNow(true);
    EXPECT_EQ(manager->saveModeChanges, 2);
}

TEST_F(CaptureManagerBase, TheCamerasRemovalAbortsAndCancelsEveryCaptureAndEndsTheSessionUnderTheLock) {
    const OrxRef<NamedTestCapture> current = Make("A.DCR");
    const OrxRef<NamedTestCapture> waiting = Make("B.DCR");
    manager->MakeCurrent(current);
    manager->AddPending(waiting);
    manager->Listen();

    camera->RaiseRemovalNow(true);
    for (const auto& capture : {current, waiting}) {
        EXPECT_FALSE(capture->Progress(0));
        EXPECT_TRUE(capture->IsCancelled());
    }
    EXPECT_EQ(manager->saveModeChanges, 1);
    EXPECT_EQ(Pending(), (Lines{"B.DCR"})) << "the waiting list stays as it is";
}

TEST_F(CaptureManagerBase, NewCapturesAndFailuresReachEachListenerOnce) {
    SessionRecorder a("a", log), b("b", log);
    manager->AddCaptureMgrEventCB(&a);
    manager->AddCaptureMgrEventCB(&a);
    manager->AddCaptureMgrEventCB(nullptr);
    manager->AddCaptureMgrEventCB(&b);
    a.onCapture = [&](const OrxRef<Capture>&) { manager->RemoveCaptureMgrEventCB(&b); };
    manager->NotifyNewCapture(Make("A.DCR"));
    manager->NotifyNewFileCapture(Make("B.RCF"));
    manager->NotifyCaptureFailed("/MEMORY/C.DCR", OrxErrp(new OrxError("test", 1701, __FILE__, __LINE__)));
    EXPECT_EQ(log.Lines(),
              (Lines{"a: OnNewCapture A.DCR", "a: OnNewFileCapture B.RCF", "a: OnCaptureError /MEMORY/C.DCR 1701"}));
}

}  // namespace
