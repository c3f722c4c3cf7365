// The capture base: its reports to listeners that come and go during a report, the two reports
// that stop at the first answer, the state words, abort and cancel, and the output file.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_core/Capture.h"
#include "tests/camera_core/capture/CaptureRecorders.h"
#include "tests/camera_core/support/FakeCamera.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace TethrixCore;
using capturetest::CaptureRecorder;
using coretest::CallLog;
using PictavelCore::FilePathSpec;
using Lines = std::vector<std::string>;

class StateSettableCapture : public Capture {
public:
    explicit StateSettableCapture(const OrxRef<Camera>& camera) : Capture(camera, kSaveAutomatic) {
        fileName_ = "IMG.DCR";
    }
    void DoCopyImageFile() override {}
    void SetStates(CaptureState state, ImageFileState fileState) {
        state_ = state;
        imageFileState_ = fileState;
    }
    void SetOutputFile(std::unique_ptr<PictavelCore::File> file) { outputFile_ = std::move(file); }
};

class CaptureBase : public ::testing::Test {
protected:
    CaptureBase()
        : camera(new coretest::FakeCamera("Cam")), capture(new StateSettableCapture(OrxRef<Camera>(camera))) {}

    OrxRef<coretest::FakeCamera> camera;
    OrxRef<StateSettableCapture> capture;
    CallLog log;
};

TEST_F(CaptureBase, AReportReachesTheListenersStillRegisteredAndNotThoseAddedDuringIt) {
    struct Case {
        const char* name;
        // Registers the listeners a, b and c as the case needs, with their scripts.
        std::function<void(Capture&, CaptureRecorder& a, CaptureRecorder& b, CaptureRecorder& c)> setUp;
        Lines first;
        Lines second;
    };
    const std::vector<Case> cases = {
        {"a removes itself",
         [](Capture& k, CaptureRecorder& a, CaptureRecorder& b, CaptureRecorder&) {
             k.AddCaptureEventCB(&a);
             k.AddCaptureEventCB(&b);
             a.inside = [&](const std::string&) { k.RemoveCaptureEventCB(&a); };
         },
         {"a: OnProgress IMG.DCR 7", "b: OnProgress IMG.DCR 7"},
         {"b: OnProgress IMG.DCR 7"}},
        {"a removes b",
         [](Capture& k, CaptureRecorder& a, CaptureRecorder& b, CaptureRecorder&) {
             k.AddCaptureEventCB(&a);
             k.AddCaptureEventCB(&b);
             a.inside = [&](const std::string&) { k.RemoveCaptureEventCB(&b); };
         },
         {"a: OnProgress IMG.DCR 7"},
         {"a: OnProgress IMG.DCR 7"}},
        {"a adds c",
         [](Capture& k, CaptureRecorder& a, CaptureRecorder&, CaptureRecorder& c) {
             k.AddCaptureEventCB(&a);
             a.inside = [&](const std::string&) { k.AddCaptureEventCB(&c); };
         },
         {"a: OnProgress IMG.DCR 7"},
         {"a: OnProgress IMG.DCR 7", "c: OnProgress IMG.DCR 7"}},
        {"a twice, null, and an absent one removed",
         [](Capture& k, CaptureRecorder& a, CaptureRecorder& b, CaptureRecorder&) {
             k.AddCaptureEventCB(&a);
             k.AddCaptureEventCB(nullptr);
             k.AddCaptureEventCB(&a);
             k.RemoveCaptureEventCB(&b);
             k.RemoveCaptureEventCB(nullptr);
         },
         {"a: OnProgress IMG.DCR 7"},
         {"a: OnProgress IMG.DCR 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog lines;
        OrxRef<StateSettableCapture> k(new StateSettableCapture(OrxRef<Camera>(camera)));
        CaptureRecorder a("a", lines), b("b", lines), third("c", lines);
        for (CaptureRecorder* r : {&a, &b, &third}) r->logProgress = true;
        c.setUp(*k, a, b, third);
        k->NotifyProgress(7);
        EXPECT_EQ(lines.Lines(), c.first);
        lines.Clear();
        k->NotifyProgress(7);
        EXPECT_EQ(lines.Lines(), c.second);
    }
}

TEST_F(CaptureBase, ThePreviewQuestionEndsAtTheFirstBufferAndTheDestinationQuestionAtTheFirstAnswer) {
    CaptureRecorder a("a", log), b("b", log), c("c", log);
    PictavelCore::RenderBuffer buffer;
    PictavelCore::RenderBuffer* target = &buffer;
    capture->NotifyPreviewReady(PictavelCore::PTRect(0, 0, 9, 9), 3, target);
    EXPECT_EQ(target, nullptr) << "without listeners no buffer";

    for (CaptureRecorder* r : {&a, &b, &c}) capture->AddCaptureEventCB(r);
    capture->NotifyPreviewReady(PictavelCore::PTRect(0, 0, 9, 9), 3, target);
    EXPECT_EQ(target, nullptr);
    b.renderTarget = &buffer;
    capture->NotifyPreviewReady(PictavelCore::PTRect(0, 0, 9, 9), 1, target);
    EXPECT_EQ(target, &buffer);
    EXPECT_EQ(log.Lines(),
              (Lines{"a: OnPreviewReady IMG.DCR 3", "b: OnPreviewReady IMG.DCR 3", "c: OnPreviewReady IMG.DCR 3",
                     "a: OnPreviewReady IMG.DCR 1", "b: OnPreviewReady IMG.DCR 1"}));

    log.Clear();
    FilePathSpec path("/untouched");
    b.folder = "/b";
    c.folder = "/c";
    EXPECT_TRUE(capture->AskDestination(path));
    EXPECT_EQ(path.GetPath(), "/b/IMG.DCR");
    EXPECT_EQ(log.Lines(), (Lines{"a: GetDestination IMG.DCR IMG.DCR", "b: GetDestination IMG.DCR IMG.DCR"}));

    OrxRef<StateSettableCapture> lonely(new StateSettableCapture(OrxRef<Camera>(camera)));
    FilePathSpec kept("/untouched");
    EXPECT_FALSE(lonely->AskDestination(kept));
    EXPECT_EQ(kept.GetPath(), "/untouched");
}

TEST_F(CaptureBase, AFileExistsQuestionWithoutListenersLeavesTheAnswer) {
    FilePathSpec path("/x/IMG.DCR");
    int32_t answer = kNotAsked;
    capture->AskFileExists(path, answer);
    EXPECT_EQ(answer, kNotAsked);
    CaptureRecorder a("a", log);
    a.answers = {kSkipFile};
    capture->AddCaptureEventCB(&a);
    capture->AskFileExists(path, answer);
    EXPECT_EQ(answer, kSkipFile);
}

TEST_F(CaptureBase, TakeStateReleasesANewOrPreviewedCaptureOnly) {
    const struct {
        CaptureState before;
        CaptureState answer;
        CaptureState after;
    } cases[] = {
        {kCaptureNew, kCaptureNew, kCaptureReleased},
        {kCapturePreviewed, kCapturePreviewed, kCaptureReleased},
        {kCaptureReleased, kCaptureReleased, kCaptureReleased},
        {kCaptureFinished, kCaptureFinished, kCaptureFinished},
    };
    for (const auto& c : cases) {
        capture->SetStates(c.before, kFileHeld);
        EXPECT_EQ(capture->TakeState(), c.answer);
        EXPECT_EQ(capture->GetState(), c.after);
    }
}

TEST_F(CaptureBase, AShutterAbortsTheRenderAndARemovedCameraFinishesAndCancelsWhateverTheStates) {
    EXPECT_TRUE(capture->Progress(0));
    capture->OnShutter("Cam");
    EXPECT_FALSE(capture->Progress(50));
    EXPECT_FALSE(capture->Progress(100));

    for (const ImageFileState fileState : {kFileAwaitingCopy, kFileHeld, kFileCopying, kFileCopyEnded}) {
        OrxRef<StateSettableCapture> k(new StateSettableCapture(OrxRef<Camera>(camera)));
        k->SetStates(kCapturePreviewed, fileState);
        k->OnCameraRemoved("Cam");
        EXPECT_EQ(k->GetState(), kCaptureFinished);
        EXPECT_EQ(k->GetImageFileState(), kFileGone);
        EXPECT_TRUE(k->Progress(0)) << "a removal cancels; it does not abort";
    }
}

TEST_F(CaptureBase, WritesGoToTheOutputFileAndAFailedOneIsKeptNotThrown) {
    const char data[] = "0123456789";
    capture->WriteToFile(data, 10);
    EXPECT_EQ(capture->GetBytesTransferred(), 0u) << "no output file yet";

    ScratchFolder scratch;
    auto file = std::make_unique<PictavelCore::File>(FilePathSpec(scratch / "out.bin"));
    file->Open(PictavelCore::File::kWriteUpdateBinary);
    capture->SetOutputFile(std::move(file));
    capture->WriteToFile(data, 10);
    capture->WriteToFile(data, 4);
    EXPECT_EQ(capture->GetBytesTransferred(), 14u);
    EXPECT_FALSE(capture->GetSavedError());

    const std::string readOnly = scratch.Write("read-only.bin", "x");
    auto reader = std::make_unique<PictavelCore::File>(FilePathSpec(readOnly));
    reader->Open(PictavelCore::File::kReadBinary);
    capture->SetOutputFile(std::move(reader));
    EXPECT_NO_THROW(capture->WriteToFile(data, 10));
    ASSERT_TRUE(capture->GetSavedError());
    EXPECT_EQ(capture->GetSavedError()->GetCode(), 1812);
    EXPECT_EQ(capture->GetBytesTransferred(), 14u);
}

TEST_F(CaptureBase, AGoneCaptureNoLongerHearsItsCamera) {
    {
        OrxRef<StateSettableCapture> k(new StateSettableCapture(OrxRef<Camera>(camera)));
        camera->AddCameraEventCB(k.Get());
    }
    // A listener left behind would be called here after its deletion.
    EXPECT_NO_THROW(camera->RaiseRemovalNow(true));
}

}  // namespace
