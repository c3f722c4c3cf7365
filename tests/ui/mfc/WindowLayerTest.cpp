// The window layer: controls by id, timers by id on the fake clock, sent and posted messages,
// modal runs with their end codes, pages built on first activation, the error boundary.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "tests/ui/support/ScriptedModal.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/mfc/CDialog.h"
#include "ui/mfc/CPropertyPage.h"
#include "ui/mfc/CPropertySheet.h"

namespace {

using namespace TethrixUi;

class RecordingDialog : public CDialog {
public:
    RecordingDialog() : CDialog(500) {}
    void OnTimer(uint32_t id) override {
        log.push_back("timer " + std::to_string(id) + " at " + std::to_string(Platform::NowMs()));
        if (id == killAfterFirst) KillTimer(id);
        if (throwInTimer) throw std::runtime_error("handler failed");
    }
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        log.push_back("message " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                      std::to_string(lParam));
        return LRESULT(wParam + 1);
    }
    void OnClose() override {
        log.push_back("close");
        CDialog::OnClose();
    }
    void OnCancel() override {
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    std::vector<std::string> log;
    uint32_t killAfterFirst = 0;
    bool throwInTimer = false;

protected:
    void BuildControls() override {
        auto* label = new QLabel("Text", this);
        RegisterItem(1001, label);
        RegisterItem(1002, new QPushButton("Button", this));
    }
};

TEST(WindowLayer, ControlsAreFoundByIdAndTheirTextsReadAndWritten) {
    uitest::UiSandbox sandbox;
    RecordingDialog dialog;
    EXPECT_FALSE(dialog.HasWindow());
    dialog.EnsureWindow();
    EXPECT_TRUE(dialog.HasWindow());
    EXPECT_EQ(dialog.GetDlgItemText(1001), "Text");
    dialog.SetDlgItemText(1002, "Pressed");
    EXPECT_EQ(dialog.Item<QPushButton>(1002)->text(), "Pressed");
    EXPECT_EQ(dialog.GetDlgItem(4711), nullptr);
    dialog.EnableDlgItem(1002, false);
    EXPECT_FALSE(dialog.GetDlgItem(1002)->isEnabled());
}

TEST(WindowLayer, TimersFireInDueOrderOnTheFakeClockAndSettingAnIdAgainReplacesIt) {
    uitest::UiSandbox sandbox;
    RecordingDialog dialog;
    const uint64_t start = Platform::NowMs();
    dialog.SetTimer(1, 300);
    dialog.SetTimer(2, 200);
    dialog.SetTimer(1, 250);  // replaces the first timer 1
    sandbox.timers.Advance(500);
    const auto at = [&](uint64_t ms) { return std::to_string(start + ms); };
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"timer 2 at " + at(200), "timer 1 at " + at(250),
                                                    "timer 2 at " + at(400), "timer 1 at " + at(500)}));
    EXPECT_EQ(Platform::NowMs(), start + 500);
}

TEST(WindowLayer, AHandlerThatKillsItsTimerIsNotCalledAgain) {
    uitest::UiSandbox sandbox;
    RecordingDialog dialog;
    dialog.killAfterFirst = 3000;
    dialog.SetTimer(3000, 1000);
    sandbox.timers.Advance(5000);
    EXPECT_EQ(dialog.log.size(), 1u);
    EXPECT_FALSE(sandbox.timers.IsRunning(dialog, 3000));
}

TEST(WindowLayer, AnErrorEscapingAHandlerIsWrittenToTheDebugOutputAndDropped) {
    uitest::UiSandbox sandbox;
    Platform::ScopedDebugCapture capture;
    RecordingDialog dialog;
    dialog.throwInTimer = true;
    dialog.SetTimer(7, 10);
    sandbox.timers.Advance(30);
    EXPECT_EQ(dialog.log.size(), 3u);
    EXPECT_TRUE(capture.Contains("handler failed"));
}

TEST(WindowLayer, SendRunsTheHandlerNowAndPostRunsItWhenEventsAreProcessed) {
    uitest::UiSandbox sandbox;
    RecordingDialog dialog;
    EXPECT_EQ(dialog.SendMessage(2025, 41, -3), 42);
    EXPECT_EQ(dialog.log, std::vector<std::string>{"message 2025 41 -3"});
    dialog.PostMessage(2026, 0, 0);
    dialog.PostMessage(2027, 1, 2);
    EXPECT_EQ(dialog.log.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"message 2025 41 -3", "message 2026 0 0", "message 2027 1 2"}));
}

TEST(WindowLayer, AMessagePostedToAWindowThatGoesIsDropped) {
    uitest::UiSandbox sandbox;
    auto dialog = std::make_unique<RecordingDialog>();
    dialog->PostMessage(2026);
    dialog.reset();
    QCoreApplication::processEvents();  // must not reach the destroyed window
    SUCCEED();
}

TEST(WindowLayer, DoModalAnswersTheCodeGivenToEndDialog) {
    uitest::UiSandbox sandbox;
    uitest::ScriptedModal modal;
    for (const int code : {1, 2, 100000, 7}) {
        modal.On<RecordingDialog>([code](RecordingDialog& dialog) {
            dialog.EndDialog(code);
            return -1;
        });
        RecordingDialog dialog;
        EXPECT_EQ(dialog.DoModal(), code);
    }
}

TEST(WindowLayer, EscapeCallsOnCancelAndTheCloseBoxCallsOnCloseThenOnCancel) {
    uitest::UiSandbox sandbox;
    uitest::ScriptedModal modal;
    modal.On<RecordingDialog>([](RecordingDialog& dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return -1;
    });
    RecordingDialog escaped;
    EXPECT_EQ(escaped.DoModal(), 2);
    EXPECT_EQ(escaped.log, std::vector<std::string>{"cancel"});

    modal.On<RecordingDialog>([](RecordingDialog& dialog) {
        dialog.close();
        return -1;
    });
    RecordingDialog closed;
    EXPECT_EQ(closed.DoModal(), 2);
    EXPECT_EQ(closed.log, (std::vector<std::string>{"close", "cancel"}));
}

TEST(WindowLayer, PostCloseReachesOnClose) {
    uitest::UiSandbox sandbox;
    RecordingDialog dialog;
    dialog.EnsureWindow();
    dialog.PostClose();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"close", "cancel"}));
    EXPECT_TRUE(dialog.IsEnded());
}

class RecordingPage : public CPropertyPage {
public:
    RecordingPage(int title, std::vector<std::string>& log) : CPropertyPage(0, title), log_(log) {}
    bool OnInitDialog() override {
        log_.push_back("init " + std::to_string(TitleId()));
        return true;
    }
    bool OnSetActive() override {
        log_.push_back("set " + std::to_string(TitleId()));
        return true;
    }
    bool OnKillActive() override {
        log_.push_back("kill " + std::to_string(TitleId()));
        return true;
    }

private:
    std::vector<std::string>& log_;
};

TEST(WindowLayer, APageGetsItsWindowOnFirstActivationAndTabChangesKillThenSet) {
    uitest::UiSandbox sandbox;
    std::vector<std::string> log;
    RecordingPage a(0, log), b(1, log), c(2, log);
    CPropertySheet sheet;
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    sheet.Create(nullptr);
    EXPECT_TRUE(a.HasWindow());
    EXPECT_FALSE(b.HasWindow());
    EXPECT_FALSE(c.HasWindow());
    sheet.SetActivePage(2);
    sheet.SetActivePage(0);
    sheet.SetActivePage(2);
    EXPECT_FALSE(b.HasWindow());
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"init 0", "set 0", "kill 0", "init 2", "set 2", "kill 2", "set 0",
                                             "kill 0", "set 2"}));
    EXPECT_FALSE(sheet.SetActivePage(3));
    EXPECT_FALSE(sheet.SetActivePage(-1));
}

}  // namespace
