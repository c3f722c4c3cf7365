// The Capture Preview page's session without a window: the page hears the manager and the
// preview of the capture shown and no others, a new capture turns as the pictures before it, and
// the running number is the larger of the session's and the profile's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_core/Capture.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/CaptureManager.h"
#include "camera_core/CaptureMgrEventCB.h"
#include "foundation/OrxRef.h"
#include "tests/ui/support/FakeCamera.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/pages/CapturePreviewSession.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/profile/RunningNumber.h"

namespace {

using namespace TethrixUi;
using PictavelCore::ImageProcessParam;
using TethrixCore::Capture;
using Texts = std::vector<std::string>;

class PlainManager final : public TethrixCore::CaptureManager {
public:
    using CaptureManager::CaptureManager;
    void TakePicture() override {}
};

class TurnedCapture final : public Capture {
public:
    TurnedCapture(const OrxRef<TethrixCore::Camera>& camera, std::string name, float rotation)
        : Capture(camera, TethrixCore::kSaveManual) {
        fileName_ = std::move(name);
        ImageProcessParam param;
        param.rotation = rotation;
        SetProcessParam(param);
    }
    void DoCopyImageFile() override {}
};

// Writes down what it hears, by the name of the capture it hears from.
class HeardLog final : public TethrixCore::CaptureMgrEventCB, public TethrixCore::CaptureEventCB {
public:
    using TethrixCore::CaptureMgrEventCB::OnCaptureError;
    void OnNewCapture(const OrxRef<Capture>& capture) override { heard.push_back("new " + capture->GetFileName()); }
    void OnPreviewReady(OrxRef<Capture>, PictavelCore::PTRect, int32_t, PictavelCore::RenderBuffer*&) override {}
    void OnCaptureError(OrxRef<Capture>, OrxErrp&) override {}
    void OnPreviewRendered(OrxRef<Capture>) override {}
    bool OnProgress(OrxRef<Capture>, int32_t) override { return false; }
    bool GetDestination(OrxRef<Capture>, const std::string&, PictavelCore::FilePathSpec&) override { return false; }
    void OnImageSaved(OrxRef<Capture>) override {}
    void OnFileExists(PictavelCore::FilePathSpec&, int32_t&) override {}
    void OnCompanionFile(OrxRef<Capture> capture) override { heard.push_back("companion " + capture->GetFileName()); }
    Texts heard;
};

class CapturePreviewSessionTest : public ::testing::Test {
protected:
    OrxRef<Capture> MakeCapture(const std::string& name, float rotation = 0.0f) {
        return OrxRef<Capture>(new TurnedCapture(camera, name, rotation));
    }
    // Every capture and the manager report once.
    void ReportFromAll(const std::vector<OrxRef<Capture>>& captures) {
        for (const OrxRef<Capture>& capture : captures) capture->NotifyCompanionFile();
        manager->NotifyNewCapture(MakeCapture("arrival"));
    }

    uitest::UiSandbox sandbox;
    OrxRef<TethrixCore::Camera> camera{new uitest::FakeCamera("TLX Omni")};
    OrxRef<TethrixCore::CaptureManager> manager{new PlainManager(camera)};
    HeardLog log;
};

TEST_F(CapturePreviewSessionTest, ThePageHearsOnlyWhatTheSessionHoldsAndNothingOnceItIsGone) {
    const OrxRef<Capture> first = MakeCapture("A.DCR");
    const OrxRef<Capture> second = MakeCapture("B.DCR");
    {
        CapturePreviewSession session(log, log);
        session.AttachManager(manager);
        session.TakeUpCapture(first, false);
        session.TakeUpCapture(second, false);
        ReportFromAll({first, second});
        EXPECT_EQ(log.heard, (Texts{"companion B.DCR", "new arrival"}));

        log.heard.clear();
        session.ReleaseCurrentCapture();
        session.ReleaseManager();
        EXPECT_FALSE(session.CurrentCapture());
        EXPECT_FALSE(session.CaptureManager());
        ReportFromAll({first, second});
        EXPECT_TRUE(log.heard.empty());

        session.AttachManager(manager);
        session.TakeUpCapture(first, false);
    }
    // The manager and the captures outlive the session, which took its listener with it.
    log.heard.clear();
    ReportFromAll({first, second});
    EXPECT_TRUE(log.heard.empty());
}

TEST_F(CapturePreviewSessionTest, ANewCaptureTurnsAsTheLastUnlessTheCameraSettingsHold) {
    struct Case {
        bool kept;
        bool useCameraSettings;
        float expected;
    };
    const Case cases[] = {
        {true, false, 90.0f},
        {true, true, 180.0f},
        {false, false, 180.0f},
    };
    for (const Case& c : cases) {
        CapturePreviewSession session(log, log);
        EXPECT_FALSE(session.TakeUpCapture(OrxRef<Capture>(), false));
        EXPECT_FALSE(session.TakeSavePending()) << "no capture, nothing to offer";
        if (c.kept) {
            session.TakeUpCapture(MakeCapture("A.DCR", 90.0f), true);
            session.KeepCurrentParam();
        }
        ASSERT_TRUE(session.TakeUpCapture(MakeCapture("B.DCR", 180.0f), c.useCameraSettings));
        EXPECT_EQ(session.CurrentCapture()->GetProcessParam().rotation, c.expected) << c.kept << c.useCameraSettings;
        EXPECT_EQ(session.SavedParam().rotation, c.expected) << "the next capture turns as this one";
        EXPECT_EQ(session.SavedParamValid(), c.kept);
        EXPECT_TRUE(session.TakeSavePending());
        EXPECT_FALSE(session.TakeSavePending()) << "Save is offered once per capture";
    }
}

TEST_F(CapturePreviewSessionTest, TheRunningNumberIsTheLargerOfTheSessionsAndTheProfiles) {
    CapturePreviewSession session(log, log);
    EXPECT_FALSE(session.KeepRunningNumber()) << "without a manager";
    ProfileItemManager().WriteInt(kCopyToStartFrom, 40);
    session.AttachManager(manager);
    ASSERT_TRUE(session.KeepRunningNumber());
    EXPECT_EQ(manager->GetNextNumber(), 40);
    manager->TakeUpNumber(52);
    session.KeepRunningNumber();
    EXPECT_EQ(ProfileRunningNumber(), 52);
    EXPECT_EQ(manager->GetNextNumber(), 52);
}

}  // namespace
