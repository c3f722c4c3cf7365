#pragma once
// The main dialog with its real pages over a fake core root, run modally with a script, in a
// sandbox of its own (registry, fake clock and timers, recorders).
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>

#include <functional>
#include <string>

#include "tests/ui/support/FakeCamera.h"
#include "tests/ui/support/FakeCoreRoot.h"
#include "tests/ui/support/ScriptedModal.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/app/CTethrixApp.h"
#include "ui/main/CTXPropertySheet.h"
#include "ui/main/CTethrixDlg.h"

namespace uitest {

class PageFixture : public ::testing::Test {
protected:
    PageFixture() : app(core, sandbox.RuntimeFolder()) { core.GetInstance(); }

    OrxRef<FakeCamera> Plug(const std::string& name) {
        OrxRef<FakeCamera> camera(new FakeCamera(name));
        core.Plug(camera.Get());
        return camera;
    }
    // Runs the main dialog with `script` inside its modal run; it then ends with 2.
    void Run(const std::function<void(TethrixUi::CTethrixDlg&)>& script) {
        modal.On<TethrixUi::CTethrixDlg>([&](TethrixUi::CTethrixDlg& dialog) {
            script(dialog);
            return 2;
        });
        TethrixUi::CTethrixDlg dialog(core);
        dialog.DoModal();
    }
    void Tick() { sandbox.timers.Advance(TethrixUi::CTethrixDlg::kTimerPeriodMs); }
    static void Activate(TethrixUi::CTethrixDlg& dialog, int page) { dialog.Sheet()->SetActivePage(page); }
    static void Click(TethrixUi::CWndBase& window, int id) {
        auto* button = window.Item<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static void Choose(TethrixUi::CWndBase& window, int id, int index) {
        auto* combo = window.Item<QComboBox>(id);
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    std::vector<std::string> Messages() const { return sandbox.boxes.Texts(); }

    UiSandbox sandbox;
    ScriptedModal modal;
    FakeCoreRoot core;
    TethrixUi::CTethrixApp app;
};

}  // namespace uitest
