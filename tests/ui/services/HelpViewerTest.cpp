// The help window itself, beside the real main dialog run by its own event loop (exec): F1 on a
// page opens the help at that page's section while the dialog runs, and the help scrolls,
// follows a link and closes with Escape. Keys and clicks go through the window system, as a
// person's do, so a help window held behind the running dialog would take none of them.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

#include "tests/ui/support/FakeCamera.h"
#include "tests/ui/support/FakeCoreRoot.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/app/CTethrixApp.h"
#include "ui/main/CTXPropertySheet.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/mfc/HelpViewer.h"
#include "ui/mfc/HelpViewerWindow.h"
#include "ui/pages/CCapturePage.h"

namespace {

using namespace TethrixUi;

constexpr int kSessionPage = 1;
const QString kSessionSection = QString("ctx%1").arg(HelpContextOf(CCapturePage::kTemplate));
const QString kSetUpSection = "ctx131238";

// The program's own help viewer in place of the sandbox's recorder.
class RealHelp {
public:
    RealHelp() : recorder_(HelpViewer::Install(nullptr)) {}
    ~RealHelp() {
        HelpViewer::Current().Quit();
        HelpViewer::Install(recorder_);
    }

private:
    HelpViewer* recorder_;
};

HelpViewerWindow* ShownHelpWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* help = dynamic_cast<HelpViewerWindow*>(window); help != nullptr && help->isVisible()) return help;
    }
    return nullptr;
}

// A cursor on the first character of the first text from `from` on whose format is `wanted`.
std::optional<QTextCursor> Find(const QTextBrowser& browser, const std::function<bool(const QTextCharFormat&)>& wanted,
                                int from = 0) {
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().position() < from || !wanted(it.fragment().charFormat())) continue;
            QTextCursor cursor(browser.document());
            cursor.setPosition(it.fragment().position() + 1);
            return cursor;
        }
    }
    return std::nullopt;
}

// Where the section's heading stands in the help window's view, in pixels from its top.
int SectionTop(const HelpViewerWindow& help, const QString& section) {
    const auto cursor =
        Find(help.Browser(), [&](const QTextCharFormat& f) { return f.anchorNames().contains(section); });
    return cursor ? help.Browser().cursorRect(*cursor).top() : -1000;
}

// The middle of the first link to `target` in the section `section`, in the help window's
// coordinates.
QPoint LinkTo(const HelpViewerWindow& help, const QString& section, const QString& target) {
    const auto start =
        Find(help.Browser(), [&](const QTextCharFormat& f) { return f.anchorNames().contains(section); });
    if (!start) return QPoint(-1, -1);
    const auto cursor = Find(
        help.Browser(), [&](const QTextCharFormat& f) { return f.anchorHref() == "#" + target; }, start->position());
    if (!cursor) return QPoint(-1, -1);
    return help.Browser().viewport()->mapTo(&help, help.Browser().cursorRect(*cursor).center());
}

class HelpWindow : public ::testing::Test {
protected:
    HelpWindow() : app(core, sandbox.RuntimeFolder()) {
        core.GetInstance();
        core.Plug(OrxRef<TethrixCore::Camera>(new uitest::FakeCamera("TLX Alpha")));
    }

    // Runs the main dialog modally with `script` inside its event loop; answers its end code.
    int RunMainDialog(const std::function<void(CTethrixDlg&)>& script) {
        CTethrixDlg dialog(core);
        QTimer::singleShot(0, &dialog, [&] {
            script(dialog);
            dialog.EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    }

    uitest::UiSandbox sandbox;
    uitest::FakeCoreRoot core;
    CTethrixApp app;
    RealHelp help;
};

TEST_F(HelpWindow, OpensAtThePagesSectionThenScrollsFollowsALinkAndClosesWhileTheMainDialogRuns) {
    bool ran = false;
    const int code = RunMainDialog([&](CTethrixDlg& dialog) {
        ran = true;
        ASSERT_TRUE(QApplication::activeModalWidget() == &dialog) << "the dialog runs modally";
        dialog.Sheet()->SetActivePage(kSessionPage);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_F1);
        HelpViewerWindow* window = ShownHelpWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const int lineHeight = window->Browser().fontMetrics().height();
        EXPECT_EQ(window->windowTitle().toStdString(), "TLX Tethrix Help");
        EXPECT_GE(SectionTop(*window, kSessionSection), 0);
        EXPECT_LT(SectionTop(*window, kSessionSection), 2 * lineHeight) << "the Capture Session section on top";

        // Page Down moves the text on, a click into the scroll bar above its handle back.
        QScrollBar* bar = window->Browser().verticalScrollBar();
        const int first = bar->value();
        QTest::keyClick(window->windowHandle(), Qt::Key_PageDown);
        EXPECT_GT(bar->value(), first);
        const QPoint groove = bar->mapTo(window, QPoint(bar->width() / 2, bar->width() + 2));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, groove);
        EXPECT_EQ(bar->value(), first);

        // A link of the section leads to its own section.
        const QPoint link = LinkTo(*window, kSessionSection, kSetUpSection);
        ASSERT_TRUE(window->rect().contains(link));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, link);
        EXPECT_GE(SectionTop(*window, kSetUpSection), 0);
        EXPECT_LT(SectionTop(*window, kSetUpSection), 2 * lineHeight) << "the link's section on top";

        // Escape closes the help and leaves the main dialog as it was.
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(ShownHelpWindow(), nullptr);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.IsEnded());

        // The Help button opens it again, at the section of the page in front.
        dialog.Sheet()->SetActivePage(0);
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          dialog.GetDlgItem(CTethrixDlg::kHelp)->geometry().center());
        ASSERT_EQ(ShownHelpWindow(), window);
        EXPECT_LT(SectionTop(*window, "ctx131204"), 2 * lineHeight) << "the Camera Folders section on top";
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(ShownHelpWindow(), nullptr) << "the help goes with the main dialog";
}

}  // namespace
