// Start-up and shut-down of the application object over a fake core root: the splash, the
// driver check, the camera search, the main loop and the order in which singletons go.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <stdexcept>

#include "foundation/TranslationTable.h"
#include "platform/folders/SystemFolders.h"
#include "tests/ui/support/FakeCamera.h"
#include "tests/ui/support/FakeCoreRoot.h"
#include "tests/ui/support/ScriptedModal.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/app/CSplashScreenDlg.h"
#include "ui/app/CTethrixApp.h"
#include "ui/app/NewHandler.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/profile/AppProfile.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;
using uitest::FakeCoreRoot;

// A sandbox with the marker translation beside the "program", the splash ended by its timer
// and, unless a test says otherwise, the main dialog ended with 2.
class StartUp : public ::testing::Test {
protected:
    StartUp() {
        sandbox.WriteMarkerTranslation();
        modal.On<CSplashScreenDlg>([this](CSplashScreenDlg&) {
            sandbox.timers.Advance(1000);
            return -1;
        });
        modal.On<CTethrixDlg>([](CTethrixDlg&) { return 2; });
    }
    ~StartUp() override { PictavelCore::TranslationTable::ResetForTesting(); }

    void PlugCamera(const std::string& name = "TLX Zeta") {
        core.Plug(OrxRef<TethrixCore::Camera>(new uitest::FakeCamera(name)));
    }
    std::vector<std::string> Messages() const { return sandbox.boxes.Texts(); }
    int DialogRuns() const {
        return int(std::count_if(modal.runs.begin(), modal.runs.end(), [](const std::string& name) {
            return name.find("CTethrixDlg") != std::string::npos;
        }));
    }
    std::vector<std::string> Deletions() const {
        std::vector<std::string> deletions;
        for (const std::string& call : core.calls) {
            if (call.rfind("Delete", 0) == 0) deletions.push_back(call);
        }
        return deletions;
    }
    void RunApp() {
        CTethrixApp app(core, sandbox.RuntimeFolder());
        EXPECT_FALSE(app.InitInstance());
        app.ExitInstance();
    }

    uitest::UiSandbox sandbox;
    uitest::ScriptedModal modal;
    FakeCoreRoot core;
};

TEST_F(StartUp, TheSplashEndsAfterOneSecondOfFakeTime) {
    int endedAt = -1;
    modal.On<CSplashScreenDlg>([&](CSplashScreenDlg& splash) {
        sandbox.timers.Advance(999);
        EXPECT_FALSE(splash.IsEnded());
        sandbox.timers.Advance(1);
        endedAt = splash.IsEnded() ? 1000 : -1;
        return -1;
    });
    CSplashScreenDlg splash;
    EXPECT_EQ(splash.DoModal(), 1);
    EXPECT_EQ(endedAt, 1000);
    EXPECT_TRUE(splash.LanguageLoaded());
    EXPECT_EQ(LoadUIString(60020), "[en] Unable to take a picture.");
}

TEST_F(StartUp, AClickEndsTheSplashAtOnce) {
    modal.On<CSplashScreenDlg>([](CSplashScreenDlg& splash) {
        QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(20, 20));
        return -1;
    });
    CSplashScreenDlg splash;
    EXPECT_EQ(splash.DoModal(), 1);
    EXPECT_TRUE(splash.LanguageLoaded());
    EXPECT_FALSE(sandbox.timers.IsRunning(splash, CSplashScreenDlg::kTimer));
}

TEST_F(StartUp, TheStartUpWorkRunsOnceTheSplashIsShownAndItEndsAfterBoth) {
    CSplashScreenDlg splash;
    int runs = 0;
    bool shownMeanwhile = false;
    splash.SetWorkWhileShown([&] {
        ++runs;
        shownMeanwhile = splash.isVisible() && !splash.IsEnded();
    });
    modal.On<CSplashScreenDlg>([&](CSplashScreenDlg& shown) {
        sandbox.timers.Advance(CSplashScreenDlg::kWorkDelayMs - 1);
        EXPECT_EQ(runs, 0);
        sandbox.timers.Advance(1);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(shown.IsEnded());
        sandbox.timers.Advance(1000);
        return -1;
    });
    EXPECT_EQ(splash.DoModal(), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(shownMeanwhile);
}

TEST_F(StartUp, AClickBeforeTheWorkRanStillRunsItBeforeTheSplashEnds) {
    CSplashScreenDlg splash;
    int runs = 0;
    splash.SetWorkWhileShown([&] { ++runs; });
    modal.On<CSplashScreenDlg>([](CSplashScreenDlg& shown) {
        QTest::mouseClick(&shown, Qt::LeftButton, {}, QPoint(20, 20));
        return -1;
    });
    EXPECT_EQ(splash.DoModal(), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(sandbox.timers.IsRunning(splash, CSplashScreenDlg::kWorkTimer));
}

TEST_F(StartUp, TheChosenLanguagesColumnIsLoaded) {
    AppProfile::WriteProfileString("Last Used", "Language", "German");
    CSplashScreenDlg splash;
    ASSERT_TRUE(splash.LoadUILanguage());
    EXPECT_EQ(LoadUIString(60020), "[de] Unable to take a picture.");
}

// Qt's own dialogs (the file dialogs' labels and buttons) speak the language chosen, from the
// translations of Qt the system ships, and English again when English is chosen.
TEST_F(StartUp, QtsOwnDialogsSpeakTheChosenLanguage) {
    CSplashScreenDlg::SetTranslationFolderForTesting(Platform::ProgramFolder());
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:").toStdString(); };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(); };
    for (const char* language : {"Chinese", "French", "German", "Italian", "Japanese", "Korean", "Portuguese",
                                 "Spanish", "TraditionalChinese", "English"}) {
        SCOPED_TRACE(language);
        AppProfile::WriteProfileString("Last Used", "Language", language);
        CSplashScreenDlg splash;
        ASSERT_TRUE(splash.LoadUILanguage());
        const bool english = std::string(language) == "English";
        EXPECT_EQ(lookIn() == "Look in:", english);
        EXPECT_EQ(cancel() == "Cancel", english);
        if (std::string(language) == "German") {
            EXPECT_EQ(lookIn(), "Suchen in:");
        }
    }
}

TEST_F(StartUp, AMissingTranslationFileShowsTheEnglishMessageAndWritesNoPath) {
    sandbox.HideTranslationFile();
    PlugCamera();
    RunApp();
    ASSERT_EQ(sandbox.boxes.shown.size(), 1u);
    EXPECT_EQ(sandbox.boxes.shown[0].text, LoadEnglishString(60025));
    EXPECT_EQ(sandbox.boxes.shown[0].icon, MessageIcon::kStop);
    EXPECT_EQ(AppProfile::GetProfileString("Settings", "Path"), "");
    EXPECT_EQ(core.CallCount("OpenDriver"), 0u);
    EXPECT_EQ(DialogRuns(), 0);
}

TEST_F(StartUp, AFullRunWritesThePathTitlesMessagesInTheLanguageAndRunsTheDialogOnce) {
    PlugCamera();
    RunApp();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(DialogRuns(), 1);
    EXPECT_FALSE(AppProfile::GetProfileString("Settings", "Path").empty());
    EXPECT_EQ(AppTitle(), "[en] TLX Tethrix");
}

TEST_F(StartUp, OpenDriverOutcomesDecideWhetherStartUpGoesOn) {
    struct Case {
        int32_t code;
        int message;  // 0: none
        bool goesOn;
    };
    const Case cases[] = {{0, 0, true},          {10400, 60027, false}, {10401, 0, true},
                          {10405, 60089, false}, {12345, 60027, false}, {-1, 60027, false}};
    for (const Case& c : cases) {
        uitest::FakeMessageBoxes boxes;
        FakeCoreRoot fresh;
        fresh.openDriverError = c.code;
        fresh.Plug(OrxRef<TethrixCore::Camera>(new uitest::FakeCamera("TLX Zeta")));
        {
            CTethrixApp app(fresh, sandbox.RuntimeFolder());
            app.InitInstance();
            app.ExitInstance();
        }
        std::vector<std::string> expected;
        if (c.message != 0) expected.push_back(LoadUIString(c.message));
        EXPECT_EQ(boxes.Texts(), expected) << c.code;
        EXPECT_EQ(fresh.CallCount("UpdateCameraList") > 0, c.goesOn) << c.code;
    }
}

TEST_F(StartUp, WithOnlyTheSdkFamilyEachMissingFamilyIsReportedInOrderAndStartUpGoesOn) {
    core.openDriverError = 10401;
    core.families = {{"SCSI", true}, {"Gen3Body", false}, {"OmniBack", false}, {"Gen4Body", false}};
    PlugCamera();
    RunApp();
    EXPECT_EQ(Messages(), (std::vector<std::string>{LoadUIString(60025), LoadUIString(60048), LoadUIString(60037)}));
    EXPECT_EQ(DialogRuns(), 1);
}

TEST_F(StartUp, WithNoFamilyOpenStartUpEndsAfterTheMessages) {
    core.openDriverError = 10401;
    core.families = {{"SCSI", false}, {"Gen3Body", false}, {"OmniBack", false}, {"Gen4Body", false}};
    RunApp();
    EXPECT_EQ(Messages().size(), 4u);
    EXPECT_EQ(core.CallCount("UpdateCameraList"), 0u);
}

TEST_F(StartUp, TheSearchRetriesEveryMillisecondWhileNoCameraIsThere) {
    CTethrixApp app(core, sandbox.RuntimeFolder());
    core.GetInstance();
    core.updateErrors = {10402, 10402, 10402};
    PlugCamera();
    const uint64_t before = Platform::NowMs();
    EXPECT_EQ(app.SearchForCameras(), 1);
    EXPECT_EQ(Platform::NowMs() - before, 3u);
    EXPECT_EQ(core.CallCount("UpdateCameraList"), 4u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StartUp, CancelInTheSearchBoxEndsTheSearchAtItsNextCheck) {
    CTethrixApp app(core, sandbox.RuntimeFolder());
    core.GetInstance();
    core.updateErrors = {10402, 10402, 10402, 10402, 10402};
    core.onUpdate = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = dynamic_cast<CModelessMsgBox*>(window); box != nullptr && box->isVisible()) {
                box->Item<QPushButton>(2)->click();
            }
        }
    };
    EXPECT_EQ(app.SearchForCameras(), 0);
    EXPECT_EQ(core.CallCount("UpdateCameraList"), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StartUp, OtherSearchFailuresShowTheirMessages) {
    CTethrixApp app(core, sandbox.RuntimeFolder());
    core.GetInstance();
    core.updateErrors = {10402, 777};
    EXPECT_EQ(app.SearchForCameras(), 0);
    core.updateErrors = {-1};
    EXPECT_EQ(app.SearchForCameras(), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{LoadUIString(60029), LoadUIString(60028)}));
}

TEST_F(StartUp, TheEndCode100000StartsASecondPass) {
    PlugCamera();
    int pass = 0;
    modal.On<CTethrixDlg>([&](CTethrixDlg&) { return ++pass == 1 ? 100000 : 1; });
    RunApp();
    EXPECT_EQ(DialogRuns(), 2);
    EXPECT_EQ(core.CallCount("UpdateCameraList") >= 2u, true);
}

TEST_F(StartUp, ADialogThatFailsTwiceInARowEndsStartUp) {
    PlugCamera();
    modal.On<CTethrixDlg>([](CTethrixDlg&) -> int { throw std::runtime_error("broken dialog"); });
    RunApp();
    EXPECT_EQ(DialogRuns(), 2);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StartUp, OneFailedPassForWantOfMemoryIsReportedAndRepeated) {
    PlugCamera();
    int pass = 0;
    modal.On<CTethrixDlg>([&](CTethrixDlg&) -> int {
        if (++pass == 1) ThrowOrxError("test", 10900);
        return 2;
    });
    RunApp();
    EXPECT_EQ(DialogRuns(), 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{LoadUIString(60031)});
}

TEST_F(StartUp, SingletonsGoInTheirOrderAndTheColourEngineOnlyWhenItStillExists) {
    PlugCamera();
    RunApp();
    EXPECT_EQ(Deletions(), (std::vector<std::string>{"DeleteImagePool", "DeleteRoot", "DeleteMemoryPool"}));
    EXPECT_EQ(core.calls.front(), "CreateColorEngine");

    FakeCoreRoot early;
    early.openDriverError = 10400;
    {
        CTethrixApp app(early, sandbox.RuntimeFolder());
        app.InitInstance();
        app.ExitInstance();
    }
    std::vector<std::string> deletions;
    for (const std::string& call : early.calls) {
        if (call.rfind("Delete", 0) == 0) deletions.push_back(call);
    }
    EXPECT_EQ(deletions, (std::vector<std::string>{"DeleteRoot", "DeleteColorEngine"}));
}

TEST_F(StartUp, AFailedOleInitialisationEndsStartUpBeforeTheInstanceCheck) {
    CTethrixApp::OleInitForTesting() = [] { return false; };
    PlugCamera();
    RunApp();
    CTethrixApp::OleInitForTesting() = [] { return true; };
    EXPECT_EQ(Messages(), std::vector<std::string>{LoadUIString(60041)});
    Platform::SharedInstanceRecord record(sandbox.RuntimeFolder());
    ASSERT_TRUE(record.Open());
    EXPECT_EQ(record.ReadCounter(), -1);
}

TEST_F(StartUp, ASecondInstanceIsRefusedAndBringsTheFirstsMinimisedDialogBack) {
    PlugCamera();
    bool restored = false;
    int32_t counterAfterRefusal = -9;
    modal.On<CTethrixDlg>([&](CTethrixDlg& dialog) {
        dialog.setWindowState(Qt::WindowMinimized);
        EXPECT_TRUE(dialog.isMinimized());
        {
            FakeCoreRoot other;
            CTethrixApp second(other, sandbox.RuntimeFolder());
            second.InitInstance();
            second.ExitInstance();
            counterAfterRefusal = CTethrixApp::GetApp()->InstanceRecord().ReadCounter();
        }
        for (int i = 0; i < 100 && dialog.isMinimized(); ++i) QCoreApplication::processEvents();
        restored = !dialog.isMinimized();
        return 2;
    });
    RunApp();
    EXPECT_EQ(Messages(), std::vector<std::string>{LoadUIString(60042)});
    EXPECT_TRUE(restored);
    EXPECT_EQ(counterAfterRefusal, 0);

    // After the first instance went, the next start is accepted.
    sandbox.boxes.shown.clear();
    modal.On<CTethrixDlg>([](CTethrixDlg&) { return 2; });
    RunApp();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(DialogRuns(), 2);
}

TEST_F(StartUp, TheStatisticsTextsShowSecondsAndMegabytesPerSecond) {
    CTethrixApp app(core, sandbox.RuntimeFolder());
    core.transferRate = 12.345f;
    core.elapsedRate = 3.0f;
    core.copies = 7;
    core.counters.firstTick = 0xFFFFFF00u;  // the tick count wraps between the two
    core.counters.lastTick = 0x00000F00u;
    core.counters.milliseconds = 1500.0f;
    app.RefreshStatistics();
    EXPECT_EQ(app.filesCopiedText, "7");
    EXPECT_EQ(app.rawRateText, "12.35 MB/sec");
    EXPECT_EQ(app.effectiveRateText, "3.00 MB/sec");
    EXPECT_EQ(app.elapsedTimeText, "4.10 sec");
    EXPECT_EQ(app.transferTimeText, "1.50 sec");
    app.ResetStatistics();
    EXPECT_EQ(core.CallCount("ResetTransferStatistics"), 1u);
}

TEST(NewHandler, ThrowsThePreparedOutOfMemoryErrorWithoutAllocating) {
    TethrixUi::InstallNewHandler();
    const OrxError* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        try {
            TethrixUi::NewHandler();
        } catch (const OrxErrp& error) {
            EXPECT_EQ(error->GetCode(), 10900);
            EXPECT_EQ(error->GetOrigin(), "Tethrix::NewHandler");
            if (first == nullptr) first = error.Get();
            EXPECT_EQ(error.Get(), first);
        }
    }
    TethrixUi::RemoveNewHandler();
}

TEST(Sounds, PlayingStopsWhatPlaysFirst) {
    uitest::UiSandbox sandbox;
    PlayNotificationSound("/x/bad.wav");
    EXPECT_EQ(sandbox.sound.calls, (std::vector<std::string>{"stop", "play /x/bad.wav"}));
}

}  // namespace
